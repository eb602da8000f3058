#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/kernel/base.h"

class cFileWave;

// Shares sample files by file name and counts their users, so a sample used by
// several objects is loaded once and unloaded when its last user lets go.
class cWaveBank : public cBase {
public:
    cWaveBank();
    ~cWaveBank() override;
    void print() override {}
    // The wave of that exact name, made (not loaded) when the bank has none; its
    // use count goes up. The caller loads it.
    virtual cFileWave* getWave(const char* fileName);
    virtual void releaseWave(cFileWave* wave);
    // The bank never deletes a wave added here; its owner does.
    virtual void addWave(cFileWave* wave, const char* fileName);
    // Forgets the entry (the last one takes its place); the wave is neither
    // unloaded nor deleted, so one the bank made now belongs to the caller.
    virtual void removeWave(cFileWave* wave);
    virtual void unloadAll();

    int32_t getNumWaves() const { return nWave; }
    int32_t getUseCount(const cFileWave* wave) const;

private:
    int32_t find(const cFileWave* wave) const;

    struct tEntry {
        cFileWave* wave;
        int32_t useCount;
        std::string fileName;
        bool owned; // made by getWave, so deleted with the bank
    };
    std::vector<tEntry> entries;
    int32_t nWave = 0;
};

cBase* createWaveBank();
