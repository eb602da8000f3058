#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/object/object.h"
#include "base/resource/loddata.h"
#include "base/scene/transform.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "render/lightcomponent.h"
#include "render/rendercomponent.h"

namespace {

struct cLinkRecorder : cDependencyGraph {
    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t) override
    {
        links.push_back({blocker, dependent});
        flags.push_back(flag);
    }
    void removeLink(IDependencyNode* blocker, IDependencyNode* dependent) override
    {
        removed.push_back({blocker, dependent});
    }
    std::vector<std::pair<IDependencyNode*, IDependencyNode*>> links, removed;
    std::vector<uint8_t> flags;
};

class Components : public testing::Test {
protected:
    Components()
    {
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::RENDER_COMPONENT, createRenderComponent);
    }
    ~Components() override { destroyKernelContext(); }
};

bool isIdentity(const float* m)
{
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
    return true;
}

} // namespace

TEST_F(Components, NewRenderComponentDrawsPlainly)
{
    cRenderComponent component;
    EXPECT_EQ(component.classId, ClassID::RENDER_COMPONENT);
    EXPECT_STREQ(component.getName(), "Render Component");
    EXPECT_TRUE(isIdentity(component.getWorldMatrix()));
    EXPECT_EQ(component.getWorldMatrix(), component.getWorldMatrixPointer());
    const Vector4* colour = component.getColor();
    EXPECT_EQ(colour->x + colour->y + colour->z + colour->w, 4.0f);
    EXPECT_EQ(component.getDrawKind(), 0u);
    EXPECT_FALSE(component.isHidden());
    EXPECT_EQ(component.getLodData(), nullptr);
    EXPECT_TRUE(component.resolve());
    EXPECT_EQ(reinterpret_cast<void*>(static_cast<IRenderComponent*>(&component)), reinterpret_cast<void*>(&component));
}

TEST_F(Components, DrawKindColourAndHiddenSetters)
{
    cRenderComponent component;
    component.toggleDrawKind();
    EXPECT_EQ(component.getDrawKind(), 2u);
    EXPECT_EQ(component.getDrawMode(), 2);
    component.toggleDrawKind();
    EXPECT_EQ(component.getDrawKind(), 0u);
    component.setColor(0.1f, 0.2f, 0.3f, 0.4f);
    component.setAlpha(0.5f);
    EXPECT_EQ(component.getColor()->x, 0.1f);
    EXPECT_EQ(component.getColor()->z, 0.3f);
    EXPECT_EQ(component.getColor()->w, 0.5f);
    component.setHidden(true);
    EXPECT_TRUE(component.isHidden());

    cReplayRenderComponent replay;
    EXPECT_STREQ(replay.getName(), "Replay Render Component");
    replay.setHidden(true);
    replay.setReplayLocked(true);
    replay.setHidden(false);
    EXPECT_TRUE(replay.isHidden());
    replay.setReplayLocked(false);
    replay.setHidden(false);
    EXPECT_FALSE(replay.isHidden());
}

TEST_F(Components, SharedCopyDrawsTheSameLodDataWithDefaults)
{
    cLodData lod;
    cRenderComponent source;
    source.setLodData(&lod);
    source.setColor(0, 0, 0, 0);
    source.setHidden(true);
    source.toggleDrawKind();
    IRenderComponent* made = source.createSharedCopy();
    ASSERT_NE(made, nullptr);
    auto* copy = static_cast<cRenderComponent*>(made);
    EXPECT_EQ(copy->getLodData(), &lod);
    EXPECT_EQ(copy->getColor()->x, 1.0f);
    EXPECT_FALSE(copy->isHidden());
    EXPECT_EQ(copy->getDrawKind(), 0u);
    releaseKernelObject(copy);

    setKernelFactory(ClassID::RENDER_COMPONENT, nullptr);
    EXPECT_EQ(source.createSharedCopy(), nullptr);
}

