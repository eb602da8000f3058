/*
 * Plays a looping sequence of animated cameras with trophy texts, a "press any key" prompt and a
 * white flash at each cut. All state lives in a native record inside the script environment, so
 * the script object itself holds none and each method begins by fetching that record. The running
 * field is the request and lastRunning what has been acted on; step compares the two to start or
 * end the sequence. A key reaches step through an address in the record that init hands to the
 * input component. The record's HUD environment, render target and sound name have to be filled
 * between createEnvironment and init, and exit releases what init made.
 */
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/resource/materialmanager.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/emittersupport.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescriptinputcomponent.h"
#include "game/brevoldtrack/render/brevoldtrackgeometry.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/common/optionalfield.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/drawdata.h"
#include "implementation/render/ianimatedcamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/sound/isound.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "sound/isoundinstance.h"

// The shared field list is expanded with this pair, which registers each member under its own
// name; the array form takes the length but does not pass it on.
#define BREVOLDTRACK_CUT_SCENE_MEMBER(type, name, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);
#define BREVOLDTRACK_CUT_SCENE_MEMBER_ARRAY(type, name, n, text) NATIVE_STRUCT_MEMBER(tStruct, name, text);

cBrevoldTrackCutSceneScriptNativeStruct::cBrevoldTrackCutSceneScriptNativeStruct()
{
    BREVOLDTRACK_CUT_SCENE_FIELDS(BREVOLDTRACK_CUT_SCENE_MEMBER, BREVOLDTRACK_CUT_SCENE_MEMBER_ARRAY)
    addTailPadding(sizeof(tStruct));
}

// Gives null for a missing environment or one without this record, which the methods below treat
// as nothing to do.
cBrevoldTrackCutSceneScriptNativeStruct::tStruct* cBrevoldTrackCutSceneScriptNativeStruct::of(IScriptEnvironment* environment)
{
    if (!environment || !environment->hasParameter(STRUCT_NAME)) return nullptr;
    return optionalField<tStruct>(environment, STRUCT_NAME);
}

