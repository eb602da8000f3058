// The race HUD's way in and out: its script component, the description and
// scene the loader reads, the HUD camera and the HUD motion settings.
#include "base/config/configloader.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/brevoldtrackhudloader.h"
#include "game/brevoldtrack/brevoldtrackhudscript.h"
#include "game/brevoldtrack/brevoldtrackscriptdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"

// The script component comes first because the HUD record lives in its environment, and the
// loader, the window settings and the loop script are all handed that environment. A failed check
// returns early and leaves the later steps undone.
void cBrevoldTrack::initHud()
{
    static const char* method = "cBrevoldTrack::initHud";
    hudScriptComponent = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
    if (!KCHECK(MODULE_GAME, method, hudScriptComponent != NULL)) return;
    hudScriptComponent->setName("hudScriptComponent");
    hudScriptResource = new cBrevoldTrackHudScriptResource();
    hudScriptComponent->setResource(hudScriptResource);
    IScriptEnvironment* environment = hudScriptComponent->getEnvironment();
    cBrevoldTrackHudScriptNativeStruct* record = cBrevoldTrackHudScript::getRecord(environment);
    if (!KCHECK(MODULE_GAME, method, record != NULL)) return;
    record->renderTarget = hudRenderTarget;
    record->hudEnabled = 1;
    record->cameraContainer = globalCameraContainer;

    hudLoader = new cBrevoldTrackHudLoader();
    hudLoader->setHudScriptEnvironment(environment);
    hudLoader->load();
    // The camera name is known only once the loader has run, so the lookup has to follow load().
    // An empty name skips it and leaves hudCamera untouched.
    if (globalCameraContainer && *hudLoader->getCameraName())
        record->hudCamera = globalCameraContainer->getCameraByName(hudLoader->getCameraName());
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        gameWindowsConfigResource = loader->load("ini\\gameWindows.ini");
        if (gameWindowsConfigResource) {
            // The resource gets the HUD environment as its base before its own load() runs.
            gameWindowsConfigResource->setBase(environment);
            gameWindowsConfigResource->load();
        }
    }
    // The loop script reaches the HUD record through this pointer, for instance to hand it the
    // active camera.
    if (globalLoopScriptStruct) globalLoopScriptStruct->hudEnvironment = environment;
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->addLink(timerNode, hudScriptComponent, 1, 0);
        hudScriptComponent->insert(dependencyGraph, 1);
    }
    KLOG_MSG(MODULE_GAME, method, "HUD set up: %d labels, %d character sets, %d objects", record->nLabel,
             record->nCharacterSet, record->nObjectWithModifier);
}

// Undoes initHud. Pointers are set to null as their objects go, so nothing here is released twice
// if the HUD is killed again.
void cBrevoldTrack::killHud()
{
    if (hudScriptComponent) {
        // The graph links go while the component still exists, since both calls need it.
        if (dependencyGraph) {
            if (timerNode) dependencyGraph->removeLink(timerNode, hudScriptComponent);
            hudScriptComponent->remove(dependencyGraph);
        }
        releaseKernelObject(hudScriptComponent);
        hudScriptComponent = nullptr;
    }
    // The component was given this resource by setResource, so the resource is deleted only after
    // the component has been released.
    delete hudScriptResource;
    hudScriptResource = nullptr;
    releaseKernelObject(gameWindowsConfigResource);
    gameWindowsConfigResource = nullptr;
    if (hudLoader) hudLoader->unload();
    delete hudLoader;
    hudLoader = nullptr;
    // The environment belonged to the component released above, so the loop script must not keep
    // pointing at it. Camera code that looks up the HUD record reads this same pointer.
    if (globalLoopScriptStruct) globalLoopScriptStruct->hudEnvironment = nullptr;
}
