/*
 * Ties a drawable to its owning object and to the dependency graph. The owner's transform writes
 * the world position straight into the component, so a change of owner and the destructor both
 * withdraw that address first. One flag pairs insert with remove, and resolve merely marks the
 * component valid.
 */
#include "render/rendercomponent.h"

#include <cstdlib>

#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"

cRenderComponent::cRenderComponent() : worldMatrix(Matrix4::identity())
{
    classId = ClassID::RENDER_COMPONENT;
    setName("Render Component");
}

cRenderComponent::~cRenderComponent()
{
    std::free(buffer);
    unregisterPosition();
}

void cRenderComponent::unregisterPosition()
{
    if (!object) return;
    if (ITransform* transform = object->getTransform()) transform->unRegisterUpdatePointer(&worldPosition);
}

void cRenderComponent::insert(cDependencyGraph* graph, int32_t value)
{
    // Each render target that lists the component passes its own insert on to it, so a second call
    // has to return here or the owner would be linked twice.
    if (inserted || !graph) return;
    inserted = 1;
    if (object) graph->addLink(object, this, uint8_t(value), 0);
}

void cRenderComponent::remove(cDependencyGraph* graph)
{
    if (!inserted || !graph) return;
    inserted = 0;
    if (object) graph->removeLink(object, this);
}

bool cRenderComponent::resolve()
{
    valid = 1;
    return true;
}

void cRenderComponent::setObject(IObject* owner)
{
    if (owner == object) return;
    // A previous owner's transform must stop writing into this component.
    unregisterPosition();
    object = owner;
    if (!object) return;
    if (ITransform* transform = object->getTransform())
        transform->registerUpdatePointer(&worldPosition, UPDATE_WORLD_TRANSLATION);
}

IRenderComponent* cRenderComponent::createSharedCopy()
{
    cBase* made = getKernelObject(ClassID::RENDER_COMPONENT);
    auto* copy = dynamic_cast<IRenderComponent*>(made);
    if (!copy) {
        if (made) releaseKernelObject(made);
        return nullptr;
    }
    // Only the LOD data is handed over, as the same pointer; owner, lights, skin and world matrix
    // stay as the factory made them.
    copy->setLodData(lodData);
    return copy;
}

cReplayRenderComponent::cReplayRenderComponent()
{
    setName("Replay Render Component");
}

void cReplayRenderComponent::setHidden(bool flag)
{
    if (!replayLocked) cRenderComponent::setHidden(flag);
}

cBase* createRenderComponent()
{
    return new cRenderComponent();
}
