/*
 * Turns a car's physics and input state into what the player sees, hears and feels, from lights,
 * sparks and damage to the HUD, force feedback and the blinking after a reset. publish() copies
 * the car's state into the effect record; step() then reads that record together with the car's
 * own and runs the effects in a fixed order. The record lives in the script environment, while the
 * damage mesh, light slots, engine sound and reset timers belong to the script object, so one
 * object serves one car. createEnvironment() comes before init(), and contacts leave damage only
 * after setDamageMesh().
 */
#include "game/brevoldtrack/car/effects/brevoldtrackcareffectcontrolscript.h"

#include "game/brevoldtrack/brevoldtrack.h"
#include "implementation/base/ilevel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/object/objecttreecomponent.h"
#include "game/brevoldtrack/car/brevoldtrackcarengine.h"
#include "game/brevoldtrack/car/brevoldtrackcarenginesound.h"
#include "game/brevoldtrack/car/effects/brevoldtrackfakeposteffect.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/irender.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

namespace {

using tScript = cBrevoldTrackCarEffectControlScript;
constexpr const char* CLASS_NAME = "cBrevoldTrackCarEffectControlScript";
constexpr float DEG_TO_RAD = 0.017453292f;
// Render state that addCarLightObject() looks for in a light's material; a match exempts the light
// from the visibility query.
constexpr uint32_t BLEND_ADDITIVE = 10;

// Without a timer the frame lasts zero seconds, so fades and time counters stand still instead of
// failing.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

// NaN is tested first because both comparisons below are false for it and it would pass through
// unclamped. Callers choose the value that stands in for it.
float clampNan(float value, float lo, float hi, float nanValue)
{
    if (std::isnan(value)) return nanValue;
    return value < lo ? lo : value > hi ? hi : value;
}

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

cObjectTreeComponent* treeOf(IObject* object)
{
    return object ? dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
}

using tVecMember = float (tBrevoldTrackCarEffectRecord::*)[3];

// The record keeps its contacts as separate numbered members. These tables map a contact number to
// its member, so that loops can run over them.
const tVecMember CONTACT_POSITIONS[4] = {
    &tBrevoldTrackCarEffectRecord::contact0Position, &tBrevoldTrackCarEffectRecord::contact1Position,
    &tBrevoldTrackCarEffectRecord::contact2Position, &tBrevoldTrackCarEffectRecord::contact3Position};
const tVecMember LOCAL_POSITIONS[4] = {
    &tBrevoldTrackCarEffectRecord::localContact0Position, &tBrevoldTrackCarEffectRecord::localContact1Position,
    &tBrevoldTrackCarEffectRecord::localContact2Position, &tBrevoldTrackCarEffectRecord::localContact3Position};
const tVecMember CONTACT_NORMALS[4] = {
    &tBrevoldTrackCarEffectRecord::contact0Normal, &tBrevoldTrackCarEffectRecord::contact1Normal,
    &tBrevoldTrackCarEffectRecord::contact2Normal, &tBrevoldTrackCarEffectRecord::contact3Normal};
const tVecMember CONTACT_FORCES[4] = {
    &tBrevoldTrackCarEffectRecord::contact0Force, &tBrevoldTrackCarEffectRecord::contact1Force,
    &tBrevoldTrackCarEffectRecord::contact2Force, &tBrevoldTrackCarEffectRecord::contact3Force};

// The tables have four entries and k is not checked here, so callers must keep it below 4, usually
// by looping to contactCount().
float* contactField(tBrevoldTrackCarEffectRecord* e, const tVecMember* fields, uint32_t k)
{
    return e->*fields[k];
}

// Limits the count to 0..4, the number of contacts the record has room for: -1 gives 0 and 7 gives
// 4.
uint32_t contactCount(const tBrevoldTrackCarEffectRecord* e)
{
    return e->nContactPosition <= 0 ? 0u : e->nContactPosition > 4 ? 4u : uint32_t(e->nContactPosition);
}

} // namespace

cBrevoldTrackCarEffectControlScript::cBrevoldTrackCarEffectControlScript() : cGameScript(CLASS_NAME, {}, {}) {}

// Each light's matrix is registered with its object's transform, so it has to be unregistered
// before the memory goes. The light objects must therefore still exist when this script is
// destroyed, or have been taken out with removeCarLightObject() before.
cBrevoldTrackCarEffectControlScript::~cBrevoldTrackCarEffectControlScript()
{
    for (uint32_t slot = 0; slot < NUM_LIGHT_SLOTS; ++slot) removeCarLightObject(slot);
}

// The record is cleared before the two weight arrays are allocated; the other way round, the
// clearing would wipe their pointers. destroyEnvironment() frees both arrays again.
IScriptEnvironment* cBrevoldTrackCarEffectControlScript::createEnvironment()
{
    const char* method = "cBrevoldTrackCarEffectControlScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT,
                              cBrevoldTrackCarEffectControlScriptNativeStruct::STRUCT_NAME);
    if (auto* e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(environment)) {
        std::memset(static_cast<void*>(e), 0, sizeof(*e));
        allocRecordArray(&e->glassDamageDataVertexWeightArray, MAX_DAMAGE_VERTICES);
        allocRecordArray(&e->bodyDamageDataVertexWeightArray, MAX_DAMAGE_VERTICES);
    }
    return environment;
}

// The arrays are freed first, while the record that points to them can still be reached through
// the environment.
void cBrevoldTrackCarEffectControlScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(environment)) {
        freeRecordArray(&e->glassDamageDataVertexWeightArray);
        freeRecordArray(&e->bodyDamageDataVertexWeightArray);
    }
    cGameScript::destroyEnvironment(environment);
}

