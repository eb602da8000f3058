// The race's sun: a glow and a flare billboard drawn into the scene, placed
// and lit by the race's environment file, and the lens flare whose sprites
// the HUD shows while the sun is in sight.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/config/configreader.h"
#include "base/resource/materialmanager.h"
#include "base/resource/textureloader.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/lensflare.h"
#include "base/scene/sunobject.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/render/brevoldtrackhalfscreenhudcamera.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"

namespace {

// The race's environment file, read by hand for the names the environment
// resource does not know; null without a race environment.
cConfigReader* environmentReader(const cBrevoldTrackRaceConfig* raceConfig)
{
    // Having no environment shows up either as a null pointer or as the text "NULL", and both lead
    // to a null reader. The fixed parts of the path take 20 characters, so names of up to 139 fit
    // the buffer; a longer one is refused rather than cut short to some other file's name.
    const char* environment = raceConfig ? raceConfig->getEnvironment() : nullptr;
    char name[160];
    if (!environment || std::strcmp(environment, "NULL") == 0 ||
        std::snprintf(name, sizeof(name), "ini\\environment\\%s.ini", environment) >= int(sizeof(name)))
        return nullptr;
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    // The caller owns the reader and gives it back with releaseKernelObject once its values are
    // read.
    if (reader) reader->load(name, false);
    return reader;
}

// Takes over the array that getString returns and frees it after copying, so callers get a plain
// std::string. The fallback must not be null, since it also fills in when getString returns null.
std::string readName(cConfigReader* reader, const char* key, const char* fallback)
{
    char* value = reader->getString(key, fallback);
    std::string out = value ? value : fallback;
    delete[] value;
    return out;
}

ITexture* loadTexture(const std::string& name)
{
    auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER);
    // The slash is put in front here, so callers pass the bare name from the environment file:
    // sun_flare.dds is loaded as /sun_flare.dds. A loaded texture has to go back through
    // releaseTexture.
    return textures ? textures->load(("/" + name).c_str()) : nullptr;
}

// Accepts a null object and gives null both for that and for a component of another type, so one
// test of the result covers these cases.
IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

} // namespace

void cBrevoldTrack::initSunObject()
{
    static const char* method = "cBrevoldTrack::initSunObject";
    // The old pointer is overwritten unseen, so a repeated call has to come after killSunObject.
    sunObject = new cSunObject();
    // The sun and its cameras are registered under their names before load, so that the values
    // read from the file have objects to go to. Both cameras share the name sunCamera, which is
    // why killSunObject removes them by pointer.
    if (environmentConfigResource) {
        environmentConfigResource->addBaseNamed("sunObject", sunObject);
        if (sunCamera) environmentConfigResource->addBaseNamed("sunCamera", sunCamera);
        if (splitScreenSunCamera) environmentConfigResource->addBaseNamed("sunCamera", splitScreenSunCamera);
        environmentConfigResource->load();
    }
    if (cConfigReader* reader = environmentReader(raceConfig)) {
        if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER))
            materials->setReflectionTextureName(
                ("/" + readName(reader, "reflection_cubemap_texture_filename", "cubemap_01.dds")).c_str());
        // The names are kept in variables because the log line below still uses them after the
        // reader is gone.
        const std::string additive = readName(reader, "sun_additive_texture_filename", "sun_additive.dds");
        const std::string flare = readName(reader, "sun_flare_filename", "sun_flare.dds");
        sunAdditiveTexture = loadTexture(additive);
        sunFlareTexture = loadTexture(flare);
        // Index 0 is the additive glow and 1 the flare, and scaleFlare below uses the same
        // numbering. A texture that failed to load is left out while its size is still set.
        if (sunAdditiveTexture) sunObject->addTexture(sunAdditiveTexture, 0);
        if (sunFlareTexture) sunObject->addTexture(sunFlareTexture, 1);
        sunObject->scaleFlare(0, reader->getFloat("sun_additive_size", 1.0f));
        sunObject->scaleFlare(1, reader->getFloat("sun_flare_size", 1.0f));
        releaseKernelObject(reader);
        KLOG_MSG(MODULE_GAME, method, "Sun with <%s> and <%s>", additive.c_str(), flare.c_str());
    }
    for (uint8_t child = 0; child < cSunObject::NUM_CHILDS; ++child)
        addToSceneViews(renderOf(sunObject->getChild(child)));
    if (multiRenderTarget) sunObject->setQueryRenderTarget(multiRenderTarget);
    // Counted for the log line alone; the children were already added to the views above.
    uint32_t views = 0;
    for (IRenderTarget* view :
         {multiRenderTarget, splitScreenPlayerOneMainRenderTarget, splitScreenPlayerTwoMainRenderTarget})
        if (view) ++views;
    KLOG_MSG(MODULE_GAME, method, "Sun in %u scene views", unsigned(views));
    if (dependencyGraph) {
        // Makes the sun depend on the timer, so it is updated after the time has moved on in the
        // same pass of the graph.
        if (timerNode) dependencyGraph->addLink(timerNode, sunObject, 1, 0);
        sunObject->insert(dependencyGraph, 1);
    }
}

