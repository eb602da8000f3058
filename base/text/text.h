#pragma once
#include <cstdint>

#include "base/object/object.h"
#include "implementation/kernel/countedarray.h"
#include "platform/math/vectormath.h"

class ILevel;
class IObject;
struct tFont;

// A line of text in the scene: one level instance of its font's character
// object per character, placed side by side under the text's own transform.
// Instances are pooled per character code, so a string that changes back and
// forth reuses them instead of making new ones.
class alignas(16) cText : public cObject {
public:
    static constexpr uint32_t MAX_TEXT_LENGTH = 127;
    static constexpr uint8_t NO_FONT = 255;

    enum tAlignment : int32_t { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };

    struct tPoolEntry {
        IObject* object;
        uint8_t inUse;
    };

    cText();
    ~cText() override;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;
    void setTransform(ITransform* transform) override;
    void reset() override {}

    void setText(const char* string);
    void setAlignment(int32_t alignment);
    void setAlpha(float alpha);
    void setColor(float r, float g, float b, float a);
    void setSpacing(float factor);
    void setLevel(ILevel* newLevel) { level = newLevel; }
    void setPosition(const Vector3& position);
    void setRotation(const Matrix3& rotation);
    // Top left, top right, bottom right, bottom left of the text box in world space.
    const Vector4* getCorners();

    // Bound by the font manager when it makes the text.
    void setFixedAdvance(float advance) { fixedAdvance = advance; }
    void setFontIndex(uint8_t index) { fontIndex = index; }

    const char* getText() const { return text; }
    int32_t getAlignment() const { return alignment; }
    float getSpacing() const { return spacing; }
    const float* getColor() const { return color; }
    uint8_t getFontIndex() const { return fontIndex; }
    float getFixedAdvance() const { return fixedAdvance; }
    const tCountedArray<tPoolEntry>& getPool(uint8_t code) const { return pools[code]; }

private:
    const tFont* font() const;
    float halfAdvance(const tFont& f, uint8_t characterIndex) const;
    void measure(const tFont& f, const char* string, float* width, float* height) const;
    IObject* getInstance(const tFont& f, uint8_t code);
    void hideShown();

    tCountedArray<tPoolEntry> pools[256];
    char text[MAX_TEXT_LENGTH + 1] = {};
    char shownText[MAX_TEXT_LENGTH + 1] = {};
    int32_t alignment = ALIGN_LEFT;
    Vector4 worldTranslation{0.0f, 0.0f, 0.0f, 1.0f};
    Matrix3 worldRotation = Matrix3::identity();
    ILevel* level = nullptr;
    bool layoutChanged = false;
    bool colorChanged = false;
    float spacing = 1.0f;
    float fixedAdvance = 0.0f;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t fontIndex = NO_FONT;
    bool cornersValid = false;
    Vector4 corners[4];
};

cBase* createText();
