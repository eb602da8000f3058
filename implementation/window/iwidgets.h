#pragma once
#include <cstdint>

#include "implementation/window/iwindowcomponent.h"

class ILevel;
class IObject;
class IScriptComponent;

// A window component that shows a scene object and calls a script function
// when clicked. Its factory answers the dependency-node part; reach this
// part through toWindowComponent.
class IButton : public IWindowComponent {
public:
    virtual void reservedOperation(int32_t) {}
    virtual void setCallback(uint8_t index, IScriptComponent* scriptComponent, const char* functionName,
                             const char* text) = 0;
    virtual void setObject(IObject* object) = 0;
};

// One line of editable text shown by a text object, with script callbacks on
// Enter (index 0) and after every typed character (index 1).
class IInputField : public IWindowComponent {
public:
    enum : uint8_t { CALLBACK_ENTER = 0, CALLBACK_CHANGE = 1 };

    virtual void setCallback(uint8_t index, IScriptComponent* scriptComponent, const char* functionName,
                             const char* text) = 0;
    virtual void setObject(IObject* object) = 0;
    virtual void initFont(ILevel* level, const char* fontName, uint32_t maxTextLength, int32_t alignment,
                          float margin, float scale, const float* color, const char* initialText) = 0;
    virtual void setColor(const float* color) = 0;
    virtual void setMaxTextLength(uint32_t length) = 0;
    virtual void setText(const char* text) = 0;
    // A new copy of the text without the cursor, owned by the caller (delete[]).
    virtual char* getText() = 0;
    virtual void setCursorCharacter(char character) = 0;
};