// Undoes initSunObject by taking the sun out of everything that refers to it before deleting it.
// The lens flares must be gone by then, because their script environments hold a pointer to the
// sun's world matrix.
void cBrevoldTrack::killSunObject()
{
    // Makes a second call, or one without a sun, harmless.
    if (!sunObject) return;
    if (environmentConfigResource) {
        environmentConfigResource->removeBase(sunObject);
        if (sunCamera) environmentConfigResource->removeBase(sunCamera);
        if (splitScreenSunCamera) environmentConfigResource->removeBase(splitScreenSunCamera);
    }
    if (dependencyGraph) {
        if (timerNode) dependencyGraph->removeLink(timerNode, sunObject);
        sunObject->remove(dependencyGraph);
    }
    for (uint8_t child = 0; child < cSunObject::NUM_CHILDS; ++child)
        removeFromSceneViews(renderOf(sunObject->getChild(child)));
    sunObject->setQueryRenderTarget(nullptr);
    delete sunObject;
    sunObject = nullptr;
    // The textures go back after the sun that was given them is deleted, so it does not outlive
    // them.
    if (auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER)) {
        if (sunAdditiveTexture) textures->releaseTexture(sunAdditiveTexture);
        if (sunFlareTexture) textures->releaseTexture(sunFlareTexture);
    }
    // Cleared even when there is no texture loader, so no stale pointer is left for the next sun.
    sunAdditiveTexture = sunFlareTexture = nullptr;
}

// Wires one emitter into the view, the graph and the environment file, then fills in its script's
// fields. It needs sunObject and a filled lensFlareCameras beforehand. It returns the script
// environment, or null when there is none, in which case the sprites are already in the view but
// no fields or camera links are set.
IScriptEnvironment* cBrevoldTrack::addLensFlare(cLensFlareParticleEmitter* emitter, ICamera* camera, ICamera* hudCamera,
                                                IRenderTarget* queryTarget)
{
    IObject* object = emitter->getObject();
    IScriptComponent* script = emitter->getScriptComponent();
    // hideLensFlares and removeLensFlare make the same choice; a change here has to be made there
    // too, or the sprites would be taken out of the wrong view.
    IRenderTarget* view = mainViewRenderTarget ? mainViewRenderTarget : view3dRenderTarget;
    if (IRenderComponent* render = renderOf(object); render && view) view->addRenderComponent(render);
    if (dependencyGraph) {
        if (script) script->insert(dependencyGraph, 1);
        if (object) object->insert(dependencyGraph, 1);
    }
    IScriptEnvironment* environment = script ? script->getEnvironment() : nullptr;
    if (!environment) return nullptr;
    if (environmentConfigResource) {
        environmentConfigResource->addBaseNamed("lensFlareScriptEnvironment", environment);
        // The file is loaded again because this environment was not yet registered when
        // initSunObject loaded it. Loading comes before the fields below are set, so those have
        // the last word.
        environmentConfigResource->load();
    }
    // The script gets the live matrix by pointer and not a copy, so the sun has to outlast the
    // flare.
    brevoldfields::setPointer(environment, "sunWorldMatrix", sunObject->getWorldMatrix());
    // Elements 12 to 14 of the 4x4 matrix hold its translation, the sun's position. It is read
    // once, here, for the visibility query.
    const float* sun = sunObject->getWorldMatrix() + 12;
    const Vector3 position(sun[0], sun[1], sun[2]);
    auto* render = kernelService<IRender>(ClassID::RENDER);
    // 255 marks a flare without a query, stored when there is no renderer or no target.
    // removeLensFlare tests for the same value.
    brevoldfields::setInt(environment, "queryID",
                          render && queryTarget ? render->addVertexToQuery(&position, queryTarget) : 255);
    brevoldfields::setPointer(environment, "camera", camera);
    brevoldfields::setPointer(environment, "hudCamera", hudCamera);
    // The flares follow the cameras of this frame.
    for (ICamera* c : lensFlareCameras)
        if (script && dependencyGraph) dependencyGraph->addLink(c, script, 1, 0);
    return environment;
}