// Starts the car visible, with the flashing clock at NOT_RESET, the value at which stepBlinking()
// stops counting. The force feedback joystick must already be in the record, since its name is
// looked at only here.
void cBrevoldTrackCarEffectControlScript::init(IScriptEnvironment* environment)
{
    tBrevoldTrackCarEffectRecord* e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackCarEffectControlScript::init", e != NULL)) return;
    e->carFlashingTime = NOT_RESET;
    e->carFlashingVisible = 1;
    initSounds(environment, e);
    const char* device = e->forceFeedbackJoystick ? static_cast<IJoystick*>(e->forceFeedbackJoystick)->getName() : nullptr;
    // The name search is case-sensitive and accepts "Wheel" and "wheel" only. stepForceFeedback()
    // sends such a device an eighth of the rumble.
    e->wheelControl = device && (std::strstr(device, "Wheel") || std::strstr(device, "wheel"));
}

// Leaves engineSound null, and stepHud() then shows 0 rpm.
void cBrevoldTrackCarEffectControlScript::exit(IScriptEnvironment* environment)
{
    if (auto* e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(environment)) exitSounds(e);
    if (engineSound) engineSound->stop();
    engineSound.reset();
}

// Damage mesh

void cBrevoldTrackCarEffectControlScript::setDamageMesh(IGeometry* geometry)
{
    const char* method = "cBrevoldTrackCarEffectControlScript::setDamageMesh";
    if (!KCHECK(MODULE_GAME, method, geometry != NULL)) return;
    const uint32_t n = geometry->getBufferLength(IGeometry::POSITION_BUFFER);
    const uint32_t ni = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
    auto* positions = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
    auto* list = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
    // The stride counts floats, not bytes. Separate position data uses 3; an interleaved vertex
    // with one property of two elements uses 6 + 2 = 8.
    uint32_t stride = 3;
    // Interleaved vertices: position, normal and the property elements in one run.
    if (positions && positions == geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0)) {
        stride = 6;
        for (uint8_t p = 0; p < geometry->getNProperty(); ++p)
            stride += geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, p);
    }
    setDamageMesh(positions, stride, positions ? n : 0, list, list ? ni : 0);
}

// Copies the positions and triangles, so the caller's buffers are not needed afterwards, and
// starts both weight sets afresh. Null positions give an empty mesh, for which contacts cause no
// damage.
void cBrevoldTrackCarEffectControlScript::setDamageMesh(const float* positions, uint32_t stride, uint32_t n,
                                                        const uint32_t* list, uint32_t ni)
{
    const char* method = "cBrevoldTrackCarEffectControlScript::setDamageMesh";
    if (n > MAX_DAMAGE_VERTICES) {
        // The weight records hold 40 vertices: the rest of the mesh takes no damage.
        KLOG_WRN(MODULE_GAME, method, "Damage mesh has %u vertices; the first %u take damage", unsigned(n),
                 unsigned(MAX_DAMAGE_VERTICES));
        n = MAX_DAMAGE_VERTICES;
    }
    nVertex = positions ? n : 0;
    vertexPositions.assign(nVertex, Vector3());
    for (uint32_t v = 0; v < nVertex; ++v)
        vertexPositions[v] = Vector3(positions[v * stride], positions[v * stride + 1], positions[v * stride + 2]);
    indices.clear();
    // Triangles that use a vertex beyond the kept ones are dropped whole, so stepDamage() can use
    // the stored indices without checking them.
    for (uint32_t t = 0; list && t + 2 < ni + 0 && t + 2 < ni; t += 3)
        if (list[t] < nVertex && list[t + 1] < nVertex && list[t + 2] < nVertex)
            indices.insert(indices.end(), {list[t], list[t + 1], list[t + 2]});
    nIndex = uint32_t(indices.size());
    bodyWeights.reset(new IDamageData());
    glassWeights.reset(new IDamageData());
    // The count fits the 8-bit field because n was limited to MAX_DAMAGE_VERTICES above.
    bodyWeights->nWeight = glassWeights->nWeight = uint8_t(nVertex);
}

// The weights exist twice, in this object and in the record's arrays, and both copies must be
// cleared: stepDamage() begins by loading the record's copy and would bring the old damage back.
void cBrevoldTrackCarEffectControlScript::resetDamage(tBrevoldTrackCarEffectRecord* e)
{
    for (IDamageData* weights : {bodyWeights.get(), glassWeights.get()})
        if (weights) std::memset(weights->weights, 0, sizeof weights->weights);
    for (IScript::tArray* array : {&e->glassDamageDataVertexWeightArray, &e->bodyDamageDataVertexWeightArray})
        if (array->data) std::memset(array->data, 0, size_t(array->elementSize) * array->count);
}

