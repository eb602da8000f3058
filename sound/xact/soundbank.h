#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "implementation/kernel/base.h"

class cFileWave;
class cRpcPreset;
class ITextFile;

// What a cue of a project plays: the sample of each track of its sound (null
// where a track names no wave), the RPC presets of its sound (null where the
// project names an unknown one), its category and its volume as a linear gain.
struct tXapCueData {
    cFileWave** waves = nullptr;
    cRpcPreset** rpcPresets = nullptr;
    const char* categoryName = nullptr;
    float gain = 1.0f;
    uint8_t nTrack = 0;
    uint8_t nRpc = 0;
};

// The records read from a project text, as the project writes them. Lists
// that the model counts in 8 bits hold at most 255 entries.
struct tXapCategory {
    std::string name;
};
struct tXapVariable {
    std::string name;
    float initialValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 0.0f;
};
struct tXapRpc;
struct tXapRpcPoint {
    float x;
    float y;
    int32_t curveType; // 0..3 as the project says; 4 when it says nothing
};
struct tXapRpcCurve {
    tXapRpc* owner = nullptr;
    uint8_t variableIndex = 255;
    int32_t parameter = 2;
    std::string name;
    std::vector<tXapRpcPoint> points;
    const tXapVariable* variable = nullptr;
};
struct tXapRpc {
    std::string name;
    std::vector<std::unique_ptr<tXapRpcCurve>> curves;
    cRpcPreset* preset = nullptr; // owned by the bank
};
struct tXapWave {
    std::string name;
    std::string file;
    cFileWave* wave = nullptr; // owned by the bank
};
struct tXapSound;
struct tXapTrack {
    tXapSound* owner = nullptr;
    int32_t volume = 0;
    uint8_t index = 0;
    const tXapWave* wave = nullptr;
};
struct tXapSound {
    float volume = 0.0f; // hundredths of a decibel
    float pitch = 0.0f;
    int32_t priority = 0;
    std::string name;
    std::string categoryName;
    bool hasCategory = false;
    std::vector<std::unique_ptr<tXapTrack>> tracks;
    std::vector<const tXapRpc*> rpcEntries;
};
struct tXapCue {
    std::string name;
    const tXapSound* sound = nullptr;
    tXapCueData data;
    std::vector<cFileWave*> waves;
    std::vector<cRpcPreset*> presets;
};

// Reads the text project of the sound authoring tool (".xap") into a small
// model without the sound runtime: waves as sample files, sounds, cues,
// global variables and RPC presets whose curves the program evaluates itself.
// Made empty, loaded once, then asked for cue data and waves.
class cSoundBank : public cBase {
public:
    static constexpr uint32_t LINE_SIZE = 1024;

    cSoundBank();
    ~cSoundBank() override;
    cSoundBank(const cSoundBank&) = delete;
    cSoundBank& operator=(const cSoundBank&) = delete;

    void print() override {}
    // Every wave's sample file becomes "<directory>/<file>", the waves read
    // so far and those read later. Waves stay unnamed until a directory is
    // set; renaming a named wave goes through the sample file's own check.
    virtual void setWaveDirectory(const char* directory);
    // Reads the file when its name holds ".xap"; a missing file leaves the
    // bank empty. A parse error keeps what was read before it.
    virtual void load(const char* fileName);
    virtual const tXapCueData* getCueData(const char* cueName);
    virtual cFileWave* getWave(const char* waveName);

    // Read-only views of the model, for tools that turn a project into banks.
    uint32_t getNumCategories() const { return uint32_t(categories.size()); }
    const tXapCategory* getCategory(uint32_t i) const { return i < categories.size() ? categories[i].get() : nullptr; }
    uint32_t getNumVariables() const { return uint32_t(variables.size()); }
    const tXapVariable* getVariable(uint32_t i) const { return i < variables.size() ? variables[i].get() : nullptr; }
    uint32_t getNumRpcs() const { return uint32_t(rpcs.size()); }
    const tXapRpc* getRpc(uint32_t i) const { return i < rpcs.size() ? rpcs[i].get() : nullptr; }
    uint32_t getNumSounds() const { return uint32_t(sounds.size()); }
    const tXapSound* getSound(uint32_t i) const { return i < sounds.size() ? sounds[i].get() : nullptr; }
    uint32_t getNumWaves() const { return uint32_t(waves.size()); }
    const tXapWave* getWaveRecord(uint32_t i) const { return i < waves.size() ? waves[i].get() : nullptr; }
    uint32_t getNumCues() const { return uint32_t(cues.size()); }
    const tXapCue* getCue(uint32_t i) const { return i < cues.size() ? cues[i].get() : nullptr; }
    const char* getWaveDirectory() const { return waveDirectory; }

private:
    void loadXAP(const char* fileName);
    bool nextLine();
    bool readTopLevel();
    bool readBlock(uint8_t block);
    // The block a line opens inside `block`, or 0 when it opens none.
    uint8_t findChild(uint8_t block) const;
    void enterBlock(uint8_t block);
    void readProperties(uint8_t block);
    void setRpcCurveName(tXapRpcCurve* curve, const std::string& name);
    void nameWave(tXapWave* wave);
    void buildPresets();
    void buildCueData();

    const tXapVariable* findVariable(const std::string& name) const;
    const tXapRpc* findRpc(const std::string& name) const;
    const tXapWave* findWave(const std::string& name) const;
    const tXapSound* findSound(const std::string& name) const;

    char* waveDirectory = nullptr;
    std::vector<std::unique_ptr<tXapCategory>> categories;
    std::vector<std::unique_ptr<tXapVariable>> variables;
    std::vector<std::unique_ptr<tXapRpc>> rpcs;
    std::vector<std::unique_ptr<tXapSound>> sounds;
    std::vector<std::unique_ptr<tXapWave>> waves;
    std::vector<std::unique_ptr<tXapCue>> cues;

    // Reading state of one load.
    ITextFile* file = nullptr;
    const char* fileName = nullptr;
    char lineBuffer[LINE_SIZE];
    char* line = lineBuffer;
    uint32_t lineCounter = 0;
    bool loaded = false;
    tXapCategory* category = nullptr;
    tXapVariable* variable = nullptr;
    tXapRpc* rpc = nullptr;
    tXapRpcCurve* curve = nullptr;
    tXapWave* wave = nullptr;
    tXapSound* sound = nullptr;
    tXapTrack* track = nullptr;
    tXapCue* cue = nullptr;
};

cBase* createSoundBank();
