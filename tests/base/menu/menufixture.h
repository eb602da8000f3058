/*
 * Puts a real cMenu into a small world whose answers a test can predict and read back. SetUp
 * registers factories and services, then inserts the menu into a dependency graph. Unless told to
 * fail, the loader answers with a cFakeLevel holding four named buttons whose boxes sit at fixed
 * places in the view. Calls to the recording script are kept as text and several level calls as
 * plain fields, so a test drives the menu and then compares them. TearDown takes the menu down
 * while its services are still registered.
 */
#pragma once
// A kernel context with what the menu manager reaches: scripts, XML, texts,
// input, a stepped clock, a scheduler, and stand-ins for the level loader,
// the levels, the camera, the view, the renderer and the sound service.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/config/xmlprocessor.h"
#include "base/menu/menu.h"
#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/transform.h"
#include "base/text/fontmanager.h"
#include "base/text/text.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "implementation/window/iperspective.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "render/fakerender.h"
#include "script/scriptinit.h"
#include "script/scriptresource.h"
#include "script/scriptsystem.h"
#include "support/bareinput.h"
#include "support/nullrendertarget.h"
#include "support/nullsound.h"
#include "support/testfiles.h"
#include "support/stillcamera.h"

namespace menutest {

// A render component that only remembers whether it is hidden.
class cHideRecorder : public tNodeState<IRenderComponent> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    // Both matrix getters hand out the same array, which starts as the identity, so a write
    // through one pointer is seen through the other.
    float* getWorldMatrixPointer() override { return matrix; }
    void setLodData(ILodData*) override {}
    ILodData* getLodData() override { return nullptr; }
    void setLightData(cNearData*) override {}
    void setSkinData(ISkinData*) override {}
    void setDamageData(IDamageData*) override {}
    void setUvData(IUvData*) override {}
    void setHistoryComponent(cHistoryComponent*) override {}
    IRenderComponent* createSharedCopy() override { return nullptr; }
    float* getWorldMatrix() override { return matrix; }
    uint32_t getDrawKind() override { return 0; }
    void setHidden(bool flag) override { hidden = flag; }
    void setColor(float, float, float, float) override {}
    void setAlpha(float) override {}
    void toggleDrawKind() override {}

    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool hidden = false;
};

// A local box around the origin of an unmoved object, for hit areas.
class cBoxComponent : public tNodeState<ISpacePartitionComponent> {
public:
    cBoxComponent(Vector4 lo, Vector4 hi) : lo(lo), hi(hi) {}
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    void setNearData(cNearData*) override {}
    cNearData* getNearData() override { return nullptr; }
    void setNumLights(uint8_t) override {}
    void setNumPointLights(uint8_t) override {}
    // The transform is the identity, so the local box is also the box in world space and a test
    // can read hit areas straight from the corner values.
    const float* getObjectTranform() override { return world; }
    void getLocalBox(Vector4* outMin, Vector4* outMax) override
    {
        *outMin = lo;
        *outMax = hi;
    }
    void getBounds(Vector4*, Vector4*) override {}
    void getShadowBounds(Vector4*, Vector4*) override {}
    void setLocalBox(const Vector4& a, const Vector4& b) override
    {
        lo = a;
        hi = b;
    }
    void setShadowBox(const Vector4&, const Vector4&) override {}
    IRenderComponent* getRenderComponent() override { return nullptr; }
    Vector4 lo, hi;
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// Named instances in named groups; records what the menu asks of it.
class cFakeLevel : public ILevel {
public:
    // The instances map owns the objects. The members lists hold the same pointers a second time
    // and must not delete them.
    ~cFakeLevel() override
    {
        for (auto& [name, object] : instances) delete object;
    }
    void print() override {}
    void echo() override {}
    // Hiding through the level only makes a note in shown; it does not touch the render component,
    // so hidden() can give a different answer. An object that was neither hidden nor shown has no
    // entry at all.
    void hideObject(IObject* o, int32_t) override { shown[o] = false; }
    void showObject(IObject* o, int32_t) override { shown[o] = true; }
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
    void loadAll() override { ++nLoadAll; }
    void setObjectFolder(const char* f) override { objectFolder = f; }
    void setTextureFolder(const char* f) override { textureFolder = f; }
    void setRenderTargets(IRenderTarget** t) override { targets = t; }
    // Takes a list of names that ends with a null pointer and replaces the former list; a null
    // list leaves no group active. The position in the list becomes the group index, so "main",
    // "options" gives main index 0 and options index 1.
    void setActiveGroups(const char** names) override
    {
        groups.clear();
        for (const char** n = names; n && *n; ++n) groups.push_back(*n);
    }
    uint8_t getActiveGroupIndex(const char* name) override
    {
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i] == name) return uint8_t(i);
        // A group that exists in members but was not made active also ends here, because only the
        // active list is searched.
        return NO_GROUP;
    }
    // An index past the active groups turns into the empty name. Since add() puts nothing under an
    // empty name, the count is then 0.
    uint32_t getNObjectInGroup(uint8_t group) override { return uint32_t(members[groupName(group)].size()); }
    // There is no range check: i has to be below getNObjectInGroup for the same group.
    IObject* getObjectFromGroup(uint8_t group, uint32_t i) override { return members[groupName(group)][i]; }
    bool getInstancePlacement(const char* name, Vector4* position, Matrix3* rotation) override
    {
        // An unknown name leaves both outputs untouched. A known one gets the same fixed placement
        // whichever instance it is, so a test can tell that the values came from here.
        if (!instances.count(name)) return false;
        *position = Vector4(1, 2, 3, 1);
        *rotation = Matrix3::identity();
        return true;
    }
    IObject* getInstanceByName(const char* name) override
    {
        // Uses find rather than the index operator, which would add a null object under the
        // unknown name and make getInstancePlacement report it as present.
        auto it = instances.find(name);
        return it == instances.end() ? nullptr : it->second;
    }

    // An instance with a hide-recording render component, in a group.
    IObject* add(const std::string& name, const std::string& group = "")
    {
        // The level takes ownership through instances. Names must be unique within a level, as the
        // map keeps one object for each name.
        auto* object = new cObject();
        object->setObjectName(name.c_str());
        object->setComponent(OBJECT_RENDER_COMPONENT, new cHideRecorder());
        instances[name] = object;
        // Objects added without a group can be found by name but turn up in no group listing.
        if (!group.empty()) members[group].push_back(object);
        return object;
    }
    // The cast is unchecked, so it holds only for objects whose render component is the
    // cHideRecorder that add() installs.
    bool hidden(IObject* o) { return static_cast<cHideRecorder*>(o->getComponent(OBJECT_RENDER_COMPONENT))->hidden; }
    std::string groupName(uint8_t i) { return i < groups.size() ? groups[i] : ""; }

    std::map<std::string, IObject*> instances;
    std::map<std::string, std::vector<IObject*>> members;
    std::map<IObject*, bool> shown;
    std::vector<std::string> groups;
    std::string objectFolder, textureFolder;
    // Keeps the caller's pointer, not a copy of the array, so a test can compare the address
    // itself.
    IRenderTarget** targets = nullptr;
    int nLoadAll = 0;
};