void cBrevoldTrack::initLensFlares()
{
    static const char* method = "cBrevoldTrack::initLensFlares";
    if (!KCHECK(MODULE_GAME, method, sunObject != NULL)) return;
    std::string texture = "lensflares_01.dds";
    if (cConfigReader* reader = environmentReader(raceConfig)) {
        texture = readName(reader, "lensFlare_texture", "lensflares_01.dds");
        releaseKernelObject(reader);
    }
    auto* hud = hudScriptComponent ? cBrevoldTrackHudScript::getRecord(hudScriptComponent->getEnvironment()) : nullptr;
    ICamera* hudCamera = hud ? hud->hudCamera : nullptr;
    // Rebuilt before addLensFlare runs, since that links these cameras to the script. The list is
    // then left alone until the flares go, because the same links have to be removed.
    lensFlareCameras.clear();
    for (uint8_t i = 0; globalCameraContainer && i < globalCameraContainer->getNCamera(); ++i)
        if (ICamera* camera = globalCameraContainer->getCamera(i)) lensFlareCameras.push_back(camera);
    lensFlareEmitter = new cLensFlareParticleEmitter();
    lensFlareEmitter->setTexture(texture.c_str());

    // Split screen: each half its own flare, from its player's chase camera,
    // hidden by what that half's scene covers, its sprites in its half.
    ICamera* halfCameras[2] = {playerCarRecord ? playerCarRecord->followCameras[0] : nullptr,
                               splitScreenPlayerTwoCarRecord ? splitScreenPlayerTwoCarRecord->followCameras[0]
                                                             : nullptr};
    IRenderTarget* halves[2] = {splitScreenPlayerOneMainRenderTarget, splitScreenPlayerTwoMainRenderTarget};
    // Both halves need a chase camera and a target, and the HUD camera is needed to derive the
    // half cameras. If one of the five is missing, a single flare is set up instead.
    const bool split = hudCamera && halfCameras[0] && halfCameras[1] && halves[0] && halves[1];
    IScriptEnvironment* environment = nullptr;
    if (split) {
        for (uint8_t h = 0; h < 2; ++h) lensFlareHalfHudCameras[h] = new cHalfScreenHudCamera(hudCamera, h);
        splitScreenLensFlareEmitter = new cLensFlareParticleEmitter();
        splitScreenLensFlareEmitter->setTexture(texture.c_str());
        // The second player's environment is not kept; the one passed on to the race below comes
        // from the first player's emitter.
        addLensFlare(splitScreenLensFlareEmitter, halfCameras[1], lensFlareHalfHudCameras[1], halves[1]);
        environment = addLensFlare(lensFlareEmitter, halfCameras[0], lensFlareHalfHudCameras[0], halves[0]);
    } else {
        // A full-screen flare uses the HUD camera itself, so lensFlareHalfHudCameras stays unused.
        environment = addLensFlare(lensFlareEmitter, freeCamera, hudCamera, multiRenderTarget);
    }
    // The race follows the first player's camera changes on this flare.
    if (globalLoopScriptStruct && environment) globalLoopScriptStruct->lensFlareScriptEnvironment = environment;
    KLOG_MSG(MODULE_GAME, method, "Lens flare over %u cameras%s", unsigned(lensFlareCameras.size()),
             split ? ", one in each half of the screen" : "");
}

