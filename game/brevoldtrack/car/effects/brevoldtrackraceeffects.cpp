// The race scene's prop and light scripts: the dynamic props pushed by the
// player's car (run as the physics service's step node), the blinking lights
// of the blocker obstacles, the nitro border with its speed streaks on the
// HUD, and the cut scene before the start. Each is set up once per race and taken down with it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/configloader.h"
#include "base/config/lockit.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/race/brevoldtrackdynamicobjectcontrolscript.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/car/effects/brevoldtrackfakeposteffect.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/car/effects/brevoldtracksimblocklightscript.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysics.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "script/scriptcomponentmaker.h"

namespace {

constexpr const char* BLOCKER_LIGHT_MODEL = "/sets/misc_a_lightobjs/blockerlight.kmf";
// Both notify registrations in initDynamicObjects pass this mask, so the loop script and the prop
// script ask for the same contacts.
constexpr uint32_t CONTACT_GROUP_MASK = 128;

} // namespace

// Makes the prop script and hands its environment to the physics service, which also gets the
// component as its step node. That is why no dependency graph link is made here, unlike for the
// blocker lights and the cut scene. The loop script component should exist before this call:
// without it the contact registration and the physics settings are skipped.
void cBrevoldTrack::initDynamicObjects()
{
    dynamicObjectScriptComponent = makeScriptComponent(new cBrevoldTrackDynamicObjectControlScriptResource(), nullptr, "cBrevoldTrack::initDynamicObjects");
    if (!dynamicObjectScriptComponent) return;
    IScriptEnvironment* environment = dynamicObjectScriptComponent->getEnvironment();
    // The loop struct borrows this pointer, and updateDynamicObjects writes the car's state
    // through it. killDynamicObjects clears it again.
    if (globalLoopScriptStruct)
        globalLoopScriptStruct->dynamicObjectNativeStruct = cBrevoldTrackDynamicObjectControlScriptNativeStruct::of(environment);
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) {
        physics->setDynamicObjectsEnvironment(environment);
        if (globalLoopScriptComponent)
            physics->addCollisionNotifyEnvironment(globalLoopScriptComponent->getEnvironment(), CONTACT_GROUP_MASK);
        physics->addCollisionNotifyEnvironment(environment, CONTACT_GROUP_MASK);
        physics->setStepNode(dynamicObjectScriptComponent);
    }
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER); loader && globalLoopScriptComponent) {
        physicsConfigResource = loader->load("ini\\physics.ini");
        if (physicsConfigResource) {
            // The settings are based on the loop script's environment, not on that of the props.
            // That environment therefore has to outlive physicsConfigResource.
            physicsConfigResource->setBase(globalLoopScriptComponent->getEnvironment());
            physicsConfigResource->load();
        }
    }
}

// There is no early return on a missing component, so a half-finished initDynamicObjects is undone
// as well. The physics service is detached first, because it was given the environments and the
// step node that go away with the component.
void cBrevoldTrack::killDynamicObjects()
{
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) {
        if (globalLoopScriptComponent) physics->removeCollisionNotifyEnvironment(globalLoopScriptComponent->getEnvironment());
        if (dynamicObjectScriptComponent) physics->removeCollisionNotifyEnvironment(dynamicObjectScriptComponent->getEnvironment());
        physics->setStepNode(nullptr);
        physics->setDynamicObjectsEnvironment(nullptr);
    }
    releaseKernelObject(physicsConfigResource);
    physicsConfigResource = nullptr;
    // Once this is null, updateDynamicObjects returns early instead of writing into a record whose
    // owner is released on the next line.
    if (globalLoopScriptStruct) globalLoopScriptStruct->dynamicObjectNativeStruct = nullptr;
    releaseOwnedScriptComponent(dynamicObjectScriptComponent);
}

