// The race's active camera as the other race services see it: the HUD's
// opponent markers, the lens flare, the camera matrix in the race state and
// the sound listener follow it; and the minimap's cursors follow their cars.
#include <cstring>

#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrackfields.h"
#include "game/brevoldtrack/brevoldtrackhuddata.h"
#include "game/brevoldtrack/brevoldtrackhudscript.h"
#include "game/brevoldtrack/brevoldtrackloopscript.h"
#include "game/brevoldtrack/brevoldtrackminimap.h"
#include "game/brevoldtrack/brevoldtrackscriptdata.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"

// Looks the active camera up by name on each call, but does the costly rewiring only when it
// differs from the one used last. The matrix in the race state is filled by the camera's transform
// through a registered pointer, not copied here.
void cBrevoldTrackLoopScript::updateCameraAndSound(IScriptEnvironment* environment)
{
    static const char* method = "cBrevoldTrackLoopScript::updateCameraAndSound";
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race || !cameraContainer) return;
    ICamera* camera = cameraContainer->getCameraByName(race->activeCameraName);
    // The HUD is told even when the lookup finds nothing, so it does not hold on to an earlier
    // camera.
    if (cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(race->hudEnvironment))
        hud->activeCamera = camera;
    // With no camera of that name the previous one stays registered and the listener stays where
    // it was.
    if (!camera) return;
    if (camera != race->prevActiveCamera) {
        const uint8_t index = cameraContainer->getCameraIndex(camera);
        // The result is not used: a camera without an index is reported, and the switch goes on.
        KCHECK(MODULE_GAME, method, index != 0xff);
        if (cameraContainer->getActiveCamera() != camera) cameraContainer->switchCamera(camera);
        if (race->lensFlareScriptEnvironment) brevoldfields::setPointer(race->lensFlareScriptEnvironment, "camera", camera);
        // The old transform must let go of the matrix before the new one is registered, or two
        // cameras would write to the same floats.
        if (race->prevActiveCamera)
            if (ITransform* old = race->prevActiveCamera->getTransform())
                old->unRegisterUpdatePointer(race->activeCameraMatrix);
        if (ITransform* now = camera->getTransform())
            now->registerUpdatePointer(race->activeCameraMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        // Right after a switch both matrices are equal, so a comparison of the two does not see
        // the jump between cameras as movement.
        std::memcpy(race->prevActiveCameraMatrix, race->activeCameraMatrix, sizeof(race->prevActiveCameraMatrix));
        race->prevActiveCamera = camera;
    }
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) {
        // Elements 12 to 14 of the matrix are the camera's position, 8 to 10 its z axis.
        const float* m = race->activeCameraMatrix;
        sound->setListener(Vector3(m[12], m[13], m[14]), Vector3(m[8], m[9], m[10]));
    }
}

void cBrevoldTrackLoopScript::stepMiniMap(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (race && race->minimap) race->minimap->step();
}

// Has to run while the camera still exists, since it calls the camera's transform to take back the
// pointer into the race state. Clearing prevActiveCamera makes the next updateCameraAndSound
// register afresh, even for the same camera.
void cBrevoldTrackLoopScript::forgetActiveCamera(cBrevoldTrackLoopScriptStruct* race)
{
    if (!race || !race->prevActiveCamera) return;
    if (ITransform* transform = race->prevActiveCamera->getTransform())
        transform->unRegisterUpdatePointer(race->activeCameraMatrix);
    race->prevActiveCamera = nullptr;
    if (cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(race->hudEnvironment))
        hud->activeCamera = nullptr;
}