namespace {

using tLabel = cBrevoldTrackHudLoader::tLabel;
constexpr const char* CLASS_NAME = "cBrevoldTrackCutSceneScript";
constexpr const char* PLANE_MATERIAL = "custom/cutscene_plane";
constexpr const char* FLASH_CUE = "fehervillanas";
// Stands for an input component that could not be registered; step then leaves the active input
// component unchanged.
constexpr uint8_t NO_INPUT = 255;

// The record keeps labels as untyped pointers. The cast holds because init stores addresses of
// entries in the HUD's label array, which therefore must not be moved while the cut scene exists.
tLabel* label(void* p) { return static_cast<tLabel*>(p); }

// Null is shown as an empty text. The label is marked dirty even if the text is unchanged.
void showText(void* p, const char* text)
{
    if (tLabel* l = label(p)) {
        l->value = text ? text : "";
        l->dirty = 1;
    }
}

void setVisible(void* p, bool on)
{
    if (tLabel* l = label(p)) l->visible = on ? 1 : 0;
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

cBrevoldTrackHudScriptNativeStruct* hudOf(const tBrevoldTrackCutSceneRecord* s)
{
    return cBrevoldTrackHudScript::getRecord(s->hudEnvironment);
}

// The HUD's "trophy" objects join or leave the race view.
void showTrophies(tBrevoldTrackCutSceneRecord* s, bool on)
{
    cBrevoldTrackHudScriptNativeStruct* hud = hudOf(s);
    ILevel* level = hud ? hud->level : nullptr;
    if (!level || !s->renderTarget) return;
    const uint8_t group = level->getActiveGroupIndex("trophy");
    // The value 255 means the level has no such group.
    if (group == 255) return;
    for (uint32_t i = 0; i < level->getNObjectInGroup(group); ++i)
        if (IRenderComponent* render = renderOf(level->getObjectFromGroup(group, i))) {
            if (on)
                s->renderTarget->addRenderComponent(render);
            else
                s->renderTarget->removeRenderComponent(render);
        }
}

void showPlane(tBrevoldTrackCutSceneRecord* s, bool on)
{
    IRenderComponent* render = renderOf(s->planeObject);
    if (!render || !s->renderTarget) return;
    if (on)
        s->renderTarget->addRenderComponent(render);
    else
        s->renderTarget->removeRenderComponent(render);
}

void setFlash(tBrevoldTrackCutSceneRecord* s, float strength)
{
    // The visibility member of the plane's draw record carries the flash strength, from 0 for none
    // to 1 for full white.
    if (s->planeNearData) s->planeNearData->visibility = strength;
}

void releasePauseNode(tBrevoldTrackCutSceneRecord* s)
{
    if (s->pauseNode) s->pauseNode->setRequest(0);
}

const char* trophyText(const tBrevoldTrackCutSceneRecord* s, int32_t id)
{
    return id == 0 ? s->bronzeTrophyText : id == 1 ? s->silverTrophyText : s->goldTrophyText;
}

} // namespace

cBrevoldTrackCutSceneScript::cBrevoldTrackCutSceneScript() : cGameScript(CLASS_NAME, {}, {}) {}

// A record without plane data reads as 0, so ending a sequence does not wait for a fade that
// cannot happen.
float cBrevoldTrackCutSceneScript::flashStrength(const tBrevoldTrackCutSceneRecord* s)
{
    return s && s->planeNearData ? s->planeNearData->visibility : 0.0f;
}

// The record is zeroed, since init, step and exit all take null pointers and zero counts to mean
// "not there".
IScriptEnvironment* cBrevoldTrackCutSceneScript::createEnvironment()
{
    const char* method = "cBrevoldTrackCutSceneScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackCutSceneScriptNativeStruct::STRUCT_NAME);
    if (auto* s = cBrevoldTrackCutSceneScriptNativeStruct::of(environment)) std::memset(static_cast<void*>(s), 0, sizeof(*s));
    return environment;
}

// Looks up the HUD labels, registers the key input, creates the ambient sound and builds the flash
// plane. Any of these may be missing: the failure is checked for and the rest of the set-up
// carries on.
void cBrevoldTrackCutSceneScript::init(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackCutSceneScript::init";
    tBrevoldTrackCutSceneRecord* stmp = cBrevoldTrackCutSceneScriptNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    if (cBrevoldTrackHudScriptNativeStruct* hud = hudOf(stmp)) {
        for (int32_t i = 0; hud->labels && i < hud->nLabel; ++i) {
            if (hud->labels[i].name == "pressanykey") stmp->pressAnyKeyLabel = &hud->labels[i];
            if (hud->labels[i].name == "trophy_time") stmp->trophyLabel = &hud->labels[i];
        }
    }
    KCHECK(MODULE_GAME, method, stmp->pressAnyKeyLabel != NULL);
    KCHECK(MODULE_GAME, method, stmp->trophyLabel != NULL);
    setVisible(stmp->pressAnyKeyLabel, false);
    setVisible(stmp->trophyLabel, false);
    showTrophies(stmp, false);

    stmp->inputComponent = new cBrevoldTrackCutSceneScriptInputComponent();
    // The component writes into the record, so it must be unregistered before the record goes
    // away; exit does that.
    stmp->inputComponent->setTarget(&stmp->keyPressed);
    auto* input = kernelService<IInput>(ClassID::INPUT);
    stmp->inputComponentIndex = input ? input->registerInputComponent(stmp->inputComponent, 0) : NO_INPUT;
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) {
        // The name may fill its whole field without a terminator. The extra zeroed byte ends the
        // string in that case, and an empty name means no ambient sound.
        char name[sizeof stmp->ambientSoundName + 1] = {};
        std::memcpy(name, stmp->ambientSoundName, sizeof stmp->ambientSoundName);
        stmp->ambientSound = name[0] ? sound->createSoundInstance(name) : nullptr;
    }

    // The flash: a screen-filling quad whose material turns the draw record's
    // third value into white.
    stmp->planeNearData = new tDrawParameters();
    stmp->planeNearData->visibility = 0.0f;
    KCHECK(MODULE_GAME, method, stmp->renderTarget != NULL);
    stmp->planeObject = createKernelObject<IObject>(ClassID::OBJECT);
    if (stmp->planeObject) {
        auto* geometry = new cBrevoldTrackGeometry();
        geometry->addVertex(0.0f, 0.0f, 0.1f);
        geometry->addVertex(1.0f, 0.0f, 0.1f);
        geometry->addVertex(0.0f, 1.0f, 0.1f);
        geometry->addVertex(1.0f, 1.0f, 0.1f);
        // The two triangles share the edge between vertices 1 and 2 and are listed with the same
        // winding. Reordering the corners of just one would turn it to face the other way.
        geometry->addTriangle(0, 1, 2);
        geometry->addTriangle(3, 2, 1);
        auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
        IMaterial* material = materials ? materials->getMaterial(PLANE_MATERIAL, -1.0f) : nullptr;
        IRenderComponent* render = createEmitterRenderComponent("cutscene plane renderComponent");
        if (render) {
            if (ILodData* lod = render->getLodData()) lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
            // The render component is given the same record that setFlash writes to, so a new
            // strength needs no further call. This is also why exit detaches it before deleting
            // the record.
            render->setDrawParameters(stmp->planeNearData);
            stmp->planeObject->setComponent(OBJECT_RENDER_COMPONENT, render);
        } else {
            // Normally geometry and material are fetched back from the render component in exit.
            // Without one, they have to be released here.
            delete geometry;
            if (material && materials) materials->releaseMaterial(material);
        }
    }
}

