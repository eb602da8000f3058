#pragma once
#include <cstddef>
#include <cstdint>

#include "implementation/kernel/countedarray.h"

// The game value a change reads.
enum tCueInputKind : uint8_t {
    CUE_INPUT_SPEED = 0,
    CUE_INPUT_FORCE = 1,
    CUE_INPUT_RPM = 2,
    CUE_INPUT_TIME = 3
};

// The cue value a change drives.
enum tCueOutputKind : uint8_t {
    CUE_OUTPUT_VOLUME = 0,
    CUE_OUTPUT_PITCH = 1
};

// Maps a game value linearly onto a cue's volume or pitch.
struct tCueChange {
    char* functionName;
    float inputMin;
    float inputMax;
    uint8_t inputKind;
    float outputMin;
    float outputMax;
    uint8_t outputKind;
};

// The settings of one cue that the sound project does not hold.
struct tCueConfig {
    char* name;
    float volume;
    tCueChange* changes;
    char** randoms;
    uint8_t nRandom;
    uint8_t nChange;
};

// Reads "sound.xml" (or its scrambled ".bin" copy, which is preferred) with a
// line reader of its own, and rewrites the ".bin" after every read. Records
// are replaced on reload, so pointers handed out must be looked up again.
class cSoundXmlLoader {
public:
    static constexpr uint32_t CACHE_KEY_LENGTH = 16;
    static constexpr uint32_t LINE_SIZE = 1024;
    static constexpr uint32_t MAX_COUNT = 255;

    cSoundXmlLoader();
    ~cSoundXmlLoader();
    cSoundXmlLoader(const cSoundXmlLoader&) = delete;
    cSoundXmlLoader& operator=(const cSoundXmlLoader&) = delete;

    // False when the loader already holds a file, when neither the file nor
    // its ".bin" could be read, or when the body did not parse (the cues read
    // before the fault stay).
    bool load(const char* fileName);
    // Reads the same file again; nothing happens before a first load.
    bool reload();
    // The first settings of exactly that name, or null.
    const tCueConfig* find(const char* cueName) const;

    uint32_t getNumCueConfigs() const { return cueConfigs.count; }
    const tCueConfig* getCueConfig(uint32_t index) const;
    const char* getSourceFileName() const { return sourceFilename; }
    const char* getXmlVersion() const { return xmlVersion; }
    const char* getSoundVersion() const { return soundVersion; }

    // The scrambler key of the ".bin" copies, shared by reading and writing.
    static void setCacheKey(const uint8_t key[CACHE_KEY_LENGTH]);
    static const uint8_t* getCacheKey();
    static void resetCacheKey();
    // XOR with the key, byte i with key byte i mod 16; undoes itself.
    static void scramble(uint8_t* bytes, size_t length);

private:
    bool readText(const char* fileName);
    bool readLine();
    bool lineStartsWith(const char* tag) const;
    void readHeader();
    bool readSoundConfig();
    bool readCue(tCueConfig* cue);
    bool readChange(tCueChange* change);
    void clear();

    char* sourceFilename = nullptr;
    char* text = nullptr;
    size_t textLength = 0;
    size_t readPosition = 0;
    char lineBuffer[LINE_SIZE];
    const char* line = lineBuffer;
    uint32_t lineNumber = 0;
    char* xmlVersion = nullptr;
    char* soundVersion = nullptr;
    tCountedArray<tCueConfig*> cueConfigs;
};
