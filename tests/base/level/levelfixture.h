/*
 * Supplies what the level tests share: test doubles that do little more than record, a fixture
 * that wires them into a fresh kernel context, and builders for small level texts. A test composes
 * a text with the klftext functions and hands it to levelFrom(), which writes it to the temporary
 * folder, has the loader parse it and keeps the level for tear-down. The services and factories
 * registered in SetUp() then supply the parts the level is built from. The recording classes
 * append to public vectors, which a test reads afterwards.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config/xmlprocessor.h"
#include "base/level/instancepool.h"
#include "base/level/level.h"
#include "base/level/levelloader.h"
#include "base/object/dummyobject.h"
#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/errorgeometry.h"
#include "base/resource/geometry.h"
#include "base/resource/loddata.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/transform.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/nodestate.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/iscript.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "kernel/win32/filemanager.h"
#include "script/scriptcomponent.h"
#include "script/scriptenvironment.h"
#include "script/scriptresource.h"
#include "script/scriptsystem.h"
#include "support/nullrendertarget.h"
#include "support/testfiles.h"

// Everything here lives in its own namespace: other runners' fixtures use
// the same short names.
namespace leveltest {

// A render component whose world matrix the owner's transform keeps current.
class cLevelTestRender : public tNodeState<IRenderComponent> {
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
    void setLightData(cNearData*) override {}
    void setSkinData(ISkinData*) override {}
    void setDamageData(IDamageData*) override {}
    void setUvData(IUvData*) override {}
    void setHistoryComponent(cHistoryComponent*) override {}
    IRenderComponent* createSharedCopy() override { return nullptr; }
    // Hands out the same array as getWorldMatrixPointer(), so a matrix written through one is what
    // the other returns.
    float* getWorldMatrix() override { return world; }
    uint32_t getDrawKind() override { return 0; }
    void setHidden(bool) override {}
    void setColor(float, float, float, float) override {}
    void setAlpha(float) override {}
    void toggleDrawKind() override {}

    // Starts as the identity, so the component sits unrotated at the origin until something writes
    // a transform into it.
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Only stored by setLodData(); nothing in this class deletes it.
    ILodData* lod = nullptr;
};

// Has the form SetUp() registers as the RENDER_COMPONENT factory. Each call makes a new object and
// keeps no pointer to it, so the caller takes it over.
inline cBase* createLevelTestRender()
{
    return new cLevelTestRender();
}

// Records what reaches the real render target.
class cLevelTestTarget : public cNullRenderTarget {
public:
    // A later removal does not take the component out of this list. Both lists are histories:
    // showing an object and then hiding it leaves an entry in each.
    void addRenderComponent(IRenderComponent* c) override { added.push_back(c); }
    void removeRenderComponent(IRenderComponent* c) override { removed.push_back(c); }
    int32_t getType() override { return kind; }
    std::vector<IRenderComponent*> added, removed;
    // Returned by getType(). A level turns it into one bit of its kind mask: kind 5 gives 1u << 5,
    // which is 32.
    int32_t kind = 0;
};

// Records every call it receives; its environment has "level", "initPosition" and "initRotation".
class cRecordingScript : public IScript {
public:
    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return 0; }
    int32_t getDependent(uint32_t) override { return 0; }
    IScriptEnvironment* createEnvironment() override
    {
        // Only types and names are declared here, no values. The environment lives until it is
        // passed to destroyEnvironment(), which deletes it.
        auto* environment = new cScriptEnvironment();
        environment->addParameter(SCRIPT_PARAMETER_POINTER_2, "level");
        environment->addParameter(SCRIPT_PARAMETER_POINTER_2, "object");
        environment->addParameter(SCRIPT_PARAMETER_VECTOR3, "initPosition");
        environment->addParameter(SCRIPT_PARAMETER_MATRIX, "initRotation");
        return environment;
    }
    void destroyEnvironment(IScriptEnvironment* environment) override { delete environment; }
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override { calls.push_back("init"); }
    // Steps leave no entry, so the contents of calls do not depend on how many steps have run.
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override { calls.push_back("exit"); }
    int32_t callFunction(IScriptEnvironment*, const char* function, const char* text) override
    {
        // Only setProperty has its text recorded: with the text "speed" the entry is
        // "setProperty:speed", while another function is stored by its name alone. The text is not
        // read in that other case, so it may be null there, but for setProperty it must be a valid
        // string.
        const bool withText = std::string(function) == "setProperty";
        calls.push_back(std::string(function) + (withText ? std::string(":") + text : std::string()));
        return 0;
    }
    // Entries stand in order of arrival and nothing here clears them.
    std::vector<std::string> calls;
};

// The deterministic clock: every pass is 20 ms.
class cFixedStepTimer : public cWin32KernelTimer {
public:
    float getDeltaSeconds() override { return 0.02f; }
};

// A kernel context with the real instance pool, graph and script system over
// a fresh data folder, and the factories a level builds its objects with.
class LevelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context has to exist before anything can be registered in it. The services are
        // members of the fixture passed by address, and TearDown() withdraws them before it
        // destroys the context.
        createKernelContext();
        files.setRootDirectory(folder.path().c_str());
        setKernelService(ClassID::FILE_MANAGER, &files);
        setKernelService(ClassID::DEPENDENCY_GRAPH, &graph);
        setKernelService(ClassID::INSTANCE_POOL, &pool);
        setKernelService(ClassID::SCRIPT_SYSTEM, &scripts);
        setKernelService(ClassID::ERROR_GEOMETRY, &errorGeometry);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelFactory(ClassID::OBJECT, createObject);
        setKernelFactory(ClassID::DUMMY_OBJECT, createDummyObject);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
        setKernelFactory(ClassID::SPACE_PARTITION_COMPONENT, createSpacePartitionComponent);
        setKernelFactory(ClassID::GEOMETRY, createGeometry);
        setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
        setKernelFactory(ClassID::LOD_DATA, createLodData);
        setKernelFactory(ClassID::LEVEL, createLevel);
        setKernelFactory(ClassID::SCRIPT_COMPONENT, createScriptComponent);
        // Render components come from the test class above, so building a model needs no graphics
        // device for them.
        setKernelFactory(ClassID::RENDER_COMPONENT, createLevelTestRender);
        // The script is handed to the resource, and the fixture keeps a plain pointer only to read
        // its calls. TearDown() does not delete it.
        script = new cRecordingScript();
        scripts.registerScriptResource(new cScriptResource(script), "recorder");
    }
    void TearDown() override
    {
        // Levels are unloaded and deleted while the services they were built with are still
        // registered. Clearing the services first would leave unload() without them.
        for (cLevel* l : levels) {
            l->unload();
            delete l;
        }
        setKernelService(ClassID::FILE_MANAGER, nullptr);
        setKernelService(ClassID::DEPENDENCY_GRAPH, nullptr);
        setKernelService(ClassID::INSTANCE_POOL, nullptr);
        setKernelService(ClassID::SCRIPT_SYSTEM, nullptr);
        setKernelService(ClassID::ERROR_GEOMETRY, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        destroyKernelContext();
    }

    void write(const std::string& name, const std::string& text) { folder.write(name, text); }
    // A level parsed from the text and kept for tear-down; not yet built.
    cLevel* levelFrom(const std::string& text)
    {
        // Every call reuses this file name, so a second call in one test replaces the first text
        // on disk.
        write("levels/test.klf", text);
        auto* level = static_cast<cLevel*>(loader.loadKlf("levels/test.klf", nullptr, nullptr));
        // A null result is returned but not stored, so TearDown() never calls unload() through a
        // null pointer. The caller has to check for it.
        if (level) levels.push_back(level);
        return level;
    }

    // Members are destroyed in reverse order: the loader goes before the services, and the folder
    // goes last, after the file manager that was rooted in it.
    cTempFolder folder;
    cWin32FileManager files;
    cDependencyGraph graph;
    cInstancePool pool;
    cScriptSystem scripts;
    cErrorGeometry errorGeometry;
    cFixedStepTimer timer;
    cLevelLoader loader;
    cRecordingScript* script = nullptr;
    // TearDown() deletes each entry, so a level may be listed only once. One that was loaded
    // without levelFrom() has to be added by hand.
    std::vector<cLevel*> levels;
};

} // namespace leveltest

// Small level texts.
namespace klftext {

// The pieces are joined as they stand, without escaping, so names and values must not contain
// characters such as & or a double quote.
inline std::string klf(const std::string& body, const char* version = "0.1")
{
    return std::string("<?xml version=\"1.0\"?>\n<level version=\"") + version + "\">\n" + body + "</level>\n";
}
inline std::string property(const std::string& key, const std::string& value)
{
    return "<property key=\"" + key + "\" value=\"" + value + "\"/>\n";
}
// Keys and values count from 0: properties(2) gives k0 = 0 and k1 = 1. With n = 0 the section is
// still written, but empty.
inline std::string properties(int n)
{
    std::string body;
    for (int i = 0; i < n; ++i) body += property("k" + std::to_string(i), std::to_string(i));
    return "<properties>\n" + body + "</properties>\n";
}
// A placeholder instance (no model) at x = index.
inline std::string placeholder(const std::string& name, float x = 0.0f, const std::string& group = "")
{
    // The group attribute is left out when no group is given. std::to_string writes six decimals,
    // so x = 3 appears as 3.000000.
    return "<instance name=\"" + name + "\"" + (group.empty() ? "" : " group=\"" + group + "\"") +
           ">\n<frame time=\"0\"><position x=\"" + std::to_string(x) + "\" y=\"0\" z=\"0\"/></frame>\n</instance>\n";
}
// placeholders(3) gives p0, p1 and p2 at x = 0, 1 and 2, so each can be found by its own name.
inline std::string placeholders(int n)
{
    std::string body;
    for (int i = 0; i < n; ++i) body += placeholder("p" + std::to_string(i), float(i));
    return "<instances>\n" + body + "</instances>\n";
}
// The attributes are pasted straight after the closing quote of the name, so a non-empty string
// must begin with a space. The frame is finished markup that follows the objectref.
inline std::string model(const std::string& name, const std::string& set, const std::string& file,
                         const std::string& attributes = "", const std::string& frame = "")
{
    return "<instance name=\"" + name + "\"" + attributes + ">\n<objectref set=\"" + set + "\" filename=\"" + file +
           "\"/>\n" + frame + "</instance>\n";
}

} // namespace klftext
