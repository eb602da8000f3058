#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/config/configloader.h"
#include "base/config/lodconfigresource.h"
#include "base/config/physicsmeshconfigresource.h"
#include "base/level/instancepool.h"
#include "base/resource/loddata.h"
#include "base/resource/loddatacontainer.h"
#include "base/resource/material.h"
#include "base/resource/materialmanager.h"
#include "base/scene/bone.h"
#include "base/scene/history.h"
#include "base/scene/scenetestsupport.h"
#include "base/scene/skinanim.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/uvanim.h"
#include "base/resource/lodtestsupport.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/physics/geometryphysicscalls.h"
#include "implementation/physics/iphysics.h"
#include "implementation/physics/iphysicscomponent.h"
#include "support/logcapture.h"
#include "support/nullphysics.h"
#include "support/nullrendertarget.h"
#include "support/nullspacemanager.h"

namespace {

// A render component that keeps what the pool hands it.
class cKeepingRender : public tNodeState<IRenderComponent> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    float* getWorldMatrixPointer() override { return world; }
    void setLodData(ILodData* l) override { lod = l; }
    ILodData* getLodData() override { return lod; }
    void setLightData(cNearData* l) override { lights = l; }
    void setSkinData(ISkinData* s) override { skin = s; }
    void setDamageData(IDamageData*) override {}
    void setUvData(IUvData* u) override { uv = u; }
    void setHistoryComponent(cHistoryComponent* h) override { history = h; }
    IRenderComponent* createSharedCopy() override { return nullptr; }
    float* getWorldMatrix() override { return world; }
    uint32_t getDrawKind() override { return 0; }
    void setHidden(bool) override {}
    void setColor(float, float, float, float) override {}
    void setAlpha(float) override {}
    void toggleDrawKind() override {}

    float world[16] = {};
    ILodData* lod = nullptr;
    cNearData* lights = nullptr;
    ISkinData* skin = nullptr;
    IUvData* uv = nullptr;
    cHistoryComponent* history = nullptr;
};

// Materials by name and pass key with their reference counts; a name's
// render state comes from `states`. Distances share the default entry, as
// in the real manager.
class cCountingMaterials : public cMaterialManager {
public:
    IMaterial* getMaterial(const char* name, float key) override
    {
        if (key >= -1.0f) key = -1.0f;
        std::string entry = std::string(name) + (changed.count(name) ? "'" : "");
        auto& made = materials[{entry, key}];
        if (!made) {
            made = std::make_unique<cMaterial>();
            made->setRenderState(states.count(name) ? states[name] : 0);
        }
        ++references[made.get()];
        return made.get();
    }
    uint32_t releaseMaterial(IMaterial* material) override
    {
        released.push_back(material);
        return uint32_t(--references[material]);
    }
    IMaterial* find(const std::string& name, float key)
    {
        auto it = materials.find({name, key});
        return it == materials.end() ? nullptr : it->second.get();
    }
    int outstanding() const
    {
        int n = 0;
        for (const auto& entry : references) n += entry.second;
        return n;
    }

    std::map<std::pair<std::string, float>, std::unique_ptr<cMaterial>> materials;
    std::map<IMaterial*, int> references;
    std::map<std::string, uint32_t> states;
    std::map<std::string, bool> changed; // names whose material was replaced since
    std::vector<IMaterial*> released;
};

class cBoxGeometry : public cCountingGeometry {
public:
    cBoxGeometry(Vector4 min, Vector4 max) : min(min), max(max) {}
    void getMinMax(Vector4* outMin, Vector4* outMax) override
    {
        *outMin = min;
        *outMax = max;
    }
    Vector4 min, max;
};

class cKindLevel : public ILevel {
public:
    explicit cKindLevel(uint32_t kinds = 0) : kinds(kinds) {}
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
    uint32_t getRenderTargetKinds() override { return kinds; }
    uint32_t kinds;
};

class cRecordingManager : public cNullSpacePartitionManager {
public:
    void addSpacePartitionComponent(cSpacePartitionComponent* c, bool dynamic) override { added[c] = dynamic; }
    void removeSpacePartitionComponent(cSpacePartitionComponent* c) override { added.erase(c); }
    std::map<cSpacePartitionComponent*, bool> added;
};

class cCollectingTarget : public cNullRenderTarget {
public:
    void addRenderComponent(IRenderComponent* c) override { added.push_back(c); }
    std::vector<IRenderComponent*> added;
};