class cFakeLevelLoader : public ILevelLoader {
public:
    void print() override {}
    void echo() override {}
    ILevel* loadLevel(const char* name, int32_t, int32_t, int32_t) override
    {
        // The name is noted before the failure check, so a test can still see which level was
        // asked for when loading fails.
        loaded.push_back(name);
        if (failing) return nullptr;
        auto* level = new cFakeLevel();
        // Start covers the lower left quarter of the view, options the upper right, back the middle.
        struct {
            // Corners are world coordinates, which the flat camera maps from -1..1 to 0..1. For
            // buttonOptions, 0..1 becomes view 0.5..1 on both axes, so window pixel (75, 25),
            // which is view (0.75, 0.75), lies inside it. The box of buttonStartOver has no
            // extent.
            const char* name;
            const char* group;
            float x0, y0, x1, y1;
        } const rows[] = {{"buttonStart", "main", -1, -1, 0, 0},
                          {"buttonStartOver", "main", 0, 0, 0, 0},
                          {"buttonOptions", "main", 0, 0, 1, 1},
                          {"buttonBack", "options", -0.5f, -0.5f, 0.5f, 0.5f}};
        for (const auto& row : rows) {
            IObject* object = level->add(row.name, row.group);
            object->setComponent(OBJECT_SPACE_PARTITION_COMPONENT,
                                 new cBoxComponent(Vector4(row.x0, row.y0, 0, 1), Vector4(row.x1, row.y1, 0, 1)));
        }
        // The loader keeps the pointer so that tests can reach the level through the fixture's
        // level(), and so that the destructor can delete what was not released.
        levels.push_back(level);
        return level;
    }
    void releaseLevel(ILevel* level) override
    {
        ++nReleased;
        // The slot is set to null instead of being erased. Later levels keep their index, and the
        // destructor then deletes a null pointer, which does nothing, rather than the same level
        // twice.
        for (auto& l : levels)
            if (l == level) l = nullptr;
        delete level;
    }
    ~cFakeLevelLoader() override
    {
        for (auto* l : levels) delete l;
    }
    std::vector<std::string> loaded;
    std::vector<cFakeLevel*> levels;
    int nReleased = 0;
    bool failing = false;
};

