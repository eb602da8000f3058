#pragma once
#include <cstdint>
#include <vector>

#include "implementation/base/ilevelloader.h"

class cLevel;

// The level loader service (LEVEL_LOADER). Queued loads start one after
// another in the scheduler passes, once the loader is linked after the timer;
// each level then builds itself in steps, linked after the loader.
class cLevelLoader : public ILevelLoader {
public:
    enum : uint32_t { IDLE = 0, READY = 1, BUILDING = 2 };

    cLevelLoader();
    ~cLevelLoader() override;
    cLevelLoader(const cLevelLoader&) = delete;
    cLevelLoader& operator=(const cLevelLoader&) = delete;

    void print() override {}
    bool resolve() override;

    ILevel* loadKlfAnimated(const char* fileName, tLevelLoadedCallback callback, void* userData,
                            const char* text) override;
    ILevel* loadKlf(const char* fileName, tLevelLoadedCallback callback, void* userData) override;
    void unloadLevel(ILevel* level) override;
    ILevel* loadLevel(const char* levelName, int32_t reservedA, int32_t reservedB, int32_t reservedC) override;
    void releaseLevel(ILevel* level) override { unloadLevel(level); }

    uint32_t getState() const { return state; }
    uint32_t getNQueued() const { return uint32_t(queue.size()); }
    uint32_t getNLevel() const { return uint32_t(levels.size()); }
    cLevel* getCurrent() const { return current; }

private:
    struct tQueued {
        uint32_t reserved;
        char* fileName;
        char* text;
        cLevel* level;
    };

    static bool parseInto(cLevel* level, const char* fileName);

    std::vector<cLevel*> levels;
    std::vector<tQueued> queue;
    uint32_t state = IDLE;
    float waitTime = 0.0f;
    cLevel* current = nullptr;
};

cBase* createLevelLoader();
