// One visibility pass over a level of static boxes seen by a still camera:
// the quadtree manager against the plain one that tests every box.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/object/object.h"
#include "base/resource/geometry.h"
#include "base/resource/loddata.h"
#include "base/resource/material.h"
#include "base/scene/quadtreeperobjectfrustumtesterspacepartitionmanager.h"
#include "base/scene/spacepartitionmanager.h"
#include "base/scene/transform.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "tests/support/nullrendertarget.h"

namespace {

// A camera whose matrices are set once and never change, so each pass asks the managers the same
// question. The members that visibility does not need are stubs.
class cStillCamera : public tNodeState<ICamera> {
public:
    cStillCamera()
    {
        storeMatrix4(Matrix4::translation(Vector3(0, 2, 0)), view);
        std::memset(projection, 0, sizeof(projection));
        // Unit scales in x and y make a 90 degree view, in keeping with the 1.57 radians and the
        // aspect ratio of 1 returned below. Depth runs from 0 at distance 1 to 1 at distance 1000:
        // at z = 1 the two terms cancel, and at z = 1000 they give 1000, which is divided by w =
        // z.
        projection[0] = projection[5] = 1.0f;
        projection[10] = 1000.0f / 999.0f;
        projection[11] = 1.0f;
        projection[14] = -1000.0f / 999.0f;
    }
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return nullptr; }
    const float* getViewMatrix() override { return view; }
    // The four arguments are ignored: whatever is asked for, the caller gets the same fixed
    // matrix, as a pointer into this object.
    const float* getProjectionMatrix(float, float, float, float) override { return projection; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 1.57f; }
    float getAspectRatio() override { return 1.0f; }
    float view[16];
    float projection[16];
};

// Counts what it is told and draws nothing.
class cCountingTarget : public cNullRenderTarget {
public:
    void setRenderComponentVisible(IRenderComponent*, bool, float) override { ++nCall; }
    uint64_t nCall = 0;
};

// The least a render component can be: it hands out its LOD data and a world matrix that stays all
// zeros. The LOD data is borrowed, one set shared by all the objects of the level, and has to
// outlive them.
class cDrawnComponent : public tNodeState<IRenderComponent> {
public:
    explicit cDrawnComponent(ILodData* lod) : lod(lod) {}
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    float* getWorldMatrixPointer() override { return world; }
    void setLodData(ILodData*) override {}
    ILodData* getLodData() override { return lod; }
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
    ILodData* lod;
    float world[16] = {};
};

// A grid of boxes 10 apart over 500 x 500 around the camera.
struct tLevel {
    // The kernel context, the transform factory and the default near data are set up before the
    // first object is made. The destructor goes the other way: objects first, then near data, then
    // the context.
    tLevel()
    {
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        createDefaultNearData();
        lod.setLevel(LOD_KEY_DEFAULT, &geometry, &material);
        lod.setLevel(LOD_KEY_SHADOW, &geometry, &material);
        // 50 x 50 = 2500 objects. Index -25 lands at -245 and index 24 at 245, so the grid is
        // symmetric about the origin and the nearest centres are 5 away from it on each axis. The
        // boxes are 2 wide, which leaves gaps of 8.
        for (int x = -25; x < 25; ++x) {
            for (int z = -25; z < 25; ++z) {
                auto* object = new cObject();
                auto* space = new cSpacePartitionComponent();
                space->setLocalBox(Vector4(-1, -1, -1, 0), Vector4(1, 1, 1, 0));
                object->setComponent(OBJECT_RENDER_COMPONENT, new cDrawnComponent(&lod));
                object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
                object->getTransform()->setPosition(Vector4(x * 10.0f + 5.0f, 0, z * 10.0f + 5.0f, 0));
                objects.push_back(object);
                components.push_back(space);
            }
        }
    }
    ~tLevel()
    {
        for (cObject* o : objects) delete o;
        destroyDefaultNearData();
        destroyKernelContext();
    }
    cGeometry geometry;
    cMaterial material;
    cLodData lod;
    std::vector<cObject*> objects;
    // Plain pointers for registering with a manager; nothing is deleted through this list.
    std::vector<cSpacePartitionComponent*> components;
};

// One body for both managers, so they get the same level, camera and order of calls and differ
// only in how they find what is visible.
template <typename Manager>
void stillCameraPass(benchmark::State& state)
{
    // Declared before the manager, so the manager is destroyed first, while the components
    // registered with it still exist.
    tLevel level;
    auto manager = std::make_unique<Manager>();
    cStillCamera camera;
    cCountingTarget target;
    for (cSpacePartitionComponent* c : level.components) manager->addSpacePartitionComponent(c, false);
    manager->addCamera(&camera, &target);
    for (int i = 0; i < 4; ++i) manager->resolve(); // trees built, leaf states settled
    // The calls of the four settling passes are dropped, so the counter holds those of the
    // measured passes alone.
    target.nCall = 0;
    for (auto _ : state) manager->resolve();
    state.counters["objects"] = double(level.components.size());
    // Calls averaged over the measured passes: a manager that reported each of the 2500 objects
    // once per pass would show 2500.
    state.counters["calls/pass"] = benchmark::Counter(double(target.nCall) / double(state.iterations()));
}

BENCHMARK_TEMPLATE(stillCameraPass, cQuadTreePerObjectTesterSpacepartitionManager)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(stillCameraPass, cSpacePartitionManager)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
