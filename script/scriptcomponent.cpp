/*
 * Runs a script on behalf of an owner object, as a node in the dependency graph. setResource comes
 * before setObject, because setObject writes the owner into the environment that setResource
 * creates. insert and remove link the node to what the script declares as blockers and dependents.
 * resolve then copies the owner's position in, executes the script and writes changed results back
 * to the owner's transform.
 */
#include "script/scriptcomponent.h"

#include <cstddef>
#include <cstring>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscript.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "script/scriptsystem.h"

cScriptComponent::cScriptComponent()
{
    classId = ClassID::SCRIPT_COMPONENT;
}

// The script is executed one last time with the exiting state set, so the state change and the
// commit come first. The environment is destroyed only after that run and after the system has
// dropped this component.
cScriptComponent::~cScriptComponent()
{
    state = SCRIPT_STATE_EXITING;
    if (environment) environment->commitChanges();
    auto* system = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (system) {
        system->execute(this);
        system->removeScriptComponent(this);
    }
    if (script && environment) script->destroyEnvironment(environment);
    environment = nullptr;
    // The owner's transform must not keep writing into this component.
    if (object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(&ownerMatrix);
}

void cScriptComponent::setResource(IScriptResource* newResource)
{
    // The checks all come before the old environment is destroyed, so a rejected resource leaves
    // the current script and environment in place.
    const char* method = "cScriptComponent::setResource";
    if (!KCHECK(MODULE_SCRIPT, method, newResource != NULL)) return;
    if (!KCHECK(MODULE_SCRIPT, method, newResource->getResourceType() != IScriptResource::UNKNOWN)) return;
    IScript* newScript = newResource->getScript();
    if (!KCHECK(MODULE_SCRIPT, method, newScript != NULL)) return;
    // The old environment goes back to the script that made it.
    if (script && environment) script->destroyEnvironment(environment);
    resource = newResource;
    script = newScript;
    environment = script->createEnvironment();
}

void cScriptComponent::setObject(IObject* owner)
{
    // The old transform is detached before the new one is attached, so passing the same owner
    // again ends with the matrix registered. A null owner only detaches.
    if (object && object->getTransform()) object->getTransform()->unRegisterUpdatePointer(&ownerMatrix);
    if (owner && owner->getTransform()) owner->getTransform()->registerUpdatePointer(&ownerMatrix, UPDATE_WORLD_MATRIX_FLOATS);
    object = owner;
    // Without an environment the new owner is still stored and its matrix registered; only the
    // script's "object" parameter goes unset.
    if (!KCHECK(MODULE_SCRIPT, "cScriptComponent::setObject", environment != NULL)) return;
    if (environment->hasParameter("object")) environment->setPointer("object", owner);
}

// Reads script without a test, so callers check it first. A null result means there is no node to
// link, for instance owner input while no object is set, and insert and remove then skip that
// index.
IDependencyNode* cScriptComponent::findBlocker(uint32_t index)
{
    switch (script->getBlocker(index)) {
    case SCRIPT_DEPENDENCY_TIMER:
        return kernelService<IDependencyNode>(ClassID::TIMER);
    case SCRIPT_DEPENDENCY_OWNER_INPUT:
        return object ? object->getComponent(OBJECT_INPUT_COMPONENT) : nullptr;
    case SCRIPT_DEPENDENCY_USER_DEFINED:
        return script->getUserDefinedBlocker(index);
    case SCRIPT_DEPENDENCY_UNSUPPORTED:
        KASSERT_FAILED(MODULE_SCRIPT, "cScriptComponent::insert");
        return nullptr;
    default:
        return nullptr;
    }
}

IDependencyNode* cScriptComponent::findDependent(uint32_t index)
{
    switch (script->getDependent(index)) {
    case SCRIPT_DEPENDENCY_OWNER:
        return object;
    case SCRIPT_DEPENDENCY_USER_DEFINED:
        return script->getUserDefinedDependent(index);
    case SCRIPT_DEPENDENCY_UNSUPPORTED:
        KASSERT_FAILED(MODULE_SCRIPT, "cScriptComponent::insert");
        return nullptr;
    default:
        return nullptr;
    }
}

void cScriptComponent::insert(cDependencyGraph* graph, int32_t value)
{
    const char* method = "cScriptComponent::insert";
    if (!KCHECK(MODULE_SCRIPT, method, graph != NULL) || !KCHECK(MODULE_SCRIPT, method, script != NULL)) return;
    uint32_t nBlocker = script->getNumBlockers();
    for (uint32_t i = 0; i < nBlocker; ++i) {
        IDependencyNode* ntmp = findBlocker(i);
        if (!KCHECK(MODULE_SCRIPT, method, ntmp != NULL)) continue;
        // The link gets only the low 8 bits of value, so 257 would arrive as 1, while the
        // blocker's own insert gets the full number.
        graph->addLink(ntmp, this, uint8_t(value), 0);
        ntmp->insert(graph, value);
    }
    uint32_t nDependent = script->getNumDependents();
    for (uint32_t i = 0; i < nDependent; ++i) {
        IDependencyNode* ntmp = findDependent(i);
        if (!KCHECK(MODULE_SCRIPT, method, ntmp != NULL)) continue;
        // Dependents are linked but not inserted from here, unlike blockers, which pull their own
        // dependencies into the graph.
        graph->addLink(this, ntmp, uint8_t(value), 0);
    }
}

// Mirrors insert, but looks the nodes up afresh instead of remembering them. The script and owner
// must therefore be the same as at insert, or the links removed will not be the ones that were
// added.
void cScriptComponent::remove(cDependencyGraph* graph)
{
    const char* method = "cScriptComponent::remove";
    if (!KCHECK(MODULE_SCRIPT, method, graph != NULL) || !KCHECK(MODULE_SCRIPT, method, script != NULL)) return;
    uint32_t nBlocker = script->getNumBlockers();
    for (uint32_t i = 0; i < nBlocker; ++i) {
        IDependencyNode* ntmp = findBlocker(i);
        if (!KCHECK(MODULE_SCRIPT, method, ntmp != NULL)) continue;
        graph->removeLink(ntmp, this);
        ntmp->remove(graph);
    }
    uint32_t nDependent = script->getNumDependents();
    for (uint32_t i = 0; i < nDependent; ++i) {
        IDependencyNode* ntmp = findDependent(i);
        if (!KCHECK(MODULE_SCRIPT, method, ntmp != NULL)) continue;
        graph->removeLink(this, ntmp);
    }
}

bool cScriptComponent::resolve()
{
    if (environment) {
        uint32_t n = environment->getNParameter();
        for (uint32_t i = 0; i < n; ++i) {
            if (environment->getParameterTypeByIndex(i) != SCRIPT_PARAMETER_OWNER_POSITION) continue;
            // Column 3 of the owner's matrix holds the translation; x, y and z are copied as 12
            // consecutive bytes, so the parameter needs room for three floats.
            std::memcpy(environment->getParameterPointerByIndex(i), &ownerMatrix.col[3].x, 3 * sizeof(float));
        }
        // Committing before execute separates the inputs written here from the isChanged tests
        // made after the run.
        environment->commitChanges();
    }

    auto* system = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (system) system->execute(this);

    ITransform* transform = object ? object->getTransform() : nullptr;
    if (environment && transform) {
        uint32_t n = environment->getNParameter();
        for (uint32_t i = 0; i < n; ++i) {
            int32_t type = environment->getParameterTypeByIndex(i);
            // Only parameters reported as changed are written back, so a script that leaves
            // rotation alone does not overwrite the owner's.
            if (type == SCRIPT_PARAMETER_OWNER_ROTATION && environment->isChanged(i)) {
                float m[9];
                std::memcpy(m, environment->getParameterPointerByIndex(i), sizeof(m));
                // The nine floats are taken in threes: m[0] to m[2] form the first vector passed
                // to Matrix3, m[3] to m[5] the second and m[6] to m[8] the third.
                transform->setRotation(
                    Matrix3(Vector3(m[0], m[1], m[2]), Vector3(m[3], m[4], m[5]), Vector3(m[6], m[7], m[8])));
            } else if (type == SCRIPT_PARAMETER_OWNER_POSITION && environment->isChanged(i)) {
                float p[3];
                std::memcpy(p, environment->getParameterPointerByIndex(i), sizeof(p));
                transform->setPosition(Vector4(p[0], p[1], p[2], 0.0f));
            }
        }
    }
    // The node counts as resolved even when there was no environment, script system or transform
    // to work with.
    valid = 1;
    return true;
}

cBase* createScriptComponent()
{
    return new cScriptComponent();
}