TEST_F(Components, RenderComponentFollowsItsOwnersPositionAndLinksBelowIt)
{
    auto* object = new cObject();
    auto* component = new cRenderComponent();
    cLinkRecorder graph;
    component->insert(&graph, 3); // no owner yet: only marked
    EXPECT_TRUE(component->isInserted());
    EXPECT_TRUE(graph.links.empty());
    component->remove(&graph);

    object->setComponent(OBJECT_RENDER_COMPONENT, component);
    EXPECT_EQ(component->getObject(), object);
    object->getTransform()->setPosition(Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    object->getTransform()->update();
    EXPECT_EQ(component->getWorldPosition().y, 2.0f);
    EXPECT_EQ(component->getWorldMatrix()[13], 2.0f);

    component->insert(&graph, 3);
    component->insert(&graph, 3);
    ASSERT_EQ(graph.links.size(), 1u);
    EXPECT_EQ(graph.links[0].first, object);
    EXPECT_EQ(graph.links[0].second, component);
    EXPECT_EQ(graph.flags[0], 3);
    component->remove(&graph);
    component->remove(&graph);
    EXPECT_EQ(graph.removed.size(), 1u);

    // Deleting the object deletes the component, which leaves the transform first.
    delete object;
}

TEST_F(Components, RenderComponentLeavesAPreviousOwnersTransform)
{
    cObject first, second;
    cRenderComponent component;
    component.setObject(&first);
    component.setObject(&second);
    first.getTransform()->setPosition(Vector4(5.0f, 0.0f, 0.0f, 1.0f));
    first.getTransform()->update();
    EXPECT_EQ(component.getWorldPosition().x, 0.0f);
    second.getTransform()->setPosition(Vector4(7.0f, 0.0f, 0.0f, 1.0f));
    second.getTransform()->update();
    EXPECT_EQ(component.getWorldPosition().x, 7.0f);
    component.setObject(nullptr);
}

TEST_F(Components, NewLightComponentIsAWhiteDistantSpecularLight)
{
    cLightComponent light;
    EXPECT_EQ(light.classId, ClassID::LIGHT_COMPONENT);
    EXPECT_EQ(light.getLightType(), ILightComponent::LIGHT_DISTANT);
    Vector4 colour(9, 9, 9, 9);
    light.getColor(&colour);
    EXPECT_EQ(colour.x + colour.y + colour.z, 3.0f);
    EXPECT_EQ(colour.w, 0.0f);
    EXPECT_EQ(light.getEnergy(), 1.0f);
    Vector4 attenuation = light.getAttenuation();
    EXPECT_EQ(attenuation.x + attenuation.y + attenuation.w, 0.0f);
    EXPECT_EQ(attenuation.z, 1.0f);
    EXPECT_EQ(light.getAuxValue(), 10.0f);
    EXPECT_EQ(light.isSpecular(), 1);
    EXPECT_EQ(light.getAuxFlag(), 0);
    EXPECT_FALSE(light.isShadowCaster());
    EXPECT_TRUE(isIdentity(light.getWorldMatrix()));

    light.setLightType(ILightComponent::LIGHT_POINT);
    light.setColor(Vector4(0.5f, 0.25f, 0.125f, 1.0f));
    light.setEnergy(3.0f);
    light.setSpecular(0);
    light.setAttenuation(Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    light.setShadowCaster(true);
    // What the renderer reads through the light set.
    ILightComponent* asLight = &light;
    asLight->getColor(&colour);
    EXPECT_EQ(colour.y, 0.25f);
    EXPECT_EQ(asLight->getEnergy(), 3.0f);
    EXPECT_EQ(asLight->getAttenuation().w, 4.0f);
    EXPECT_EQ(asLight->isSpecular(), 0);
    EXPECT_EQ(asLight->getWorldMatrix(), light.getWorldMatrixPointer());
    EXPECT_TRUE(light.isShadowCaster());
    EXPECT_EQ(light.getLightType(), 1);
}