// Loads the weights from the record, applies a damage command, adds the damage of the current
// contacts and writes the result back. Weights only grow through contacts and stop at 1; a command
// or resetDamage() lowers them.
void cBrevoldTrackCarEffectControlScript::stepDamage(tBrevoldTrackCarEffectRecord* e)
{
    const char* method = "cBrevoldTrackCarEffectControlScript::stepDamage";
    if (!bodyWeights || !glassWeights) return;
    struct tPair {
        IScript::tArray* array;
        IDamageData* weights;
    };
    const tPair pairs[2] = {{&e->glassDamageDataVertexWeightArray, glassWeights.get()},
                            {&e->bodyDamageDataVertexWeightArray, bodyWeights.get()}};
    // An array whose count differs from the mesh is ignored and the weights held here are used.
    // The write-back at the end sets the count, so the next step accepts the array.
    for (const tPair& pair : pairs)
        if (pair.array->data && pair.array->count == pair.weights->nWeight && pair.array->count <= MAX_DAMAGE_VERTICES)
            std::memcpy(pair.weights->weights, pair.array->data, pair.array->count * sizeof(float));

    // A command of 2 repairs the car fully and any other non-zero value wrecks it fully. It is
    // carried out once and cleared, and contacts in the same step still add to the result.
    if (e->damageCar != 0) {
        const float value = e->damageCar == 2 ? 0.0f : 1.0f;
        for (uint32_t v = 0; v < MAX_DAMAGE_VERTICES; ++v) bodyWeights->weights[v] = glassWeights->weights[v] = value;
        e->damageCar = 0;
    }

    for (uint32_t k = 0; k < contactCount(e); ++k) {
        const float* P = contactField(e, LOCAL_POSITIONS, k);
        // A contact force of 500000 gives a damage step of 0.1. It is added in each step in which
        // the contact is present, so lasting contacts build up damage.
        const float u = length3(contactField(e, CONTACT_FORCES, k)) * 2e-7f;
        if (u == 0.0f || nVertex == 0) continue;
        // Finds the vertex nearest to the contact in the car's own space. The first vertex seeds
        // the search, and a tie keeps the lower index.
        uint32_t nearest = 0;
        float best = 0.0f;
        for (uint32_t v = 0; v < nVertex; ++v) {
            const Vector3& q = vertexPositions[v];
            const float dx = q.x - P[0], dy = q.y - P[1], dz = q.z - P[2];
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (v == 0 || d < best) nearest = v, best = d;
        }
        const Vector3 C = vertexPositions[nearest];
        // The nearest vertex takes the full step, and another one takes less with its distance
        // from it: with a step of 0.1 and a distance of 1, it gets 0.1 / (1 + 3) = 0.025. The
        // added 3 also keeps the divisor away from zero when two vertices coincide.
        auto add = [&](uint32_t v) {
            const Vector3& q = vertexPositions[v];
            const float w = v == nearest ? u : u / (std::sqrt((C.x - q.x) * (C.x - q.x) + (C.y - q.y) * (C.y - q.y) +
                                                              (C.z - q.z) * (C.z - q.z)) +
                                                    3.0f);
            for (IDamageData* weights : {glassWeights.get(), bodyWeights.get()}) {
                weights->weights[v] += w;
                if (weights->weights[v] > 1.0f) weights->weights[v] = 1.0f;
            }
        };
        for (uint32_t t = 0; t + 2 < nIndex; t += 3) {
            const uint32_t tri[3] = {indices[t], indices[t + 1], indices[t + 2]};
            if (tri[0] != nearest && tri[1] != nearest && tri[2] != nearest) continue;
            // In a triangle with three different corners, two edges touch the nearest vertex. It
            // is therefore added twice per triangle and the other two corners once each, so a
            // vertex shared by many triangles is damaged faster.
            for (int edge = 0; edge < 3; ++edge) {
                const uint32_t a = tri[edge], b = tri[(edge + 1) % 3];
                if (a != nearest && b != nearest) continue;
                add(a);
                add(b);
            }
        }
    }

    for (const tPair& pair : pairs) {
        KCHECK(MODULE_GAME, method, pair.array->capacity >= pair.weights->nWeight);
        // An array too small for the mesh is left untouched instead of being overrun.
        if (!pair.array->data || pair.array->capacity < pair.weights->nWeight) continue;
        pair.array->count = pair.weights->nWeight;
        std::memcpy(pair.array->data, pair.weights->weights, pair.array->count * sizeof(float));
    }
}

// Car lights

bool cBrevoldTrackCarEffectControlScript::addCarLightObject(IObject* object, uint32_t type, uint8_t queryId)
{
    const char* method = "cBrevoldTrackCarEffectControlScript::addCarLightObject";
    const uint32_t lightID = type;
    if (!KCHECK(MODULE_GAME, method, lightID < NUM_LIGHT_TYPES)) return false;
    IObject* obj = object;
    if (!KCHECK(MODULE_GAME, method, obj != NULL)) return false;
    // Lights of one type sit NUM_LIGHT_TYPES slots apart, so the slot number alone tells the type:
    // stepLights() gets it back with a modulo. The search takes the first free slot of the type
    // and fails when all are in use.
    uint32_t slot = type;
    while (slot < NUM_LIGHT_SLOTS && carLights[slot]) slot += NUM_LIGHT_TYPES;
    {
        const uint32_t lightID = slot;
        if (!KCHECK(MODULE_GAME, method, lightID < NUM_LIGHT_TYPES * MAX_CARLIGHT_PER_TYPE)) return false;
    }
    auto light = std::make_unique<tCarLight>();
    light->object = object;
    // The transform keeps the address of worldMatrix. The light is allocated on its own and only
    // its owning pointer moves into the slot, so that address stays valid until removal.
    if (ITransform* transform = object->getTransform())
        transform->registerUpdatePointer(light->worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    light->intensity = brevoldTrackObjectIntensity(object);
    light->queryId = queryId;
    if (IRenderComponent* render = renderOf(object)) {
        ILodData* lod = render->getLodData();
        if (IMaterial* material = lod ? lod->getMaterial(-1.0f) : nullptr)
            light->alwaysVisible = material->getRenderState() == BLEND_ADDITIVE ? 1 : 0;
        IGeometry* geometry = lod ? lod->getGeometry(-1.0f) : nullptr;
        auto* normals = geometry ? static_cast<const float*>(geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0)) : nullptr;
        // The first entry of the normal buffer serves as a position here: stepLights() transforms
        // it to world space, translation included, as the point for the visibility query.
        if (normals && geometry->getBufferLength(IGeometry::NORMAL_BUFFER) > 0)
            std::memcpy(light->localPosition, normals, sizeof light->localPosition);
    }
    carLights[slot] = std::move(light);
    return true;
}