// Handles a change of the request first, then fades the flash, and only then runs the cameras. The
// order matters: a flash set by a cut or a key comes after the fade and so is still at full
// strength when the next step begins.
void cBrevoldTrackCutSceneScript::step(IScriptEnvironment* environment)
{
    const char* method = "cBrevoldTrackCutSceneScript::step";
    tBrevoldTrackCutSceneRecord* stmp = cBrevoldTrackCutSceneScriptNativeStruct::of(environment);
    if (!stmp) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    float dt = timer ? timer->getDeltaSeconds() : 0.0f;

    if (stmp->running != stmp->lastRunning) {
        if (stmp->running && stmp->nCamera == 0) {
            // Nothing to show: the request is undone and the race goes on.
            setFlash(stmp, 1.0f);
            // Marking the request as acted on while clearing it makes the next step take the
            // ending branch, which fades the flash and then removes the plane.
            stmp->lastRunning = 1;
            stmp->running = 0;
            releasePauseNode(stmp);
            showPlane(stmp, true);
        } else {
            stmp->trophyTimeId = 0;
            setVisible(stmp->pressAnyKeyLabel, stmp->running != 0);
            setVisible(stmp->trophyLabel, stmp->running != 0);
            if (stmp->running) {
                tLabel* pressAnyKeyLabel = label(stmp->pressAnyKeyLabel);
                KCHECK(MODULE_GAME, method, !pressAnyKeyLabel || pressAnyKeyLabel->refValueFromEnvironment == false);
                showText(stmp->pressAnyKeyLabel, PRESS_ANY_KEY);
                if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->stopMusic();
                if (stmp->ambientSound) stmp->ambientSound->play();
                stmp->currCamera = nullptr;
                // Picks a random place in the list. The camera code below advances before it shows
                // anything, so with 3 cameras and a random value of 5 this stores 2 and the first
                // camera shown is number 0.
                stmp->currCameraId = uint32_t(krvRand()) % stmp->nCamera;
                setFlash(stmp, 0.0f);
                showPlane(stmp, true);
                // The start is acknowledged at once, so this branch runs a single time per
                // sequence.
                stmp->lastRunning = stmp->running;
                KLOG(trigger, MODULE_GAME, method, "Cut scene started with %u cameras", unsigned(stmp->nCamera));
            } else {
                if (stmp->ambientSound) stmp->ambientSound->stop();
                const float strength = flashStrength(stmp);
                // An exact comparison works because a key press assigns 1.0 after that step's
                // fade. The fade further down lowers it in this same step, so the cue plays once
                // per ending.
                if (strength == 1.0f) {
                    // The long pass that ends the sequence is not game time.
                    if (timer) {
                        timer->update();
                        timer->update();
                    }
                    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->playSound(FLASH_CUE);
                    // Replaces the delta read at the top, which would include the long pass. The
                    // flash then goes from 1 to 0.98 instead of vanishing in one step.
                    dt = 0.01f;
                }
                // The ending is acknowledged only when the flash is gone. Until then this branch
                // is entered on each step, keeping the plane in the render target for the whole
                // fade.
                if (strength == 0.0f) {
                    showPlane(stmp, false);
                    stmp->lastRunning = stmp->running;
                }
            }
            showTrophies(stmp, stmp->running != 0);
        }
    }

    // A full flash fades in half a second. Clamping yields the exact 0 that the ending branch
    // tests for.
    if (flashStrength(stmp) > 0.0f) setFlash(stmp, std::max(0.0f, flashStrength(stmp) - 2.0f * dt));

    if (!stmp->running) {
        showText(stmp->trophyLabel, "");
        // Each sequence therefore begins with runTime at 20 and not at 0.
        stmp->runTime = 20.0f;
        return;
    }
    auto* input = kernelService<IInput>(ClassID::INPUT);
    // With 0 the cut scene claims the input on each step. With 1 it leaves the input alone and
    // hides trophies and prompt; 2 brings them back and returns to 0, so the claim resumes on the
    // next step.
    if (stmp->doNotSetInputComponent == 0) {
        if (input && stmp->inputComponentIndex != NO_INPUT) input->setActiveInputComponent(0, uint8_t(stmp->inputComponentIndex));
    } else if (stmp->doNotSetInputComponent == 1) {
        showTrophies(stmp, false);
        if (tLabel* l = label(stmp->pressAnyKeyLabel); l && !l->value.empty()) showText(l, "");
    } else if (stmp->doNotSetInputComponent == 2) {
        showTrophies(stmp, true);
        showText(stmp->pressAnyKeyLabel, PRESS_ANY_KEY);
        stmp->doNotSetInputComponent = 0;
    }
    // Long frames are left out of the total: a delta of 0.05 counts, one of 0.25 does not.
    if (dt < 0.1f) stmp->runTime += dt;

    // A null camera means either that the sequence has just begun or that the last name was not
    // found. The index wraps around, so the cameras repeat until a key ends the sequence.
    if (!stmp->currCamera || stmp->currCamera->isFinished()) {
        stmp->currCameraId = (stmp->currCameraId + 1) % stmp->nCamera;
        const char* name = stmp->cameraNames ? stmp->cameraNames[stmp->currCameraId] : nullptr;
        if (globalBrevoldTrack && name) globalBrevoldTrack->switchCamera(name);
        ICamera* camera = stmp->cameraContainer && name ? stmp->cameraContainer->getCameraByName(name) : nullptr;
        if (camera) {
            KCHECK(MODULE_GAME, method, camera->classId == ClassID::ANIMATED_CAMERA);
            stmp->currCamera = dynamic_cast<IAnimatedCamera*>(camera);
            if (stmp->currCamera) {
                // Looping is turned off so that the camera can reach its end, which triggers the
                // next cut. The rewind is needed because the list repeats and a camera may still
                // stand at its end from an earlier round.
                stmp->currCamera->setLoop(false);
                stmp->currCamera->rewind();
            }
        } else {
            // A missing camera counts as finished at once; the next is tried next pass.
            stmp->currCamera = nullptr;
        }
        setFlash(stmp, 1.0f);
        // Bronze, silver and gold take turns with each cut, whatever the number of cameras: with
        // two cameras, the first one shows bronze, then gold, then silver.
        const char* text = trophyText(stmp, stmp->trophyTimeId);
        showText(stmp->trophyLabel, text);
        KLOG(trigger, MODULE_GAME, method, "Cut scene camera %s%s, trophy text <%s>", name ? name : "(none)",
             camera ? "" : " (missing)", text);
        stmp->trophyTimeId = (stmp->trophyTimeId + 1) % 3;
        // The panel behind the text is hidden along with an empty text, so no bare panel is left
        // on screen.
        if (stmp->level)
            if (IRenderComponent* back = renderOf(stmp->level->getInstanceByName("back_summary.001")))
                back->setHidden(text[0] == '\0');
    }

    // Only the request is cleared here; lastRunning stays set, so the next step stops the sound
    // and starts the fade. The key is reset as well, or it would end the next sequence on its
    // first step.
    if (stmp->keyPressed != 0) {
        KLOG(trigger, MODULE_GAME, method, "Cut scene ended by key %d", int(stmp->keyPressed));
        showText(stmp->trophyLabel, "");
        showText(stmp->pressAnyKeyLabel, "");
        setFlash(stmp, 1.0f);
        stmp->keyPressed = 0;
        stmp->running = 0;
        releasePauseNode(stmp);
    }
}

