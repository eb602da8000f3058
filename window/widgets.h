/*
 * Declares the button and the text input field, along with the script callback record both hold by
 * value. Each widget joins a window component interface with a dependency node, so it receives
 * input events through one side and graph updates through the other. The button ignores the graph,
 * while the input field relies on it to blink its cursor and time key repeats. Neither widget can
 * be copied, since callbacks and the field's buffer are owned through raw pointers.
 */
#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/base/nodestate.h"
#include "implementation/window/iwidgets.h"

class cText;

// A script function to call with a fixed argument text.
struct tWidgetCallback {
    // Borrowed: clear() neither releases nor resets it. The two strings below are owned copies,
    // which is why copying the struct is forbidden.
    IScriptComponent* scriptComponent = nullptr;
    char* functionName = nullptr;
    char* text = nullptr;

    tWidgetCallback() = default;
    ~tWidgetCallback() { clear(); }
    tWidgetCallback(const tWidgetCallback&) = delete;
    tWidgetCallback& operator=(const tWidgetCallback&) = delete;

    void set(IScriptComponent* component, const char* function, const char* argument);
    void clear();
    void fire() const;
};

// The button: normal, hover and pressed looks are frames 0, 1 and 2 of the
// shown object's UV animation.
class cButton : public IButton, public tNodeState<IDependencyNode> {
public:
    enum : int32_t { LOOK_NORMAL = 0, LOOK_HOVER = 1, LOOK_PRESSED = 2 };

    cButton();
    cButton(const cButton&) = delete;
    cButton& operator=(const cButton&) = delete;

    void print() override {}
    // Nothing in the button changes with time, so it adds no links and has nothing to resolve.
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }

    bool handleMouseevent(int16_t x, int16_t y, int32_t extra, uint8_t buttons, uint8_t modifiers) override;
    void updateLayout() override;
    IObject* getObject() override { return object; }
    void onMouseMove(int16_t px, int16_t py, uint8_t buttons) override;
    void onMousePress(int16_t px, int16_t py, uint8_t buttons) override;
    void onMouseRelease(int16_t px, int16_t py, uint8_t buttons) override;

    void setCallback(uint8_t index, IScriptComponent* scriptComponent, const char* functionName,
                     const char* text) override;
    void setObject(IObject* object) override;

    int32_t getLook() const { return look; }

private:
    void showLook(int32_t newLook);

    tWidgetCallback click;
    // Not owned: the button moves the object and switches its frames but does not release it.
    IObject* object = nullptr;
    // The last look requested, compared by showLook to skip repeats.
    int32_t look = LOOK_NORMAL;
};

// A single-line field that is edited only at its end: characters are appended or removed there,
// and no cursor position is stored.
class cInputField : public IInputField, public tNodeState<IDependencyNode> {
public:
    // Largest length for which the two extra buffer bytes still fit in 32 bits: 0xfffffffd + 2 is
    // 0xffffffff.
    static constexpr uint32_t MAX_LENGTH_LIMIT = 0xfffffffdu;

    cInputField();
    ~cInputField() override;
    cInputField(const cInputField&) = delete;
    cInputField& operator=(const cInputField&) = delete;

    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    bool handleKeyevent(uint16_t keyCode, uint8_t keyState, uint8_t modifiers) override;
    void killFocus() override;
    void setPosition(int16_t newX, int16_t newY) override;
    void updateLayout() override;
    IObject* getObject() override { return object; }
    void onMouseMove(int16_t, int16_t, uint8_t) override {}
    void onMousePress(int16_t px, int16_t py, uint8_t buttons) override;
    void onMouseRelease(int16_t, int16_t, uint8_t) override {}

    void setCallback(uint8_t index, IScriptComponent* scriptComponent, const char* functionName,
                     const char* text) override;
    void setObject(IObject* object) override;
    void initFont(ILevel* level, const char* fontName, uint32_t maxTextLength, int32_t alignment, float margin,
                  float scale, const float* color, const char* initialText) override;
    void setColor(const float* color) override;
    void setMaxTextLength(uint32_t length) override;
    void setText(const char* text) override;
    // The caller owns the returned array and frees it with delete[].
    char* getText() override;
    void setCursorCharacter(char character) override { cursorCharacter = character; }

    bool isEditing() const { return editing != 0; }
    cText* getTextObject() const { return text; }
    // What the text object shows: the text and, while editing, the cursor.
    const char* getShownBuffer() const { return buffer; }

private:
    // Passes the buffer to the text object; does nothing while either is missing.
    void show();
    void endWithCursor(char shown);

    tWidgetCallback enter;
    tWidgetCallback change;
    ILevel* level = nullptr;
    IObject* object = nullptr;
    cText* text = nullptr;
    // Holds maxLength + 2 bytes. With a limit of 5 that is 7: indices 0 to 4 for text, 5 for the
    // cursor behind a full text, 6 for the terminator.
    char* buffer = nullptr;
    // Counts the text alone, without the cursor, and stays at or below maxLength.
    uint32_t length = 0;
    uint32_t maxLength = 0;
    // All three times are in seconds: the position within the blink, how long a key has been held,
    // and the time since a key last took effect.
    float blinkTime = 0.0f;
    float holdTime = 0.0f;
    float repeatTime = 0.0f;
    uint8_t editing = 0;
    uint8_t linked = 0;
    char cursorCharacter = '|';
};

// Both factories answer the dependency-node part.
cBase* createButton();
cBase* createInputField();