// Finds the blockers in the active groups, gives each a light instance and lists the pairs in the
// light script's record. The script's own init takes its flag count and the size of its position
// block from nSimblock, so it has to run after the lists are filled.
void cBrevoldTrack::initSimblockLights()
{
    simblockLightScriptComponent = makeScriptComponent(new cBrevoldTrackSimblockLightScriptResource(), nullptr, "cBrevoldTrack::initSimblockLights");
    if (!simblockLightScriptComponent) return;
    if (dependencyGraph) {
        // The link and the insert have their counterparts in killSimblockLights. The loop script
        // component must still be the same one there, or removeLink would name a different pair.
        if (globalLoopScriptComponent) dependencyGraph->addLink(globalLoopScriptComponent, simblockLightScriptComponent, 1, 0);
        simblockLightScriptComponent->insert(dependencyGraph, 1);
    }
    IScriptEnvironment* environment = simblockLightScriptComponent->getEnvironment();
    if (pauseNode) cBrevoldTrackPause::registerBase(environment, pauseNode);
    tBrevoldTrackSimblockLightRecord* s = cBrevoldTrackSimblockLightScriptNativeStruct::of(environment);
    if (!s) return;
    if (globalLoopScriptStruct) {
        // This is the address of the loop struct's camera pointer, not its present value, so the
        // lights follow a camera switch with no further call. The loop struct must stay in place
        // as long as the light script steps. Without it the pointer stays null and the script's
        // step stops at its check.
        s->activeCameraPtr = &globalLoopScriptStruct->prevActiveCamera;
        globalLoopScriptStruct->simblockLightScriptData = s;
    }
    auto* level = globalLevel;
    if (!level) return;
    // The flag array holds 80 lights: blockers past that get none.
    // The light model is loaded with the first blocker: most tracks have none.
    uint32_t model = 0;
    bool modelLoaded = false;
    // The list of group names ends at its first null entry or at MAX_ACTIVE_GROUPS, whichever
    // comes first.
    for (uint8_t g = 0; g < MAX_ACTIVE_GROUPS && activeGroups[g]; ++g) {
        const uint8_t group = level->getActiveGroupIndex(activeGroups[g]);
        for (uint32_t o = 0; o < level->getNObjectInGroup(group); ++o) {
            IObject* blocker = level->getObjectFromGroup(group, o);
            const char* name = blocker ? blocker->getObjectName() : nullptr;
            // The search for the model name starts at the first parenthesis: "box(simblock.004)"
            // counts as a blocker, while a plain "simblock.004" does not.
            const char* open = name ? std::strchr(name, '(') : nullptr;
            if (!open || !std::strstr(open, "simblock.004")) continue;
            // The limit counts lights made so far, not blockers seen. The loop goes on past it so
            // that each further blocker is named in the log.
            if (s->nSimblock >= cBrevoldTrackSimblockLightScript::MAX_LIGHTS) {
                KLOG_WRN(MODULE_GAME, "cBrevoldTrack::initSimblockLights", "More than %u blockers: <%s> gets no light",
                         unsigned(cBrevoldTrackSimblockLightScript::MAX_LIGHTS), name);
                continue;
            }
            if (!modelLoaded) {
                model = level->loadObject(BLOCKER_LIGHT_MODEL);
                // The flag is set whatever loadObject returned, so the load is tried once per race
                // and not again for each blocker.
                modelLoaded = true;
            }
            char lightName[32];
            // The number is the light's index in the lists, so the first is "blockerlight.000".
            // With the limit of 80 the name takes 16 characters plus the end mark and fits the
            // buffer.
            std::snprintf(lightName, sizeof lightName, "blockerlight.%03u", unsigned(s->nSimblock));
            IObject* light = level->createObjectInstance(model, lightName, true, blocker);
            // A failed instance leaves nSimblock as it is, so the next blocker takes over the same
            // number and slot and the lists have no gaps.
            if (!light) continue;
            const size_t n = size_t(s->nSimblock) + 1;
            auto* blockers = static_cast<IObject**>(std::realloc(s->simblockObjects, n * sizeof(IObject*)));
            // A successful realloc may have moved the block and freed the old one, so each result
            // is stored at once, before the other list is tried. On failure the old block stays
            // valid and still belongs to the record.
            if (blockers) s->simblockObjects = blockers;
            auto* lights = static_cast<IObject**>(std::realloc(s->simblockLightObjects, n * sizeof(IObject*)));
            if (lights) s->simblockLightObjects = lights;
            if (!blockers || !lights) break;
            s->simblockObjects[n - 1] = blocker;
            s->simblockLightObjects[n - 1] = light;
            // The count goes up only after both slots are written, so every index below nSimblock
            // is valid in both lists.
            ++s->nSimblock;
        }
    }
    if (s->nSimblock > 0)
        KLOG_MSG(MODULE_GAME, "cBrevoldTrack::initSimblockLights", "Blocker lights: %u", unsigned(s->nSimblock));
}