// Releases what the record holds and nulls the pointers that are tested here, so a repeated call
// finds nothing left to free.
void cBrevoldTrackCutSceneScript::exit(IScriptEnvironment* environment)
{
    tBrevoldTrackCutSceneRecord* stmp = cBrevoldTrackCutSceneScriptNativeStruct::of(environment);
    if (!stmp) return;
    // The names and their array are released with free, so whoever fills them must allocate them
    // with malloc or a relative of it.
    for (uint32_t i = 0; stmp->cameraNames && i < stmp->nCamera; ++i) std::free(stmp->cameraNames[i]);
    std::free(stmp->cameraNames);
    stmp->cameraNames = nullptr;
    stmp->nCamera = 0;
    if (stmp->inputComponent) {
        // Unregistering comes before the delete, so the input service is not left with a pointer
        // to a destroyed component.
        if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(stmp->inputComponent, 0);
        delete stmp->inputComponent;
        stmp->inputComponent = nullptr;
    }
    if (stmp->ambientSound)
        if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->releaseSoundInstance(stmp->ambientSound);
    stmp->ambientSound = nullptr;
    if (stmp->planeObject) {
        // The plane leaves the render target while its render component still exists.
        showPlane(stmp, false);
        IRenderComponent* render = renderOf(stmp->planeObject);
        ILodData* lod = render ? render->getLodData() : nullptr;
        // Geometry and material are read out before the object is released, because they are
        // reached only through its render component.
        IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
        IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
        if (render) render->setDrawParameters(nullptr);
        destroyEmitterGeometry(geometry);
        if (material)
            if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER)) materials->releaseMaterial(material);
        releaseEmitterObject(stmp->planeObject);
        stmp->planeObject = nullptr;
    }
    // Comes last, after the render component has been detached from this record and released.
    delete stmp->planeNearData;
    stmp->planeNearData = nullptr;
}