// A body that keeps what the hook calls set on it.
class cFakeBody : public tNodeState<IPhysicsComponent> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    void step(float) override {}
    IObject* getObject() override { return nullptr; }
    void bindEnvironment(cScriptSystem*, IScriptComponent*) override {}
    cNPhysicsMaterial* getMaterial() override { return nullptr; }
    void setMaterial(cNPhysicsMaterial*) override {}
    void onContact(IPhysicsComponent*, uint32_t, const Vector3&, const Vector3&, float) override {}
    void preStep() override {}
    void setMass(float) override {}
    void enableGravity(bool) override {}
    void addForce(const Vector3&, const Vector3&) override {}
    void addTorque(const Vector3&) override {}
    float getMass() override { return 0.0f; }
    void setCollisionGroup(uint16_t) override {}
    uint16_t getCollisionGroup() override { return group; }
    void setGroupsMask(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void getGroupsMask(uint32_t&, uint32_t&, uint32_t&, uint32_t&) override {}
    uint32_t getNumContactData() override { return 0; }
    void expireContactData() override {}
    void resetContactClock() override {}
    const void* getContactData(uint32_t) override { return nullptr; }
    void setMaxAngularVelocity(float) override {}

    std::vector<IGeometry*> geometries;
    bool dynamic = false, ground = false, created = false;
    uint16_t group = 0;
    int32_t mode = 0;
    Vector4 boxOffset, boxHalfExtents;
};

class cRecordingPhysics : public cNullPhysics {
public:
    void addComponent(IPhysicsComponent* c) override { bodies.push_back(c); }
    void removeComponent(IPhysicsComponent* c) override { bodies.erase(std::find(bodies.begin(), bodies.end(), c)); }
    std::vector<IPhysicsComponent*> bodies;
};

cFakeBody* bodyOf(IPhysicsComponent* c)
{
    return static_cast<cFakeBody*>(c);
}

void installFakeBodyCalls()
{
    tGeometryPhysicsCalls& calls = geometryPhysicsCalls();
    calls.addGeometry = [](IPhysicsComponent* c, IGeometry* g) { bodyOf(c)->geometries.push_back(g); };
    calls.setDynamic = [](IPhysicsComponent* c, bool on) { bodyOf(c)->dynamic = on; };
    calls.setBoxOffset = [](IPhysicsComponent* c, const Vector4& v) { bodyOf(c)->boxOffset = v; };
    calls.setBoxHalfExtents = [](IPhysicsComponent* c, const Vector4& v) { bodyOf(c)->boxHalfExtents = v; };
    calls.setGround = [](IPhysicsComponent* c, bool on) { bodyOf(c)->ground = on; };
    calls.create = [](IPhysicsComponent* c, IPhysics*, uint16_t group) {
        bodyOf(c)->created = true;
        bodyOf(c)->group = group;
    };
    calls.setDynamicMode = [](IPhysicsComponent* c, int32_t mode) { bodyOf(c)->mode = mode; };
}

std::vector<float> levelKeys(ILodData* lod)
{
    std::vector<float> keys;
    auto* levels = dynamic_cast<cLodData*>(lod);
    for (uint8_t i = 0; levels && i < levels->getNLodLevel(); ++i) keys.push_back(levels->getLevelKey(i));
    return keys;
}