// Empties the slot and hands the object back, together with its query id if asked for, because
// this script owns neither. An empty slot gives null and leaves queryId unwritten.
IObject* cBrevoldTrackCarEffectControlScript::removeCarLightObject(uint32_t slot, uint8_t* queryId)
{
    const char* method = "cBrevoldTrackCarEffectControlScript::removeCarLightObject";
    const uint32_t lightID = slot;
    if (!KCHECK(MODULE_GAME, method, lightID < NUM_LIGHT_TYPES * MAX_CARLIGHT_PER_TYPE)) return nullptr;
    std::unique_ptr<tCarLight> light = std::move(carLights[slot]);
    if (!light) return nullptr;
    if (light->object && light->object->getTransform())
        light->object->getTransform()->unRegisterUpdatePointer(light->worldMatrix);
    if (queryId) *queryId = light->queryId;
    return light->object;
}

// Fades each light towards on or off. A full fade takes a tenth of a second: at 60 steps a second
// the brightness changes by about 0.17 per step.
void cBrevoldTrackCarEffectControlScript::stepLights(tBrevoldTrackCarEffectRecord* e, float dt)
{
    const float change = dt * 10.0f;
    auto* render = kernelService<IRender>(ClassID::RENDER);
    for (uint32_t slot = 0; slot < NUM_LIGHT_SLOTS; ++slot) {
        tCarLight* light = carLights[slot].get();
        if (!light) continue;
        float value = light->intensity ? *light->intensity : 0.0f;
        // Shortly after a reset all lights are forced dark and their query points are not
        // refreshed. They fade in again from 0 once the flashing clock passes LIGHT_DARK_TIME.
        if (e->carFlashingTime < LIGHT_DARK_TIME) {
            if (light->intensity) *light->intensity = 0.0f;
            continue;
        }
        // An additive light counts as visible without a query. Any other needs a query id and a
        // positive answer from the renderer, so without either it fades out.
        bool lit = light->alwaysVisible || (render && light->queryId != NO_QUERY && render->vertexIsVisible(light->queryId));
        const uint32_t type = slot % NUM_LIGHT_TYPES;
        // Visibility alone is not enough for type 1, which needs the brake, or type 2, which needs
        // reverse gear. Other types follow visibility only.
        if (type == 1) lit = lit && e->isBrake;
        if (type == 2) lit = lit && e->isReverse;
        value += lit ? change : -change;
        value = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
        if (light->intensity) *light->intensity = value;
        const float* m = light->worldMatrix;
        const float* p = light->localPosition;
        // The matrix holds its translation in elements 12 to 14, so the point is multiplied from
        // the left as a row. The new point goes to the renderer after this step's answer was read,
        // so it can only affect later answers.
        const Vector3 world(p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                            p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]);
        if (render && light->queryId != NO_QUERY) render->refreshQueryVertex(light->queryId, &world);
    }
}

// Expects no engine sound to exist yet; exit() drops the previous one.
void cBrevoldTrackCarEffectControlScript::setCarEngineSoundCueNames(const char* onCueName, const char* offCueName)
{
    const char* method = "cBrevoldTrackCarEffectControlScript::setCarEngineSoundCueNames";
    KCHECK(MODULE_GAME, method, engineSound == NULL);
    engineSound = std::make_unique<cBrevoldTrackCarEngineSound>(onCueName, offCueName);
}

// Per step

void cBrevoldTrackCarEffectControlScript::step(IScriptEnvironment* environment)
{
    // The effect record is required. The car record may be missing, in which case the effects that
    // need it are skipped while lights, triggered sounds, damage and shadow still run.
    tBrevoldTrackCarEffectRecord* e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(environment);
    if (!e) return;
    IScriptEnvironment* carEnvironment = e->carControlScriptEnvironment;
    tBrevoldTrackCarRecordData* car = cBrevoldTrackCarControlScriptNativeStruct::of(carEnvironment);
    const float dt = frameTime();

    const uint8_t paused = e->paused != 0 ? 1 : 0;
    // The latch makes pauseChanged() run once per change of state, not in every step.
    if (paused != pausedLatch) {
        pauseChanged(e, paused != 0);
        pausedLatch = paused;
    }
    // Comes before the return for a paused game, so that zero forces still reach the joystick and
    // the last rumble is not left running.
    stepForceFeedback(e, car, paused != 0);
    if (paused) return;
    // A request made during a pause waits, since paused steps return above. It is cleared even if
    // there is no car or scoring record to pass the score settings to.
    if (e->resetEngine) {
        resetDamage(e);
        if (car)
            if (tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(e->scoringEnvironment)) {
                scoring->chanceToGetScoreInPercentage = car->chanceToGetScoreInPercentage;
                scoring->scoreMultiplier = car->scoreMultiplier;
            }
        e->resetEngine = 0;
    }
    if (car) stepSounds(e, car, dt);
    playTriggeredSounds(e);
    if (car) stepWheelEffects(e, car);
    stepLights(e, dt);
    if (car) stepHud(e, car, dt);
    stepDamage(e);
    if (e->spotShadowTransform) stepDropShadow(e);
    stepForceFeedback(e, car, false);
    if (car) {
        // The order matters: the reset check may set the flashing clock to zero, and the blinking
        // then starts counting from there in the same step. The lights have already run and see
        // the new value in the next step.
        stepAutomaticReset(e, car, dt);
        stepBlinking(e, car, dt);
        stepNitroFlames(e, car, carEnvironment);
        if (e->scoringEnvironment) stepScoringHandOver(e, car);
    }
}

