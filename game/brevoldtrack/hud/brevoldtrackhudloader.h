#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ILevel;
class IObject;
class IScriptEnvironment;

// Reads the racing HUD's description "hud.xml" (or its scrambled cache
// "hud.xml.bin") once per race: one element per line against fixed scan
// templates, never as a structured XML document. It loads the HUD scene level
// and the character-set levels and hands its tables of character sets,
// labels and rotating objects to the HUD script's record, which refers to
// them (the loader keeps owning them) until `unload`.
class cBrevoldTrackHudLoader {
public:
    static constexpr const char* FILE_NAME = "hud.xml";
    static constexpr uint32_t LINE_BUFFER_SIZE = 1024;
    static constexpr uint32_t NUM_CODES = 256;
    static constexpr uint32_t MAX_ENTRIES = 255; // counts are 8 bits wide
    static constexpr uint32_t CACHE_KEY_LENGTH = 15;
    static constexpr uint32_t NO_CHARACTER = 0xFFFFFFFFu;
    static constexpr float UNMEASURED = 3.4028235e38f;
    enum tAlign : int32_t { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_MIDDLE = 2 };

    struct tCharacterSet {
        std::string name;
        std::string objectDir;
        std::string characterObjectNames[NUM_CODES]; // empty where the code is not defined
        uint32_t characterObjectIDs[NUM_CODES];
        float characterWidths[NUM_CODES];
        float characterHeights[NUM_CODES];
        float characterOffsets[NUM_CODES];
        ILevel* level = nullptr;
    };

    struct tLabel {
        std::string name;
        // With refValueFromEnvironment: the HUD environment parameter whose text
        // is shown; else a localisation reference (empty: no text).
        std::string value;
        int32_t align = ALIGN_LEFT;
        float fixSize = 0.0f;
        float color[3] = {1.0f, 1.0f, 1.0f};
        uint8_t characterSet = 0;
        uint8_t refValueFromEnvironment = 0;
        uint8_t dynamic = 0;
        uint8_t dirty = 0;
        uint8_t visible = 1;
    };

    struct tModifier {
        std::string refValue; // a float parameter of the HUD environment
        std::string type;     // only "rotationZ" has an effect
        float min = 0.0f;
        float max = 0.0f;
    };

    struct tObject {
        std::string name;
        IObject* object = nullptr;
        std::vector<tModifier> modifiers;
    };

    cBrevoldTrackHudLoader();
    ~cBrevoldTrackHudLoader();
    cBrevoldTrackHudLoader(const cBrevoldTrackHudLoader&) = delete;
    cBrevoldTrackHudLoader& operator=(const cBrevoldTrackHudLoader&) = delete;

    void setHudScriptEnvironment(IScriptEnvironment* environment) { hudScriptEnvironment = environment; }
    // Reads and parses the file, loads the levels and fills the HUD record.
    // Failures are logged; false when there is no description file to read
    // (a damaged one, or parts of what it names, only leave parts out).
    bool load();
    // Parses a description already in memory (no file, no cache). True when
    // the hud element was read whole.
    bool parse(const char* text, size_t length);
    void unload();

    ILevel* getLevel() const { return level; }
    const char* getCameraName() const { return cameraName.c_str(); }
    const char* getSceneName() const { return sceneName.c_str(); }
    float getWideScreenDisplacementX() const { return wideScreenDisplacementX; }
    const std::string& getXmlVersion() const { return xmlVersion; }
    const std::string& getHudVersion() const { return hudVersion; }
    uint32_t getNCharacterSet() const { return uint32_t(characterSets.size()); }
    uint32_t getNLabel() const { return uint32_t(labels.size()); }
    uint32_t getNObject() const { return uint32_t(objects.size()); }
    tCharacterSet* getCharacterSet(uint32_t i) { return i < characterSets.size() ? &characterSets[i] : nullptr; }
    tLabel* getLabel(uint32_t i) { return i < labels.size() ? &labels[i] : nullptr; }
    tObject* getObject(uint32_t i) { return i < objects.size() ? &objects[i] : nullptr; }

    // The cache scrambler key, shared by reading and writing (14 characters
    // and a zero byte).
    static void setCacheKey(const uint8_t key[CACHE_KEY_LENGTH]);
    static void resetCacheKey();
    // XOR of byte i with key byte i mod 15; undoes itself.
    static void scramble(uint8_t* bytes, size_t length);
    // Which file to read: the cache when it exists and is strictly newer, or
    // when the description itself is missing. -1 stands for a missing file.
    static bool preferCache(int64_t cacheTime, int64_t xmlTime);

private:
    // The cache when it is preferred (unless told to ignore it), else the description.
    bool readText(bool ignoreCache);
    bool readLine();
    bool readNormalizedLine();
    void readHeader();
    bool readHud();
    bool readCharacterSet();
    bool readLabel();
    bool readObject();
    void loadScene();
    void loadCharacterSet(tCharacterSet& set);
    void fillRecord();
    void releaseText();
    bool isEndOfText() const { return position >= textLength; }

    std::string text;
    size_t textLength = 0;
    bool readFromCache = false;
    size_t position = 0;
    uint32_t lineNumber = 0;
    char lineBuffer[LINE_BUFFER_SIZE];
    const char* line = lineBuffer;
    std::string xmlVersion, hudVersion;
    IScriptEnvironment* hudScriptEnvironment = nullptr;
    std::string sceneName;
    std::string cameraName;
    float wideScreenDisplacementX = 0.0f;
    std::vector<tCharacterSet> characterSets;
    std::vector<tLabel> labels;
    std::vector<tObject> objects;
    ILevel* level = nullptr;
};