class InstancePool : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {
            {ClassID::TRANSFORM, R::FACTORY, createTransform},
            {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY, createObjectTreeComponent},
            {ClassID::HISTORY_COMPONENT, R::FACTORY, createHistoryComponent},
            {ClassID::UV_ANIM_COMPONENT, R::FACTORY, createUvAnimComponent},
            {ClassID::OBJECT, R::FACTORY, createObject},
            {ClassID::DUMMY_OBJECT, R::FACTORY, createDummyObject},
            {ClassID::SPACE_PARTITION_COMPONENT, R::FACTORY, createSpacePartitionComponent},
            {ClassID::SKINANIM_COMPONENT, R::FACTORY, createSkinAnimComponent},
            {ClassID::BONE, R::FACTORY, createBone},
            {ClassID::LOD_DATA, R::FACTORY, createLodData},
            {ClassID::HISTORY_MANAGER, R::SERVICE, createHistoryManager},
        };
        registerKernelClasses(rows);
        setKernelFactory(ClassID::RENDER_COMPONENT, [] { return static_cast<cBase*>(new cKeepingRender()); });
        setKernelFactory(ClassID::PHYSICS_GEOMETRY_COMPONENT, [] { return static_cast<cBase*>(new cFakeBody()); });
        setKernelService(ClassID::LOD_DATA_CONTAINER, &container);
        setKernelService(ClassID::MATERIAL_MANAGER, &materials);
        setKernelService(ClassID::ERROR_MATERIAL, &errorMaterial);
        setKernelService(ClassID::ERROR_GEOMETRY, &errorGeometry);
        setKernelService(ClassID::CONFIG_LOADER, &loader);
        setKernelService(ClassID::DEPENDENCY_GRAPH, &graph);
        setKernelService(ClassID::SPACE_PARTITION_MANAGER, &manager);
        createDefaultNearData();
        pool = std::make_unique<cInstancePool>();
        setKernelService(ClassID::INSTANCE_POOL, pool.get());
    }
    void TearDown() override
    {
        setKernelService(ClassID::INSTANCE_POOL, nullptr);
        pool.reset();
        geometryPhysicsCalls() = tGeometryPhysicsCalls();
        for (ClassID id : {ClassID::LOD_DATA_CONTAINER, ClassID::MATERIAL_MANAGER, ClassID::ERROR_MATERIAL,
                           ClassID::ERROR_GEOMETRY, ClassID::CONFIG_LOADER, ClassID::DEPENDENCY_GRAPH,
                           ClassID::SPACE_PARTITION_MANAGER, ClassID::PHYSICS})
            setKernelService(id, nullptr);
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {
            {ClassID::HISTORY_MANAGER, R::SERVICE},
            {ClassID::LOD_DATA, R::FACTORY},
            {ClassID::BONE, R::FACTORY},
            {ClassID::SKINANIM_COMPONENT, R::FACTORY},
            {ClassID::SPACE_PARTITION_COMPONENT, R::FACTORY},
            {ClassID::DUMMY_OBJECT, R::FACTORY},
            {ClassID::OBJECT, R::FACTORY},
            {ClassID::UV_ANIM_COMPONENT, R::FACTORY},
            {ClassID::HISTORY_COMPONENT, R::FACTORY},
            {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY},
            {ClassID::TRANSFORM, R::FACTORY},
            {ClassID::RENDER_COMPONENT, R::FACTORY},
            {ClassID::PHYSICS_GEOMETRY_COMPONENT, R::FACTORY},
        };
        unregisterKernelClasses(rows);
        destroyDefaultNearData();
        destroyKernelContext();
    }

    void usePhysics()
    {
        setKernelService(ClassID::PHYSICS, &physics);
        installFakeBodyCalls();
    }
    uint32_t add(const char* fileName, std::vector<const char*> names, std::vector<IGeometry*> geometries,
                 ILevel* level = nullptr, IBone* skeleton = nullptr)
    {
        IInstancePool::tObjectDescription d = {names.data(), geometries.data(), skeleton, nullptr, 0, level,
                                               uint8_t(names.size())};
        return pool->addObject(d, fileName);
    }
    IObject* instance(uint32_t id, const char* name, bool dynamic = false, uint32_t physicsId = IInstancePool::NO_OBJECT,
                      IObject* parent = nullptr)
    {
        return pool->createInstance(id, name, parent, &graph, 1, physicsId, dynamic, nullptr, &manager);
    }
    static cKeepingRender* renderOf(IObject* o)
    {
        return dynamic_cast<cKeepingRender*>(o->getComponent(OBJECT_RENDER_COMPONENT));
    }
    static IObject* child(IObject* o, uint16_t i)
    {
        return dynamic_cast<cObjectTreeComponent*>(o->getComponent(OBJECT_TREE_COMPONENT))->getChild(i);
    }

    cLodDataContainer container;
    cCountingMaterials materials;
    cMaterial errorMaterial;
    cBoxGeometry errorGeometry{Vector4(), Vector4()};
    cConfigLoader loader;
    cRecordingGraph graph;
    cRecordingManager manager;
    cRecordingPhysics physics;
    cBoxGeometry box{Vector4(-1, -2, -3, 0), Vector4(1, 2, 3, 0)};
    cBoxGeometry other{Vector4(0, 0, 0, 0), Vector4(4, 4, 4, 0)};
    std::unique_ptr<cInstancePool> pool;
};

} // namespace