void cBrevoldTrackCarEffectControlScript::stepWheelEffects(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car)
{
    // An online car's smoke, skid and spark flags are left as they are.
    if (car->onlineCar) return;
    const float slips[4] = {e->wheelSlipFrontLeft, e->wheelSlipFrontRight, e->wheelSlipRearLeft, e->wheelSlipRearRight};
    int32_t* smoke[4] = {e->wheelFrontLeftGenerateSmoke, e->wheelFrontRightGenerateSmoke, e->wheelRearLeftGenerateSmoke,
                         e->wheelRearRightGenerateSmoke};
    int32_t* skid[4] = {e->wheelFrontLeftGenerateSkidmark, e->wheelFrontRightGenerateSkidmark,
                        e->wheelRearLeftGenerateSkidmark, e->wheelRearRightGenerateSkidmark};
    const int32_t contact[4] = {car->wheelHaveContactFrontLeft, car->wheelHaveContactFrontRight,
                                car->wheelHaveContactRearLeft, car->wheelHaveContactRearRight};
    // Smoke needs only enough slip, but a skid mark also needs the wheel on the ground. A null
    // flag pointer leaves out that effect for the wheel.
    for (int w = 0; w < 4; ++w) {
        if (smoke[w]) *smoke[w] = slips[w] > e->wheelIsSlip ? 1 : 0;
        if (skid[w]) *skid[w] = contact[w] && slips[w] > e->wheelIsDrift ? 1 : 0;
    }
    e->haveSpark = 0;
    IScriptEnvironment* sparks[4] = {e->spark0ScriptEnvironment, e->spark1ScriptEnvironment, e->spark2ScriptEnvironment,
                                     e->spark3ScriptEnvironment};
    for (uint32_t j = 0; j < 4; ++j) {
        tBrevoldTrackSparkRecord* s = cBrevoldTrackSparkEmitterScriptNativeStruct::of(sparks[j]);
        if (!s) continue;
        // Emitter j belongs to contact j, so with two contacts emitters 0 and 1 may run and 2 and
        // 3 are switched off.
        if (e->nContactPosition < int32_t(j + 1)) {
            s->generate = 0;
            continue;
        }
        const float* position = contactField(e, CONTACT_POSITIONS, j);
        const float* normal = contactField(e, CONTACT_NORMALS, j);
        for (int c = 0; c < 3; ++c) {
            // The emitter is moved along the first row of the car's rotation in proportion to
            // speed: at velocity 36 by 36 * 0.1388889, about 5 units.
            s->contactPosition[c] = position[c] + car->worldRotation[c] * e->velocity * 0.1388889f;
            s->contactNormal[c] = normal[c];
        }
        const float F = length3(contactField(e, CONTACT_FORCES, j)) * 0.001f;
        if (F > s->sparkMinForce && e->velocity > 10.0f) {
            s->generate = 1;
            // Gives 0 at the minimum force and 1 at the maximum: with limits of 2 and 10, a force
            // of 6000 makes F = 6 and f = 0.5. Equal limits divide by zero and give infinity,
            // which is clamped to 1; a zero multiplier then makes NaN, which becomes 0.
            const float f = (F - s->sparkMinForce) / (s->sparkMaxForce - s->sparkMinForce);
            s->sparkWidthModifier = clampNan(s->spartWidthMultiplier * f, 0.0f, 1.0f, 0.0f);
            s->spartSpeedModifier = clampNan(s->spartSpeedMultiplier * f, 0.0f, 1.0f, 0.0f);
            e->haveSpark = 1;
        } else {
            s->generate = 0;
        }
    }
}

void cBrevoldTrackCarEffectControlScript::stepHud(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car, float dt)
{
    cBrevoldTrackHudScriptNativeStruct* hud = cBrevoldTrackHudScript::getRecord(e->hudScriptEnvironment);
    if (!hud) return;
    hud->rpm = engineSound ? engineSound->smoothedRpm : 0.0f;
    hud->nitroLevel = car->nitroLevel;
    std::snprintf(hud->carSpeed, sizeof hud->carSpeed, "%03d", brevoldfields::toInt(e->velocity * 3.6f * 1.6f));
    if (e->gear == 0)
        std::snprintf(hud->gear, sizeof hud->gear, "R");
    else
        std::snprintf(hud->gear, sizeof hud->gear, "%d", int(e->gear));
    // The message waits until the HUD's text is empty and its flag stays set until then, so
    // another text is not overwritten.
    if (car->printPredictedPosition && hud->infoText[0] == '\0') {
        static const char* const texts[] = {"Position prediction 1st", "Position prediction 2nd",
                                            "Position prediction 3rd", "Position prediction 4th",
                                            "Position prediction 5th"};
        const int32_t p = car->predictedPosition;
        // Positions 2 to 5 pick their own text, so 3 reads texts[2]. Anything else, out-of-range
        // values included, falls back to the first text.
        const char* key = p >= 2 && p <= 5 ? texts[p - 1] : texts[0];
        std::snprintf(hud->infoText, sizeof hud->infoText, "%s", brevoldfields::localised(key));
        car->printPredictedPosition = 0;
    }
    if (float* visibility = hud->wrongWayVisibility) {
        if (car->haveControl && e->wrongWayTime > 1.0f) {
            // Visibility moves up and down between 0 and 1 at one unit a second, so a full blink
            // takes two seconds. The direction turns at each end, and the text disappears at once
            // when the car is right again or loses control.
            float value = *visibility + (wrongWayBlinkUp ? dt : -dt);
            if (value >= 1.0f) value = 1.0f, wrongWayBlinkUp = 0;
            if (value <= 0.0f) value = 0.0f, wrongWayBlinkUp = 1;
            *visibility = value;
        } else {
            *visibility = 0.0f;
        }
    }
}

