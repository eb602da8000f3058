/*
 * Runs a scene object's life: it fills component slots, registers the world matrices of render and
 * light components with the transform, and enters or leaves the dependency graph together with its
 * components and children. The slot index decides the treatment. Script and input components stay
 * out of the graph and are not released; physics and tree components are inserted without a link
 * from the object.
 */
#include "base/object/object.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "base/object/objecttreecomponent.h"
#include "base/scene/history.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"

namespace {

// Numbers the node names of plain objects for the whole process; never reset.
int32_t objectCounter = 0;

} // namespace

cObject::cObject() : cObject(nullptr, nullptr)
{
    char name[32];
    // The counter rises before use, so the first plain object is named "1# Obj". Every int32_t
    // value fits into the 32 characters.
    std::snprintf(name, sizeof(name), "%d# Obj", ++objectCounter);
    setName(name);
}

cObject::cObject(const char* nodeName, const tMethodNames* methodNames) : names(methodNames)
{
    static const tMethodNames plain = {"cObject::setObjectName", "cObject::reset", "cObject::~cObject"};
    // The table is static, so the pointer stays valid for the object's whole life; names passed in
    // by a variant must last as long.
    if (!names) names = &plain;
    classId = ClassID::OBJECT;
    if (nodeName) setName(nodeName);
    transform = createKernelObject<ITransform>(ClassID::TRANSFORM);
}

cObject::~cObject()
{
    // The graph would keep a dangling node: whoever inserted the object removes it first.
    KASSERT(MODULE_BASE, names->destroy, inserted == 0);

    if (cObjectTreeComponent* tree = getTree()) {
        // Children go first, while the tree component that lists them still exists; the loop below
        // releases that component.
        for (uint16_t i = 0; i < tree->getNChild(); ++i) releaseKernelObject(tree->getChild(i));
    }
    for (int32_t i = 0; i < OBJECT_COMPONENT_SLOTS; ++i) {
        if (!component[i]) continue;
        if (i == OBJECT_SCRIPT_COMPONENT) {
            // Not ours to release, but it must stop following this object.
            component[i]->setObject(nullptr);
        } else if (i != OBJECT_INPUT_COMPONENT) {
            releaseKernelObject(component[i]);
        }
        component[i] = nullptr;
    }
    if (transform) releaseKernelObject(transform);
    transform = nullptr;
    delete[] objectName;
}

bool cObject::slotInRange(int32_t index, const char* method)
{
    return KCHECK(MODULE_BASE, method, index >= 0 && index < OBJECT_COMPONENT_SLOTS);
}

cObjectTreeComponent* cObject::getTree()
{
    // Gives null for an empty slot as well as for a component of another type, so callers need a
    // single test.
    return dynamic_cast<cObjectTreeComponent*>(component[OBJECT_TREE_COMPONENT]);
}

// Handles the render and light slots and ignores the others. The component's type must match its
// slot: one in the render slot that is no IRenderComponent registers nothing.
void cObject::registerWorldMatrixTarget(int32_t index, IComponent* c)
{
    if (!transform || !c) return;
    float* target = nullptr;
    if (index == OBJECT_RENDER_COMPONENT) {
        if (auto* render = dynamic_cast<IRenderComponent*>(c)) target = render->getWorldMatrixPointer();
    } else if (index == OBJECT_LIGHT_COMPONENT) {
        if (auto* light = dynamic_cast<ILightComponent*>(c)) target = light->getWorldMatrixPointer();
    }
    if (target) transform->registerUpdatePointer(target, UPDATE_WORLD_MATRIX_FLOATS);
}

// Asks the component for its matrix pointer again, so it must run while the component still exists
// and with the index it was registered under.
void cObject::unregisterWorldMatrixTarget(int32_t index, IComponent* c)
{
    if (!transform || !c) return;
    float* target = nullptr;
    if (index == OBJECT_RENDER_COMPONENT) {
        if (auto* render = dynamic_cast<IRenderComponent*>(c)) target = render->getWorldMatrixPointer();
    } else if (index == OBJECT_LIGHT_COMPONENT) {
        if (auto* light = dynamic_cast<ILightComponent*>(c)) target = light->getWorldMatrixPointer();
    }
    if (target) transform->unRegisterUpdatePointer(target);
}

void cObject::setComponent(int32_t index, IComponent* c)
{
    if (!slotInRange(index, "cObject::setComponent")) return;
    // A component pushed out of its slot no longer follows this object's placement.
    if (component[index] && component[index] != c) unregisterWorldMatrixTarget(index, component[index]);
    component[index] = c;
    if (!c) return;
    registerWorldMatrixTarget(index, c);
    if (index == OBJECT_HISTORY_COMPONENT) {
        // The history is handed to the render component already in its slot, so the render
        // component has to be set before the history component.
        auto* render = dynamic_cast<IRenderComponent*>(component[OBJECT_RENDER_COMPONENT]);
        auto* history = dynamic_cast<cHistoryComponent*>(c);
        if (render && history) render->setHistoryComponent(history);
    }
    c->setObject(this);
}

// Hands the component back to the caller: with the slot empty, the destructor no longer releases
// it. The component's own pointer to this object is not changed here.
IComponent* cObject::detachComponent(int32_t index)
{
    if (!slotInRange(index, "cObject::detachComponent")) return nullptr;
    IComponent* c = component[index];
    if (c) unregisterWorldMatrixTarget(index, c);
    component[index] = nullptr;
    return c;
}