TEST_F(InstancePool, ModelsArePooledOncePerFileNameAndLevel)
{
    cKindLevel first, second;
    const uint32_t a = add("/props/crate", {"wood"}, {&box}, &first);
    EXPECT_EQ(add("/props/crate", {"wood"}, {&box}, &first), a);
    const uint32_t b = add("/props/crate", {"wood"}, {&box}, &second);
    EXPECT_NE(b, a);
    EXPECT_EQ(add("/props/Crate", {"wood"}, {&box}, &first), b + 1) << "names compare byte for byte";
    EXPECT_EQ(pool->getNPooledObject(), 3u);

    LogScope log;
    IInstancePool::tObjectDescription d = {nullptr, nullptr, nullptr, nullptr, 0, nullptr, 1};
    EXPECT_EQ(pool->addObject(d, nullptr), IInstancePool::NO_OBJECT);
    EXPECT_TRUE(log->contains("name != NULL"));
    EXPECT_EQ(pool->addObject(d, "/props/empty"), IInstancePool::NO_OBJECT) << "no geometry list";
    EXPECT_EQ(pool->getNPooledObject(), 3u);
}

TEST_F(InstancePool, OneSurfaceGivesAPlainObjectAndSeveralADummyWithAChildEach)
{
    const uint32_t crate = add("/props/crate", {"wood"}, {&box});
    const uint32_t lamp = add("/props/lamp", {"metal", "glass"}, {&box, &other});
    cCollectingTarget target;
    IRenderTarget* targets[] = {&target, nullptr};

    IObject* one = pool->createInstance(crate, "crate1", nullptr, &graph, 1, IInstancePool::NO_OBJECT, false, targets,
                                        &manager);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->classId, ClassID::OBJECT);
    EXPECT_STREQ(one->getObjectName(), "crate1(/props/crate)");
    ASSERT_NE(renderOf(one), nullptr);
    EXPECT_EQ(renderOf(one)->lod, pool->getLodData(crate, 0, 0));
    auto* space = dynamic_cast<cSpacePartitionComponent*>(one->getComponent(OBJECT_SPACE_PARTITION_COMPONENT));
    ASSERT_NE(space, nullptr);
    Vector4 min, max;
    space->getLocalBox(&min, &max);
    EXPECT_EQ(max.z, 3.0f);
    EXPECT_EQ(renderOf(one)->lights, space->getNearData());
    EXPECT_EQ(manager.added.count(space), 1u);
    EXPECT_EQ(target.added.size(), 1u);
    EXPECT_TRUE(static_cast<cObject*>(one)->isInserted());

    IObject* two = pool->createInstance(lamp, "lamp1", nullptr, &graph, 1, IInstancePool::NO_OBJECT, false, targets,
                                        &manager);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->classId, ClassID::DUMMY_OBJECT);
    EXPECT_STREQ(two->getObjectName(), "lamp1");
    EXPECT_NE(two->getComponent(OBJECT_SPACE_PARTITION_COMPONENT), nullptr);
    EXPECT_EQ(renderOf(two), nullptr);
    EXPECT_STREQ(child(two, 0)->getObjectName(), "lamp1-metal(/props/lamp)");
    EXPECT_STREQ(child(two, 1)->getObjectName(), "lamp1-glass(/props/lamp)");
    EXPECT_EQ(renderOf(child(two, 1))->lod, pool->getLodData(lamp, 1, 0));
    EXPECT_EQ(target.added.size(), 3u);
    EXPECT_EQ(pool->getNRenderComponent(lamp, 0), 1u);
    EXPECT_EQ(pool->getNRenderComponent(lamp, 1), 1u);

    EXPECT_TRUE(pool->destroyInstance(one));
    EXPECT_TRUE(pool->destroyInstance(two));
    EXPECT_TRUE(manager.added.empty());
}

