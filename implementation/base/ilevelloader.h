#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"

class ILevel;

// Called once when a level has finished building.
using tLevelLoadedCallback = void (*)(ILevel* level, void* userData);

// The level loader service (LEVEL_LOADER): loads a level file whole or queued,
// and takes levels back. It is a dependency node: linked after the timer, it
// starts queued loads one after another. The node operations have plain
// defaults for loaders that never queue.
class ILevelLoader : public IDependencyNode {
public:
    ILevelLoader() { classId = ClassID::LEVEL_LOADER; }
    void insert(cDependencyGraph* graph, int32_t value) override { (void)graph, (void)value; }
    void remove(cDependencyGraph* graph) override { (void)graph; }
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return loaderNodeData; }
    void setGraphNodeData(tGraphNodeData* data) override { loaderNodeData = data; }
    bool isValid() override { return loaderNodeValid != 0; }
    void invalidate() override { loaderNodeValid = 0; }
    void validate() override { loaderNodeValid = 1; }

    // The three reserved arguments are passed as 0: the level file is read
    // and the level set up for building, or null when it cannot be read.
    virtual ILevel* loadLevel(const char* levelName, int32_t reservedA, int32_t reservedB, int32_t reservedC) = 0;
    virtual void releaseLevel(ILevel* level) = 0;

    // Queues a load and returns the new, still empty level at once; it builds
    // in later passes and calls the callback when complete.
    virtual ILevel* loadKlfAnimated(const char* fileName, tLevelLoadedCallback callback, void* userData,
                                    const char* text)
    {
        (void)fileName, (void)callback, (void)userData, (void)text;
        return nullptr;
    }
    // Reads the file and sets the level up for building; null when unreadable.
    virtual ILevel* loadKlf(const char* fileName, tLevelLoadedCallback callback, void* userData)
    {
        (void)callback, (void)userData;
        return loadLevel(fileName, 0, 0, 0);
    }
    virtual void unloadLevel(ILevel* level) { releaseLevel(level); }

private:
    tGraphNodeData* loaderNodeData = nullptr;
    uint8_t loaderNodeValid = 1;
};