// Undoes initSimblockLights in the order graph, loop struct, component. The record that
// simblockLightScriptData points to goes with the component, so the pointer is cleared before the
// release.
void cBrevoldTrack::killSimblockLights()
{
    if (!simblockLightScriptComponent) return;
    if (dependencyGraph) {
        if (globalLoopScriptComponent) dependencyGraph->removeLink(globalLoopScriptComponent, simblockLightScriptComponent);
        simblockLightScriptComponent->remove(dependencyGraph);
    }
    if (globalLoopScriptStruct) globalLoopScriptStruct->simblockLightScriptData = nullptr;
    releaseOwnedScriptComponent(simblockLightScriptComponent);
}

// Needs the HUD script and its level, so it has to run after the HUD is set up. A HUD without
// objects in the "air_lines" group gets no script at all, and then its border is not animated
// either.
void cBrevoldTrack::initFakePostEffectScript()
{
    static const char* method = "cBrevoldTrack::initFakePostEffectScript";
    cBrevoldTrackHudScriptNativeStruct* hud =
        hudScriptComponent ? cBrevoldTrackHudScript::getRecord(hudScriptComponent->getEnvironment()) : nullptr;
    ILevel* hudLevel = hud ? hud->level : nullptr;
    if (!hudLevel) return;
    const uint8_t group = hudLevel->getActiveGroupIndex("air_lines");
    // Index 255 means that the group was not found, so it must not be used to ask for objects.
    const uint32_t nAirLineObjects = group != 255 ? hudLevel->getNObjectInGroup(group) : 0;
    if (nAirLineObjects == 0) return;
    // The result is not used: more than one streak object is only reported, and the first one is
    // taken.
    KCHECK(MODULE_GAME, method, nAirLineObjects == 1);
    fakePostEffectScriptComponent = makeScriptComponent(new cBrevoldTrackFakePostEffectResource(), nullptr, "cBrevoldTrack::initFakePostEffectScript");
    if (!fakePostEffectScriptComponent) return;
    IScriptEnvironment* environment = fakePostEffectScriptComponent->getEnvironment();
    if (tBrevoldTrackFakePostEffectRecord* s = cBrevoldTrackFakePostEffectNativeStruct::of(environment)) {
        // Both objects still belong to the HUD level; the script's exit does not release them. The
        // HUD level therefore has to outlive this script. If there is no "border" instance to be
        // found, step passes over that half.
        s->airLineObject = hudLevel->getObjectFromGroup(group, 0);
        s->borderObject = hudLevel->getInstanceByName("border");
    }
    // The script depends on the timer node, whose delta time its step reads. It is linked but not
    // inserted into the graph by hand, so killFakePostEffectScript only removes the link.
    if (dependencyGraph && timerNode) dependencyGraph->addLink(timerNode, fakePostEffectScriptComponent, 1, 0);
    // The loop struct gets the environment here, not the record as with the lights and the cut
    // scene, so a reader has to fetch the record from it.
    if (globalLoopScriptStruct) globalLoopScriptStruct->fakePostEffectScriptEnvironemt = environment;
}

