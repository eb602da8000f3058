/*
 * Checks how cKmfCarLoader builds a car from a body model, a collision model and two wheel models.
 * Fakes stand in on both sides: cFakeLevel logs its model loads, object instances and releases
 * while serving models read from kmf text, and cRecordingCar keeps what the loader sets on it. The
 * fixture writes the taxi's files and installs createRecordingCar in the kernel factory before a
 * test calls loadCar. The tests then compare the order of calls, the welded collision mesh and the
 * damage weights, where a weight is the index of the nearest welded corner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/level/kbfloader.h"
#include "base/level/kmfcarloader.h"
#include "base/object/object.h"
#include "base/resource/loddata.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/nodestate.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "modelfixture.h"
#include "support/logcapture.h"
#include "support/nullcarphysics.h"

namespace {

using namespace kmftext;

// Shows one geometry through its own LOD data, as the renderer's component does.
class cShowingComponent : public tNodeState<IRenderComponent> {
public:
    // The geometry belongs to a model that cFakeLevel destroys, so the component must not be used
    // after that model is dropped.
    explicit cShowingComponent(IGeometry* geometry) { lod.setLevel(LOD_KEY_DEFAULT, geometry, nullptr); }
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    // Returns the same array as getWorldMatrix. It stays all zero, not an identity matrix, because
    // nothing here writes to it.
    float* getWorldMatrixPointer() override { return world; }
    void setLodData(ILodData*) override {}
    ILodData* getLodData() override { return &lod; }
    void setLightData(cNearData*) override {}
    void setSkinData(ISkinData*) override {}
    void setDamageData(IDamageData*) override {}
    void setUvData(IUvData*) override {}
    void setHistoryComponent(cHistoryComponent*) override {}
    IRenderComponent* createSharedCopy() override { return nullptr; }
    float* getWorldMatrix() override { return world; }
    uint32_t getDrawKind() override { return 0; }
    void setHidden(bool) override {}
    void setColor(float, float, float, float) override {}
    void setAlpha(float) override {}
    void toggleDrawKind() override {}

    cLodData lod;
    float world[16] = {};
};

// Records what the loader hands the physics car; owns the chassis geometry as the real one does.
class cRecordingCar : public cNullCarPhysics {
public:
    // Frees the mesh given to setChassisGeometry, so a test that reads chassisGeometry must not
    // delete it. If nothing was set the pointer is null and the delete does nothing.
    ~cRecordingCar() override { delete chassisGeometry; }
    IObject* getObject() override { return chassis; }
    void setWheelObject(IObject* object, uint32_t wheel) override
    {
        // The number is recorded before the range check, so an unexpected wheel would still show
        // up in wheelOrder while the array write stays inside its four entries.
        wheelOrder.push_back(wheel);
        if (wheel < 4) wheels[wheel] = object;
    }
    void setChassisObject(IObject* object) override { chassis = object; }
    IObject* getChassisObject() override { return chassis; }
    IObject* getWheelObject(uint32_t wheel) override { return wheel < 4 ? wheels[wheel] : nullptr; }
    void setChassisGeometry(IGeometry* geometry) override { chassisGeometry = geometry; }
    IGeometry* getChassisGeometry() override { return chassisGeometry; }

    IObject* chassis = nullptr;
    IObject* wheels[4] = {};
    IGeometry* chassisGeometry = nullptr;
    std::vector<uint32_t> wheelOrder;
};

cBase* createRecordingCar()
{
    return new cRecordingCar();
}

// Pools models by key from "objects<key>.kmf" and makes plain objects showing
// their first surface; with parts, the body gets children "paint_body" and
// "side_glass" showing its first and second surfaces.
class cFakeLevel : public ILevel {
public:
    // Keeps a reference only, so the loader passed in must outlive the level.
    explicit cFakeLevel(cKmfLoader& kmf) : kmf(kmf) {}
    ~cFakeLevel() override
    {
        // Instances go first, because their render components still point at geometries owned by
        // the models dropped in the next loop.
        for (IObject* o : instances) releaseKernelObject(o);
        for (tModel& m : models) dropModel(m);
    }
    void print() override {}
    void echo() override {}
    void hideObject(IObject*, int32_t) override {}
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}

    // The id is the index into models, and entries are never removed, so ids stay valid after a
    // release. A key seen before returns its old id, even if its model has been released since. A
    // file that fails to load also takes an entry, with a null model, and the failure then shows
    // in createObjectInstance.
    uint32_t loadObject(const char* key) override
    {
        // Logged before the lookup, so a repeated load of a pooled key appears in calls as well.
        calls.push_back(std::string("load ") + key);
        for (uint32_t i = 0; i < models.size(); ++i)
            if (models[i].key == key) return i;
        // Keys begin with a slash: "/cars/taxi/car_Taxi" becomes "objects/cars/taxi/car_Taxi.kmf".
        models.push_back({key, kmf.load((std::string("objects") + key + ".kmf").c_str())});
        return uint32_t(models.size() - 1);
    }
    IObject* createObjectInstance(uint32_t id, const char* name, bool dynamic, IObject* parent) override
    {
        // The log line carries the flags as words, for example "instance /cars/taxi/car_Taxi
        // dynamic". It is written before the check for a missing model.
        calls.push_back(std::string("instance ") + name + (dynamic ? " dynamic" : "") + (parent ? " child" : ""));
        if (id >= models.size() || !models[id].model) return nullptr;
        cObject* o = show(name, models[id].model, 0);
        // Parts need a second surface for the glass. The taxi body has two, while the wheel has
        // one and stays a single object even when withParts is set.
        if (withParts && models[id].model && models[id].model->nSurface > 1) {
            o->setComponent(OBJECT_TREE_COMPONENT, createKernelObject<IComponent>(ClassID::OBJECT_TREE_COMPONENT));
            auto* tree = static_cast<cObjectTreeComponent*>(o->getComponent(OBJECT_TREE_COMPONENT));
            tree->addChild(show("paint_body", models[id].model, 0));
            tree->addChild(show("side_glass", models[id].model, 1));
            // A third child showing the body's surface under a name that is neither of the two
            // parts.
            tree->addChild(show("mirror", models[id].model, 0));
        }
        // Only the top object is listed for release; the children hang in its tree. The list is in
        // order of creation, so a test finds the body at index 0.
        instances.push_back(o);
        return o;
    }
    // Gives null for an unknown id, a released model or a surface number that is too high, so
    // callers can ask without checking first.
    IGeometry* getGeometry(uint32_t id, uint8_t surface) override
    {
        if (id >= models.size() || !models[id].model || surface >= models[id].model->nSurface) return nullptr;
        return models[id].model->surfaces[surface].geometry;
    }
    void releaseObject(uint32_t id) override
    {
        calls.push_back("release " + models[id].key);
        // Drops the model but keeps its entry, so the ids of the other models do not shift.
        dropModel(models[id]);
    }

    IGeometry* geometryOf(const std::string& key, uint8_t surface)
    {
        for (uint32_t i = 0; i < models.size(); ++i)
            if (models[i].key == key) return getGeometry(i, surface);
        return nullptr;
    }

    struct tModel {
        std::string key;
        cKmfLoader::tObject* model;
    };
    cKmfLoader& kmf;
    bool withParts = false;
    std::vector<tModel> models;
    std::vector<IObject*> instances;
    std::vector<std::string> calls;

private:
    static cObject* show(const char* name, cKmfLoader::tObject* model, uint8_t surface)
    {
        auto* o = new cObject();
        o->setObjectName(name);
        // A surface the model lacks leaves the object without a render component instead of
        // reading past the surface array.
        if (model && surface < model->nSurface)
            o->setComponent(OBJECT_RENDER_COMPONENT, new cShowingComponent(model->surfaces[surface].geometry));
        return o;
    }
    static void dropModel(tModel& m)
    {
        // Two steps: destroyKmfObject takes the contents down and delete frees the struct. The
        // pointer is then cleared, because the level's destructor calls this again for every
        // entry, released ones included.
        destroyKmfObject(m.model);
        delete m.model;
        m.model = nullptr;
    }
};

class KmfCarLoader : public ModelFixture {
protected:
    void SetUp() override
    {
        // The base comes first, as the writes below rely on its folder.
        ModelFixture::SetUp();
        // The loader gets its physics car through this factory. With none set, loadCar returns
        // null.
        setKernelFactory(ClassID::PHYSICS_CAR_COMPONENT, createRecordingCar);
        // The collision model stores each triangle's corners on their own: two
        // triangles sharing the edge (1,0,0)-(0,1,0), one corner 0.0005 off.
        const std::string collision = vertex(0, 0, 0, 0) + vertex(1, 1, 0, 0) + vertex(2, 0, 1, 0) +
                                      vertex(3, 1.0005f, 0, 0) + vertex(4, 0, 1, 0) + vertex(5, 1, 1, 0);
        // Welding leaves four corners: (0,0,0), (1,0,0), (0,1,0) and (1,1,0), numbered 0 to 3. The
        // expected weights further down are these numbers.
        write("objects/cars/taxi/car_Taxi_coll.kmf",
              object(material(0, "coll") + mesh(collision, triangle(0, 0, 1, 2) + triangle(0, 3, 4, 5))));
        // Body paint near the collision corners (0,0,0) and (1,1,0); glass near (0,1,0).
        write("objects/cars/taxi/car_Taxi.kmf",
              object(material(0, "paint") + material(1, "glass") +
                     mesh(vertex(0, 0.1f, 0, 0) + vertex(1, 0.9f, 0.9f, 0) + vertex(2, 0, 0.1f, 0) +
                              vertex(3, 0, 0.9f, 0) + vertex(4, 0.1f, 0.9f, 0) + vertex(5, 0.2f, 0.8f, 0),
                          triangle(0, 0, 1, 2) + triangle(1, 3, 4, 5))));
        // Both sides share one text, so only the object name tells a left wheel from a right one.
        const std::string wheel = object(material(0, "tyre") + mesh(row(0, 3), triangle(0, 0, 1, 2)));
        write("objects/cars/wheels/alloy_left.kmf", wheel);
        write("objects/cars/wheels/alloy_right.kmf", wheel);
        carLoader.setCarDirectory("cars");
    }

    // One float a vertex. A geometry without weights gives an empty vector, which lets a test
    // check for the missing buffer with empty().
    static std::vector<float> damageOf(IGeometry* geometry)
    {
        auto* g = static_cast<cKmfGeometryTightPacked*>(geometry);
        const float* w = g->getAttribute(ATTRIBUTE_DAMAGE_WEIGHT);
        return w ? std::vector<float>(w, w + g->getVertexCount()) : std::vector<float>();
    }
    // Counts the properties with a single float a vertex. Texture coordinates have two, so in
    // these models only weights match, and attaching them twice would give 2.
    static uint32_t damageBuffers(IGeometry* geometry)
    {
        uint32_t n = 0;
        for (uint8_t i = 0; i < geometry->getNProperty(); ++i)
            n += geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i) == 1;
        return n;
    }

    cKmfCarLoader carLoader;
};

// The folder part is the car name without its first four characters and in lower case, while the
// file name keeps its spelling: car_BigRIG lies in bigrig/car_BigRIG. Wheels share one folder for
// all cars.
TEST(KmfCarKeys, KeysFollowTheCarAndWheelNames)
{
    struct tCase {
        const char *folder, *car, *wheel, *body, *collision, *left, *right;
    } cases[] = {
        {"cars", "car_Taxi", "alloy", "/cars/taxi/car_Taxi", "/cars/taxi/car_Taxi_coll", "/cars/wheels/alloy_left",
         "/cars/wheels/alloy_right"},
        {"vehicles/lan", "car_BigRIG", "steel", "/vehicles/lan/bigrig/car_BigRIG",
         "/vehicles/lan/bigrig/car_BigRIG_coll",
         "/vehicles/lan/wheels/steel_left", "/vehicles/lan/wheels/steel_right"},
        // Too short a name leaves the folder part empty instead of reading past it.
        {"cars", "car", "w", "/cars//car", "/cars//car_coll", "/cars/wheels/w_left", "/cars/wheels/w_right"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.car);
        EXPECT_EQ(cKmfCarLoader::bodyKey(c.folder, c.car), c.body);
        EXPECT_EQ(cKmfCarLoader::collisionKey(c.folder, c.car), c.collision);
        EXPECT_EQ(cKmfCarLoader::wheelKey(c.folder, c.wheel, false), c.left);
        EXPECT_EQ(cKmfCarLoader::wheelKey(c.folder, c.wheel, true), c.right);
    }
}

TEST(KmfCarWeld, CornersWithinAMillimetreMerge)
{
    cKmfGeometryTightPacked source;
    const float corners[9][3] = {{0, 0, 0},      {1, 0, 0}, {0, 1, 0},  // first triangle
                                 {1.0005f, 0, 0}, {0, 1, 0}, {1, 1, 0},  // shares two corners
                                 {2, 0, 0},      {2.002f, 0, 0}, {2, 1, 0}}; // 0.002 apart stay two
    for (uint32_t v = 0; v < 9; ++v) source.setVertexPosition(v, corners[v][0], corners[v][1], corners[v][2]);
    for (uint32_t t = 0; t < 3; ++t) {
        source.addTriangle();
        // Every triangle gets its own three vertices, so triangle 2 uses 6, 7 and 8 and nothing is
        // shared before the weld.
        for (uint32_t c = 0; c < 3; ++c) source.addVertexToTriangle(t, c, t * 3 + c);
    }
    cKmfGeometryTightPacked* welded = cKmfCarLoader::weldCollisionGeometry(&source);
    // Nine corners less the two merged ones.
    EXPECT_EQ(welded->getVertexCount(), 7u);
    ASSERT_EQ(welded->getIndexCount(), 9u);
    const auto* indices = static_cast<const uint32_t*>(welded->getBuffer(IGeometry::INDEX_BUFFER, 0));
    // Corner 3 is 0.0005 from corner 1 and becomes 1, corner 4 equals corner 2 and becomes 2, and
    // corner 5 is new and becomes 3. The last triangle adds 4, 5 and 6. Numbers follow the order
    // of first appearance.
    EXPECT_EQ(std::vector<uint32_t>(indices, indices + 9), (std::vector<uint32_t>{0, 1, 2, 1, 2, 3, 4, 5, 6}));
    // Positions only, and the first of the merged corners is kept.
    EXPECT_EQ(welded->getNProperty(), 0);
    EXPECT_EQ(welded->getBuffer(IGeometry::NORMAL_BUFFER, 0), nullptr);
    // Float 3 is x of vertex 1: still 1.0, neither 1.0005 nor an average.
    EXPECT_FLOAT_EQ(welded->getAttribute(ATTRIBUTE_POSITION)[3], 1.0f);
    // The weld returns a new mesh that the caller owns.
    delete welded;
}

// The same mesh is welded from three storages: separate buffers, the interleaved block of a kbf
// file, and a packed shared buffer. Reading with a wrong stride or start would change the merged
// corners.
TEST_F(KmfCarLoader, WeldReadsTheCollisionMeshHoweverItIsStored)
{
    const std::string key = "objects/cars/taxi/car_Taxi_coll";
    cKmfLoader::tObject* separate = load(key + ".kmf");
    cKmfLoader::tObject* other = load(key + ".kmf");
    ASSERT_NE(separate, nullptr);
    ASSERT_NE(other, nullptr);
    cKbfLoader kbf;
    // The save consumes this copy's geometry, which is why it is loaded apart from the one used
    // with separate buffers.
    ASSERT_TRUE(kbf.saveLoadedKmf(other, "coll.kbf", nullptr));
    cKmfLoader::tObject* interleaved = kbf.load("coll.kbf");
    ASSERT_NE(interleaved, nullptr);
    loaded.push_back(interleaved);
    cKmfLoader::tObject* packed = load(key + ".kmf");
    ASSERT_NE(packed, nullptr);
    // Packed behind another geometry of its layout, so its data starts past the shared start.
    cKmfLoader::tObject* first = load(key + ".kmf");
    // These two calls must keep their order, since the geometry packed second is the one whose
    // data lies further into the shared buffer.
    first->surfaces[0].geometry->preload();
    packed->surfaces[0].geometry->preload();

    for (cKmfLoader::tObject* o : {separate, interleaved, packed}) {
        cKmfGeometryTightPacked* welded = cKmfCarLoader::weldCollisionGeometry(o->surfaces[0].geometry);
        EXPECT_EQ(welded->getVertexCount(), 4u);
        ASSERT_EQ(welded->getIndexCount(), 6u);
        const auto* indices = static_cast<const uint32_t*>(welded->getBuffer(IGeometry::INDEX_BUFFER, 0));
        EXPECT_EQ(std::vector<uint32_t>(indices, indices + 6), (std::vector<uint32_t>{0, 1, 2, 1, 2, 3}));
        // Float 10 is y of vertex 3, the corner (1, 1, 0) that only the second triangle has.
        EXPECT_FLOAT_EQ(welded->getAttribute(ATTRIBUTE_POSITION)[3 * 3 + 1], 1.0f);
        delete welded;
    }
}

TEST_F(KmfCarLoader, AssemblesBodyWheelsAndPhysicsCar)
{
    cFakeLevel level(kmf);
    ICarPhysicsComponent* physics = carLoader.loadCar("car_Taxi", "alloy", &level);
    ASSERT_NE(physics, nullptr);
    auto* car = static_cast<cRecordingCar*>(physics);
    // The collision model is released before any wheel is loaded, as the welded copy replaces it.
    // Each wheel model is loaded once and instanced twice, the right one first.
    const std::vector<std::string> expected = {
        "load /cars/taxi/car_Taxi",                 "load /cars/taxi/car_Taxi_coll",
        "instance /cars/taxi/car_Taxi dynamic",     "release /cars/taxi/car_Taxi_coll",
        "load /cars/wheels/alloy_right",            "load /cars/wheels/alloy_left",
        "instance /cars/wheels/alloy_right dynamic", "instance /cars/wheels/alloy_left dynamic",
        "instance /cars/wheels/alloy_right dynamic", "instance /cars/wheels/alloy_left dynamic"};
    EXPECT_EQ(level.calls, expected);
    IObject* body = level.instances[0];
    EXPECT_EQ(body->getComponent(OBJECT_PHYSICS_COMPONENT), physics);
    EXPECT_EQ(car->chassis, body);
    // Matches the instances above: right, left, right, left go to wheels 1, 0, 3, 2.
    EXPECT_EQ(car->wheelOrder, (std::vector<uint32_t>{1, 0, 3, 2}));
    // Wheels 0 and 2 are left wheels, 1 and 3 right ones, each its own instance.
    for (uint32_t w = 0; w < 4; ++w) {
        ASSERT_NE(car->wheels[w], nullptr);
        EXPECT_STREQ(car->wheels[w]->getObjectName(), w % 2 ? "/cars/wheels/alloy_right" : "/cars/wheels/alloy_left");
    }
    EXPECT_NE(car->wheels[0], car->wheels[2]);
    EXPECT_NE(car->wheels[1], car->wheels[3]);

    auto* welded = static_cast<cKmfGeometryTightPacked*>(car->chassisGeometry);
    ASSERT_NE(welded, nullptr);
    // Still readable although the collision model is gone, because the weld made its own mesh.
    EXPECT_EQ(welded->getVertexCount(), 4u);
    EXPECT_EQ(welded->getIndexCount(), 6u);

    // Without parts the body instance stands for body and glass: its geometry
    // gets one weight buffer, each vertex the nearest collision corner.
    IGeometry* paint = level.geometryOf("/cars/taxi/car_Taxi", 0);
    EXPECT_EQ(damageBuffers(paint), 1u);
    // (0.1, 0, 0) and (0, 0.1, 0) lie nearest to corner 0, and (0.9, 0.9, 0) nearest to corner 3
    // at (1, 1, 0).
    EXPECT_EQ(damageOf(paint), (std::vector<float>{0, 3, 0}));
    EXPECT_TRUE(damageOf(level.geometryOf("/cars/taxi/car_Taxi", 1)).empty());
}

TEST_F(KmfCarLoader, BodyAndGlassPartsGetTheirWeights)
{
    cFakeLevel level(kmf);
    // Must be set before loadCar, because the level reads it while it creates the body.
    level.withParts = true;
    ASSERT_NE(carLoader.loadCar("car_Taxi", "alloy", &level), nullptr);
    EXPECT_EQ(damageOf(level.geometryOf("/cars/taxi/car_Taxi", 0)), (std::vector<float>{0, 3, 0}));
    // All three glass vertices lie nearest to corner 2 at (0, 1, 0). The farthest, (0.2, 0.8, 0),
    // is about 0.28 away from it.
    EXPECT_EQ(damageOf(level.geometryOf("/cars/taxi/car_Taxi", 1)), (std::vector<float>{2, 2, 2}));
}

TEST_F(KmfCarLoader, MissingPiecesAreReported)
{
    {
        // No car folder: logged, and the keys start from an empty folder.
        cKmfCarLoader unset;
        // A new level for each case, so models pooled by one case cannot satisfy the next.
        cFakeLevel level(kmf);
        LogScope log;
        EXPECT_EQ(unset.loadCar("car_Taxi", "alloy", &level), nullptr);
        EXPECT_TRUE(log->contains("carDir != NULL"));
        // The empty folder gives the key "//taxi/car_Taxi". No such file was written, so the level
        // has no model and returns no instance.
        EXPECT_TRUE(log->contains("No body instance for <//taxi/car_Taxi>"));
    }
    {
        cFakeLevel level(kmf);
        LogScope log;
        // Removes the factory installed in SetUp. It stays removed for the rest of this test,
        // where the null level is reported on its own.
        setKernelFactory(ClassID::PHYSICS_CAR_COMPONENT, nullptr);
        EXPECT_EQ(carLoader.loadCar("car_Taxi", "alloy", &level), nullptr);
        EXPECT_TRUE(log->contains("No physics car for </cars/taxi/car_Taxi>"));
    }
    LogScope log;
    EXPECT_EQ(carLoader.loadCar("car_Taxi", "alloy", nullptr), nullptr);
    EXPECT_TRUE(log->contains("level != NULL"));
}

} // namespace
