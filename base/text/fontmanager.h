#pragma once
#include <cstdint>

#include "base/config/xmlprocessor.h"
#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

class IGeometry;
class cText;

struct tFontCharacter {
    char* objectName;
    int32_t objectID; // instance-pool id; -1 until loaded
    float posX, posY;
    float uvSizeX, uvSizeY;
    float sizeX, sizeY;
    float advanceX;
    float offsetX; // not applied before a text's first character
};

struct tFont {
    static constexpr uint8_t NO_CHARACTER = 255;

    char* name;
    char* materialName;
    float fixSize; // 0: every character advances by its own width
    uint8_t table[256];
    tCountedArray<tFontCharacter, uint8_t> characters;
    uint8_t nCharacter; // kept equal to characters.count
    bool newerFormat;

    // The character for `code`, or null when the font has none.
    const tFontCharacter* find(uint8_t code) const
    {
        return table[code] == NO_CHARACTER ? nullptr : &characters.items[table[code]];
    }
};

// Loads fonts from their XML descriptions and keeps each character's scene
// object registered in the instance pool; hands out texts bound to a font.
class cFontManager : public cBase {
public:
    static constexpr uint8_t MAX_FONTS = 255;

    cFontManager();
    ~cFontManager() override;
    cFontManager(const cFontManager&) = delete;
    cFontManager& operator=(const cFontManager&) = delete;

    void print() override {}
    void setFontFolder(const char* folder);
    void setKmfModelFolder(const char* folder);
    void setKbfModelFolder(const char* folder);
    void loadFont(const char* fontName);
    void releaseUnlockedObjects();
    // Locks are counted: a font's objects stay loaded until every user that
    // locked it has unlocked it again.
    void setFontLocked(const char* fontName, bool locked);
    cText* createText(const char* fontName);
    void destroyText(cText* text);

    uint8_t getFontCount() const { return uint8_t(fonts.count); }
    const tFont* getFont(uint8_t index) const { return index < fonts.count ? fonts.items[index] : nullptr; }
    const tFont* findFont(const char* fontName) const;
    uint32_t getLoadedObjectCount() const { return objects.count; }

private:
    struct tLoadedObject {
        int32_t objectID;
        char* key;
        IGeometry* geometry;
        uint8_t locked; // how many users hold it
    };

    // A character's scene object before it is registered: its geometry
    // and its material name (a heap copy, or null for none).
    struct tCharacterModel {
        IGeometry* geometry = nullptr;
        char* material = nullptr;
    };

    int32_t findFontIndex(const char* fontName) const;
    void load_v1_0(tFont* font, IXmlProcessor::IXmlNode* root);
    void load_v1_1(tFont* font, IXmlProcessor::IXmlNode* root);
    void initFont(tFont* font);
    void loadCharacterObject(tFont* font, tFontCharacter* character);
    // The older format's character model "<key>.kbf" or "<key>.kmf" of the
    // model folders; the shared error geometry when neither loads.
    tCharacterModel loadCharacterModel(const char* key, const char* objectName);
    // Registers the model in the instance pool under the key; takes it over.
    void registerCharacter(tFontCharacter* character, const char* key, tCharacterModel model);
    static void freeFont(tFont* font);

    // Fonts are kept by pointer so texts and callers may hold on to a record while others load.
    tCountedArray<tFont*, uint8_t> fonts;
    tCountedArray<tLoadedObject> objects;
    char* fontFolder = nullptr;
    char* kmfFolder = nullptr;
    char* kbfFolder = nullptr;
};

cBase* createFontManager();