// Takes the sprites out of the view and nothing more: the scripts, queries and graph links go on
// until killLensFlares, which repeats this removal.
void cBrevoldTrack::hideLensFlares()
{
    IRenderTarget* view = mainViewRenderTarget ? mainViewRenderTarget : view3dRenderTarget;
    for (cLensFlareParticleEmitter* emitter : {lensFlareEmitter, splitScreenLensFlareEmitter})
        if (IRenderComponent* render = emitter ? renderOf(emitter->getObject()) : nullptr; render && view)
            view->removeRenderComponent(render);
}

// The counterpart of addLensFlare. The queryTarget must be the one the flare was added with,
// because the query number is handed back together with it.
void cBrevoldTrack::removeLensFlare(cLensFlareParticleEmitter* emitter, IRenderTarget* queryTarget)
{
    IObject* object = emitter->getObject();
    IScriptComponent* script = emitter->getScriptComponent();
    IScriptEnvironment* environment = script ? script->getEnvironment() : nullptr;
    if (environment) {
        // A missing field reads as 255 too, so it counts as having no query.
        const int32_t query = brevoldfields::getInt(environment, "queryID", 255);
        if (auto* render = kernelService<IRender>(ClassID::RENDER); render && query != 255 && queryTarget)
            render->removeQueryVertex(uint8_t(query), queryTarget);
        if (environmentConfigResource) environmentConfigResource->removeBase(environment);
    }
    if (dependencyGraph) {
        // The links are cut while both ends are still in the graph; the nodes themselves leave it
        // afterwards.
        for (ICamera* camera : lensFlareCameras)
            if (script) dependencyGraph->removeLink(camera, script);
        if (object) object->remove(dependencyGraph);
        if (script) script->remove(dependencyGraph);
    }
    IRenderTarget* view = mainViewRenderTarget ? mainViewRenderTarget : view3dRenderTarget;
    if (IRenderComponent* render = renderOf(object); render && view) view->removeRenderComponent(render);
}

void cBrevoldTrack::killLensFlares()
{
    if (!lensFlareEmitter) return;
    // The race's pointer to the environment is dropped first, as that environment is reached
    // through the emitter about to be deleted.
    if (globalLoopScriptStruct) globalLoopScriptStruct->lensFlareScriptEnvironment = nullptr;
    // Judged by the second emitter and not by the cameras and targets, so it reflects how the
    // flares were really set up. It picks the same query targets as initLensFlares did.
    const bool split = splitScreenLensFlareEmitter != nullptr;
    removeLensFlare(lensFlareEmitter, split ? splitScreenPlayerOneMainRenderTarget : multiRenderTarget);
    if (split) removeLensFlare(splitScreenLensFlareEmitter, splitScreenPlayerTwoMainRenderTarget);
    // Cleared after both removals, which walk this list to undo their links.
    lensFlareCameras.clear();
    delete lensFlareEmitter;
    lensFlareEmitter = nullptr;
    delete splitScreenLensFlareEmitter;
    splitScreenLensFlareEmitter = nullptr;
    // The half cameras go last because the flares' environments point to them. The loop variable
    // is a reference to the stored pointer, so setting it to null clears the member itself; after
    // a full-screen race both are null and the delete does nothing.
    for (ICamera*& camera : lensFlareHalfHudCameras) {
        delete camera;
        camera = nullptr;
    }
}
