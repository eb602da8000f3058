// The effects of one car: its effect script with the engine and effect
// sounds, its damage mesh, lights, drop shadow, and per wheel the spark,
// smoke and skid-mark scripts with their emitters. Made by `createCar` once
// the physics car exists and taken down by `destroyCar` before it goes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/config/configloader.h"
#include "base/config/configreader.h"
#include "base/config/options.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/particleemitter.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/car/brevoldtrackcarenginesound.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/brevoldtrack/car/effects/brevoldtrackcareffectcontrolscript.h"
#include "game/brevoldtrack/car/effects/brevoldtracksparkemitterscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/common/brevoldtrackskidmarkscript.h"
#include "game/common/brevoldtracksmokeparticlescript.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ipolygonemitter.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "script/scriptcomponentmaker.h"
#include "sound/isoundinstance.h"

namespace {

using tEffectScript = cBrevoldTrackCarEffectControlScript;
// These two names stand in when there is no car file, when no config reader can be made, and
// separately for either key that comes back null.
constexpr const char* DEFAULT_ENGINE_ON_CUE = "car1_on";
constexpr const char* DEFAULT_ENGINE_OFF_CUE = "car1_off";
// Light objects by name: pairs of names per light type (plain, brake, reverse).
const char* const LIGHT_NAMES[6] = {"flare_elso", "additive_elso", "flare_fek", "additive_fek", "flare_tolato",
                                    "additive_tolato"};
// Indexed by the wheel number `w` of `createCarEffects`, so the order must match the physics car's
// wheel numbering: for `w` = 2 the rear left flag is wired. The strings are parameter names in the
// effect script's environment.
const char* const SMOKE_FLAGS[4] = {"wheelFrontLeftGenerateSmoke", "wheelFrontRightGenerateSmoke",
                                    "wheelRearLeftGenerateSmoke", "wheelRearRightGenerateSmoke"};
// Same wheel order as `SMOKE_FLAGS`, since one loop index serves both tables.
const char* const SKIDMARK_FLAGS[4] = {"wheelFrontLeftGenerateSkidmark", "wheelFrontRightGenerateSkidmark",
                                       "wheelRearLeftGenerateSkidmark", "wheelRearRightGenerateSkidmark"};

// Null goes in and out quietly: a null object, a missing component and one of another type all
// give null, so callers test only the result.
cObjectTreeComponent* treeOf(IObject* object)
{
    return object ? dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// Depth first, the root first: every object of the tree whose name holds `text`.
void collectObjectsByName(IObject* root, const char* text, std::vector<IObject*>& found)
{
    // Ends the recursion on a null child as well as on a null root, so the loop below can pass
    // children on unchecked.
    if (!root) return;
    const char* name = root->getObjectName();
    if (name && std::strstr(name, text)) found.push_back(root);
    cObjectTreeComponent* tree = treeOf(root);
    // The index is 16 bits wide like the child count. An object without a tree component is a
    // leaf: the loop does not start, but its own name was already tested above.
    for (uint16_t i = 0; tree && i < tree->getNChild(); ++i) collectObjectsByName(tree->getChild(i), text, found);
}

// The last child named with `part`, or the chassis itself.
IObject* findPart(IObject* chassis, const char* part)
{
    // Starting from the chassis means a model without a separate child of that name is still
    // served, through the chassis's own render component. Only direct children are searched, and a
    // later match replaces an earlier one.
    IObject* found = chassis;
    cObjectTreeComponent* tree = treeOf(chassis);
    for (uint16_t i = 0; tree && i < tree->getNChild(); ++i) {
        IObject* child = tree->getChild(i);
        const char* name = child ? child->getObjectName() : nullptr;
        if (name && std::strstr(name, part)) found = child;
    }
    return found;
}

// Goes from component to resource to script. The cast gives null when the resource holds another
// kind of script, so the caller needs one test for every way this can fail.
tEffectScript* effectScriptOf(IScriptComponent* component)
{
    IScriptResource* resource = component ? component->getResource() : nullptr;
    return resource ? dynamic_cast<tEffectScript*>(resource->getScript()) : nullptr;
}

// The address of an int32 parameter, for the effect record's flag pointers.
int32_t* flagAddress(IScriptEnvironment* environment, const char* name)
{
    // The result points into the environment itself, so it is usable only while that environment
    // lives. A missing parameter gives null instead of an address.
    return environment && environment->hasParameter(name) ? environment->fieldAddress<int32_t>(name) : nullptr;
}

} // namespace

// Builds in dependency order: the effect script first, then scoring, which needs it, then the
// wiring of matrices, lights and engine cues, and last the optional wheel emitters.
// `record->carPhysics` must be set and `carFile` must not be null, as both are read without a
// test; an empty `carFile` means there is no car file. What is made is stored in the record, where
// `destroyCarEffects` looks for it.
void cBrevoldTrack::createCarEffects(tBrevoldTrackCarRecord* record, uint32_t n, bool isAi, bool isOnline,
                                     const char* carFile, cDependencyGraph* graph)
{
    static const char* method = "cBrevoldTrack::createCar";
    ICarPhysicsComponent* carPhysics = record->carPhysics;
    IObject* chassis = carPhysics->getChassisObject();
    IScriptEnvironment* carEnvironment = record->carComponent ? record->carComponent->getEnvironment() : nullptr;

    auto* resource = new cBrevoldTrackCarEffectControlScriptResource();
    // Kept as a plain pointer for the rest of the method: the damage mesh, lights and engine sound
    // are set on the script directly, not through its environment.
    tEffectScript* script = resource->getEffectScript();
    // The engine's two cues come from the car file.
    if (cConfigReader* reader = carFile[0] ? createKernelObject<cConfigReader>(ClassID::CONFIG_READER) : nullptr) {
        // The defaults passed to `getString` cover keys the file does not have. The returned
        // strings belong to this method, which frees them with `delete[]` once the names have been
        // handed on.
        reader->load(carFile, false);
        char* onCue = reader->getString("engineSoundOnCueName", DEFAULT_ENGINE_ON_CUE);
        char* offCue = reader->getString("engineSoundOffCueName", DEFAULT_ENGINE_OFF_CUE);
        resource->setCarEngineSoundCueNames(onCue ? onCue : DEFAULT_ENGINE_ON_CUE, offCue ? offCue : DEFAULT_ENGINE_OFF_CUE);
        delete[] onCue;
        delete[] offCue;
        releaseKernelObject(reader);
    } else {
        resource->setCarEngineSoundCueNames(DEFAULT_ENGINE_ON_CUE, DEFAULT_ENGINE_OFF_CUE);
    }
    record->effectComponent = makeScriptComponent(resource, "carEffectControlScriptComponent", method);
    IScriptComponent* effectComponent = record->effectComponent;
    // Without the component nothing below can be wired, so the car gets no scoring, lights or
    // wheel effects. The record's field stays null, which `destroyCarEffects` tests for.
    if (!effectComponent) return;
    IScriptEnvironment* effectEnvironment = effectComponent->getEnvironment();
    tBrevoldTrackCarEffectRecord* effect = cBrevoldTrackCarEffectControlScriptNativeStruct::of(effectEnvironment);
    // `destroyCarEffects` removes this link by naming the same two ends in the same order, so a
    // link added here needs its partner there.
    if (graph) {
        effectComponent->insert(graph, 1);
        graph->addLink(carPhysics, effectComponent, 1, 0);
    }
    if (effect) {
        if (pauseNode) cBrevoldTrackPause::registerBase(effectEnvironment, pauseNode);
        // Car 0 plays at full volume and the others at the factor from the options, or at full
        // volume when there are no options. The sound code passes this value to `setVolume` when
        // it starts or updates a cue.
        effect->soundVolumeFactor = n == 0 ? 1.0f : (options ? options->getAiVolumeFactor() : 1.0f);
        // A one-time request that `stepSounds` consumes. In the menu it stays 0, and until it is
        // set `stepSounds` returns before it reaches the collision, tyre, nitro and horn cues.
        effect->startEngineSound = options && !options->getMenu() ? 1 : 0;
        // Needs all three conditions: first car, not AI, not online. `initSounds` reads it to
        // decide on the gear and nitro-ready cues, and `stepSounds` to decide who may change the
        // effects volume. `setUpPlayerCarEffects` can still set it later.
        effect->isPlayerCar = n == 0 && !isAi && !isOnline ? 1 : 0;
        if (effect->isPlayerCar && hudScriptComponent) effect->hudScriptEnvironment = hudScriptComponent->getEnvironment();
    }
    // Must come after the effect component exists, because scoring dereferences it, and before the
    // block below that reads `record->scoringComponent`.
    createCarScoring(record, n, isAi, graph);
    // The car file is used a second time here, now through the config loader. The effect
    // environment is set as the base before `load()` runs, the same order `initSounds` uses for
    // its own config.
    if (auto* loader = carFile[0] ? kernelService<cConfigLoader>(ClassID::CONFIG_LOADER) : nullptr) {
        record->effectConfigResource = loader->load(carFile);
        if (record->effectConfigResource) {
            record->effectConfigResource->setBase(effectEnvironment);
            record->effectConfigResource->load();
        }
    }

    // Damage: the welded collision mesh drives the weights of body and glass.
    if (IGeometry* damage = carPhysics->getChassisGeometry()) {
        // The mesh is set before the weights are asked for. The render components then hold
        // weights that come from the script, so `destroyCarEffects` has to set them back to null
        // before it releases the script.
        script->setDamageMesh(damage);
        if (IRenderComponent* body = renderOf(findPart(chassis, "body"))) body->setDamageData(script->getBodyWeights());
        if (IRenderComponent* glass = renderOf(findPart(chassis, "glass"))) glass->setDamageData(script->getGlassWeights());
    }
    if (effect) {
        // The wiring goes both ways: the effect record learns the car's environment and the car's
        // environment gets a pointer to the effect's. The second one is cleared on teardown,
        // because the effect environment goes first.
        effect->carControlScriptEnvironment = carEnvironment;
        effect->scoringEnvironment = record->scoringComponent ? record->scoringComponent->getEnvironment() : nullptr;
        if (carEnvironment) carEnvironment->setPointer("effectScriptEnvironment", effectEnvironment);
        std::vector<IObject*> shadows;
        collectObjectsByName(chassis, "_shadow", shadows);
        // A car without a shadow object is allowed and leaves `spotShadowTransform` as it was. If
        // there is one, exactly one is expected, and the first in depth-first order is used.
        if (!shadows.empty()) {
            const size_t nFoundObj = shadows.size();
            KCHECK(MODULE_GAME, method, nFoundObj == 1);
            effect->spotShadowTransform = shadows[0]->getTransform();
        }
        // From here on the transform writes its world matrix straight into the record, with no
        // copying by the effect script. `stepSounds` takes the car's position from elements 12 to
        // 14 of it. The registration must be undone before the record is freed.
        if (chassis && chassis->getTransform())
            chassis->getTransform()->registerUpdatePointer(effect->chasisMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        // The record has four separate fields, so this table lets the loop pick one by wheel
        // number. `destroyCarEffects` builds the same table, since it unregisters by the same
        // addresses.
        float* wheelMatrices[4] = {effect->wheel0Matrix, effect->wheel1Matrix, effect->wheel2Matrix, effect->wheel3Matrix};
        for (uint32_t w = 0; w < 4; ++w)
            if (IObject* wheel = carPhysics->getWheelObject(w); wheel && wheel->getTransform())
                wheel->getTransform()->registerUpdatePointer(wheelMatrices[w], UPDATE_WORLD_MATRIX_FLOATS);
    }

    // The names come in pairs, so `j / 2` is the light type: `j` = 3, "additive_fek", gives 1, the
    // brake type, and `j` = 4 gives 2, reverse.
    for (uint32_t j = 0; j < 6; ++j) {
        std::vector<IObject*> lights;
        collectObjectsByName(chassis, LIGHT_NAMES[j], lights);
        for (IObject* light : lights) {
            const Vector3 origin(0.0f, 0.0f, 0.0f);
            // One query vertex per light, placed at the origin for now. Without a renderer or
            // render target the light is still added, only marked with `NO_QUERY`.
            const uint8_t query = render && multiRenderTarget ? render->addVertexToQuery(&origin, multiRenderTarget)
                                                             : tEffectScript::NO_QUERY;
            // When the script refuses the light, its query vertex must be given back here.
            // Teardown walks the script's slots, so it would never come across a query that got no
            // slot.
            if (!script->addCarLightObject(light, j / 2, query)) {
                if (render && query != tEffectScript::NO_QUERY) render->removeQueryVertex(query, multiRenderTarget);
                continue;
            }
            // Added only for accepted lights, which matches the links teardown removes slot by
            // slot.
            if (graph) graph->addLink(light, effectComponent, 1, 0);
        }
    }
    // Either cue may be null and is then skipped. The cues wait at a hundredth of full volume;
    // `stepSounds` sets the engine sound to 1.0 when it meets `startEngineSound`.
    if (cBrevoldTrackCarEngineSound* engine = script->getEngineSound())
        for (ISoundInstance* cue : {engine->getOnCue(), engine->getOffCue()}) {
            if (!cue) continue;
            if (graph) graph->addLink(carPhysics, cue, 1, 0);
            cue->setVolume(0.01f);
        }

    // 0 means no sparks, smoke or skid marks at all, and missing options count as 0. Any other
    // value builds them, and exactly 1 also ties the smoke to the depth target.
    const uint8_t particles = options ? options->getParticles() : 0;
    if (particles == 0) return;
    for (uint32_t w = 0; w < 4; ++w) {
        IObject* wheel = carPhysics->getWheelObject(w);
        // Sparks: one script per contact slot, drawn through the car's target.
        if (IScriptComponent* spark = makeScriptComponent(new cBrevoldTrackSparkEmitterScriptResource(), nullptr, method)) {
            // Stored before the emitter is fetched, so teardown finds the script even when there
            // is no emitter.
            record->sparkComponents[w] = spark;
            auto* emitter = dynamic_cast<cSparkEmitter*>(getKernelObject(ClassID::SPARK_EMITTER));
            record->sparkEmitters[w] = emitter;
            if (emitter) {
                // The spark emitter hands out its render component directly, while the smoke and
                // skid-mark emitters are reached through their object.
                addToSceneViews(emitter->getRenderComponent());
                emitter->setControlScript(spark);
            }
            if (graph) graph->addLink(carPhysics, spark, 1, 0);
            char name[32];
            // For `w` = 2 this gives "spark2ScriptEnvironment", 23 characters and the terminator,
            // which fits the 32 bytes. The name must match a parameter of the effect script.
            std::snprintf(name, sizeof name, "spark%uScriptEnvironment", unsigned(w));
            if (effectEnvironment) effectEnvironment->setPointer(name, spark->getEnvironment());
            if (pauseNode) cBrevoldTrackPause::registerBase(spark->getEnvironment(), pauseNode);
        }
        // Smoke: puffs from the wheel's contact point.
        if (IScriptComponent* smoke = makeScriptComponent(new cBrevoldTrackSmokeParticleScriptResource(), nullptr, method)) {
            record->smokeComponents[w] = smoke;
            auto* emitter = dynamic_cast<cParticleEmitterOld*>(getKernelObject(ClassID::PARTICLE_EMITTER_OLD));
            record->smokeEmitters[w] = emitter;
            if (emitter) {
                // After this the emitter's object holds the script as a component, which is why
                // teardown detaches it before the script is released.
                emitter->setControlScript(smoke);
                if (IObject* object = emitter->getObject()) {
                    // Ties the emitter's object to contact `w` in the physics car, so the smoke
                    // script does not have to place it.
                    carPhysics->addWheelContactObject(object, w);
                    addToSceneViews(renderOf(object));
                }
            }
            // The script and the emitter's object are two separate entries in the graph, and
            // teardown removes them one by one.
            if (graph) {
                smoke->insert(graph, 1);
                if (emitter && emitter->getObject()) emitter->getObject()->insert(graph, 1);
            }
            // The link puts the depth target ahead of the smoke object that uses it. It is the
            // second half of a chain whose first half, from chassis to depth target, is added once
            // after the loop.
            if (particles == 1 && emitter && depthRenderTarget) {
                emitter->setDepthRenderTarget(depthRenderTarget);
                if (graph && emitter->getObject()) graph->addLink(depthRenderTarget, emitter->getObject(), 1, 0);
            }
            // The effect script gets the address of the smoke script's own "generate" value, so it
            // can switch the smoke without looking up the name. If the smoke script has no such
            // parameter, the pointer is null.
            if (effectEnvironment) effectEnvironment->setPointer(SMOKE_FLAGS[w], flagAddress(smoke->getEnvironment(), "generate"));
            if (pauseNode) cBrevoldTrackPause::registerBase(smoke->getEnvironment(), pauseNode);
        }
        // Skid marks: the game's skid-mark emitter, fed by the wheel's trail.
        if (IScriptComponent* skid = makeScriptComponent(new cBrevoldTrackSkidmarkScriptResource(), "Skidmark ScriptComponent", method)) {
            record->skidmarkComponents[w] = skid;
            auto* emitter = dynamic_cast<IPolygonEmitter*>(getKernelObject(ClassID::POLYGON_EMITTER));
            record->skidmarkEmitters[w] = emitter;
            if (emitter) {
                emitter->setControlScript(skid);
                if (IObject* object = emitter->getObject()) {
                    carPhysics->addWheelContactObject(object, w);
                    addToSceneViews(renderOf(object));
                }
            }
            const IObject* wheelObject = wheel;
            KCHECK(MODULE_GAME, method, wheelObject != NULL);
            if (graph) {
                // Skid marks are linked to the wheel object, not to the physics component as the
                // sparks are. Teardown must therefore ask the physics car for the same wheel
                // again.
                if (wheel) graph->addLink(wheel, skid, 1, 0);
                skid->insert(graph, 1);
                if (emitter && emitter->getObject()) emitter->getObject()->insert(graph, 1);
            }
            // Works like the smoke flag: a pointer to the skid script's own "generate" value,
            // stored under the wheel's name.
            if (effectEnvironment)
                effectEnvironment->setPointer(SKIDMARK_FLAGS[w], flagAddress(skid->getEnvironment(), "generate"));
            if (pauseNode) cBrevoldTrackPause::registerBase(skid->getEnvironment(), pauseNode);
        }
    }
    // Needed once per car, so it stands outside the wheel loop. It completes the order chassis,
    // depth target, smoke.
    if (particles == 1 && graph && chassis && depthRenderTarget) graph->addLink(chassis, depthRenderTarget, 1, 0);
}

// Undoes `createCarEffects`. For each part, links and views go first, then the pointers others
// hold to it, then the part itself; the effect component goes last because the script and record
// used throughout live in it. It works on the member `dependencyGraph`, not on a graph passed in.
// The physics car may be null here, and the steps that need it are then skipped.
void cBrevoldTrack::destroyCarEffects(tBrevoldTrackCarRecord* record)
{
    ICarPhysicsComponent* carPhysics = record->carPhysics;
    IScriptComponent* effectComponent = record->effectComponent;
    tEffectScript* script = effectScriptOf(effectComponent);
    IScriptEnvironment* effectEnvironment = effectComponent ? effectComponent->getEnvironment() : nullptr;
    tBrevoldTrackCarEffectRecord* effect = cBrevoldTrackCarEffectControlScriptNativeStruct::of(effectEnvironment);
    IObject* chassis = carPhysics ? carPhysics->getChassisObject() : nullptr;
    // Read again from the options, not remembered in the record. It decides whether the depth
    // target's links are removed, so it must still have the value it had when the car was made.
    const uint8_t particles = options ? options->getParticles() : 0;

    // Has to come first: it removes a link that names the effect component and clears a field in
    // the effect record, so both must still exist.
    destroyCarScoring(record);
    if (effectComponent && dependencyGraph) {
        if (carPhysics) dependencyGraph->removeLink(carPhysics, effectComponent);
        effectComponent->remove(dependencyGraph);
    }
    if (script) {
        // Walks the full slot range whatever the number of lights. An empty slot returns null and
        // is skipped; a used one returns its light and, through `query`, the vertex to give back.
        for (uint32_t slot = 0; slot < tEffectScript::NUM_LIGHT_SLOTS; ++slot) {
            uint8_t query = tEffectScript::NO_QUERY;
            IObject* light = script->removeCarLightObject(slot, &query);
            if (!light) continue;
            if (render && query != tEffectScript::NO_QUERY && multiRenderTarget)
                render->removeQueryVertex(query, multiRenderTarget);
            if (dependencyGraph) dependencyGraph->removeLink(light, effectComponent);
        }
        // The cues are reached through the script, so their links must go while the script still
        // exists.
        if (cBrevoldTrackCarEngineSound* engine = script->getEngineSound())
            for (ISoundInstance* cue : {engine->getOnCue(), engine->getOffCue()})
                if (cue && dependencyGraph && carPhysics) dependencyGraph->removeLink(carPhysics, cue);
    }
    // The chassis and wheels outlive this record by a moment: they must stop
    // writing into it now.
    if (effect && carPhysics) {
        // The address is the key for unregistering, so it must be the very field that was
        // registered.
        if (chassis && chassis->getTransform()) chassis->getTransform()->unRegisterUpdatePointer(effect->chasisMatrix);
        float* wheelMatrices[4] = {effect->wheel0Matrix, effect->wheel1Matrix, effect->wheel2Matrix, effect->wheel3Matrix};
        for (uint32_t w = 0; w < 4; ++w)
            if (IObject* wheel = carPhysics->getWheelObject(w); wheel && wheel->getTransform())
                wheel->getTransform()->unRegisterUpdatePointer(wheelMatrices[w]);
    }
    for (uint32_t w = 0; w < 4; ++w) {
        // Bound by reference, so the release below gets the record's own field and not a local
        // copy.
        if (IScriptComponent*& spark = record->sparkComponents[w]) {
            if (dependencyGraph && carPhysics) dependencyGraph->removeLink(carPhysics, spark);
            releaseOwnedScriptComponent(spark);
        }
        if (auto* emitter = dynamic_cast<cSparkEmitter*>(record->sparkEmitters[w])) {
            // The render component leaves the scene views while the emitter still exists;
            // afterwards there would be nothing to ask for it.
            removeFromSceneViews(emitter->getRenderComponent());
        }
        releaseKernelObject(record->sparkEmitters[w]);
        record->sparkEmitters[w] = nullptr;

        auto* smokeEmitter = dynamic_cast<cParticleEmitterOld*>(record->smokeEmitters[w]);
        // The order is graph, object, release: the script leaves the graph, the emitter's object
        // lets go of it, and only then is it released. The emitter itself follows further down.
        if (IScriptComponent*& smoke = record->smokeComponents[w]) {
            if (dependencyGraph) smoke->remove(dependencyGraph);
            // The emitter's object holds the component; it must not point at it once it is gone.
            if (smokeEmitter && smokeEmitter->getObject()) smokeEmitter->getObject()->detachComponent(OBJECT_SCRIPT_COMPONENT);
            releaseOwnedScriptComponent(smoke);
        }
        // The object is reached through the emitter, so its graph entry, depth link and scene view
        // are cleared before the emitter is released.
        if (smokeEmitter) {
            if (IObject* object = smokeEmitter->getObject()) {
                if (dependencyGraph) {
                    object->remove(dependencyGraph);
                    if (particles == 1 && depthRenderTarget) dependencyGraph->removeLink(depthRenderTarget, object);
                }
                removeFromSceneViews(renderOf(object));
            }
        }
        releaseKernelObject(record->smokeEmitters[w]);
        record->smokeEmitters[w] = nullptr;

        auto* skidEmitter = dynamic_cast<IPolygonEmitter*>(record->skidmarkEmitters[w]);
        // Same order as for the smoke script, with one more link to remove, the one from the
        // wheel.
        if (IScriptComponent*& skid = record->skidmarkComponents[w]) {
            if (dependencyGraph) {
                skid->remove(dependencyGraph);
                if (carPhysics && carPhysics->getWheelObject(w)) dependencyGraph->removeLink(carPhysics->getWheelObject(w), skid);
            }
            if (skidEmitter && skidEmitter->getObject()) skidEmitter->getObject()->detachComponent(OBJECT_SCRIPT_COMPONENT);
            releaseOwnedScriptComponent(skid);
        }
        if (skidEmitter) {
            if (IObject* object = skidEmitter->getObject()) {
                if (dependencyGraph) object->remove(dependencyGraph);
                removeFromSceneViews(renderOf(object));
            }
        }
        releaseKernelObject(record->skidmarkEmitters[w]);
        record->skidmarkEmitters[w] = nullptr;
    }
    // Partner of the link added once after the wheel loop in `createCarEffects`, under the same
    // conditions.
    if (particles == 1 && dependencyGraph && chassis && depthRenderTarget) dependencyGraph->removeLink(chassis, depthRenderTarget);
    // The body and glass keep drawing until the level deletes them: not with our weights.
    if (chassis) {
        // `findPart` repeats the search made at creation, so it reaches the same object as long as
        // the chassis's children keep their names and order.
        if (IRenderComponent* body = renderOf(findPart(chassis, "body"))) body->setDamageData(nullptr);
        if (IRenderComponent* glass = renderOf(findPart(chassis, "glass"))) glass->setDamageData(nullptr);
    }
    // Cleared just before the release below, so that the car script is not left with a pointer to
    // a freed environment.
    if (IScriptEnvironment* carEnvironment = record->carComponent ? record->carComponent->getEnvironment() : nullptr)
        carEnvironment->setPointer("effectScriptEnvironment", nullptr);
    releaseOwnedScriptComponent(record->effectComponent);
}

// Called from `createCarEffects` after the effect component is known to exist, and it relies on
// that: `effectComponent` is used without a test. Makes the scoring script, then exchanges
// pointers with the HUD, effect and car records.
void cBrevoldTrack::createCarScoring(tBrevoldTrackCarRecord* record, uint32_t n, bool isAi, cDependencyGraph* graph)
{
    static const char* method = "cBrevoldTrack::createCar";
    IScriptComponent* effectComponent = record->effectComponent;
    record->scoringComponent =
        makeScriptComponent(new cBrevoldTrackScoringScriptResource(), "scoringControlScriptComponent", method);
    IScriptComponent* scoringComponent = record->scoringComponent;
    if (!scoringComponent) return;
    if (graph) {
        scoringComponent->insert(graph, 1);
        // Two links, because scoring follows both the physics car and the effect script.
        // `destroyCarScoring` removes both.
        graph->addLink(record->carPhysics, scoringComponent, 1, 0);
        graph->addLink(effectComponent, scoringComponent, 1, 0);
    }
    IScriptEnvironment* scoringEnvironment = scoringComponent->getEnvironment();
    tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(scoringEnvironment);
    IScriptEnvironment* effectEnvironment = effectComponent->getEnvironment();
    if (scoring) {
        // Depends only on the car number, so car 0 gets the HUD here even when it is an AI or
        // online car, unlike in the effect record.
        if (n == 0 && hudScriptComponent) scoring->hudEnvironmnet = hudScriptComponent->getEnvironment();
        // A direct pointer into the effect record, valid only while the effect component lives.
        // This is why scoring is torn down first.
        scoring->carEffectScriptData = cBrevoldTrackCarEffectControlScriptNativeStruct::of(effectEnvironment);
        scoring->level = globalLevel;
        if (globalBrevoldTrackProfile) scoring->nitroKeyCode = globalBrevoldTrackProfile->getControlKey(5);
        if (pauseNode) cBrevoldTrackPause::registerBase(scoringEnvironment, pauseNode);
        // Without a race config the score switches keep the values the record already had.
        if (raceConfig) {
            scoring->isSpeedScoreEnabled = raceConfig->getSpeedScoreEnabled();
            scoring->isDriftScoreEnabled = raceConfig->getDriftScoreEnabled();
            scoring->isDraftScoreEnabled = raceConfig->getDraftScoreEnabled();
            scoring->isItemScoreEnabled = raceConfig->getItemScoreEnabled();
            // The sense is turned round: the config says enabled, the record says disabled, so an
            // enabled penalty stores 0. Outside a network race the field is left alone.
            if (networkRace)
                scoring->wallCollisionPenaltyDisabled = raceConfig->getWallCollisionPenaltyEnabled() ? 0 : 1;
        }
        scoring->scoreModificationEnabled = isAi ? 1 : 0;
        scoring->raceMode = raceType;
    }
    IScriptEnvironment* carEnvironment = record->carComponent ? record->carComponent->getEnvironment() : nullptr;
    // The way back: the car record gets the component and its environment. `destroyCarScoring`
    // must clear both again.
    if (tBrevoldTrackCarRecordData* car = cBrevoldTrackCarControlScriptNativeStruct::of(carEnvironment)) {
        car->scoringComponent = scoringComponent;
        car->scoringEnvironment = scoringEnvironment;
    }
}

// Needs the effect and car components still alive, because it unlinks from one and clears pointers
// in both. A car without scoring returns at once, which also covers a creation that stopped early.
void cBrevoldTrack::destroyCarScoring(tBrevoldTrackCarRecord* record)
{
    IScriptComponent* scoringComponent = record->scoringComponent;
    if (!scoringComponent) return;
    if (dependencyGraph) {
        if (record->carPhysics) dependencyGraph->removeLink(record->carPhysics, scoringComponent);
        if (record->effectComponent) dependencyGraph->removeLink(record->effectComponent, scoringComponent);
        scoringComponent->remove(dependencyGraph);
    }
    // The car and effect scripts run on until their own teardown: they must not reach a freed record.
    if (IScriptEnvironment* carEnvironment = record->carComponent ? record->carComponent->getEnvironment() : nullptr)
        if (tBrevoldTrackCarRecordData* car = cBrevoldTrackCarControlScriptNativeStruct::of(carEnvironment)) {
            car->scoringComponent = nullptr;
            car->scoringEnvironment = nullptr;
        }
    if (IScriptEnvironment* effectEnvironment =
            record->effectComponent ? record->effectComponent->getEnvironment() : nullptr)
        if (tBrevoldTrackCarEffectRecord* effect =
                cBrevoldTrackCarEffectControlScriptNativeStruct::of(effectEnvironment))
            effect->scoringEnvironment = nullptr;
    releaseOwnedScriptComponent(record->scoringComponent);
}

// Turns an existing car into the local player's. A null record or one without an effect component
// becomes a null environment and ends at the test for `effect`. The settings come in stages, and
// each return leaves the earlier ones in force.
void cBrevoldTrack::setUpPlayerCarEffects(tBrevoldTrackCarRecord* record)
{
    IScriptEnvironment* effectEnvironment = record && record->effectComponent ? record->effectComponent->getEnvironment() : nullptr;
    tBrevoldTrackCarEffectRecord* effect = cBrevoldTrackCarEffectControlScriptNativeStruct::of(effectEnvironment);
    if (!effect) return;
    effect->hudScriptEnvironment = globalLoopScriptStruct ? globalLoopScriptStruct->hudEnvironment : nullptr;
    effect->isPlayerCar = 1;
    // Cleared before any return below, so a car without a matching device keeps no joystick from
    // an earlier call.
    effect->forceFeedbackJoystick = nullptr;
    auto* input = kernelService<IInput>(ClassID::INPUT);
    // A player without a joystick stops here with the HUD and player flag already set.
    if (!options || !options->hasJoystickName() || !input || input->getNumJoysticks() == 0) return;
    // Set before force feedback is looked at, so the joystick controls the car even when force
    // feedback is switched off.
    if (tBrevoldTrackCarRecordData* car =
            record->carComponent ? cBrevoldTrackCarControlScriptNativeStruct::of(record->carComponent->getEnvironment()) : nullptr)
        car->joyControl = 1;
    if (!options->getForceFeedback()) return;
    effect->forceFeedbackForce = options->getForceFeedbackStrength();
    // The name must match exactly, including case, and the first match wins: of two devices with
    // the same name the lower index is taken. With no match the pointer stays null, though the
    // strength above is already stored.
    for (uint8_t i = 0; i < input->getNumJoysticks(); ++i) {
        IJoystick* joystick = input->getJoystick(i);
        const char* name = joystick ? joystick->getName() : nullptr;
        if (name && std::strcmp(name, options->getJoystickName()) == 0) {
            effect->forceFeedbackJoystick = joystick;
            break;
        }
    }
}