TEST_F(InstancePool, PassLevelsFollowTheLevelsRenderTargetsAndTheMaterial)
{
    const struct {
        uint32_t kinds;
        uint32_t renderState;
        std::vector<float> keys;
    } cases[] = {
        {0, 0, {-1}},
        {1u << 4, 0, {-1, -3}},          // shadow cascade
        {1u << 14, 2, {-1}},             // white target, but no z test: no shadow
        {1u << 7, 10, {-1, -5}},         // additive: cube map only
        {(1u << 5), 0, {-1, -3, -5}},    // the second cascade also draws the cube pass
        {(1u << 2) | (1u << 3), 0, {-1, -8, -7}},
        {(1u << 2) | (1u << 3) | (1u << 4), 18, {-1}},
        {(1u << 2) | (1u << 3), 2, {-1, -8, -7}}, // no z test still writes depth passes
    };
    int n = 0;
    for (const auto& t : cases) {
        SCOPED_TRACE(n);
        cKindLevel level(t.kinds);
        std::string name = "m" + std::to_string(n);
        materials.states[name] = t.renderState;
        const uint32_t id = add(("/case/" + name).c_str(), {name.c_str()}, {&box}, &level);
        EXPECT_EQ(pool->getPassFlags(id, 0), t.kinds);
        EXPECT_EQ(levelKeys(pool->getLodData(id, 0, 0)), t.keys);
        pool->removeObject(id);
        ++n;
    }
    // A surface without a material name draws the error material, with no pass levels.
    cKindLevel all(0xFFFFFFFFu);
    const uint32_t unnamed = add("/case/unnamed", {nullptr}, {&box}, &all);
    EXPECT_EQ(levelKeys(pool->getLodData(unnamed, 0, 0)), std::vector<float>{-1});
    EXPECT_EQ(pool->getLodData(unnamed, 0, 0)->getMaterial(-1.0f), &errorMaterial);
}

TEST_F(InstancePool, CollisionInstancesGetABodyByNameAndNothingDrawn)
{
    usePhysics();
    const uint32_t wall = add("/track/wall", {"stone"}, {&box});
    const struct {
        const char* name;
        uint16_t group;
        bool ground;
    } cases[] = {
        {"coll_wall", 1, false},        {"coll_wall_ground", 1, true}, {"coll_ai_line", 5, false},
        {"coll_x_sound", 4, false},     {"coll_x_side", 6, false},     {"coll_ai_x_side", 5, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        IObject* o = instance(wall, t.name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(renderOf(o), nullptr);
        EXPECT_EQ(o->getComponent(OBJECT_SPACE_PARTITION_COMPONENT), nullptr);
        auto* body = dynamic_cast<cFakeBody*>(o->getComponent(OBJECT_PHYSICS_COMPONENT));
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->created);
        EXPECT_EQ(body->group, t.group);
        EXPECT_EQ(body->ground, t.ground);
        EXPECT_FALSE(body->dynamic);
        EXPECT_EQ(body->geometries, std::vector<IGeometry*>{&box});
        EXPECT_EQ(physics.bodies.back(), body);
        pool->destroyInstance(o);
        EXPECT_TRUE(physics.bodies.empty());
    }
}

TEST_F(InstancePool, DynamicInstancesGetHistoryAndABodyOnlyWithACollisionModel)
{
    const uint32_t barrel = add("/props/barrel", {"wood"}, {&box});
    IObject* noPhysicsService = instance(barrel, "barrel0", true, barrel);
    EXPECT_EQ(noPhysicsService->getComponent(OBJECT_PHYSICS_COMPONENT), nullptr);

    usePhysics();
    IObject* plain = instance(barrel, "barrel1", true);
    auto* history = dynamic_cast<cHistoryComponent*>(plain->getComponent(OBJECT_HISTORY_COMPONENT));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(renderOf(plain)->history, history);
    EXPECT_EQ(plain->getComponent(OBJECT_PHYSICS_COMPONENT), nullptr);
    EXPECT_EQ(kernelService<cHistoryManager>(ClassID::HISTORY_MANAGER)->getCount(), 2u);

    // The collision model failed to load: its body is the box of the drawn surface.
    const uint32_t hull = add("/props/barrel_coll", {"none"}, {&errorGeometry});
    IObject* moving = instance(barrel, "barrel2", true, hull);
    auto* body = dynamic_cast<cFakeBody*>(moving->getComponent(OBJECT_PHYSICS_COMPONENT));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->dynamic);
    EXPECT_EQ(body->group, 7);
    EXPECT_EQ(body->mode, 3);
    EXPECT_EQ(body->geometries, std::vector<IGeometry*>{&errorGeometry});
    EXPECT_EQ(body->boxHalfExtents.y, 2.0f);
    EXPECT_EQ(body->boxOffset.y, 0.0f);
    EXPECT_NE(moving->getComponent(OBJECT_HISTORY_COMPONENT), nullptr);
    EXPECT_TRUE(manager.added.begin()->second) << "dynamic instances are filed as moving";

    LogScope log;
    IObject* lost = instance(barrel, "barrel3", true, 999);
    EXPECT_TRUE(log->contains("physicsObject != NULL"));
    EXPECT_EQ(lost->getComponent(OBJECT_PHYSICS_COMPONENT), nullptr);
    for (IObject* o : {noPhysicsService, plain, moving, lost}) pool->destroyInstance(o);
    EXPECT_TRUE(physics.bodies.empty());
    EXPECT_EQ(kernelService<cHistoryManager>(ClassID::HISTORY_MANAGER)->getCount(), 0u);
}