IComponent* cObject::getComponent(int32_t index)
{
    if (!slotInRange(index, "cObject::getComponent")) return nullptr;
    return component[index];
}

void cObject::insertLinks(cDependencyGraph* graph, int32_t value, bool linkSpacePartitionToRender)
{
    for (int32_t i = 0; i < OBJECT_COMPONENT_SLOTS; ++i) {
        IComponent* c = component[i];
        if (!c) continue;
        // No link from this object means the graph is not told to order these two after it. A
        // space partition component is still linked ahead of the tree further down.
        if (i == OBJECT_PHYSICS_COMPONENT || i == OBJECT_TREE_COMPONENT) {
            c->insert(graph, value);
        } else if (i != OBJECT_SCRIPT_COMPONENT && i != OBJECT_INPUT_COMPONENT) {
            graph->addLink(this, c, 1, 0);
            c->insert(graph, value);
        }
    }
    IComponent* space = component[OBJECT_SPACE_PARTITION_COMPONENT];
    if (linkSpacePartitionToRender && space && component[OBJECT_RENDER_COMPONENT])
        graph->addLink(space, component[OBJECT_RENDER_COMPONENT], 1, 0);
    if (space && component[OBJECT_TREE_COMPONENT]) graph->addLink(space, component[OBJECT_TREE_COMPONENT], 1, 0);
    if (cObjectTreeComponent* tree = getTree()) {
        for (uint16_t i = 0; i < tree->getNChild(); ++i) {
            IObject* child = tree->getChild(i);
            graph->addLink(this, child, 1, 0);
            // The child runs its own insert, so one call on a root brings its whole subtree into
            // the graph.
            child->insert(graph, value);
        }
    }
}

// Mirrors insertLinks step by step. It works from the current slots and children, so these and the
// flag must be the same as at insertion for the links to match.
void cObject::removeLinks(cDependencyGraph* graph, bool linkSpacePartitionToRender)
{
    for (int32_t i = 0; i < OBJECT_COMPONENT_SLOTS; ++i) {
        IComponent* c = component[i];
        if (!c) continue;
        if (i == OBJECT_PHYSICS_COMPONENT || i == OBJECT_TREE_COMPONENT) {
            c->remove(graph);
        } else if (i != OBJECT_SCRIPT_COMPONENT && i != OBJECT_INPUT_COMPONENT) {
            graph->removeLink(this, c);
            c->remove(graph);
        }
    }
    IComponent* space = component[OBJECT_SPACE_PARTITION_COMPONENT];
    if (linkSpacePartitionToRender && space && component[OBJECT_RENDER_COMPONENT])
        graph->removeLink(space, component[OBJECT_RENDER_COMPONENT]);
    if (space && component[OBJECT_TREE_COMPONENT]) graph->removeLink(space, component[OBJECT_TREE_COMPONENT]);
    if (cObjectTreeComponent* tree = getTree()) {
        for (uint16_t i = 0; i < tree->getNChild(); ++i) {
            IObject* child = tree->getChild(i);
            graph->removeLink(this, child);
            child->remove(graph);
        }
    }
}

void cObject::insert(cDependencyGraph* graph, int32_t value)
{
    if (inserted || !KCHECK(MODULE_BASE, "cObject::insert", graph != NULL)) return;
    // Set before the links are made, so a call that comes back to this object through a component
    // or child ends at the test above.
    inserted = 1;
    insertLinks(graph, value, true);
}

void cObject::remove(cDependencyGraph* graph)
{
    if (!inserted || !KCHECK(MODULE_BASE, "cObject::remove", graph != NULL)) return;
    inserted = 0;
    removeLinks(graph, true);
}

bool cObject::resolve()
{
    valid = 1;
    if (transform) transform->update();
    return true;
}

void cObject::setObjectName(const char* name)
{
    KASSERT(MODULE_BASE, names->setObjectName, name != NULL);
    // On the first call the pointer is null and delete[] does nothing. The copy must come from
    // new[] to match this delete[].
    delete[] objectName;
    objectName = duplicateString(name);
}

void cObject::reset()
{
    auto* script = dynamic_cast<IScriptComponent*>(component[OBJECT_SCRIPT_COMPONENT]);
    IScriptEnvironment* environment = script ? script->getEnvironment() : nullptr;
    // Without a script environment there is nothing to read, and without a transform nothing to
    // place.
    if (!environment || !transform) return;

    // A parameter of another size is reported and left alone: reading three or
    // nine floats from it would run past its storage.
    float p[3];
    // Asking first means that a script without the parameter leaves the position as it is.
    if (environment->hasParameter("initPosition") && environment->readField("initPosition", &p, names->reset))
        transform->setPosition(Vector4(p[0], p[1], p[2], 0.0f));
    // Nine floats taken in threes: m[0] to m[2] form the first vector given to Matrix3, m[3] to
    // m[5] the second, m[6] to m[8] the third.
    float m[9];
    if (environment->hasParameter("initRotation") && environment->readField("initRotation", &m, names->reset))
        transform->setRotation(
            Matrix3(Vector3(m[0], m[1], m[2]), Vector3(m[3], m[4], m[5]), Vector3(m[6], m[7], m[8])));
}

cBase* createObject()
{
    return new cObject();
}
