#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

// What a wave's bytes are; NOT_LOADED while no data is held.
enum tWaveFormat : int32_t {
    WAVE_FORMAT_WAV_PCM = 0,
    WAVE_FORMAT_ATRAC = 1,
    WAVE_FORMAT_MP3 = 2,
    WAVE_FORMAT_VAG = 3,
    WAVE_FORMAT_M4A = 4,
    WAVE_FORMAT_NOT_LOADED = 5
};

class IBinaryFile;

// One sample file held in memory. PCM WAV files are parsed; VAG files keep the
// samples after their header; ATRAC, MP3 and M4A keep their bytes as read.
class cFileWave : public cBase {
public:
    cFileWave();
    ~cFileWave() override;
    void print() override;
    virtual void load();
    virtual void unload();
    virtual int32_t getFormat() { return format; }
    virtual int32_t getLength() { return 0; }
    virtual uint8_t getChannels() { return channels; }
    virtual int32_t getSamplesPerSec() { return samplesPerSec; }
    virtual int16_t getBitsPerSample() { return bitsPerSample; }
    virtual int32_t getSize() { return size; }
    virtual const uint8_t* getData(int32_t index);
    virtual bool getLoop() { return loop; }

    void setFileName(const char* name);
    const char* getFileName() const { return fileName; }
    void setLoop(bool on) { loop = on; }

private:
    void loadWav(IBinaryFile* file);
    void loadVag(IBinaryFile* file);
    void loadAtrac(IBinaryFile* file);
    void loadWhole(IBinaryFile* file, int32_t kind);
    // Allocates the data block (128-byte aligned when asked); false when too big.
    bool allocate(uint32_t bytes, bool aligned);
    void freeData();

    char* fileName = nullptr;
    int32_t size = 0;
    uint8_t* data = nullptr;
    int32_t format = WAVE_FORMAT_NOT_LOADED;
    int32_t samplesPerSec = 0;
    int16_t bitsPerSample = 0;
    uint8_t channels = 0;
    bool loop = false;
    // The allocated block; data lies inside it (ATRAC skips its header).
    uint8_t* block = nullptr;
};
