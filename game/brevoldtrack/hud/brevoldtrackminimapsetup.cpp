// The race's minimap: a camera above the player's car draws the track into
// the minimap target, a cursor per car in a level of its own marks the cars
// there, the mask material puts that picture on the HUD, and the HUD's
// opponent markers point at the opponents off the screen.
#include <cstdio>
#include <cstring>
#include <functional>

#include "base/config/configloader.h"
#include "base/config/options.h"
#include "base/level/level.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/materialmanager.h"
#include "base/scene/spacepartitioncomponent.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/hud/brevoldtrackminimap.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"
#include "base/config/lockit.h"

namespace {

// Caps the number of writes into the HUD record's opponentMarkers.
constexpr uint32_t MAX_OPPONENT_MARKERS = 4;

// "/levels/hud" for English, "/levels/hud_<language>" for the others.
void hudDirectory(char* out, size_t size)
{
    // Getting the key itself back counts as having no language, as does a missing kit; both lead
    // to the English directory. A language of "fra" gives "/levels/hud_fra".
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* language = kit ? kit->getLocText("__LANG__") : nullptr;
    if (language && std::strcmp(language, "__LANG__") != 0 && std::strcmp(language, "eng") != 0)
        std::snprintf(out, size, "/levels/hud_%s", language);
    else
        std::snprintf(out, size, "/levels/hud");
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// The object and every object of its tree, depth first.
void forTree(IObject* root, const std::function<void(IObject*)>& visit)
{
    // A null root is accepted, so a level without the named object needs no check by the caller.
    // An object without a tree component simply ends its branch.
    if (!root) return;
    visit(root);
    auto* tree = dynamic_cast<cObjectTreeComponent*>(root->getComponent(OBJECT_TREE_COMPONENT));
    for (uint16_t i = 0; tree && i < tree->getNChild(); ++i) forTree(tree->getChild(i), visit);
}

cBrevoldTrackHudScriptNativeStruct* hudRecordOf(IScriptComponent* component)
{
    // A missing component gives null, which the callers test before they touch the record.
    return component ? cBrevoldTrackHudScript::getRecord(component->getEnvironment()) : nullptr;
}

} // namespace

void cBrevoldTrack::initMinimapMask()
{
    if (!minimapRenderTarget) return;
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (!materials) return;
    char directory[64], name[96];
    hudDirectory(directory, sizeof(directory));
    std::snprintf(name, sizeof(name), "%s/minimap_mask", directory);
    // The material is looked up in the language's directory and held until killMinimap() hands it
    // back. The picture is added only while the material has no texture, so a repeated call does
    // not stack a second one.
    minimapMaskMaterial = materials->getMaterial(name, LOD_KEY_DEFAULT);
    // The mask's first texture is the minimap's picture; the HUD quad shares the material.
    if (minimapMaskMaterial && minimapMaskMaterial->getNTexture() == 0)
        if (ITexture* picture = minimapRenderTarget->getColorTexture())
            minimapMaskMaterial->addTexture(picture, IMaterial::ADDRESS_CLAMP);
}

void cBrevoldTrack::initOpponentMarkers()
{
    static const char* method = "cBrevoldTrack::initOpponentMarkers";
    cBrevoldTrackHudScriptNativeStruct* record = hudRecordOf(hudScriptComponent);
    if (!record || !record->level || !raceConfig) return;
    // AI and online opponents share the same markers: 3 AI and 2 online make 5, which logs a
    // warning and is cut to 4.
    uint32_t n = uint32_t(raceConfig->getNumAiOpponent()) + raceConfig->getNumOnlinePlayer();
    if (n > MAX_OPPONENT_MARKERS) {
        KLOG_WRN(MODULE_GAME, method, "%u opponents: the HUD marks the first %u", n, MAX_OPPONENT_MARKERS);
        n = MAX_OPPONENT_MARKERS;
    }
    if (n == 0) return;
    char directory[64], path[128];
    hudDirectory(directory, sizeof(directory));
    std::snprintf(path, sizeof(path), "%s/minimap_minicar_opp.kmf", directory);
    // The model goes into the HUD's own level, not the minimap's, and is loaded once for all
    // markers. If it is missing, the markers in the record stay as they were.
    const uint32_t model = record->level->loadObject(path);
    if (model == ILevel::NO_OBJECT) {
        KLOG_WRN(MODULE_GAME, method, "No opponent marker model <%s>", path);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        record->opponentMarkers[i] = record->level->createObjectInstance(model, "opponentmarker", false, nullptr);
}

void cBrevoldTrack::initMinimap()
{
    static const char* method = "cBrevoldTrack::initMinimap";
    // Leaving here creates nothing; killMinimap() tests each pointer, so it can still be called
    // afterwards.
    if (!minimapRenderTarget || !globalLevel) return;
    // The level's own flat drawing of the track and its start line show only
    // on the minimap (the level hands its objects to every scene target,
    // shadow maps included: they all let these go).
    for (const char* name : {"minimap", "minimap_start"})
        forTree(globalLevel->getInstanceByName(name), [this](IObject* part) {
            // Done before the render check, so a part that has nothing to draw leaves the space
            // partition as well.
            auto* space = dynamic_cast<cSpacePartitionComponent*>(part->getComponent(OBJECT_SPACE_PARTITION_COMPONENT));
            if (space && spacePartitionManager) spacePartitionManager->removeSpacePartitionComponent(space);
            IRenderComponent* render = renderOf(part);
            if (!render) return;
            // The target list ends with a null entry, and this loop relies on it. The minimap
            // target is skipped here and gets the part below.
            for (IRenderTarget* const* target = renderTargetList; *target; ++target)
                if (*target != minimapRenderTarget) (*target)->removeRenderComponent(render);
            minimapRenderTarget->addRenderComponent(render);
        });
    minimap = new cBrevoldTrackMiniMap();
    minimapCamera = new cBrevoldTrackMiniMapCamera();
    minimapCamera->setFov(options ? options->getMinimapFov() : 1.0471976f);
    minimapRenderTarget->setCamera(minimapCamera);
    if (dependencyGraph) {
        // Together with the chassis link made further down, the order in the graph is chassis,
        // camera, target: the camera works from the car's new matrix and the target draws with the
        // camera's new pose.
        dependencyGraph->addLink(minimapCamera, minimapRenderTarget, 1, 0);
        minimapCamera->insert(dependencyGraph, 1);
    }
    // The pause node is handed the address of a byte inside the camera, so that address must be
    // withdrawn before the camera is deleted.
    if (pauseNode) pauseNode->setMiniMapCameraPauseFlag(minimapCamera->frozenFlag());
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        minimapCameraConfigResource = loader->load("ini\\camera_follow_minimap.ini");
        if (minimapCameraConfigResource) {
            // The camera has to be set as the base before load(), so that the file's values have
            // an object to go to. The resource is kept and released in killMinimap() ahead of the
            // camera.
            minimapCameraConfigResource->setBase(minimapCamera);
            minimapCameraConfigResource->load();
        }
    }

    minimapLevel = dynamic_cast<ILevel*>(createKernelObject<cBase>(ClassID::LEVEL));
    // If the kernel supplies no level of its own, a plain cLevel takes its place, so the code
    // below can use minimapLevel without a check.
    if (!minimapLevel) minimapLevel = new cLevel();
    // A null-ended list naming the minimap target alone keeps the cursors out of the other views.
    IRenderTarget* targets[] = {minimapRenderTarget, nullptr};
    minimapLevel->setRenderTargets(targets);
    char directory[64], playerPath[128], opponentPath[128];
    hudDirectory(directory, sizeof(directory));
    std::snprintf(playerPath, sizeof(playerPath), "%s/minimap_minicar.kmf", directory);
    std::snprintf(opponentPath, sizeof(opponentPath), "%s/minimap_minicar_opp.kmf", directory);
    const uint32_t playerModel = minimapLevel->loadObject(playerPath);
    const uint32_t opponentModel = minimapLevel->loadObject(opponentPath);
    // Car 0 is the player's: the camera follows it and it gets the player's model. Cars without a
    // chassis are passed over, so there can be fewer cursors than cars: with three cars, one of
    // them lacking physics, two cursors are made.
    for (size_t i = 0; i < cars.size(); ++i) {
        IObject* chassis = cars[i] && cars[i]->carPhysics ? cars[i]->carPhysics->getChassisObject() : nullptr;
        if (!chassis) continue;
        IObject* cursor = nullptr;
        if (i == 0) {
            minimapCamera->setObject(chassis);
            if (dependencyGraph) dependencyGraph->addLink(chassis, minimapCamera, 1, 0);
            cursor = minimapLevel->createObjectInstance(playerModel, "playerCursor", true, nullptr);
        } else {
            cursor = minimapLevel->createObjectInstance(opponentModel, "opponnentCursor", true, nullptr);
        }
        minimap->addCursor(chassis, cursor);
    }
    minimapLevel->loadAll();
    // Published last, so the loop script does not see a minimap that is still being filled.
    if (globalLoopScriptStruct) globalLoopScriptStruct->minimap = minimap;
    KLOG_MSG(MODULE_GAME, method, "Minimap set up: %u cursors", unsigned(minimap->getNCursor()));
}

// Takes down what initMinimap() and initMinimapMask() set up, and must run while the cars still
// exist, because the cursors and the camera are registered with their transforms. Pointers held by
// others are withdrawn before the object they lead to is deleted, and members are nulled, so a
// second call finds nothing left to free.
void cBrevoldTrack::killMinimap()
{
    // The loop script loses its pointer first, before the minimap behind it goes.
    if (globalLoopScriptStruct) globalLoopScriptStruct->minimap = nullptr;
    // The drawings go with the level; the minimap target lets them go first.
    if (minimapRenderTarget && globalLevel)
        for (const char* name : {"minimap", "minimap_start"})
            forTree(globalLevel->getInstanceByName(name), [this](IObject* part) {
                if (IRenderComponent* render = renderOf(part)) minimapRenderTarget->removeRenderComponent(render);
            });
    // The cursors stop reading the cars before the cars go.
    if (minimap) minimap->clear();
    delete minimap;
    minimap = nullptr;
    if (minimapLevel) {
        if (auto* level = dynamic_cast<cLevel*>(minimapLevel)) level->unload();
        releaseKernelObject(minimapLevel);
        minimapLevel = nullptr;
    }
    // Released before the camera, which was given to this resource as its base.
    releaseKernelObject(minimapCameraConfigResource);
    minimapCameraConfigResource = nullptr;
    if (minimapCamera) {
        // From here to the delete, every holder of the camera set up in initMinimap() lets go of
        // it: the pause node, the render target, the graph and the followed car.
        if (pauseNode) pauseNode->setMiniMapCameraPauseFlag(nullptr);
        if (minimapRenderTarget) minimapRenderTarget->setCamera(nullptr);
        if (dependencyGraph) {
            dependencyGraph->removeLink(minimapCamera, minimapRenderTarget);
            // The chassis link can be taken out only if the first car still has its physics, so
            // each step to it is checked.
            if (IObject* chassis = !cars.empty() && cars[0] && cars[0]->carPhysics
                                       ? cars[0]->carPhysics->getChassisObject()
                                       : nullptr)
                dependencyGraph->removeLink(chassis, minimapCamera);
            minimapCamera->remove(dependencyGraph);
        }
        // The camera's destructor does not touch the car's transform, so the registration has to
        // be ended here.
        minimapCamera->setObject(nullptr);
        delete minimapCamera;
        minimapCamera = nullptr;
    }
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (minimapMaskMaterial && materials) materials->releaseMaterial(minimapMaskMaterial);
    minimapMaskMaterial = nullptr;
}

// Has the chassis transform write the car's world position straight into slot n of the HUD record,
// so nothing needs to copy it each frame. The slot must be below MAX_RACE_CARS; a larger n is
// ignored.
void cBrevoldTrack::registerCarWithHud(tBrevoldTrackCarRecord* record, uint32_t n)
{
    cBrevoldTrackHudScriptNativeStruct* hud = hudRecordOf(hudScriptComponent);
    if (!hud || !record || !record->carPhysics || n >= MAX_RACE_CARS) return;
    IObject* chassis = record->carPhysics->getChassisObject();
    ITransform* transform = chassis ? chassis->getTransform() : nullptr;
    if (!transform) return;
    // The address is remembered because unregistering needs the same one; a non-null value also
    // marks the car as registered.
    record->hudPosition = hud->carTransforms[n];
    transform->registerUpdatePointer(record->hudPosition, UPDATE_WORLD_POSITION_FLOATS);
    hud->carNativeStructs[n] = cBrevoldTrackCarControlScriptNativeStruct::of(
        record->carComponent ? record->carComponent->getEnvironment() : nullptr);
}

void cBrevoldTrack::unregisterCarFromHud(tBrevoldTrackCarRecord* record)
{
    // A car that was not registered, or is already unregistered, is left alone.
    if (!record || !record->hudPosition) return;
    IObject* chassis = record->carPhysics ? record->carPhysics->getChassisObject() : nullptr;
    if (ITransform* transform = chassis ? chassis->getTransform() : nullptr)
        transform->unRegisterUpdatePointer(record->hudPosition);
    // The slot number was not kept, so the entry is found by comparing script records. This needs
    // the car's script environment to be still alive.
    if (cBrevoldTrackHudScriptNativeStruct* hud = hudRecordOf(hudScriptComponent))
        for (void*& entry : hud->carNativeStructs)
            if (entry && record->carComponent &&
                entry == cBrevoldTrackCarControlScriptNativeStruct::of(record->carComponent->getEnvironment()))
                entry = nullptr;
    record->hudPosition = nullptr;
}