void cBrevoldTrack::killFakePostEffectScript()
{
    if (!fakePostEffectScriptComponent) return;
    if (dependencyGraph && timerNode) dependencyGraph->removeLink(timerNode, fakePostEffectScriptComponent);
    if (globalLoopScriptStruct) globalLoopScriptStruct->fakePostEffectScriptEnvironemt = nullptr;
    releaseOwnedScriptComponent(fakePostEffectScriptComponent);
}

// Copies the state of car 0, the player's, into the prop script's record and then handles the
// props that were knocked. Without a prop script or a car record it does nothing, so it can be
// called before either exists.
void cBrevoldTrackLoopScript::updateDynamicObjects(IScriptEnvironment* environment)
{
    cBrevoldTrackLoopScriptStruct* race = getRaceState(environment);
    if (!race) return;
    auto* props = static_cast<tBrevoldTrackDynamicObjectRecord*>(race->dynamicObjectNativeStruct);
    auto* car = static_cast<const tBrevoldTrackCarRecordData*>(race->carControlScriptNativeStructs[0]);
    if (!props || !car) return;
    // The props react to the player's car.
    std::memcpy(props->carPosition, car->worldPosition, sizeof props->carPosition);
    // The sizes come from the prop record, so the car's arrays must be at least as long as these.
    std::memcpy(props->carRotation, car->worldRotation, sizeof props->carRotation);
    props->carVelocity = car->velocity;
    props->maxSpeed = car->maxSpeed;
    // The forces are copied on each call, so a change in the loop struct reaches the props with
    // the next one.
    props->dynamicObjectUpwardForce = race->dynamicObjectUpwardForce;
    props->dynamicObjectBackwardForce = race->dynamicObjectBackwardForce;
    updateKnockedObjects(race);
}

