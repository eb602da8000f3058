#pragma once
// Shared pieces of the object and scene tests: the kernel classes these tests
// need, stand-ins for the renderer's components, and a graph that records links.
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/object/displayobject.h"
#include "base/object/dummyobject.h"
#include "base/object/object.h"
#include "base/object/objectholders.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/history.h"
#include "base/scene/projection.h"
#include "base/scene/selectionlist.h"
#include "base/scene/transform.h"
#include "base/timer.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/dependencygraph.h"
#include "platform/math/vectormath.h"
#include "script/scriptinit.h"

// Where the components record what happens to them, in order.
inline std::vector<std::string>& sceneEvents()
{
    // A static inside an inline function is one object for the whole test program, so the fakes
    // and the tests in different source files see the same list. It also survives from test to
    // test, which is why SetUp clears it.
    static std::vector<std::string> events;
    return events;
}

// A component standing for any slot: records inserts, removes, resolves and its destruction.
class cFakeComponent : public IComponent {
public:
    // Inside the body the bare name label means the parameter, which has been moved from, so the
    // member has to be reached through this->. The pointer given to setName then refers to a
    // string that lives as long as the component.
    explicit cFakeComponent(std::string label) : label(std::move(label)) { setName(this->label.c_str()); }
    // Runs for stack instances too, at the end of the test body, so a deletion event can arrive
    // after the test's last look at the list.
    ~cFakeComponent() override { sceneEvents().push_back("delete " + label); }
    void print() override {}
    void echo() override {}
    // Counts the call and adds no link, so what a graph records comes from the code under test and
    // not from the fake.
    void insert(cDependencyGraph*, int32_t) override { ++nInsert; }
    void remove(cDependencyGraph*) override { ++nRemove; }
    bool resolve() override
    {
        // The label makes the event unique to one component; a test can count "resolve cap render"
        // and expect exactly 1.
        sceneEvents().push_back("resolve " + label);
        return true;
    }
    tGraphNodeData* getGraphNodeData() override { return data; }
    void setGraphNodeData(tGraphNodeData* d) override { data = d; }
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    void setObject(IObject* o) override { owner = o; }

    std::string label;
    IObject* owner = nullptr;
    tGraphNodeData* data = nullptr;
    int nInsert = 0, nRemove = 0;
};

// Has the same bookkeeping as cFakeComponent, plus a matrix and a colour that tests read directly.
// Apart from the constructor nothing here writes world, so a changed value came in through a
// pointer handed out by one of the two matrix getters.
class cFakeRenderComponent : public IRenderComponent {
public:
    explicit cFakeRenderComponent(std::string label = "render") : label(std::move(label))
    {
        // The array has no initialiser, so without this a test would read indeterminate floats
        // until the first matrix arrives.
        storeMatrix4(Matrix4::identity(), world);
        setName(this->label.c_str());
    }
    ~cFakeRenderComponent() override { sceneEvents().push_back("delete " + label); }
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override { ++nInsert; }
    void remove(cDependencyGraph*) override { ++nRemove; }
    bool resolve() override
    {
        sceneEvents().push_back("resolve " + label);
        return true;
    }
    tGraphNodeData* getGraphNodeData() override { return data; }
    void setGraphNodeData(tGraphNodeData* d) override { data = d; }
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    void setObject(IObject* o) override { owner = o; }
    // Gives out the buffer itself: 16 floats that stay at the same address for the component's
    // lifetime. A holder of the pointer must stop writing before the component is deleted.
    float* getWorldMatrixPointer() override { return world; }
    void setHistoryComponent(cHistoryComponent* h) override { history = h; }
    void setColor(float r, float g, float b, float a) override
    {
        color[0] = r, color[1] = g, color[2] = b, color[3] = a;
    }
    void setLodData(ILodData*) override {}
    ILodData* getLodData() override { return nullptr; }
    void setLightData(cNearData*) override {}
    void setSkinData(ISkinData*) override {}
    void setDamageData(IDamageData*) override {}
    void setUvData(IUvData*) override {}
    IRenderComponent* createSharedCopy() override { return nullptr; }
    float* getWorldMatrix() override { return world; }
    uint32_t getDrawKind() override { return 0; }
    void setHidden(bool) override {}
    // Shares color[3] with setColor, so the later of the two calls decides the alpha.
    void setAlpha(float a) override { color[3] = a; }
    void toggleDrawKind() override {}

    std::string label;
    float world[16];
    float color[4] = {1, 1, 1, 1};
    cHistoryComponent* history = nullptr;
    IObject* owner = nullptr;
    tGraphNodeData* data = nullptr;
    int nInsert = 0, nRemove = 0;
};

class cFakeLightComponent : public ILightComponent {
public:
    // The same identity start as in the render fake. Tests place a light by writing its
    // translation straight into world, for instance world[12] for x.
    cFakeLightComponent() { storeMatrix4(Matrix4::identity(), world); }
    ~cFakeLightComponent() override { sceneEvents().push_back("delete light"); }
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return data; }
    void setGraphNodeData(tGraphNodeData* d) override { data = d; }
    bool isValid() override { return true; }
    void invalidate() override {}
    void validate() override {}
    void setObject(IObject* o) override { owner = o; }
    float* getWorldMatrixPointer() override { return world; }
    void setLightType(int32_t type) override { lightType = type; }
    void setAttenuation(const Vector4&) override {}
    void setColor(const Vector4&) override {}
    void setAuxValue(float) override {}
    void setEnergy(float) override {}
    void setSpecular(uint8_t) override {}
    void setAuxFlag(uint8_t) override {}
    Vector4 getAttenuation() override { return Vector4(); }
    void getColor(Vector4*) override {}
    float getAuxValue() override { return 0.0f; }
    float getEnergy() override { return 1.0f; }
    float* getWorldMatrix() override { return world; }
    int32_t getLightType() override { return lightType; }
    uint8_t isSpecular() override { return 0; }
    uint8_t getAuxFlag() override { return 0; }

    float world[16];
    // Stays -1 until setLightType is called, which lets a test tell an untouched light from one
    // that was given type 0.
    int32_t lightType = -1;
    IObject* owner = nullptr;
    tGraphNodeData* data = nullptr;
};

