/*
 * Turns a requested pause state into calls on physics, the renderer, the history manager, the
 * countdown, the minimap camera's byte and the registered cameras and environments. Other code
 * stores a request and registers objects; the graph then calls resolve, which compares the request
 * with the state last applied and runs apply when they differ. The node has to be inserted into a
 * graph for that pass to happen.
 */
#include "game/brevoldtrack/race/brevoldtrackpause.h"

#include <cstring>

#include "game/brevoldtrack/race/brevoldtrackcountdown.h"
#include "implementation/base/ihistorymanager.h"
#include "implementation/base/itimer.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"

cBrevoldTrackPause::cBrevoldTrackPause()
{
    classId = ClassID::DEPENDENCYNODE;
    setName("");
}

void cBrevoldTrackPause::insert(cDependencyGraph* graph, int32_t value)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackPause::insert", graph != NULL)) return;
    // The value is narrowed to 8 bits for both links, so 300 would arrive as 44. If a service is
    // not found, its link is left out and the other is still made.
    if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->addLink(timer, this, uint8_t(value), 0);
    if (auto* loop = kernelService<IDependencyNode>(ClassID::LOOPDEPENDENCYNODE))
        graph->addLink(this, loop, uint8_t(value), 0);
}

void cBrevoldTrackPause::remove(cDependencyGraph* graph)
{
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackPause::remove", graph != NULL)) return;
    if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timer, this);
    if (auto* loop = kernelService<IDependencyNode>(ClassID::LOOPDEPENDENCYNODE)) graph->removeLink(this, loop);
}

void cBrevoldTrackPause::registerBase(cBase* object, cBrevoldTrackPause* pauseNode)
{
    static const char* method = "cBrevoldTrackPause::registerBase";
    if (!KCHECK(MODULE_GAME, method, pauseNode != NULL) || !KCHECK(MODULE_GAME, method, object != NULL)) return;
    if (object->classId == ClassID::SCRIPT_ENVIRONMENT) {
        auto* environment = static_cast<IScriptEnvironment*>(object);
        // A negative find result means not yet listed, so registering twice keeps one entry. The
        // current pause state is not pushed to the newcomer, which first hears of it at the next
        // change.
        if (pauseNode->environments.find(environment) < 0 && !pauseNode->environments.append(environment))
            KLOG_ERR(MODULE_GAME, method, "out of memory");
    } else if (object->classId == ClassID::CAMERA_ATTACHED) {
        auto* camera = static_cast<ICameraAttached*>(object);
        if (pauseNode->attachedCameras.find(camera) < 0 && !pauseNode->attachedCameras.append(camera))
            KLOG_ERR(MODULE_GAME, method, "out of memory");
    } else {
        KLOG_ERR(MODULE_GAME, method, "cBrevoldTrackPause - Unsupported classId %d", toInt(object->classId));
    }
}

void cBrevoldTrackPause::apply(uint8_t pause)
{
    static const char* method = "cBrevoldTrackPause::resolve";
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->setPaused(pause != 0);
    // The loop script freezes the renderer when it pauses; only the resume is ours.
    if (!pause)
        if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->setMotionBlurFrozen(false);
    if (auto* history = kernelService<IHistoryManager>(ClassID::HISTORY_MANAGER)) history->setFrozen(pause != 0);
    if (countdown) countdown->setPaused(pause);
    if (miniMapCameraPaused) *miniMapCameraPaused = pause;
    // The lists hold plain pointers that are dereferenced here, so a registered object must still
    // exist whenever a pause or resume is applied.
    for (uint32_t i = 0; i < attachedCameras.count; ++i) attachedCameras.items[i]->setDisabled(pause != 0);
    for (uint32_t i = 0; i < environments.count; ++i)
        environments.items[i]->writeField("paused", int32_t(pause ? 1 : 0), method);
    appliedState = pause;
}

bool cBrevoldTrackPause::resolve()
{
    // Both values start at 0 and setRequest reduces its input to 0 or 1, so a plain comparison is
    // enough. With request 1 and applied 0, this pass pauses; the next sees 1 and 1 and does
    // nothing.
    if (request != appliedState) apply(request);
    valid = 1;
    return true;
}