TEST_F(InstancePool, FolderGroupsShareOneLodDescriptionPerFolder)
{
    LogScope log;
    cKindLevel level;
    const uint32_t truck = add("/cars/truck", {"paint"}, {&box}, &level);
    const uint32_t van = add("/cars/van", {"paint"}, {&box}, &level);
    add("\\trees\\oak", {"bark"}, {&box}, &level);
    add("/alone", {"x"}, {&box}, &level); // fewer than two separators: no group
    add("bare", {"x"}, {&box}, &level);
    ASSERT_EQ(pool->getNGroup(), 2u);
    EXPECT_STREQ(pool->getGroupKey(0), "/cars/cars");
    EXPECT_STREQ(pool->getGroupKey(1), "\\trees\\trees");
    auto* lod = dynamic_cast<cLodConfigResource*>(pool->getGroupLodResource(0));
    ASSERT_NE(lod, nullptr);
    EXPECT_STREQ(lod->getFilename(), "ini\\lod/cars/cars.ini");
    EXPECT_EQ(lod->getNRegisteredName(), 2u);
    // The group's physics description, which the pool does not load itself.
    auto* physicsMesh = dynamic_cast<cPhysicsMeshConfigResource*>(pool->getGroupPhysicsResource(0));
    ASSERT_NE(physicsMesh, nullptr);
    EXPECT_STREQ(physicsMesh->getFilename(), "ini/physics/cars/cars.ini");

    pool->removeObject(truck);
    EXPECT_EQ(pool->getNGroup(), 2u);
    pool->removeObject(van);
    ASSERT_EQ(pool->getNGroup(), 1u);
    EXPECT_STREQ(pool->getGroupKey(0), "\\trees\\trees");
}

TEST_F(InstancePool, AGroupKeptByItsBodiesGetsItsLodDescriptionBackForTheNextModel)
{
    usePhysics();
    const uint32_t rail = add("/track/rail", {"steel"}, {&box});
    IObject* collision = instance(rail, "coll_rail");
    pool->removeObject(rail);
    ASSERT_EQ(pool->getNGroup(), 1u);
    EXPECT_EQ(pool->getGroupLodResource(0), nullptr);

    add("/track/post", {"steel"}, {&box});
    ASSERT_EQ(pool->getNGroup(), 1u);
    auto* lod = dynamic_cast<cLodConfigResource*>(pool->getGroupLodResource(0));
    ASSERT_NE(lod, nullptr);
    EXPECT_EQ(lod->getNRegisteredName(), 1u);

    pool->destroyInstance(collision);
    EXPECT_EQ(pool->getNGroup(), 1u) << "the post still holds the group";
}

TEST_F(InstancePool, RemovingAModelGivesBackEveryMaterialReferenceAndLodData)
{
    cKindLevel level((1u << 4) | (1u << 7));
    const uint32_t id = add("/props/lamp", {"metal", "glass"}, {&box, &other}, &level);
    EXPECT_EQ(materials.outstanding(), 6);
    EXPECT_EQ(container.getNLodData(), 2u);
    IObject* o = instance(id, "lamp");
    pool->destroyInstance(o);
    pool->removeObject(id);
    EXPECT_EQ(materials.outstanding(), 0);
    EXPECT_EQ(container.getNLodData(), 0u);
    EXPECT_EQ(pool->getNPooledObject(), 0u);

    pool->removeObject(IInstancePool::NO_OBJECT);
    LogScope log;
    pool->removeObject(id);
    EXPECT_TRUE(log->contains("No pooled object"));
}