// The time the menu reads, moved by hand.
class cSteppedTimer : public cWin32KernelTimer {
public:
    // The step and the clock are independent: moving now does not change delta, so a test that
    // needs both to agree has to set both.
    float getDeltaSeconds() override { return delta; }
    float getTimeSeconds() override { return now; }
    float delta = 0.1f;
    float now = 0.0f;
};

// Identity placement and projection: world x, y in -1..1 map to view 0..1.
using cFlatCamera = tStillCamera<>;

class cFakePerspective : public tNodeState<IPerspective> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IView* setView(uint8_t, IView*) override { return nullptr; }
    uint8_t getViewSlot(IView*) override { return 0; }
    void getViewPosition(uint8_t, int16_t&, int16_t&) override {}
    void getViewSize(uint8_t, uint16_t&, uint16_t&) override {}
    void setViewFocus(uint8_t) override {}
    uint8_t setViewFocus(IView*) override { return 0; }
    void setWindowMode(int32_t) override {}
    void setWindowPosition(int32_t, int32_t) override {}
    void setWindowSize(uint16_t, uint16_t) override {}
    // The window has the same size as cFakeView, so window pixels and view pixels coincide and no
    // scaling enters the mouse positions.
    uint16_t getWindowWidth() override { return 100; }
    uint16_t getWindowHeight() override { return 100; }
    void setWindowVisible(bool) override {}
    void setCursor(ICursor*) override {}
    void onActivate() override {}
    void onDeactivate() override {}
};

// A 100 x 100 view filling a 100 x 100 window: window pixel (x, y) is view (x / 100, 1 - y / 100).
class cFakeView : public IView {
public:
    cFakeView()
    {
        width = 100;
        height = 100;
    }
    void setPerspective(IPerspective*) override {}
    IRenderTarget* getRenderTarget() override { return target; }
    // The perspective is a member of the view, so the pointer is good for as long as the view
    // lives and must not be deleted by the receiver.
    IPerspective* getPerspective() override { return &perspective; }
    void setScriptComponent(IScriptComponent*) override {}
    IScriptComponent* getScriptComponent() override { return nullptr; }
    cFakePerspective perspective;
    IRenderTarget* target = nullptr;
};

// Keeps every fade value in call order, so a test can check the course of a fade and not just its
// end. The fixture does not register it; a test that wants it does so itself.
class cFadeRender : public rendertest::cRecordingRender {
public:
    void setFade(float value) override { fades.push_back(value); }
    std::vector<float> fades;
};

class cFakeSound : public cNullSound {
public:
    void setVolume(float volume, int32_t kind, const char*) override
    {
        // Only the global volume is stored; other kinds are dropped. getVolume ignores its kind
        // and answers with the global value, which starts at 0.8.
        if (kind == VOLUME_GLOBAL) global = volume;
    }
    float getVolume(int32_t) override { return global; }
    void playSound(const char* cue) override { played.push_back(cue); }
    void playMusic(const char* name, bool) override { music.push_back(name); }
    float global = 0.8f;
    std::vector<std::string> played, music;
};