// Lays the shadow in the plane of the four wheels instead of the chassis, so it does not follow
// the body's lean.
void cBrevoldTrackCarEffectControlScript::stepDropShadow(tBrevoldTrackCarEffectRecord* e)
{
    auto* transform = static_cast<ITransform*>(e->spotShadowTransform);
    const float* wm[4] = {e->wheel0Matrix, e->wheel1Matrix, e->wheel2Matrix, e->wheel3Matrix};
    Vector3 w[4];
    for (int i = 0; i < 4; ++i) w[i] = Vector3(wm[i][12], wm[i][13], wm[i][14]);
    auto sub = [](const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); };
    auto add = [](const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); };
    // Each direction is the mean of two opposite sides of the wheel rectangle, so one wheel moving
    // on its own tilts the shadow by only part of its travel.
    const Vector3 a = add(normalizeApprox(sub(w[3], w[2])), normalizeApprox(sub(w[1], w[0]))) * 0.5f;
    const Vector3 b = add(normalizeApprox(sub(w[0], w[2])), normalizeApprox(sub(w[1], w[3]))) * 0.5f;
    const float* m = e->chasisMatrix;
    // The chassis rotation's rows are the matrix rows; its transpose has them as columns.
    const Matrix3 chassisT(Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]), Vector3(m[8], m[9], m[10]));
    const Matrix3 frame(b, cross(b, a), a * -1.0f);
    // Height relative to the chassis: with wheel centres at 0.35 on average, a radius of 0.3 and
    // the chassis at 0.5, y is 0.35 - (0.27 + 0.5) = -0.42. Taking 0.9 of the radius keeps the
    // shadow slightly above the bottom of the tyres.
    const float y = (w[0].y + w[1].y + w[2].y + w[3].y) * 0.25f - (e->wheelRadius * 0.9f + m[13]);
    transform->setPosition(Vector4(0.0f, y, 0.0f, 0.0f));
    // The transposed chassis rotation takes out the car's own orientation, leaving the wheel plane
    // as seen from the chassis.
    transform->setRotation(chassisT * frame);
}

// Works out a steering force S and a rumble R and sends both even when they are zero, which is
// what ends an earlier force. A paused game, a missing car or a car out of control also clears the
// rumble memory.
void cBrevoldTrackCarEffectControlScript::stepForceFeedback(tBrevoldTrackCarEffectRecord* e,
                                                           tBrevoldTrackCarRecordData* car, bool paused)
{
    auto* joystick = static_cast<IJoystick*>(e->forceFeedbackJoystick);
    if (!joystick) return;
    float S = 0.0f, R = 0.0f;
    if (car && car->aiDrive) {
        // An AI-driven car pushes nothing and keeps its rumble memory.
    } else if (paused || !car || !car->haveControl) {
        e->prevForce = 0.0f;
    } else {
        const float v = e->velocity;
        const float steer = e->steerAngle;
        const float s = clampNan(steer, -1.0f, 1.0f, -1.0f);
        // Rises from 0 at standstill to 1 at velocity 5, so a parked car neither pulls nor shakes.
        const float speedScale = clampNan(v * 0.2f, 0.0f, 1.0f, 0.0f);
        const float S0 = steer == 0.0f ? 0.0f : clampNan(v / 3.0f + 0.1f, 0.0f, 4.0f, 0.0f) * (steer > 0.0f ? 1.0f : -1.0f) * std::fabs(s);
        // How far each tyre slides past its drift angle, 0 to 1.
        auto slide = [](float angle, float drift, float asymptote) {
            // The slide runs from the drift angle to twice the asymptote angle. With drift 5 and
            // asymptote 10 the range is 15, so an angle of 12.5 gives 7.5 / 15 = 0.5. An empty or
            // negative range gives 0 and avoids the division.
            const float range = 2.0f * asymptote - drift;
            if (!(range > 0.0f)) return 0.0f;
            return (clampNan(std::fabs(angle), drift, 2.0f * asymptote, drift) - drift) / range;
        };
        const float t = slide(car->lateralSlipAngleFrontLeft, car->frontWheelIsDrift, car->lateralAsymptoteSlipFront) +
                        slide(car->lateralSlipAngleFrontRight, car->frontWheelIsDrift, car->lateralAsymptoteSlipFront) +
                        slide(car->lateralSlipAngleRearLeft, car->rearWheelIsDrift, car->lateralAsymptoteSlipRear) +
                        slide(car->lateralSlipAngleRearRight, car->rearWheelIsDrift, car->lateralAsymptoteSlipRear);
        // Sliding tyres weaken the steering force and can turn it round. At velocity 6, steer 0.5
        // and force setting 1, S0 is 2.1 * 0.5 = 1.05; with t = 0.5 the second term is 0.5, which
        // leaves 0.55.
        S = e->forceFeedbackForce * speedScale * S0 - t * steer * v / 3.0f;
        // A running mean of three parts old value and one part new: from 0 towards a steady 1 it
        // gives 0.25, then about 0.44. Contacts, touched moving objects, speed and nitro all raise
        // the new part.
        R = (e->prevForce * 3.0f + e->forceFeedbackForce * speedScale *
                                       (float(car->nContactPosition) * 0.25f + float(car->nDynamicContactObjets) * 2.0f +
                                        v * 0.0033333334f + car->nitroLevel)) *
            0.25f;
        e->prevForce = R;
    }
    joystick->addForce(0, S, 1, 0.05f);
    const float rumble = e->wheelControl ? R * 0.125f : R;
    for (uint8_t axis = 0; axis < 4; ++axis) joystick->addForce(axis, rumble, 0, 0.01f);
    joystick->escape(e->engineRpm);
}