TEST_F(InstancePool, DestroyingTheLastInstanceOfAModelReportsItUnused)
{
    const uint32_t id = add("/props/crate", {"wood"}, {&box});
    IObject* a = instance(id, "a");
    IObject* b = instance(id, "b");
    EXPECT_EQ(pool->getNRenderComponent(id, 0), 2u);
    EXPECT_FALSE(pool->destroyInstance(a));
    EXPECT_TRUE(pool->destroyInstance(b));
    EXPECT_EQ(pool->getNRenderComponent(id, 0), 0u);
    EXPECT_TRUE(graph.links.empty()) << "every link the instances made is gone";
}

TEST_F(InstancePool, AnInstanceUnderAParentLeavesTheParentsTreeWhenDestroyed)
{
    const uint32_t body = add("/cars/body", {"paint"}, {&box});
    const uint32_t wheel = add("/cars/wheel", {"rubber"}, {&box});
    IObject* car = instance(body, "car");
    IObject* front = instance(wheel, "front", false, IInstancePool::NO_OBJECT, car);
    IObject* rear = instance(wheel, "rear", false, IInstancePool::NO_OBJECT, car);
    auto* tree = dynamic_cast<cObjectTreeComponent*>(car->getComponent(OBJECT_TREE_COMPONENT));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getNChild(), 2u);
    EXPECT_TRUE(graph.has(car->getComponent(OBJECT_SPACE_PARTITION_COMPONENT), tree));

    pool->destroyInstance(front);
    ASSERT_EQ(tree->getNChild(), 1u);
    EXPECT_EQ(tree->getChild(0), rear);
    // The car takes its remaining wheel with it.
    EXPECT_TRUE(pool->destroyInstance(car));
    EXPECT_EQ(pool->getNRenderComponent(wheel, 0), 0u);
}

TEST_F(InstancePool, SkinnedAndUvAnimatedModelsGetTheirComponentsAndKeepTheirSkeleton)
{
    auto* root = createKernelObject<cBone>(ClassID::BONE);
    root->setBoneIndex(0);
    const IInstancePool::tUvFrame frames[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.0f}, {1.0f, 0.5f, 0.0f}};
    const char* names[] = {"skin"};
    IGeometry* geometries[] = {&box};
    IInstancePool::tObjectDescription d = {names, geometries, root, frames, 3, nullptr, 1};
    const uint32_t id = pool->addObject(d, "/chars/hero");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        IObject* hero = instance(id, "hero");
        auto* skin = dynamic_cast<cSkinAnimComponent*>(hero->getComponent(OBJECT_SKINANIM_COMPONENT));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->getNumBones(), 1u);
        EXPECT_EQ(renderOf(hero)->skin, skin->getSkinData());
        EXPECT_EQ(child(hero, 0), root);
        auto* uv = dynamic_cast<cUvAnimComponent*>(hero->getComponent(OBJECT_UVANIM_COMPONENT));
        ASSERT_NE(uv, nullptr);
        EXPECT_EQ(uv->getNumFrames(), 3u);
        EXPECT_STREQ(uv->getAnimationName(0), "(default)");
        EXPECT_EQ(uv->getAnimationLength(0), 3u);
        // The skeleton belongs to the model: destroying an instance leaves it alive.
        pool->destroyInstance(hero);
    }
    pool->removeObject(id);
    releaseKernelObject(root);
}