// A script for menus: records "function(text)" and answers what the test set
// for the function (0 otherwise); its environment has a page-style parameter set.
class cRecordingScript : public IScript {
public:
    void print() override {}
    void echo() override {}
    uint32_t getNumBlockers() override { return 0; }
    uint32_t getNumDependents() override { return 0; }
    int32_t getBlocker(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    int32_t getDependent(uint32_t) override { return SCRIPT_DEPENDENCY_UNSUPPORTED; }
    // Every component gets its own environment with the same six parameters: three pointers, an
    // integer, a float and a text. The caller gives it back through destroyEnvironment.
    IScriptEnvironment* createEnvironment() override
    {
        auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        environment->addParameter(SCRIPT_PARAMETER_POINTER_11, "node");
        environment->addParameter(SCRIPT_PARAMETER_POINTER_11, "level");
        environment->addParameter(SCRIPT_PARAMETER_POINTER_11, "menuScriptComponent");
        environment->addParameter(SCRIPT_PARAMETER_INT32, "score");
        environment->addParameter(SCRIPT_PARAMETER_FLOAT, "speed");
        environment->addParameter(SCRIPT_PARAMETER_TEXT, "name");
        return environment;
    }
    void destroyEnvironment(IScriptEnvironment* environment) override { releaseKernelObject(environment); }
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment*) override {}
    void step(IScriptEnvironment*) override {}
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char* function, const char* text) override
    {
        // The text is stored exactly as passed, quotes included: function enter with text 'a' is
        // kept as enter('a'). A null text becomes an empty pair of brackets, because a std::string
        // must not be built from null.
        calls.push_back(std::string(function) + "(" + (text ? text : "") + ")");
        // The answer depends on the function name alone, not on the text, so one entry for clicked
        // serves the items a, b and c alike.
        auto it = answers.find(function);
        return it == answers.end() ? 0 : it->second;
    }
    std::vector<std::string> calls;
    std::map<std::string, int32_t> answers;
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working folder belongs to the whole process, so it is saved here and put back in
        // TearDown; otherwise later tests would start in the data folder.
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(sourceDir() + "/data");
        // The context has to exist before factories and services can be registered in it.
        createKernelContext();
        initScript();
        setKernelFactory(ClassID::XML_PROCESSOR, createXmlProcessor);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
        setKernelFactory(ClassID::TEXT, createText);
        setKernelService(ClassID::FONT_MANAGER, fonts = new cFontManager());
        setKernelService(ClassID::INPUT, &input);
        setKernelService(ClassID::KERNEL_TIMER, &timer);
        setKernelService(ClassID::LEVEL_LOADER, &loader);
        setKernelService(ClassID::SCHEDULER, &scheduler);
        // Kept as a plain pointer so tests can read calls and set answers. The fixture does not
        // delete it; it is handed to the script resource below under the name that menu XML uses
        // in its script attribute.
        recording = new cRecordingScript();
        kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)
            ->registerScriptResource(new cScriptResource(recording), "recordingScript");
        // createMenu returns a base type, and the casts go down to cMenu without a check at run
        // time, so it must really deliver a cMenu.
        menu = static_cast<cMenu*>(static_cast<tNodeState<IInputComponent>*>(createMenu()));
        menu->setCamera(&camera);
        menu->setView(&view);
        // Comes after the services, camera and view are set. A service registered later may need a
        // remove and a new insert before the menu uses it, as the outline test does with its
        // render manager.
        menu->insert(&graph, 0);
    }
    void TearDown() override
    {
        // The menu leaves the graph before it is deleted, and unloads first, while the loader and
        // the script system can still be reached. The check allows for a SetUp that stopped early.
        if (menu) {
            menu->unload();
            menu->remove(&graph);
            delete menu;
        }
        for (IScriptComponent* c : gameScripts) releaseKernelObject(c);
        // SetUp registers neither a renderer nor a sound service. Clearing them here keeps the
        // context from holding a pointer to an object that lived only inside a test.
        setKernelService(ClassID::RENDER, nullptr);
        setKernelService(ClassID::SOUND, nullptr);
        setKernelService(ClassID::INPUT, nullptr);
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        setKernelService(ClassID::LEVEL_LOADER, nullptr);
        setKernelService(ClassID::SCHEDULER, nullptr);
        setKernelService(ClassID::FONT_MANAGER, nullptr);
        // Deleted only after its service entry is cleared, so the context does not point at a dead
        // font manager.
        delete fonts;
        shutdownScript();
        destroyKernelContext();
        std::filesystem::current_path(previousFolder);
    }

    // A script component of the recording script, as a game's menu script.
    IScriptComponent* makeGameScript()
    {
        auto* component = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
        component->setResource(kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)->getScriptResource("recordingScript"));
        // The fixture releases the component in TearDown, after the menu is deleted, so a test
        // must not release it itself.
        gameScripts.push_back(component);
        return component;
    }
    // Loads the sample menu and shows its main page.
    void loadSample()
    {
        menu->loadXml("menu/menu.xml");
        menu->load();
        // The argument is script text, so the page name needs its own single quotes inside the C++
        // string.
        menu->runCommand("setPage", "'main'");
    }
    // The first level loaded. It is null before any load and again once that level is released,
    // since releaseLevel empties the slot.
    cFakeLevel* level() { return loader.levels.empty() ? nullptr : loader.levels[0]; }
    // Searches the pages in order and returns the first item with this id, or null. The pointer
    // leads into the page's own item array, so it is the same address that activeItem and
    // selectedItem are compared with.
    cMenu::tItem* item(const char* id)
    {
        for (uint8_t p = 0; p < menu->getNPage(); ++p) {
            cMenu::tPage* page = menu->getPage(p);
            for (uint8_t i = 0; i < page->nItem; ++i) {
                const char* own = page->items[i].node->getPropertyString("id");
                // Items without an id give null here and are skipped before the string is built.
                if (own && std::string(own) == id) return &page->items[i];
            }
        }
        return nullptr;
    }
    // Writes files into a temporary folder and returns the path of the first.
    std::string write(const std::string& name, const std::string& text) { return folder.write(name, text); }

    std::filesystem::path previousFolder;
    cTempFolder folder;
    cDependencyGraph graph;
    cBareInput input;
    cSteppedTimer timer;
    cFakeLevelLoader loader;
    cScheduler scheduler;
    cFlatCamera camera;
    cFakeView view;
    cFontManager* fonts = nullptr;
    cRecordingScript* recording = nullptr;
    cMenu* menu = nullptr;
    std::vector<IScriptComponent*> gameScripts;
};

} // namespace menutest