// Fills the cut scene record from the race config, the level's file name, the menu's race tables
// and the HUD. These have to be ready before the call, because the values are taken once and not
// refreshed.
void cBrevoldTrack::initCutScene()
{
    cutSceneScriptComponent = makeScriptComponent(new cBrevoldTrackCutSceneScriptResource(), nullptr, "cBrevoldTrack::initCutScene");
    if (!cutSceneScriptComponent) return;
    if (dependencyGraph) {
        if (globalLoopScriptComponent) dependencyGraph->addLink(globalLoopScriptComponent, cutSceneScriptComponent, 1, 0);
        cutSceneScriptComponent->insert(dependencyGraph, 1);
    }
    tBrevoldTrackCutSceneRecord* s = cBrevoldTrackCutSceneScriptNativeStruct::of(cutSceneScriptComponent->getEnvironment());
    if (!s) return;
    s->hudEnvironment = globalLoopScriptStruct ? globalLoopScriptStruct->hudEnvironment : nullptr;
    s->pauseNode = pauseNode;
    // The main view's target is preferred, and the 3D view's target stands in when there is none.
    s->renderTarget = mainViewRenderTarget ? mainViewRenderTarget : view3dRenderTarget;
    s->cameraContainer = globalCameraContainer;
    s->nCamera = raceConfig ? raceConfig->getNumCutSceneCamera() : 0;
    // calloc leaves each entry null, so a camera without a name stays null and readers of the list
    // must allow for that. Each name found is a heap copy, so it doesn't depend on how long the
    // config keeps its string.
    s->cameraNames = s->nCamera ? static_cast<char**>(std::calloc(s->nCamera, sizeof(char*))) : nullptr;
    // Covers a failed allocation too: with no list the count is 0, so no loop over the cameras
    // runs.
    if (!s->cameraNames) s->nCamera = 0;
    for (uint32_t i = 0; i < s->nCamera; ++i)
        if (const char* name = raceConfig->getCutSceneCamera(uint8_t(i))) s->cameraNames[i] = strdup(name);
    // The first rule that matches the level file picks the ambience.
    static const struct {
        const char* level;
        const char* cue;
    } ambiences[] = {{"level_02", "amb_termeszet"}, {"level_03", "amb_citynight"}, {"level_05", "amb_cityday2"},
                     {"level_06", "amb_harbour"},   {"level_07", "amb_epitkezes"}, {"level_08", "amb_cityday"},
                     {"level_09", "amb_cityday2"},  {"level_10", "amb_cityday"}};
    const char* ambience = "amb_cityday";
    // The rule may match anywhere in the file name. A name containing "level_05" gives
    // "amb_cityday2"; one with "level_04" matches no rule and keeps "amb_cityday".
    for (const auto& rule : ambiences)
        if (std::strstr(getLevelFileName(), rule.level)) {
            ambience = rule.cue;
            break;
        }
    std::snprintf(s->ambientSoundName, sizeof s->ambientSoundName, "%s", ambience);
    // The trophy times come from the menu's race tables; races without them
    // (free play, LAN, network, the first campaign race and a race without
    // the menu) show none.
    std::memset(s->bronzeTrophyText, 0, sizeof s->bronzeTrophyText);
    std::memset(s->silverTrophyText, 0, sizeof s->silverTrophyText);
    std::memset(s->goldTrophyText, 0, sizeof s->goldTrophyText);
    const cBrevoldTrackMenuScriptNativeStruct* menu = cBrevoldTrackMenuScript::getRecord(menuEnvironment);
    const int32_t id = menu ? menu->currRaceID : 0;
    // The id indexes the trophy tables, so it must lie below nRaceProperty. Without a menu the id
    // is 0, which this test turns away as well.
    if (menu && menu->gameType != 1 && menu->gameType != 2 && id > 0 && !networkRace && id < menu->nRaceProperty) {
        const struct {
            char* text;
            const char* name;
            const int32_t *minutes, *seconds, *hundredths;
        } trophies[] = {
            {s->bronzeTrophyText, "Bronze time", menu->raceBronzeTrophyTimeMin, menu->raceBronzeTrophyTimeSec,
             menu->raceBronzeTrophyTimeMiliSec},
            {s->silverTrophyText, "Silver time", menu->raceSilverTrophyTimeMin, menu->raceSilverTrophyTimeSec,
             menu->raceSilverTrophyTimeMiliSec},
            {s->goldTrophyText, "Gold time", menu->raceGoldTrophyTimeMin, menu->raceGoldTrophyTimeSec,
             menu->raceGoldTrophyTimeMiliSec},
        };
        // A trophy with one of its three columns missing keeps its empty text. For 1, 5 and 7 the
        // bronze line ends in "1:05:07". The size of the gold buffer is used for all three, so the
        // text fields must keep the same length.
        for (const auto& t : trophies)
            if (t.minutes && t.seconds && t.hundredths)
                std::snprintf(t.text, sizeof s->goldTrophyText, "%s: %d:%02d:%02d",
                              locKit ? locKit->getLocText(t.name) : t.name, int(t.minutes[id]), int(t.seconds[id]),
                              int(t.hundredths[id]));
        KLOG(trigger, MODULE_GAME, "cBrevoldTrack::initCutScene", "Trophy times: %s, %s, %s", s->bronzeTrophyText,
             s->silverTrophyText, s->goldTrophyText);
    }
    if (cBrevoldTrackHudScriptNativeStruct* hud =
            hudScriptComponent ? cBrevoldTrackHudScript::getRecord(hudScriptComponent->getEnvironment()) : nullptr)
        s->level = hud->level;
    // The loop script gets the record last, when its fields are filled in. killCutScene takes the
    // pointer back before it releases the component.
    if (globalLoopScriptStruct) globalLoopScriptStruct->cutSceneData = s;
}

void cBrevoldTrack::killCutScene()
{
    if (!cutSceneScriptComponent) return;
    if (dependencyGraph) {
        if (globalLoopScriptComponent) dependencyGraph->removeLink(globalLoopScriptComponent, cutSceneScriptComponent);
        cutSceneScriptComponent->remove(dependencyGraph);
    }
    if (globalLoopScriptStruct) globalLoopScriptStruct->cutSceneData = nullptr;
    releaseOwnedScriptComponent(cutSceneScriptComponent);
}
