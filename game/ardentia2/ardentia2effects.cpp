// The car game's wheel smoke, skid marks and reflection cube. The smoke and
// skid-mark scripts are the ones the racing game drives too (game/common);
// the car control script turns them on through the switches handed to it here.
#include "game/ardentia2/ardentia2.h"

#include <new>

#include "base/scene/particleemitter.h"
#include "game/ardentia2/carcontrolscriptcomponent.h"
#include "game/common/brevoldtrackskidmarkscript.h"
#include "game/common/brevoldtracksmokeparticledata.h"
#include "game/common/brevoldtracksmokeparticlescript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ipolygonemitter.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscript.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cubemapcamera.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponentmaker.h"

namespace {

const char* const METHOD = "cArdentia2::init";
constexpr uint16_t CUBE_SIZE = 1024;
constexpr uint8_t CUBE_FACES = 6;
// Only the driven wheels smoke and leave marks.
constexpr uint32_t EFFECT_WHEELS[] = {0, 2};
constexpr const char* SMOKE_RECORD = cBrevoldTrackSmokeParticleScriptNativeStruct::STRUCT_NAME;

// The smoke script's record; taken out again
// at the end when this game put it there.
bool registerSmokeRecord()
{
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    if (!structs || structs->getStruct(SMOKE_RECORD)) return false;
    auto* description = new (std::nothrow) cBrevoldTrackSmokeParticleScriptNativeStruct();
    if (!description) return false;
    structs->registerStruct(description, SMOKE_RECORD);
    return true;
}

void unregisterSmokeRecord()
{
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* description = structs ? structs->getStruct(SMOKE_RECORD) : nullptr;
    if (!description) return;
    structs->unregisterStruct(description);
    delete description;
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

void releaseScript(IObject* holder, IScriptComponent* component)
{
    if (!component) return;
    // The emitter's object holds the component; it must not point at it once it is gone.
    if (holder) holder->detachComponent(OBJECT_SCRIPT_COMPONENT);
    releaseOwnedScriptComponent(component);
}

} // namespace

void cArdentia2::createCubeMap()
{
    cubeCamera = dynamic_cast<cCubemapCamera*>(getKernelObject(ClassID::CAMERA_CUBEMAP));
    cubeTarget = ledger.makeRenderTarget(CUBE_SIZE, CUBE_SIZE, RENDER_TARGET_CUBE, nullptr);
    if (!KCHECK(MODULE_GAME, METHOD, cubeCamera != NULL) || !cubeTarget) return;
    cubeTarget->setCamera(cubeCamera);
}

// The cube's faces are drawn before the main target, each from its own face
// camera; the cube camera follows the chassis.
void cArdentia2::attachCubeMap()
{
    if (!cubeCamera || !cubeTarget) return;
    auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);
    cubeCamera->setObject(chassis);
    for (uint8_t i = 0; i < CUBE_FACES; ++i) {
        IRenderTarget* face = ledger.makeRenderTarget(CUBE_SIZE, CUBE_SIZE, RENDER_TARGET_CUBE_FACE, nullptr);
        ICamera* faceCamera = cubeCamera->getFaceCamera(i);
        if (!face || !faceCamera) continue;
        cubeTarget->addSubRenderTarget(face);
        face->setCamera(faceCamera);
        ledger.addCamera(space, faceCamera, face);
        ledger.link(faceCamera, face);
        ledger.link(face, mainTarget);
        ledger.onUndo([graph = ledger.getGraph(), face] {
            if (graph) face->remove(graph);
            face->setCamera(nullptr);
        });
    }
    ledger.link(cubeCamera, cubeTarget);
    ledger.onUndo([cube = cubeTarget] {
        if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->unBindRenderTarget(cube);
    });
    ledger.link(chassis, cubeCamera);
    ledger.insert(cubeCamera);
}

void cArdentia2::releaseCubeCamera()
{
    if (cubeTarget) cubeTarget->setCamera(nullptr);
    releaseKernelObject(cubeCamera);
    cubeCamera = nullptr;
}

void cArdentia2::createWheelEffects()
{
    if (registerSmokeRecord()) ledger.onUndo(unregisterSmokeRecord);
    // Registered first, so the links and graph entries below go before the emitters do.
    ledger.onUndo([this] { releaseWheelEffects(); });
    for (uint32_t w : EFFECT_WHEELS) {
        tWheelEffects& effects = wheelEffects[w];
        // Smoke puffs from the wheel's contact point, softened against the depth target.
        effects.smokeScript = makeScriptComponent(new cBrevoldTrackSmokeParticleScriptResource(), nullptr, "cArdentia2::createWheelEffects");
        effects.smoke = dynamic_cast<cParticleEmitterOld*>(getKernelObject(ClassID::PARTICLE_EMITTER_OLD));
        IObject* smokeObject = effects.smoke ? effects.smoke->getObject() : nullptr;
        if (effects.smokeScript && smokeObject) {
            effects.smoke->setControlScript(effects.smokeScript);
            if (depthTarget) effects.smoke->setDepthRenderTarget(depthTarget);
            ledger.addRenderComponent(mainTarget, renderOf(smokeObject));
            ledger.link(depthTarget, smokeObject);
            ledger.insert(smokeObject);
            ledger.insert(effects.smokeScript);
            car->addWheelContactObject(smokeObject, w);
            carScript->setWheelParticleEmitterEnvironment(effects.smokeScript->getEnvironment(), w);
        }
        // Skid marks: the skid-mark emitter fed by the wheel's trail.
        effects.skidScript = makeScriptComponent(new cBrevoldTrackSkidmarkScriptResource(), nullptr, "cArdentia2::createWheelEffects");
        effects.skid = dynamic_cast<IPolygonEmitter*>(getKernelObject(ClassID::POLYGON_EMITTER));
        IObject* skidObject = effects.skid ? effects.skid->getObject() : nullptr;
        if (effects.skidScript && skidObject) {
            effects.skid->setControlScript(effects.skidScript);
            ledger.addRenderComponent(mainTarget, renderOf(skidObject));
            ledger.link(car->getWheelObject(w), effects.skidScript);
            ledger.insert(skidObject);
            ledger.insert(effects.skidScript);
            car->addWheelContactObject(skidObject, w);
            carScript->setWheelPolygonEmitterEnvironment(effects.skidScript->getEnvironment(), w);
        }
    }
    KLOG_MSG(MODULE_GAME, METHOD, "Wheel smoke and skid marks on wheels 0 and 2");
}

void cArdentia2::releaseWheelEffects()
{
    // The ledger has taken them out of the graph and the main target already.
    for (tWheelEffects& effects : wheelEffects) {
        releaseScript(effects.smoke ? effects.smoke->getObject() : nullptr, effects.smokeScript);
        releaseKernelObject(effects.smoke);
        releaseScript(effects.skid ? effects.skid->getObject() : nullptr, effects.skidScript);
        releaseKernelObject(effects.skid);
        effects = tWheelEffects();
    }
}
