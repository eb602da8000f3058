/*
 * Stands in for engine services with classes that append the arguments they get to public vectors,
 * count plays, or answer with fixed values, so a test runs race code and then reads what it asked
 * for. startRaceScriptKernel and stopRaceScriptKernel bracket a test that needs real objects and
 * script environments, the second undoing the first in reverse order. The small helpers at the end
 * reach script parameters by name and move their raw bytes.
 */
#pragma once
// Services the race scripts and nodes touch, reduced to what they record.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/ihistorymanager.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/physics/iphysics.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "render/fakerender.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "sound/isoundinstance.h"
#include "support/nullphysics.h"
#include "support/nullsound.h"

namespace racetest {

class cCountingPhysics : public cNullPhysics {
public:
    // One entry per call in call order, repeats included, so the size is the number of calls.
    std::vector<bool> pauses;

    void setPaused(bool paused) override { pauses.push_back(paused); }
};

class cCountingHistory : public IHistoryManager {
public:
    std::vector<bool> frozen;

    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return nullptr; }
    void setGraphNodeData(tGraphNodeData*) override {}
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    cHistoryComponent* createHistoryComponent() override { return nullptr; }
    void removeHistoryComponent(cHistoryComponent*) override {}
    void setStencilId(cHistoryComponent*, uint8_t) override {}
    uint8_t generateStencilID(cHistoryComponent*) override { return 0; }
    void setFrozen(bool on) override { frozen.push_back(on); }
    void undoAll() override {}
};

class cFadeRender : public rendertest::cRecordingRender {
public:
    // Fades and freezes go into separate lists, so a test sees the order within each but not
    // between the two.
    std::vector<float> fades;
    std::vector<bool> frozen;
    void setFade(float fade) override { fades.push_back(fade); }
    void setMotionBlurFrozen(bool on) override { frozen.push_back(on); }
};

// A frame time that the test sets, so a run of passes is deterministic.
class cStepTimer : public cWin32KernelTimer {
public:
    // Starts at 0, so no time passes until the test sets a step; the value then holds until it is
    // changed.
    float step = 0.0f;
    float getDeltaSeconds() override { return step; }
};

class cCountingSoundInstance : public ISoundInstance {
public:
    explicit cCountingSoundInstance(const char* name) : cue(name) {}
    std::string cue;
    // Both play overloads add to this one count, and stop leaves it alone.
    int plays = 0;

    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return nullptr; }
    void setGraphNodeData(tGraphNodeData*) override {}
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    void applyChange(uint8_t, float) override {}
    void setVolume(float) override {}
    void setPitch(float) override {}
    void setPosition(const Vector3&) override {}
    void setVelocity(const Vector3&) override {}
    void play(const Vector3&) override { ++plays; }
    void play() override { ++plays; }
    void stop() override {}
    void pause(bool) override {}
    // Stays at not playing even after play, so code that polls the state before starting a cue
    // finds it idle each time.
    int32_t getState() override { return STATE_NOT_PLAYING; }
    uint16_t getVariableIndex(const char*) override { return 0xFFFF; }
    void setVariableByName(const char*, float) override {}
    void setVariableByIndex(uint16_t, float) override {}
};

class cRecordingSound : public cNullSound {
public:
    // What getVolume answers for any kind. setVolume does not change it, so a test sets it
    // directly to choose the starting volume.
    float volume = 0.8f;
    std::vector<float> volumes;
    std::vector<std::pair<uint16_t, float>> variables;

    void setVolume(float v, int32_t kind, const char*) override
    {
        if (kind == VOLUME_GLOBAL) volumes.push_back(v);
    }
    float getVolume(int32_t) override { return volume; }
    std::vector<std::unique_ptr<cCountingSoundInstance>> instances;
    std::vector<std::string> released;
    ISoundInstance* createSoundInstance(const char* cue) override
    {
        // The list owns the instances through pointers, so the address handed out stays valid
        // while the list grows and until this fake is destroyed.
        instances.emplace_back(new cCountingSoundInstance(cue));
        return instances.back().get();
    }
    void releaseSoundInstance(ISoundInstance* instance) override
    {
        // Notes the cue without deleting, so a test can still read the play count after the
        // release. The cast needs a non-null instance made by createSoundInstance.
        released.push_back(static_cast<cCountingSoundInstance*>(instance)->cue);
    }
    uint16_t getGlobalVariableIndex(const char* name) override
    {
        // The prefix is 11 characters long and the single digit after it is added to 20:
        // "reverbParam3" gives 23. Names without the prefix give 0xFFFF.
        return std::strncmp(name, "reverbParam", 11) == 0 ? uint16_t(20 + name[11] - '0') : 0xFFFF;
    }
    void setGlobalVariableByIndex(uint16_t index, float value) override { variables.emplace_back(index, value); }
};

// A kernel context for the race's script tests: objects with transforms and
// object trees, script environments, the given native-struct container and
// the racing game's script records.
inline void startRaceScriptKernel(cNativeStructContainer* structs)
{
    createKernelContext();
    using R = tRegistration;
    static const tKernelClassRow rows[] = {
        {ClassID::TRANSFORM, R::FACTORY, createTransform},
        {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY, createObjectTreeComponent},
        {ClassID::OBJECT, R::FACTORY, createObject},
        {ClassID::SCRIPT_ENVIRONMENT, R::FACTORY, createScriptEnvironment},
    };
    registerKernelClasses(rows);
    // Must come before the next call, which puts the game's records into the container registered
    // under this id.
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, structs);
    registerBrevoldTrackScriptData();
}

// Takes down what startRaceScriptKernel set up (the container stays the caller's).
inline void stopRaceScriptKernel()
{
    // Runs while the container is still the registered service, since the records are taken out of
    // it.
    unregisterBrevoldTrackScriptData();
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
    using R = tRegistration;
    static const tKernelShutdownRow rows[] = {{ClassID::SCRIPT_ENVIRONMENT, R::FACTORY},
                                              {ClassID::OBJECT, R::FACTORY},
                                              {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY},
                                              {ClassID::TRANSFORM, R::FACTORY}};
    unregisterKernelClasses(rows);
    destroyKernelContext();
}

inline int32_t readInt(IScriptEnvironment* environment, const char* name)
{
    // Comes back when the environment has no parameter of that name, so a missing field shows up
    // as an odd value. The copy takes four raw bytes without a look at the parameter's type.
    int32_t value = -12345;
    if (void* field = environment->getParameter(name)) std::memcpy(&value, field, sizeof(value));
    return value;
}

inline float readFloat(IScriptEnvironment* environment, const char* name)
{
    float value = -12345.0f;
    if (void* field = environment->getParameter(name)) std::memcpy(&value, field, sizeof(value));
    return value;
}

inline void writePointer(IScriptEnvironment* environment, const char* name, const void* pointer)
{
    // Stores the address itself, not what it points to. Unlike the readers, this does not test the
    // lookup, so the name must exist and its field must be as wide as a pointer.
    std::memcpy(environment->getParameter(name), &pointer, sizeof(pointer));
}

// An environment of int32 parameters, all 0.
inline cScriptEnvironment* intEnvironment(std::initializer_list<const char*> names)
{
    // The caller owns the result and has to delete it.
    auto* environment = new cScriptEnvironment();
    for (const char* name : names) environment->addParameter(SCRIPT_PARAMETER_INT32, name);
    return environment;
}

} // namespace racetest