// Decides when a car has to be put back: by itself for an AI car that is overturned, stuck or
// going the wrong way, and on a key press or after a longer time upside down for other cars.
void cBrevoldTrackCarEffectControlScript::stepAutomaticReset(tBrevoldTrackCarEffectRecord* e,
                                                            tBrevoldTrackCarRecordData* car, float dt)
{
    const float* m = e->chasisMatrix;
    // Element 5 is the vertical part of the chassis's up axis and is negative when the car lies on
    // its roof. A single upright step restarts the count.
    upsideDownTime = m[5] < 0.0f ? upsideDownTime + dt : 0.0f;
    const float dx = m[12] - prevPosition[0], dy = m[13] - prevPosition[1], dz = m[14] - prevPosition[2];
    const float moved = std::sqrt(dx * dx + dy * dy + dz * dz);
    prevPosition[0] = m[12];
    prevPosition[1] = m[13];
    prevPosition[2] = m[14];
    if (car->aiControl && car->haveControl) {
        if (upsideDownTime > 1.5f) car->resetCar = 1;
        // The limit is a distance per step, not a speed: at 60 steps a second it means less than
        // 0.6 units a second. One step of real movement clears the stuck time.
        if (moved < 0.01f) {
            stuckTime += dt;
            if (stuckTime > 1.0f) car->resetCar = 1;
        } else {
            stuckTime = 0.0f;
        }
        if (car->wrongWayTime > 2.0f) car->resetCar = 1;
    } else {
        if (upsideDownTime > 3.0f) car->resetCar = 1;
        // The key works only after the dark time of the previous reset, so holding it down does
        // not reset the car in every step.
        if (car->keyReset != 0.0f && car->haveControl && e->carFlashingTime >= LIGHT_DARK_TIME) car->resetCar = 1;
    }
    // Also covers a reset that was requested elsewhere. Clearing the timers keeps the old stuck or
    // overturned time from triggering another reset, and a flashing clock of zero starts the
    // blinking.
    if (car->resetCar) {
        stuckTime = upsideDownTime = 0.0f;
        e->carFlashingTime = 0.0f;
    }
}

// After a reset the car blinks every 0.12 seconds for two seconds, then every 0.07 seconds for one
// more, and stays visible after that. A car that is not to be seen stays hidden throughout.
void cBrevoldTrackCarEffectControlScript::stepBlinking(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car,
                                                      float dt)
{
    if (e->carFlashingTime < NOT_RESET) e->carFlashingTime += dt;
    e->carFlashingVisibleChangeTime += dt;
    const int32_t before = e->carFlashingVisible;
    const float t = e->carFlashingTime;
    if (!car->visible) {
        e->carFlashingVisible = 0;
    } else if (t > 0.0f && t <= 2.0f) {
        if (e->carFlashingVisibleChangeTime >= 0.12f) {
            e->carFlashingVisible = !e->carFlashingVisible;
            e->carFlashingVisibleChangeTime = 0.0f;
        }
    } else if (t > 2.0f && t <= 3.0f) {
        if (e->carFlashingVisibleChangeTime >= 0.07f) {
            e->carFlashingVisible = !e->carFlashingVisible;
            e->carFlashingVisibleChangeTime = 0.0f;
        }
    } else if (t > 3.0f && !e->carFlashingVisible) {
        e->carFlashingVisible = 1;
        e->carFlashingVisibleChangeTime = 0.0f;
    }
    // The part trees are walked only when visibility has changed. Just the direct children of the
    // chassis and wheel objects are switched.
    if (e->carFlashingVisible == before || !car->car) return;
    const bool hidden = e->carFlashingVisible == 0;
    IObject* parts[5] = {car->car->getChassisObject(), car->car->getWheelObject(0), car->car->getWheelObject(1),
                         car->car->getWheelObject(2), car->car->getWheelObject(3)};
    for (IObject* part : parts) {
        cObjectTreeComponent* tree = treeOf(part);
        for (uint16_t i = 0; tree && i < tree->getNChild(); ++i)
            if (IRenderComponent* render = renderOf(tree->getChild(i))) render->setHidden(hidden);
    }
}

void cBrevoldTrackCarEffectControlScript::stepNitroFlames(tBrevoldTrackCarEffectRecord* e,
                                                         tBrevoldTrackCarRecordData* car,
                                                         IScriptEnvironment* carEnvironment)
{
    // Kept before the level is overwritten, so the code below can tell nitro starting or stopping
    // from nitro that goes on.
    const float previousLevel = car->nitroLevel;
    if (e->nitroKey == 0.0f) {
        car->nitroLevel = 0.0f;
    } else {
        // nitroUsed is set only if the key is down while the level is exactly full; a partly
        // filled level still burns but does not count.
        if (e->nitroUsed == 0 && e->nitroLevel == 1.0f) e->nitroUsed = 1;
        car->nitroLevel = e->nitroLevel;
    }
    // Comes after the key handling so that a non-zero override wins, even with no key pressed.
    if (e->aiNitroOverride != 0.0f) car->nitroLevel = e->aiNitroOverride;
    if (car->nitroLevel != 0.0f && previousLevel == 0.0f)
        KLOG_MSG(MODULE_GAME, "cBrevoldTrackCarEffectControlScript::stepNitroFlames", "Nitro fired by %s at level %.2f",
                 e->isPlayerCar ? "the player's car" : "an AI car", double(car->nitroLevel));
    const int32_t nFlame = car->nNitroFlameObject < 0 ? 0 : car->nNitroFlameObject > 4 ? 4 : car->nNitroFlameObject;
    const bool lit = car->nitroLevel != 0.0f;
    const bool switched = lit != (previousLevel != 0.0f);
    for (int32_t i = 0; car->nitroFlameObjects && i < nFlame; ++i) {
        IObject* flame = car->nitroFlameObjects[i];
        if (!flame) continue;
        // A flame with its own brightness is updated in every step, so it follows the level. One
        // without is touched only when the nitro goes on or off.
        if (float* intensity = brevoldTrackObjectIntensity(flame)) {
            *intensity = car->nitroLevel;
        } else if (switched && globalLevel) {
            // A flame without a brightness of its own is shown or hidden whole.
            if (lit)
                globalLevel->showObject(flame, 1);
            else
                globalLevel->hideObject(flame, 1);
        }
        if (car->nitroLevel == 0.0f || !flame->getTransform()) continue;
        char name[32];
        std::snprintf(name, sizeof name, "nitroFlame_%d_rotateY", int(i));
        const float y = brevoldfields::getFloat(carEnvironment, name) * DEG_TO_RAD;
        // A new random turn in each step makes the flame flicker, while the angle about y comes
        // from the car's script data and stays put.
        const float x = float(krvRand() % 360) * DEG_TO_RAD;
        Matrix3 rotation = Matrix3::rotationZ(0.0f) * Matrix3::rotationY(y) * Matrix3::rotationX(x);
        // With 20 percent the factor lies between 1.00 and 1.19 and stretches one axis only. The
        // test for a positive percentage also keeps the modulo from dividing by zero.
        if (const int32_t p = car->nitroFlameMaxScaleIncreasePercentage; p > 0) {
            const float s = 1.0f + float(krvRand() % p) * 0.01f;
            rotation = Matrix3(Vector3(s, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)) * rotation;
        }
        flame->getTransform()->setRotation(rotation);
    }
}

