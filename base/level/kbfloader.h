#pragma once
#include <cstdint>

#include "base/level/kmfloader.h"

// The binary twin of the kmf model (KBF_LOADER): the same loaded-object record
// stored as raw numbers. It writes the preloaded layout (a header text, then
// each surface's vertices already interleaved) and reads both that and the
// older plain layout without header.
class cKbfLoader : public cBase {
public:
    static constexpr const char* HEADER = "KORVANE_PRELOADED_KBF_HEADER";
    static constexpr uint32_t HEADER_LENGTH = 28;

    cKbfLoader();
    void print() override {}

    // Writes the object as a preloaded kbf file. Options may hold
    // "--platform=psp" (no tangents, vertex order 0x1248) or "--platform=ps3"
    // (numbers big-endian). Consumes the object's geometries: each is deleted
    // once written and its surface's pointer cleared. False when the object
    // cannot be written or the file cannot be replaced.
    virtual bool saveLoadedKmf(cKmfLoader::tObject* object, const char* fileName, const char* options);
    // Null for a missing or empty file, and, logged, for a broken one.
    virtual cKmfLoader::tObject* load(const char* fileName);
};

cBase* createKbfLoader();

// A model by its two files: the binary one while it is there and not older
// than the text one it was converted from (and loads), else the text one.
// Null when neither loads; `fromText` tells which one it came from.
cKmfLoader::tObject* loadNewerModel(const char* kmfPath, const char* kbfPath, bool* fromText = nullptr);
