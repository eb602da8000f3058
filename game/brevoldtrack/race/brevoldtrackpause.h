#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/kernel/countedarray.h"

class ICameraAttached;
class IScriptEnvironment;
class cBrevoldTrackCountdown;

// Freezes and resumes everything that moves in a race. Scripts only write the
// request; the node applies a changed request on its next pass, so a pause and
// a resume within one pass cancel out and nothing is paused twice.
class cBrevoldTrackPause : public tNodeState<IDependencyNode> {
public:
    cBrevoldTrackPause();
    ~cBrevoldTrackPause() override = default;
    cBrevoldTrackPause(const cBrevoldTrackPause&) = delete;
    cBrevoldTrackPause& operator=(const cBrevoldTrackPause&) = delete;

    void print() override {}
    // Runs after the timer and before the kernel's loop node, both with the value.
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    // Environments (their record must have an int32 "paused") and attached
    // cameras join the lists; anything else is logged and ignored.
    static void registerBase(cBase* object, cBrevoldTrackPause* pauseNode);

    void setRequest(uint8_t pause) { request = pause ? 1 : 0; }
    uint8_t getRequest() const { return request; }
    uint8_t getAppliedState() const { return appliedState; }
    void setCountdown(cBrevoldTrackCountdown* node) { countdown = node; }
    cBrevoldTrackCountdown* getCountdown() const { return countdown; }
    // The minimap camera's pause byte, handed over by the minimap set-up.
    void setMiniMapCameraPauseFlag(uint8_t* flag) { miniMapCameraPaused = flag; }
    uint32_t getNumEnvironments() const { return environments.count; }
    uint32_t getNumAttachedCameras() const { return attachedCameras.count; }

private:
    void apply(uint8_t pause);

    uint32_t nodeData = 0;
    cBrevoldTrackCountdown* countdown = nullptr;
    tCountedArray<IScriptEnvironment*> environments;
    uint8_t* miniMapCameraPaused = nullptr;
    tCountedArray<ICameraAttached*> attachedCameras;
    uint8_t request = 0;
    uint8_t appliedState = 0;
};