// Passes the car's current contacts to the scoring record; without such a record nothing is handed
// over.
void cBrevoldTrackCarEffectControlScript::stepScoringHandOver(tBrevoldTrackCarEffectRecord* e,
                                                             tBrevoldTrackCarRecordData* car)
{
    tBrevoldTrackScoringRecord* scoring = cBrevoldTrackScoringScript::getRecord(e->scoringEnvironment);
    if (!scoring) return;
    scoring->contactObjects = car->contactObjects;
    scoring->nContactObjects = cBrevoldTrackCarControlScriptNativeStruct::heldContactCount(car);
    scoring->carReplaced = car->keyReset != 0.0f && car->haveControl && e->carFlashingTime == 0.0f ? 1 : 0;
}

// Fills the effect record for the next step(). Call it after the engine has been updated, with the
// gear from before that update, or gear changes go unnoticed. Without an effect record or a car it
// does nothing.
void cBrevoldTrackCarEffectControlScript::publish(IScriptEnvironment* effectEnvironment,
                                                 const tBrevoldTrackCarRecordData* car,
                                                 const cBrevoldTrackCarEngine& engine, float smoothedBrake,
                                                 float smoothedSteer, uint8_t previousGear)
{
    tBrevoldTrackCarEffectRecord* e = cBrevoldTrackCarEffectControlScriptNativeStruct::of(effectEnvironment);
    if (!e || !car) return;
    e->isBrake = smoothedBrake != 0.0f ? 1 : 0;
    e->isReverse = car->reverse;
    e->wheelSlipFrontLeft = car->wheelSlipFrontLeft;
    e->wheelSlipFrontRight = car->wheelSlipFrontRight;
    e->wheelSlipRearLeft = car->wheelSlipRearLeft;
    e->wheelSlipRearRight = car->wheelSlipRearRight;
    // The key and the joystick button are added together, so the sum can exceed 1;
    // stepNitroFlames() only tests it against zero.
    e->nitroKey = car->keyNitroControl + (car->joyPS3Nitro != 0.0f ? 1.0f : 0.0f);
    e->wheelRadius = car->wheelRadius;
    e->bodyLocalPoseY = car->bodyLocalPoseY;
    e->steerAngle = smoothedSteer;
    e->gear = engine.gear;
    // Revs as a share of the maximum: 3500 of 7000 gives 0.5. An engine with no maximum gives 0
    // instead of a division by zero.
    e->engineRpm = engine.maxRpm != 0.0f ? engine.smoothedRpm / engine.maxRpm : 0.0f;
    // Once set, the flag is not overwritten here, so a gear change is not lost if publish() runs
    // several times before the flag is consumed.
    if (e->gearChange == 0) e->gearChange = engine.gear != previousGear ? 1 : 0;
    e->gasPedal = engine.throttle;
    // Has to be set before the contact loop below, which takes its count from this record.
    e->nContactPosition = car->nContactPosition;
    e->wrongWayTime = car->wrongWayTime;
    e->velocity = car->velocity;
    const float* positions[4] = {car->contact0Position, car->contact1Position, car->contact2Position, car->contact3Position};
    const float* normals[4] = {car->contact0Normal, car->contact1Normal, car->contact2Normal, car->contact3Normal};
    const float* forces[4] = {car->contact0Force, car->contact1Force, car->contact2Force, car->contact3Force};
    const float* r = car->worldRotation;
    for (uint32_t k = 0; k < contactCount(e); ++k) {
        float d[3];
        for (int c = 0; c < 3; ++c) d[c] = positions[k][c] - car->worldPosition[c];
        float* local = contactField(e, LOCAL_POSITIONS, k);
        // The rows of the rotation are the car's axes, so these products give the contact in the
        // car's own space, where stepDamage() compares it with the mesh. Without rotation, a
        // contact at (12, 1, 5) on a car at (10, 1, 3) becomes (2, 0, 2).
        for (int row = 0; row < 3; ++row) local[row] = r[row * 3] * d[0] + r[row * 3 + 1] * d[1] + r[row * 3 + 2] * d[2];
        std::memcpy(contactField(e, CONTACT_POSITIONS, k), positions[k], 12);
        std::memcpy(contactField(e, CONTACT_NORMALS, k), normals[k], 12);
        std::memcpy(contactField(e, CONTACT_FORCES, k), forces[k], 12);
    }
}
