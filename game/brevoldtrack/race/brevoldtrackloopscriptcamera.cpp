// The race's active camera as the other race services see it: the HUD's
// opponent markers, the lens flare, the camera matrix in the race state and
// the sound listener follow it; and the minimap's cursors follow their cars.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/object/objecttreecomponent.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/hud/brevoldtrackminimap.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/kerneltimer.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"

namespace {

// Whether something of the cover groups is straight above the position.
bool underCover(const Vector3& position)
{
    // The ray starts at the listener and goes straight up. The mask 16 is bit 4, so only shapes of
    // group 4 count. Without a physics service the result is false, the same as standing in the
    // open.
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    Vector4 hit;
    return physics && physics->raycast(position, Vector3(0.0f, 1.0f, 0.0f), &hit, nullptr,
                                       cBrevoldTrackLoopScript::REVERB_RAY_GROUPS);
}

} // namespace

// Runs in two parts: the switching work happens only in the step where the named camera differs
// from the last one, while the listener and reverb are updated on each step that has a camera and
// a sound service.
void cBrevoldTrackLoopScript::updateCameraAndSound(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLoopScript::updateCameraAndSound";
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race || !cameraContainer) return;
    ICamera* camera = cameraContainer->getCameraByName(race->activeCameraName);
    // Written before the null check below, so a name the container does not know clears the HUD's
    // pointer instead of leaving it on an earlier camera.
    if (cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(race->hudEnvironment))
        hud->activeCamera = camera;
    if (!camera) return;
    // `prevActiveCamera` is the camera whose transform is registered to write
    // `activeCameraMatrix`. forgetActiveCamera sets it to null, so the next step registers again
    // even for the same camera.
    if (camera != race->prevActiveCamera) {
        const uint8_t index = cameraContainer->getCameraIndex(camera);
        KCHECK(MODULE_GAME, method, index != 0xff);
        if (cameraContainer->getActiveCamera() != camera) cameraContainer->switchCamera(camera);
        if (race->lensFlareScriptEnvironment) brevoldfields::setPointer(race->lensFlareScriptEnvironment, "camera", camera);
        // The old transform must let go before the new one is registered, otherwise two cameras
        // would write into the same matrix.
        if (race->prevActiveCamera)
            if (ITransform* old = race->prevActiveCamera->getTransform())
                old->unRegisterUpdatePointer(race->activeCameraMatrix);
        if (ITransform* now = camera->getTransform())
            now->registerUpdatePointer(race->activeCameraMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        // Equal matrices give updateFakePostEffect a distance of zero until the active one is next
        // written.
        std::memcpy(race->prevActiveCameraMatrix, race->activeCameraMatrix, sizeof(race->prevActiveCameraMatrix));
        race->prevActiveCamera = camera;
        // A bumper camera sits inside its car's body: that car is hidden
        // while the camera is active.
        if (race->lastHiddenCar != NO_HIDDEN_CAR) setCarVisible(environment, race->lastHiddenCar, true, false);
        // Cleared before the name test, so leaving a bumper camera for any other kind does not
        // show the same car again at the next switch.
        race->lastHiddenCar = NO_HIDDEN_CAR;
        if (std::strstr(race->activeCameraName, "BumperCam")) {
            const uint32_t car = bumperCameraCar(race->activeCameraName);
            setCarVisible(environment, car, false, false);
            race->lastHiddenCar = car;
        }
    }
    auto* sound = kernelService<ISound>(ClassID::SOUND);
    if (!sound) return;
    // Floats 12 to 14 hold the camera's position and 8 to 10 its third axis, which is passed on as
    // the listener's direction.
    const float* m = race->activeCameraMatrix;
    const Vector3 position(m[12], m[13], m[14]);
    sound->setListener(position, Vector3(m[8], m[9], m[10]));
    reverbLevel = nextReverbLevel(reverbLevel, race->reverbMax, race->forceReverb, underCover(position),
                                  cWin32KernelTimer::frameSeconds());
    // The entries start as NO_SOUND_VARIABLE, and one that still holds it is skipped. The others
    // all receive the same level.
    for (uint16_t index : reverbVariables)
        if (index != NO_SOUND_VARIABLE) sound->setGlobalVariableByIndex(index, reverbLevel);
}

// "BumperCam<2>" gives 2: parsing starts after the first "<" and stops at the first character that
// is not a digit. A "<" without a number also gives 0, and setCarVisible rejects results of 5 or
// more.
uint32_t cBrevoldTrackLoopScript::bumperCameraCar(const char* cameraName)
{
    const char* open = cameraName ? std::strchr(cameraName, '<') : nullptr;
    return open ? uint32_t(std::strtoul(open + 1, nullptr, 10)) : 0;
}

// With reverbMax 0.7 and a frame of 0.1 s, a covered level of 0.5 climbs by 0.33 to 0.83 and is
// cut to 0.7; in the open, 0.2 falls to -0.13 and becomes 0. The forced values ignore reverbMax.
float cBrevoldTrackLoopScript::nextReverbLevel(float level, float reverbMax, int32_t forceReverb, bool covered,
                                               float frameTime)
{
    if (forceReverb == 1) return 1.0f;
    if (forceReverb != 0) return 0.0f;
    level += (covered ? REVERB_RATE : -REVERB_RATE) * frameTime;
    if (level > reverbMax) level = reverbMax;
    return level > 0.0f ? level : 0.0f;
}