// Records every link request instead of scheduling it.
class cRecordingGraph : public cDependencyGraph {
public:
    using tLink = std::pair<const IDependencyNode*, const IDependencyNode*>;
    // Duplicates are kept, so a link requested twice appears twice in the list. The last argument
    // is dropped; the flag goes into a second vector at the same index as its pair.
    void addLink(IDependencyNode* blocker, IDependencyNode* dependent, uint8_t flag, int32_t) override
    {
        links.push_back({blocker, dependent});
        flags.push_back(flag);
    }
    // Takes out one matching pair, the first, and counts a request for an unknown pair instead of
    // failing.
    void removeLink(IDependencyNode* blocker, IDependencyNode* dependent) override
    {
        auto it = std::find(links.begin(), links.end(), tLink{blocker, dependent});
        if (it != links.end()) {
            // The flag goes first because its index is computed from the iterator, which erasing
            // from links would invalidate. For the third link the difference is 2, so flags[2]
            // goes with links[2].
            flags.erase(flags.begin() + (it - links.begin()));
            links.erase(it);
        } else {
            ++nUnknownRemove;
        }
    }
    bool has(const IDependencyNode* blocker, const IDependencyNode* dependent) const
    {
        // Demands exactly one match: a link added twice gives 2 and therefore false, the same
        // answer as a missing link.
        return std::count(links.begin(), links.end(), tLink{blocker, dependent}) == 1;
    }

    std::vector<tLink> links;
    std::vector<uint8_t> flags;
    int nUnknownRemove = 0;
};

// The kernel context with the script services and the object-layer classes.
class SceneFixture : public ::testing::Test {
protected:
    // The context has to exist before the script services and classes can be registered in it. A
    // derived fixture calls this first and creates its own objects afterwards.
    void SetUp() override
    {
        sceneEvents().clear();
        createKernelContext();
        initScript();
        using R = tRegistration;
        // Rows marked SERVICE are fetched as one shared instance through kernelService, while
        // FACTORY rows make a new object per createKernelObject call.
        static const tKernelClassRow rows[] = {
            {ClassID::TIMER, R::SERVICE, createTimer},
            {ClassID::OBJECT, R::FACTORY, createObject},
            {ClassID::DISPLAY_OBJECT, R::FACTORY, createDisplayObject},
            {ClassID::PARTICLE, R::FACTORY, createParticle},
            {ClassID::LIGHT, R::FACTORY, createLight},
            {ClassID::TRANSFORM, R::FACTORY, createTransform},
            {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY, createObjectTreeComponent},
            {ClassID::HISTORY_COMPONENT, R::FACTORY, createHistoryComponent},
            {ClassID::DUMMY_OBJECT, R::FACTORY, createDummyObject},
            {ClassID::HISTORY_MANAGER, R::SERVICE, createHistoryManager},
            {ClassID::PROJECTION, R::FACTORY, createProjection},
            {ClassID::SELECTION_LIST, R::SERVICE, createSelectionList},
        };
        registerKernelClasses(rows);
    }
    void TearDown() override
    {
        using R = tRegistration;
        // The exact reverse of the rows in SetUp, so a class goes before those registered ahead of
        // it. A class added there needs its row here, at the mirrored place.
        static const tKernelShutdownRow rows[] = {
            {ClassID::SELECTION_LIST, R::SERVICE},
            {ClassID::PROJECTION, R::FACTORY},
            {ClassID::HISTORY_MANAGER, R::SERVICE},
            {ClassID::DUMMY_OBJECT, R::FACTORY},
            {ClassID::HISTORY_COMPONENT, R::FACTORY},
            {ClassID::OBJECT_TREE_COMPONENT, R::FACTORY},
            {ClassID::TRANSFORM, R::FACTORY},
            {ClassID::LIGHT, R::FACTORY},
            {ClassID::PARTICLE, R::FACTORY},
            {ClassID::DISPLAY_OBJECT, R::FACTORY},
            {ClassID::OBJECT, R::FACTORY},
            {ClassID::TIMER, R::SERVICE},
        };
        // Classes first, then the script services, then the context they were registered in.
        unregisterKernelClasses(rows);
        shutdownScript();
        destroyKernelContext();
    }

    // The caller has to delete or release the result; the fixture keeps no list of what it made.
    cObject* newObject() { return createKernelObject<cObject>(ClassID::OBJECT); }
    // The cast is unchecked. It holds for transforms made by the registered factory and for test
    // classes derived from cTransform.
    cTransform* transformOf(IObject* o) { return static_cast<cTransform*>(o->getTransform()); }
    cHistoryManager* historyManager() { return kernelService<cHistoryManager>(ClassID::HISTORY_MANAGER); }
    IDependencyNode* timerNode() { return kernelService<IDependencyNode>(ClassID::TIMER); }
};

// Takes raw floats, so it works on the fakes' buffers as well as on Matrix4 data. A mismatch
// reports its index; 12 to 14 are the translation.
inline void expectMatrixNear(const float* actual, const Matrix4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected.data()[i], tolerance) << "element " << i;
}