TEST_F(InstancePool, LodLevelsAreAddedReplacedAndSwitchedOffExactly)
{
    const uint32_t id = add("/trees/tree", {"bark"}, {&box});
    ILodData* lod = pool->getLodData(id, 0, 0);
    IMaterial* bark = materials.find("bark", -1.0f);
    ASSERT_EQ(materials.references[bark], 1);

    const char* levelNames[] = {"bark"};
    IGeometry* levelGeometries[] = {&other};
    tLodLevelDesc level = {levelNames, levelGeometries, 1};
    pool->setLodLevel(id, &level, 50.0f);
    EXPECT_EQ(levelKeys(lod), (std::vector<float>{-1, 2500}));
    EXPECT_EQ(lod->getGeometry(2500.0f), &other);
    EXPECT_EQ(materials.references[bark], 2);
    pool->setLodLevel(id, &level, 50.0f);
    EXPECT_EQ(materials.references[bark], 2) << "the same material again gives its extra reference back";

    // A distance or pass whose level does not exist releases nothing, though a
    // lookup by that distance would find another level.
    materials.released.clear();
    pool->setLodLevel(id, nullptr, 70.0f);
    pool->setLodLevel(id, nullptr, LOD_KEY_SHADOW);
    EXPECT_TRUE(materials.released.empty());
    EXPECT_EQ(levelKeys(lod), (std::vector<float>{-1, 2500}));

    pool->setLodLevel(id, nullptr, 50.0f);
    EXPECT_EQ(levelKeys(lod), std::vector<float>{-1});
    EXPECT_EQ(materials.released, std::vector<IMaterial*>{bark});
    EXPECT_EQ(lod->getMaterial(-1.0f), bark);

    pool->setMaxDistance(id, 300.0f);
    EXPECT_EQ(lod->getMaxDistance(), 90000.0f);
    pool->setMaxDistance(12345, 1.0f); // a model removed since: nothing happens

    LogScope log;
    tLodLevelDesc twoSurfaces = {levelNames, levelGeometries, 2};
    pool->setLodLevel(id, &twoSurfaces, 80.0f);
    EXPECT_TRUE(log->contains("nSurface == lodLevelObjectData->nSurface"));
    EXPECT_EQ(levelKeys(lod), std::vector<float>{-1});
}

TEST_F(InstancePool, ShadowAndDepthLevelsSkipMaterialsThatCastNone)
{
    const uint32_t id = add("/fx/glow", {"glow"}, {&box});
    materials.states["flare"] = 18;
    const char* levelNames[] = {"flare"};
    IGeometry* levelGeometries[] = {&other};
    tLodLevelDesc level = {levelNames, levelGeometries, 1};
    for (float key : {LOD_KEY_SHADOW, LOD_KEY_DEPTH}) pool->setLodLevel(id, &level, key);
    EXPECT_EQ(levelKeys(pool->getLodData(id, 0, 0)), std::vector<float>{-1});
    pool->setLodLevel(id, &level, LOD_KEY_CUBE);
    EXPECT_EQ(levelKeys(pool->getLodData(id, 0, 0)), (std::vector<float>{-1, -5}));
    pool->removeObject(id);
    EXPECT_EQ(materials.outstanding(), 0);
}

TEST_F(InstancePool, AChangedMaterialGivesNewInstancesALodDataOfTheirOwn)
{
    const uint32_t id = add("/props/sign", {"paint"}, {&box});
    IObject* before = instance(id, "before");
    materials.changed["paint"] = true;
    IObject* after = instance(id, "after");
    IObject* again = instance(id, "again");
    EXPECT_EQ(pool->getNLodData(id, 0), 2u);
    EXPECT_EQ(renderOf(before)->lod, pool->getLodData(id, 0, 0));
    EXPECT_EQ(renderOf(after)->lod, pool->getLodData(id, 0, 1));
    EXPECT_EQ(renderOf(again)->lod, pool->getLodData(id, 0, 1));
    EXPECT_EQ(pool->getLodData(id, 0, 1)->getMaterial(-1.0f), materials.find("paint'", -1.0f));
    for (IObject* o : {before, after, again}) pool->destroyInstance(o);
    pool->removeObject(id);
    EXPECT_EQ(materials.outstanding(), 0);
}

TEST_F(InstancePool, ObjectDataAndBadRequests)
{
    const uint32_t id = add("/props/lamp", {"metal", nullptr}, {&box, &other});
    std::unique_ptr<IInstancePool::tObjectData> data(pool->getObjectData(id));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->nSurface, 2u);
    EXPECT_STREQ(data->materialNames[0], "metal");
    EXPECT_EQ(data->materialNames[1], nullptr);
    EXPECT_EQ(data->geometries[1], &other);
    EXPECT_EQ(pool->getObjectData(id + 1), nullptr);

    LogScope log;
    EXPECT_EQ(instance(id + 1, "ghost"), nullptr);
    EXPECT_TRUE(log->contains("otmp != NULL"));
    IObject* loose = pool->createInstance(id, "loose", nullptr, nullptr, 1, IInstancePool::NO_OBJECT, false, nullptr,
                                          nullptr);
    EXPECT_TRUE(log->contains("graph != NULL"));
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(static_cast<cObject*>(loose)->isInserted());
    EXPECT_STREQ(child(loose, 1)->getObjectName(), "loose-(/props/lamp)");
    EXPECT_FALSE(pool->destroyInstance(nullptr));
    pool->destroyInstance(loose);
}