void cBrevoldTrackLoopScript::setCarVisible(IScriptEnvironment* environment, uint32_t index, bool visible,
                                            bool withMinimapCursor)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    const uint32_t idx = index;
    if (!race || !KCHECK(MODULE_GAME, "cBrevoldTrackLoopScript::setCarVisible", idx < 5)) return;
    auto* car = static_cast<cBrevoldTrackCarControlScriptNativeStruct::tStruct*>(
        race->carControlScriptNativeStructs[index]);
    // Only a change of state goes on. A car already hidden by a bumper camera therefore ignores a
    // second hide, including its request for the minimap cursor.
    if (!car || (race->carVisible[index] != 0) == visible) return;
    // Without a physics car there are no parts to touch, but the visibility flags below still
    // change.
    IObject* chassis = car->car ? car->car->getChassisObject() : nullptr;
    if (withMinimapCursor && race->minimap && chassis) race->minimap->setCursorVisible(chassis, visible);
    if (car->car) {
        IObject* parts[5] = {chassis, car->car->getWheelObject(0), car->car->getWheelObject(1),
                             car->car->getWheelObject(2), car->car->getWheelObject(3)};
        for (IObject* part : parts) {
            // A wheel draws itself as well as through its children.
            if (auto* own =
                    part ? dynamic_cast<IRenderComponent*>(part->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr)
                own->setHidden(!visible);
            // Only direct children are visited; render components deeper in the tree keep their
            // state.
            auto* tree = part ? dynamic_cast<cObjectTreeComponent*>(part->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
            for (uint16_t i = 0; tree && i < tree->getNChild(); ++i) {
                IObject* child = tree->getChild(i);
                auto* render = child ? dynamic_cast<IRenderComponent*>(child->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
                if (render) render->setHidden(!visible);
            }
        }
    }
    // A car hidden while still racing, as under a bumper camera, keeps its effects running.
    // Showing a car does not write "paused" back.
    if (!visible && car->finished && car->effectScriptEnvironment &&
        car->effectScriptEnvironment->hasParameter("paused"))
        car->effectScriptEnvironment->writeField("paused", int32_t(1));
    // The race's flag is the one compared on entry, and the car's own copy must change with it.
    race->carVisible[index] = visible ? 1 : 0;
    car->visible = visible ? 1 : 0;
}

void cBrevoldTrackLoopScript::updateFakePostEffect(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race || !race->fakePostEffectScriptEnvironemt) return;
    IScriptEnvironment* effect = race->fakePostEffectScriptEnvironemt;
    auto* player = static_cast<cBrevoldTrackCarControlScriptNativeStruct::tStruct*>(
        race->carControlScriptNativeStructs[0]);
    // The speed below is scaled by this level, so an empty car slot 0 or no nitro gives a
    // `cameraSpeed` of 0.
    const float nitro = player ? player->nitroLevel : 0.0f;
    const float* now = race->activeCameraMatrix + 12;
    const float* before = race->prevActiveCameraMatrix + 12;
    const float dx = now[0] - before[0], dy = now[1] - before[1], dz = now[2] - before[2];
    // For example, nitro 0.5, a frame of 0.02 s and a move of 0.5 units give 0.5 / 0.02 * 0.5 *
    // 3.6 = 45.
    const float dt = cWin32KernelTimer::frameSeconds();
    // A pass without time (a paused or first frame) has no speed.
    const float speed = dt > 0.0f ? nitro / dt * std::sqrt(dx * dx + dy * dy + dz * dz) * 3.6f : 0.0f;
    brevoldfields::setFloat(effect, "cameraSpeed", speed);
    brevoldfields::setFloat(effect, "nitroLevel", nitro);
    if (race->cutSceneData)
        brevoldfields::setInt(effect, "cutSceneRunning",
                              brevoldfields::getMemberInt(cBrevoldTrackCutSceneScriptNativeStruct::STRUCT_NAME,
                                                          race->cutSceneData, "running"));
    // Must stay after the distance is taken: this position is the starting point for the next
    // step's measurement.
    std::memcpy(race->prevActiveCameraMatrix, race->activeCameraMatrix, sizeof(race->prevActiveCameraMatrix));
}

void cBrevoldTrackLoopScript::stepMiniMap(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (race && race->minimap) race->minimap->step();
}

// Needs the camera still alive, because its transform is asked to drop the matrix pointer. A
// second call finds no camera and does nothing.
void cBrevoldTrackLoopScript::forgetActiveCamera(cBrevoldTrackLoopScriptStruct* race)
{
    if (!race || !race->prevActiveCamera) return;
    if (ITransform* transform = race->prevActiveCamera->getTransform())
        transform->unRegisterUpdatePointer(race->activeCameraMatrix);
    race->prevActiveCamera = nullptr;
    // The HUD holds its own pointer to the camera, which would otherwise outlast it.
    if (cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(race->hudEnvironment))
        hud->activeCamera = nullptr;
}
