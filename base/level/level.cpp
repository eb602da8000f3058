/*
 * Reads a level from an XML document in small steps, keeps what it makes and can write it back.
 * load checks the root and picks the first section; loadStep, driven by resolve or loadAll, then
 * reads elements until completeLoading runs. New objects enter proxies for render targets, space
 * partition and dependency graph, which pass them on when flushed. Loaded models sit in the
 * objects list, and instances refer to them by pooled id. Render targets, the space partition
 * manager and active groups have to be set before reading starts, since elements are matched and
 * registered as they are read.
 */
#include "base/level/level.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>
#include <strings.h>

#include "base/config/configfile.h"
#include "base/level/kbfloader.h"
#include "base/level/levelloaderproxies.h"
#include "base/resource/tightpackedgeometry.h"
#include "base/scene/animcurve.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/history.h"
#include "base/object/objecttreecomponent.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/igraph.h"
#include "implementation/base/iinstancepool.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/iparticleemitter.h"
#include "implementation/base/ipolygonemitter.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/physics/geometryphysicscalls.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/ianimatedcamera.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "base/resource/materialmanager.h"
#include "kernel/win32/filemanager.h"
#include "script/scriptsystem.h"
#include "script/scriptcomponentmaker.h"

namespace {

// The position of a text here becomes levelVersion, and readRotation uses that number to pick its
// row of attribute names below. A new version therefore needs an entry in both tables, at the same
// position.
const char* const VERSIONS[cLevel::NUM_VERSIONS] = {"0.01a", "0.1"};
const char* const ROTATION_NAMES[cLevel::NUM_VERSIONS][9] = {
    {"11", "12", "13", "21", "22", "23", "31", "32", "33"},
    {"_11", "_12", "_13", "_21", "_22", "_23", "_31", "_32", "_33"},
};
// Section and element names are looked up with the same SECTION_ number, so both tables must keep
// the same order. It is also the reading order: a level script named in the properties exists
// before instances announce their scripts to it, and lights are counted before placeTarget hands
// the counts on.
const char* const SECTION_NAMES[4] = {"properties", "cameras", "lights", "instances"};
const char* const ELEMENT_NAMES[4] = {"property", "camera", "light", "instance"};
constexpr float DEGREES_TO_RADIANS = 0.017453292f;
constexpr uint32_t NO_OBJECT = IInstancePool::NO_OBJECT;
// Texts built from level data never grow past this; longer ones are refused.
constexpr size_t MAX_PATH_TEXT = 512;

// The service is looked up on each call and not cached, and it may be null. Callers test the
// result before use; the same holds for the script system and the kernel graph below.
IInstancePool* instancePool()
{
    return kernelService<IInstancePool>(ClassID::INSTANCE_POOL);
}

cScriptSystem* scriptSystem()
{
    return kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
}

cDependencyGraph* kernelGraph()
{
    return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
}

// Owns the text in target: the old one is freed before the new one is copied, so text must not
// point into the old target. Null clears the target.
void replaceText(char*& target, const char* text)
{
    delete[] target;
    target = text ? duplicateString(text) : nullptr;
}

// set + "/" + file name (the file name alone without a set), cut at the
// first ".kmf" or ".kbf".
std::string modelKey(const char* set, const char* fileName)
{
    // With the set "/props" and the file "crate.kmf" the text is "/props/crate.kmf" and the key
    // becomes "/props/crate". A null file name counts as empty, so a key can end in a slash.
    std::string key = set ? std::string(set) + "/" + (fileName ? fileName : "") : std::string(fileName ? fileName : "");
    const size_t kmf = key.find(".kmf");
    const size_t kbf = key.find(".kbf");
    // find returns npos, the largest size_t, when nothing matches. The smaller of the two is
    // therefore the earlier match, or npos when the text holds neither extension.
    const size_t cut = kmf < kbf ? kmf : kbf;
    if (cut != std::string::npos) key.resize(cut);
    return key;
}

// A reference in a level file names a file below the model folder; a ".."
// step would let the file reach anywhere on the machine.
bool leavesFolder(const char* text)
{
    if (!text) return false;
    for (const char* p = text; *p; ++p) {
        // The two dots count when they fill a whole path step: "a/../b" and ".." are refused,
        // while "a..b" and "..x" pass. Both kinds of slash separate steps.
        const bool atStart = p == text || p[-1] == '/' || p[-1] == '\\';
        if (atStart && p[0] == '.' && p[1] == '.' && (p[2] == '\0' || p[2] == '/' || p[2] == '\\')) return true;
    }
    return false;
}

std::string cutModelExtension(const char* name)
{
    return modelKey(nullptr, name);
}

} // namespace

cLevel::cLevel()
{
    classId = ClassID::LEVEL;
    // The graph proxy lives as long as the level, unlike the render target and space partition
    // proxies, so the code below uses it without a null test.
    graphProxy = new cLevelLoaderDependencyGraph();
    // The folders are heap copies because setKmfFolder and setKbfFolder free the old text with
    // delete[] before they store a new one.
    kmfFolder = duplicateString("objects");
    kbfFolder = duplicateString("objects");
}

cLevel::~cLevel()
{
    // The pending tasks carry this level as their user data, so they have to leave the scheduler
    // before the level's memory goes.
    removeDestroyTasks();
    if (document) releaseKernelObject(document);
    for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) delete proxy;
    delete[] renderTargetList;
    delete graphProxy;
    delete spacePartitionProxy;
    delete[] kmfFolder;
    delete[] kbfFolder;
    // A level deleted without unload still frees its own records.
    for (tProperty& p : properties) {
        delete[] p.key;
        delete[] p.value;
    }
    freeGroups();
    for (tScriptRecord& r : scripts) delete[] r.name;
    for (tGraphInstance& g : graphs) {
        releaseKernelObject(g.graph);
        delete[] g.name;
    }
    for (tPlaceholder* p : placeholders) {
        delete[] p->name;
        delete p;
    }
}

// ---------------------------------------------------------------------------
// Stepped loading

bool cLevel::load(IXmlProcessor* newDocument)
{
    static const char* method = "cLevel::load";
    // The same document may be passed again. It is released here only when a different one takes
    // its place.
    if (document && document != newDocument) releaseKernelObject(document);
    document = newDocument;
    loadState = NOT_LOADING;
    loadingSection = SECTION_DONE;
    // The sections hold node pointers into the old document, so they are cleared before the new
    // one is looked at.
    for (tSection& s : sections) s = tSection();
    IXmlProcessor::IXmlNode* root = document ? document->getRootNode() : nullptr;
    loadFailure.clear();
    if (!root || !root->getName() || std::strcmp(root->getName(), "level") != 0) {
        loadFailure = root && root->getName()
                          ? std::string("its root element is <") + root->getName() + ">, not <level>"
                          : "it has no root element";
        if (document) releaseKernelObject(document);
        document = nullptr;
        return false;
    }
    const char* version = root->getPropertyString("version");
    uint32_t index = NUM_VERSIONS;
    for (uint32_t i = 0; version && i < NUM_VERSIONS; ++i)
        if (std::strcmp(version, VERSIONS[i]) == 0) index = i;
    KASSERT(MODULE_BASE, method, index < cLevel::NUM_VERSIONS);
    // With an unknown version text levelVersion keeps its former value, and the rotation names are
    // picked by that.
    if (index < NUM_VERSIONS) levelVersion = index;

    for (uint8_t s = 0; s < 4; ++s) {
        sections[s].node = root->getChild(SECTION_NAMES[s]);
        sections[s].count = sections[s].node ? sections[s].node->getNChilds() : 0;
    }
    // Loading starts at the first section that is present. With only lights and instances in the
    // file, s reaches 2 and the two earlier sections are passed over. An empty section still
    // counts as present.
    for (uint8_t s = 0; s < 4; ++s) {
        if (!sections[s].node) continue;
        loadingSection = s;
        loadState = LOADING;
        return true;
    }
    loadFailure = "it has no properties, cameras, lights or instances section";
    return false;
}

void cLevel::setLoadedCallback(tLevelLoadedCallback callback, void* userData)
{
    loadedCallback = callback;
    loadedUserData = userData;
}

void cLevel::setLoadFailedCallback(tLevelLoadedCallback callback, void* userData)
{
    failedCallback = callback;
    failedUserData = userData;
}

// Ends loading as failed. A reason already noted is kept, so the first cause is the one reported.
// Setting loadingSection to SECTION_DONE makes a loadStep that is still running return at its next
// check. The callback runs last, when the level's state is already final.
void cLevel::failLoading(const char* reason)
{
    loadState = LOAD_FAILED;
    loadingSection = SECTION_DONE;
    if (reason && loadFailure.empty()) loadFailure = reason;
    if (failedCallback) failedCallback(this, failedUserData);
}

// The level keeps the pointer and writes through it during later steps, so the float must outlive
// the loading or be replaced with null here.
void cLevel::setProgressTarget(float* target)
{
    progressTarget = target;
    if (progressTarget) *progressTarget = 0.0f;
}

// Does one step of loading per call, so a long level is spread over many calls. The return value
// is true even when loading failed; loadState tells the outcome.
bool cLevel::resolve()
{
    if (loadState == LOADING) loadStep();
    validate();
    return true;
}

// Blocks until loading has ended, whether it completed or failed, by running the same steps that
// resolve takes one at a time. The log line gives the start time and the time taken.
void cLevel::loadAll()
{
    const uint64_t start = getPerformanceTime();
    while (loadState == LOADING) loadStep();
    KLOG_DBG(MODULE_BASE, "cLevel::loadAll", DBG_PROFILER, "%llu %llu", (unsigned long long)start,
             (unsigned long long)(getPerformanceTime() - start));
}

// Reads up to ELEMENTS_PER_STEP elements. The section number is checked before each read because
// readElement may have finished the last section; going on would index the sections with
// SECTION_DONE. The step that ends loading writes no progress, and its end is told by the loaded
// callback instead.
void cLevel::loadStep()
{
    for (uint32_t i = 0; i < ELEMENTS_PER_STEP; ++i) {
        if (loadingSection == SECTION_DONE) return;
        readElement();
    }
    if (loadingSection == SECTION_DONE) return;
    writeProgress();
}

void cLevel::readElement()
{
    // An element whose name does not fit its section is skipped but still counted as done, so
    // foreign elements cannot stall the loading.
    tSection& section = sections[loadingSection];
    if (section.done < section.count) {
        IXmlProcessor::IXmlNode* node = section.node->getChild(section.done);
        const char* name = node ? node->getName() : nullptr;
        if (name && std::strcmp(name, ELEMENT_NAMES[loadingSection]) == 0) {
            switch (loadingSection) {
            case SECTION_PROPERTIES: readProperty(node); break;
            case SECTION_CAMERAS: readCamera(node); break;
            case SECTION_LIGHTS: readLight(node); break;
            case SECTION_INSTANCES: readInstance(node); break;
            default: break;
            }
        }
    }
    // Counting up before the comparison lets an empty section end too: with count 0, done becomes
    // 1 and the next section starts.
    ++section.done;
    if (section.done >= section.count) nextSection();
}

// Moves on to the next section that exists in the file. When none is left, loading is complete.
void cLevel::nextSection()
{
    for (uint8_t s = uint8_t(loadingSection + 1); s < SECTION_DONE; ++s) {
        if (!sections[s].node) continue;
        loadingSection = s;
        return;
    }
    completeLoading();
}

// The state changes to LOADED before the proxies are flushed and before the callback runs, so code
// called from here already sees a finished level. Everything held back while the level was read
// reaches the real render targets, space partition and dependency graph at this point.
void cLevel::completeLoading()
{
    loadingSection = SECTION_DONE;
    loadState = LOADED;
    for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) proxy->flush();
    if (spacePartitionProxy) spacePartitionProxy->commitChanges();
    graphProxy->flush();
    if (loadedCallback) loadedCallback(this, loadedUserData);
}

void cLevel::writeProgress()
{
    // The divisor leaves out one element for each section that has elements. With sections of 3
    // and 5 elements total is 2 + 4 = 6; after 3 and 2 of them are read the terms are 0.5 and
    // 0.33, and the progress is about 0.83.
    uint32_t total = 0;
    for (const tSection& s : sections)
        if (s.count) total += s.count - 1;
    float sum = 0.0f;
    for (const tSection& s : sections) {
        if (!s.count) continue;
        // With single-element sections total is 0. The division then gives NaN for 0 / 0, which
        // becomes 0, or infinity for 1 / 0, which is cut to 1. Doubles are used, so no integer
        // division by zero takes place.
        float term = float(double(s.done) / double(total));
        if (std::isnan(term)) term = 0.0f;
        if (term < 0.0f) term = 0.0f;
        if (term > 1.0f) term = 1.0f;
        sum += term;
    }
    if (std::isnan(sum)) sum = 0.0f;
    if (sum < 0.0f) sum = 0.0f;
    if (sum > 1.0f) sum = 1.0f;
    if (progressTarget) *progressTarget = sum;
}

// Hands on what the proxies gathered, but not while the level is being built: then it stays
// collected for completeLoading, which flushes everything together.
void cLevel::flushProxies()
{
    if (building()) return;
    for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) proxy->flush();
    if (spacePartitionProxy) spacePartitionProxy->commitChanges();
    graphProxy->flush();
}

// ---------------------------------------------------------------------------
// Sections

void cLevel::setLevelPointer(IScriptComponent* component)
{
    IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
    // The cast moves the pointer to the ILevel part of the object, whose address can differ from
    // this. A script without a "level" parameter is left as it is.
    if (environment && environment->hasParameter("level")) environment->setPointer("level", static_cast<ILevel*>(this));
}

IScriptComponent* cLevel::makeScriptComponent(const char* scriptName)
{
    IScriptComponent* component = makeRegisteredScriptComponent(scriptName, "cLevel::makeScriptComponent");
    if (!component) return nullptr;
    setLevelPointer(component);
    return component;
}

void cLevel::readProperty(IXmlProcessor::IXmlNode* node)
{
    static const char* method = "cLevel::readProperty";
    const char* key = node->getPropertyString("key");
    const char* value = node->getPropertyString("value");
    // A property is stored before it is looked at, even a script property that is ignored below,
    // because saveToKlf writes back this list.
    properties.push_back(tProperty{key ? duplicateString(key) : nullptr, value ? duplicateString(value) : nullptr});
    cScriptSystem* system = scriptSystem();
    char text[2 * MAX_PATH_TEXT];
    // The script property makes the level script. When no component can be made levelScript stays
    // null, properties keep being stored without being sent, and a later script property gets
    // another chance.
    if (key && std::strcmp(key, "script") == 0) {
        if (levelScript) {
            KLOG_WRN(MODULE_BASE, method, "Level script component already created, <%s> ignored!", value ? value : "");
            return;
        }
        if (!value) return;
        levelScript = makeScriptComponent(value);
        if (!levelScript) return;
        levelScript->insert(graphProxy, 1);
        // What came before the script element waited for it.
        for (size_t i = 0; i + 1 < properties.size(); ++i) {
            // The script property was pushed last, so the loop stops one short of it. With three
            // properties ahead of it the list has four entries, and entries 0 to 2 are sent in
            // file order.
            std::snprintf(text, sizeof(text), "%s %s", properties[i].key ? properties[i].key : "",
                          properties[i].value ? properties[i].value : "");
            if (system) system->callFunction(levelScript, "setProperty", text);
        }
        return;
    }
    if (levelScript && system) {
        // The script gets key and value as one text with a blank between them, such as "fog 0.5".
        // snprintf cuts the text where it exceeds the buffer.
        std::snprintf(text, sizeof(text), "%s %s", key ? key : "", value ? value : "");
        system->callFunction(levelScript, "setProperty", text);
    }
}

void cLevel::readCamera(IXmlProcessor::IXmlNode* node)
{
    const char* type = node->getPropertyString("type");
    const char* name = node->getPropertyString("name");
    // The file holds degrees and the cameras take radians: 90 becomes about 1.571.
    const float fov = node->getPropertyFloat("fov") * DEGREES_TO_RADIANS;
    if (!type) return;
    ICamera* camera = nullptr;
    if (std::strcmp(type, "animated") == 0) {
        auto* animated = createKernelObject<IAnimatedCamera>(ClassID::ANIMATED_CAMERA);
        if (!animated) return;
        animated->setFov(fov);
        // Fresh keys: the file describes the whole path.
        if (auto* curve = createKernelObject<cAnimCurve>(ClassID::ANIM_CURVE)) {
            // Channels 0 to 2 of the curve take the position and 3 to 5 the rotation. A frame may
            // have one without the other; then just those three channels get a key at its time.
            for (uint32_t i = 0; i < node->getNChilds(); ++i) {
                IXmlProcessor::IXmlNode* frame = node->getChild(i);
                if (!frame->getName() || std::strcmp(frame->getName(), "frame") != 0) continue;
                const float time = frame->getPropertyFloat("time");
                if (IXmlProcessor::IXmlNode* p = frame->getChild("position")) {
                    curve->addControlPoint(0, time, p->getPropertyFloat("x"));
                    curve->addControlPoint(1, time, p->getPropertyFloat("y"));
                    curve->addControlPoint(2, time, -p->getPropertyFloat("z"));
                }
                if (IXmlProcessor::IXmlNode* r = frame->getChild("rotation")) {
                    curve->addControlPoint(3, time, r->getPropertyFloat("x"));
                    curve->addControlPoint(4, time, r->getPropertyFloat("y"));
                    curve->addControlPoint(5, time, r->getPropertyFloat("z"));
                }
            }
            cAnimCurve* old = animated->getAnimCurve();
            animated->setAnimCurve(curve);
            // The replaced curve is released after the new one is set, so the camera does not
            // point at a released curve in between.
            if (old && old != curve) releaseKernelObject(old);
        }
        camera = animated;
    } else if (std::strcmp(type, "fixed") == 0) {
        auto* fixed = createKernelObject<ICameraFixed>(ClassID::CAMERA_FIXED);
        if (!fixed) return;
        fixed->setFov(fov);
        // A fixed camera has no time line: each frame overwrites the one before, so the last
        // position and the last rotation in the file count.
        for (uint32_t i = 0; i < node->getNChilds(); ++i) {
            IXmlProcessor::IXmlNode* frame = node->getChild(i);
            if (!frame->getName() || std::strcmp(frame->getName(), "frame") != 0) continue;
            if (IXmlProcessor::IXmlNode* p = frame->getChild("position")) {
                const Vector4 position(p->getPropertyFloat("x"), p->getPropertyFloat("y"), p->getPropertyFloat("z"),
                                       1.0f);
                fixed->setPosition(&position);
            }
            if (IXmlProcessor::IXmlNode* r = frame->getChild("rotation")) {
                const Vector3 angles(r->getPropertyFloat("x"), r->getPropertyFloat("y"), r->getPropertyFloat("z"));
                fixed->setRotationAngles(&angles);
            }
        }
        camera = fixed;
    } else {
        return;
    }
    cameras.push_back(camera);
    // The camera object does not keep the file's attributes for saving, so a copy of the element
    // is stored for saveToKlf. It is made once the camera exists, which means elements with an
    // unknown type are not written back.
    keepElement(SECTION_CAMERAS, node);
    if (cameraContainer) {
        uint8_t binding = cCameraContainer::DEFAULT_INPUT;
        auto* input = kernelService<IInput>(ClassID::INPUT);
        // A camera without an input component keeps DEFAULT_INPUT as its binding. One that has a
        // component is registered with the input service, and unload takes that registration back.
        if (input && camera->getInputComponent()) binding = input->registerInputComponent(camera->getInputComponent(), 0);
        cameraContainer->registerCamera(camera, binding, name ? name : "");
    }
    // Cameras go straight into the kernel's graph and not into the proxy, so they take part in it
    // while the level is still loading.
    if (cDependencyGraph* graph = kernelGraph()) camera->insert(graph, 1);
}

// No light object is made here. The lights are counted, and placeTarget passes the counts to each
// space partition component. The counters stop at 255 so that the byte does not wrap to 0;
// elements beyond that are still kept for saving.
void cLevel::readLight(IXmlProcessor::IXmlNode* node)
{
    const char* type = node->getPropertyString("type");
    if (!type) return;
    const bool point = std::strcmp(type, "Point") == 0, distant = std::strcmp(type, "Distant") == 0;
    if (point && nPointLight < 255) ++nPointLight;
    if (distant && nDistantLight < 255) ++nDistantLight;
    if (point || distant) keepElement(SECTION_LIGHTS, node);
}

namespace {

// Copies attributes, text and children from one document to another, going down recursively. Each
// attribute is read and written by its own type, so the copy keeps a float as a float; types
// without a case of their own go over as strings.
void copyElement(IXmlProcessor::IXmlNode* from, IXmlProcessor::IXmlNode* to)
{
    for (uint16_t i = 0; i < from->getNProperties(); ++i) {
        const char* name = from->getPropertyName(i);
        const char* type = from->getPropertyType(i);
        if (!name || !type) continue;
        if (std::strcmp(type, "bool") == 0)
            to->setPropertyBool(name, from->getPropertyBool(name));
        else if (std::strcmp(type, "float") == 0)
            to->setPropertyFloat(name, from->getPropertyFloat(name));
        else if (std::strcmp(type, "integer") == 0)
            to->setPropertyInt(name, from->getPropertyInt(name));
        else
            to->setPropertyString(name, from->getPropertyString(name));
    }
    if (from->getText()) to->setText(from->getText());
    for (uint32_t i = 0; i < from->getNChilds(); ++i) {
        IXmlProcessor::IXmlNode* child = from->getChild(i);
        if (!child || !child->getName()) continue;
        if (IXmlProcessor::IXmlNode* copy = to->addChild(child->getName())) copyElement(child, copy);
    }
}

} // namespace

// The small document is made on first use, with one child for cameras and one for lights. Just
// these two sections may be passed: for another one getChild finds no node and nothing is kept.
void cLevel::keepElement(uint8_t section, IXmlProcessor::IXmlNode* node)
{
    if (!keptElements) {
        keptElements = std::make_unique<cXmlProcessor>();
        IXmlProcessor::IXmlNode* root = keptElements->setRootNode("kept");
        root->addChild(SECTION_NAMES[SECTION_CAMERAS]);
        root->addChild(SECTION_NAMES[SECTION_LIGHTS]);
    }
    IXmlProcessor::IXmlNode* kept = keptElements->getRootNode()->getChild(SECTION_NAMES[section]);
    if (IXmlProcessor::IXmlNode* copy = kept ? kept->addChild(node->getName()) : nullptr) copyElement(node, copy);
}

// An instance element is one of three things: with a graphref it loads a graph, with an objectref
// it places a model, and with neither it becomes a placeholder, a named spot with a position and
// rotation. A graphref wins when both are present.
void cLevel::readInstance(IXmlProcessor::IXmlNode* node)
{
    static const char* method = "cLevel::readInstance";
    const char* name = node->getPropertyString("name");
    if (!name) name = "";
    const char* groupName = node->getPropertyString("group");
    int32_t group = -1;
    // An element without a group is read whatever groups are active. One with a group is read when
    // the group is active; otherwise it is skipped, unless the joker is set, in which case the
    // group is added. addNewActiveGroup also returns -1 when the limit is reached, and then the
    // element is skipped.
    if (groupName) {
        group = findGroup(groupName);
        if (group < 0) {
            if (!joker) return;
            group = addNewActiveGroup(groupName);
            if (group < 0) return;
        }
    }

    if (IXmlProcessor::IXmlNode* ref = node->getChild("graphref")) {
        const char* set = ref->getPropertyString("set");
        const char* fileName = ref->getPropertyString("filename");
        if (!fileName) return;
        if (leavesFolder(set) || leavesFolder(fileName)) {
            KLOG_ERR(MODULE_BASE, method, "Graph reference outside the model folder refused: <%s>", fileName);
            return;
        }
        char path[MAX_PATH_TEXT];
        // With the folder "objects", the set "/town" and the file "roads" the path is
        // "objects/town/roads.kgf". No slash is put between folder and set, so the set brings its
        // own, as the sets written by saveToKlf do.
        const char* format = std::strstr(fileName, ".kgf") ? "%s%s/%s" : "%s%s/%s.kgf";
        if (std::snprintf(path, sizeof(path), format, kmfFolder ? kmfFolder : "", set ? set : "", fileName) >=
            int(sizeof(path))) {
            KLOG_ERR(MODULE_BASE, method, "Graph path too long: <%s>", fileName);
            return;
        }
        auto* loader = kernelService<IGraphLoader>(ClassID::GRAPH_LOADER);
        IGraph* graph = loader ? loader->load(path) : nullptr;
        if (!graph) return;
        graphs.push_back(tGraphInstance{graph, duplicateString(name), group});
        if (IGraphShapeComponent* shape = graph->getShape()) {
            if (IObject* object = shape->getObject()) {
                auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT));
                for (cLevelLoaderRenderTarget* proxy : renderTargetProxies)
                    if (render) proxy->addRenderComponent(render);
            }
            // Inserting into the proxy instead of the kernel's graph holds the shape back until
            // the loading is complete.
            shape->insert(graphProxy, 1);
        }
        return;
    }

    if (IXmlProcessor::IXmlNode* ref = node->getChild("objectref")) {
        const char* set = ref->getPropertyString("set");
        const char* fileName = ref->getPropertyString("filename");
        if (!fileName) return;
        if (leavesFolder(set) || leavesFolder(fileName)) {
            KLOG_ERR(MODULE_BASE, method, "Model reference outside the model folder refused: <%s>", fileName);
            return;
        }
        const bool dynamic = node->getPropertyBool("dynamic");
        const bool flipped = node->getPropertyBool("flipped");
        uint32_t collisionId = NO_OBJECT;
        if (dynamic) {
            // The collision model stands beside the drawn one: "crate.kmf" leads to
            // "crate_coll.kmf", and "crate" to "crate_coll". For an instance that is not dynamic
            // collisionId stays NO_OBJECT.
            std::string collision = fileName;
            const size_t dot = collision.find(".kmf");
            if (dot != std::string::npos)
                collision.insert(dot, "_coll");
            else
                collision += "_coll";
            collisionId = loadObject(collision.c_str(), set);
        }
        const uint32_t pooledId = loadObject(fileName, set);
        if (pooledId == NO_OBJECT) return;
        IObject* instance = createInstanceInternal(pooledId, name, nextInstanceId++, group, dynamic, collisionId, nullptr);
        if (!instance) return;
        // The script has to be attached before the frames are read, because placeTarget writes
        // initPosition and initRotation into the script's environment.
        createObjectScript(instance, scriptNameOf(pooledId));
        for (uint32_t i = 0; i < node->getNChilds(); ++i) {
            IXmlProcessor::IXmlNode* frame = node->getChild(i);
            if (frame->getName() && std::strcmp(frame->getName(), "frame") == 0) readInstanceFrame(instance, frame, flipped);
        }
        return;
    }

    auto* object = createKernelObject<IObject>(ClassID::OBJECT);
    if (!object) return;
    // The record is allocated on its own, and the list holds pointers to it. The transform is
    // given the addresses of its position and rotation, which must not move when the list grows.
    auto* placeholder = new (std::nothrow) tPlaceholder{object, group, duplicateString(name),
                                                         Vector4(0.0f, 0.0f, 0.0f, 1.0f), Matrix3::identity()};
    if (!placeholder) {
        releaseKernelObject(object);
        return;
    }
    object->setObjectName(name);
    if (ITransform* transform = object->getTransform()) {
        // From here on transform updates write into the record, so getPlaceholderTransform and
        // saveToKlf can read the current place without asking the object. unload has to unregister
        // both pointers before it frees the record.
        transform->registerUpdatePointer(&placeholder->position, UPDATE_WORLD_TRANSLATION);
        transform->registerUpdatePointer(&placeholder->rotation, UPDATE_WORLD_ROTATION);
        transform->setPosition(Vector4(0.0f, 0.0f, 0.0f, 1.0f));
        transform->setRotation(Matrix3::identity());
        transform->update();
    }
    placeholders.push_back(placeholder);
    // The group stores a position in the placeholders list. It stays valid because single
    // placeholders are not removed; unload clears the list and the groups in the same run.
    if (group >= 0) groups[size_t(group)].placeholders.push_back(uint32_t(placeholders.size() - 1));
    for (uint32_t i = 0; i < node->getNChilds(); ++i) {
        IXmlProcessor::IXmlNode* frame = node->getChild(i);
        if (frame->getName() && std::strcmp(frame->getName(), "frame") == 0) readPlaceholderFrame(*placeholder, frame);
    }
}

Matrix3 cLevel::readRotation(IXmlProcessor::IXmlNode* frame)
{
    IXmlProcessor::IXmlNode* rotation = frame->getChild("rotation");
    if (!rotation) return Matrix3::identity();
    if (levelVersion >= NUM_VERSIONS) {
        KASSERT_FAILED(MODULE_BASE, "cLevel::readRotation");
        return Matrix3::identity();
    }
    // The row of names fits the version of the file: the first entry is "11" in version 0.01a and
    // "_11" in 0.1.
    const char* const* names = ROTATION_NAMES[levelVersion];
    float v[9];
    for (int i = 0; i < 9; ++i) v[i] = rotation->getPropertyFloat(names[i]);
    // Three values in a row make one column: the attributes ending in 11, 12 and 13 become column
    // 0. writeFrame writes its vectors in the same order, so a saved rotation reads back
    // unchanged.
    return Matrix3(Vector3(v[0], v[1], v[2]), Vector3(v[3], v[4], v[5]), Vector3(v[6], v[7], v[8]));
}

void cLevel::readPlaceholderFrame(tPlaceholder& placeholder, IXmlProcessor::IXmlNode* frame)
{
    // A placeholder does not move, so just the frame at time 0 is used. The update at the end
    // carries the values into the record through the registered pointers.
    if (frame->getPropertyFloat("time") != 0.0f) return;
    Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
    if (IXmlProcessor::IXmlNode* p = frame->getChild("position"))
        position = Vector4(p->getPropertyFloat("x"), p->getPropertyFloat("y"), p->getPropertyFloat("z"), 1.0f);
    const Matrix3 rotation = readRotation(frame);
    if (ITransform* transform = placeholder.object->getTransform()) {
        transform->setPosition(position);
        transform->setRotation(rotation);
        transform->update();
    }
}

// Places an instance from its frame at time 0. The instance's own transform is set first, then its
// children are updated, and after that placeTarget tells the other components of each drawn object
// where it stands.
void cLevel::readInstanceFrame(IObject* instance, IXmlProcessor::IXmlNode* frame, bool flipped)
{
    const float time = frame->getPropertyFloat("time");
    Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
    if (IXmlProcessor::IXmlNode* p = frame->getChild("position"))
        position = Vector4(p->getPropertyFloat("x"), p->getPropertyFloat("y"), p->getPropertyFloat("z"), 1.0f);
    Matrix3 rotation = readRotation(frame);
    // A flipped instance is mirrored by negating the first column. Zeros are left alone so that
    // they do not turn into -0.
    if (flipped)
        for (int i = 0; i < 3; ++i)
            if (rotation.col[0][i] != 0.0f) rotation.col[0][i] = -rotation.col[0][i];
    if (time != 0.0f) return;

    if (ITransform* transform = instance->getTransform()) {
        transform->setPosition(position);
        transform->setRotation(rotation);
        transform->update();
    }
    float values[9];
    // The nine floats are laid out column after column, the form in which placeTarget copies them
    // into a script's initRotation: values[3] is the first entry of column 1.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) values[c * 3 + r] = rotation.col[c][r];

    auto* tree = dynamic_cast<cObjectTreeComponent*>(instance->getComponent(OBJECT_TREE_COMPONENT));
    // A child's transform holds its new parent matrix but tells its render
    // component only when it updates: without this a model of several
    // surfaces stays drawn where it was made until the tree is solved, which
    // a level that never moves it never asks for.
    if (tree)
        for (uint16_t i = 0; i < tree->getNChild(); ++i)
            if (IObject* child = tree->getChild(i))
                if (ITransform* placement = child->getTransform()) placement->update();
    // Without a tree, or with a single child, the instance itself is the target. With two or more
    // children each child is a target, as each has its own components; instance is still passed
    // along for the history.
    if (!tree || tree->getNChild() == 1) {
        placeTarget(instance, instance, position, rotation, values);
    } else if (tree->getNChild() >= 2) {
        for (uint16_t i = 0; i < tree->getNChild(); ++i)
            if (IObject* child = tree->getChild(i)) placeTarget(instance, child, position, rotation, values);
    }
}

// Brings the components of target in line with a placement: shadow box and light counts, the
// history of instance, the physics body and the start values of the script. Each part is optional
// and is skipped when the object does not have the component.
void cLevel::placeTarget(IObject* instance, IObject* target, const Vector4& position, const Matrix3& rotation,
                         const float* rotationValues)
{
    static const char* method = "cLevel::readInstanceFrame";
    auto* space = dynamic_cast<ISpacePartitionComponent*>(target->getComponent(OBJECT_SPACE_PARTITION_COMPONENT));
    auto* render = dynamic_cast<IRenderComponent*>(target->getComponent(OBJECT_RENDER_COMPONENT));
    if (space && render) {
        ILodData* lod = render->getLodData();
        IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
        if (geometry) {
            Vector4 lo, hi;
            geometry->getMinMax(&lo, &hi);
            // Despite the name these are the columns of the rotation, so rows[i] is the world
            // direction of model axis i. That is why the height of a corner below adds up the y
            // parts of all three.
            const Vector4 rows[3] = {Vector4(rotation.col[0], 0.0f), Vector4(rotation.col[1], 0.0f),
                                     Vector4(rotation.col[2], 0.0f)};
            // The shadow falls onto the lowest point of the placed box.
            float ground = 3.4028235e38f;
            for (int corner = 0; corner < 8; ++corner) {
                // The three low bits of corner choose between low and high on each axis: corner 5
                // is binary 101 and takes hi.x, lo.y and hi.z. With no rotation, lo.y at -1 and
                // the position at height 5, ground becomes 4.
                const float x = (corner & 1) ? hi.x : lo.x, y = (corner & 2) ? hi.y : lo.y, z = (corner & 4) ? hi.z : lo.z;
                const float wy = rows[0].y * x + rows[1].y * y + rows[2].y * z + position.y;
                if (wy < ground) ground = wy;
            }
            Vector4 shadowMin, shadowMax;
            geometry->getShadowMinMax(&shadowMin, &shadowMax, sunDirection, rows, position, ground);
            space->setShadowBox(shadowMin, shadowMax);
        }
        // The counts are those known now, which works because the lights section is read before
        // the instances.
        space->setNumLights(nDistantLight);
        space->setNumPointLights(nPointLight);
    }
    // The history belongs to the whole instance, so it is set on instance and not on the child.
    // With several children the same matrix is written once per child.
    if (auto* history = dynamic_cast<cHistoryComponent*>(instance->getComponent(OBJECT_HISTORY_COMPONENT))) {
        const Matrix4 world = Matrix4::fromRotation(rotation, position.getXYZ());
        history->setAuxMatrix(world.data());
    }
    // A body is made in model space; it stands where its instance stands.
    if (auto* body = dynamic_cast<IPhysicsComponent*>(target->getComponent(OBJECT_PHYSICS_COMPONENT));
        body && body->classId == ClassID::PHYSICS_GEOMETRY_COMPONENT && geometryPhysicsCalls().place) {
        Vector4 axes[3];
        bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z);
        for (int c = 0; c < 3; ++c) {
            const Vector3 axis = rotation.col[c];
            const float l = length(axis);
            finite = finite && std::isfinite(l);
            // A body gets directions without scale, so each column is divided by its length: (0,
            // 2, 0) becomes (0, 1, 0). A column of length 0 has no direction and is replaced by
            // the matching unit axis, which also avoids a division by zero.
            axes[c] = l > 0.0f ? Vector4(axis * (1.0f / l), 0.0f)
                               : Vector4(c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f, 0.0f);
        }
        // A placement that is no number would poison the simulation: the body stays where it was made.
        if (finite)
            geometryPhysicsCalls().place(body, position, axes);
        else
            KLOG_ERR(MODULE_BASE, method, "Instance placement is not a number; its body is not moved");
    }
    auto* script = dynamic_cast<IScriptComponent*>(target->getComponent(OBJECT_SCRIPT_COMPONENT));
    IScriptEnvironment* environment = script ? script->getEnvironment() : nullptr;
    // Each is written when the record has it: some records keep only the position.
    if (environment && environment->hasParameter("initPosition")) {
        const float initPosition[3] = {position.x, position.y, position.z};
        environment->writeField("initPosition", initPosition, method);
    }
    if (environment && environment->hasParameter("initRotation")) {
        float initRotation[9];
        std::memcpy(initRotation, rotationValues, sizeof(initRotation));
        environment->writeField("initRotation", initRotation, method);
    }
}

// ---------------------------------------------------------------------------
// Models

uint32_t cLevel::loadObject(const char* fileName)
{
    return loadObject(fileName, nullptr);
}

// Returns the pooled id of a model and loads it when it is not there yet. The key is compared
// without regard to case, so "/props/Crate" finds "/props/crate". A model whose files cannot be
// read still gets an id, because loadKmf then supplies an error shape. NO_OBJECT comes back for a
// null name, an overlong path, or a pool that is missing or refuses the model.
uint32_t cLevel::loadObject(const char* fileName, const char* set)
{
    static const char* method = "cLevel::loadObject";
    if (!KCHECK(MODULE_BASE, method, fileName != NULL)) return NO_OBJECT;
    const std::string key = modelKey(set, fileName);
    // Entries with NO_OBJECT are models loaded as a LOD level. They are passed over, since they
    // have no pooled id to give back.
    for (const tLoadedObject& o : objects)
        if (o.pooledId != NO_OBJECT && o.model && o.model->name && strcasecmp(o.model->name, key.c_str()) == 0)
            return o.pooledId;
    if (key.size() + std::strlen(kmfFolder ? kmfFolder : "") + 8 > MAX_PATH_TEXT) {
        KLOG_ERR(MODULE_BASE, method, "Model path too long: <%s>", key.c_str());
        return NO_OBJECT;
    }
    char kmfPath[MAX_PATH_TEXT], kbfPath[MAX_PATH_TEXT];
    // No slash is put between folder and key, so the key has to bring one: "objects" and
    // "/props/crate" give "objects/props/crate.kmf".
    std::snprintf(kmfPath, sizeof(kmfPath), "%s%s.kmf", kmfFolder ? kmfFolder : "", key.c_str());
    std::snprintf(kbfPath, sizeof(kbfPath), "%s%s.kbf", kbfFolder ? kbfFolder : "", key.c_str());
    cKmfLoader::tObject* model = loadKmf(kmfPath, kbfPath, key.c_str());
    if (!model) return NO_OBJECT;

    IInstancePool* pool = instancePool();
    uint32_t pooledId = NO_OBJECT;
    if (pool) {
        // These arrays carry the pointers for the description and last until the end of this
        // block. The names and geometries they point to still belong to the model.
        std::vector<const char*> names(model->nSurface);
        std::vector<IGeometry*> geometries(model->nSurface);
        for (uint8_t s = 0; s < model->nSurface; ++s) {
            names[s] = model->surfaces[s].name;
            geometries[s] = model->surfaces[s].geometry;
        }
        IInstancePool::tObjectDescription description{};
        description.materialNames = names.data();
        description.geometries = geometries.data();
        description.skeletonRoot = model->rootBone;
        std::vector<IInstancePool::tUvFrame> frames;
        if (model->uvFrames && model->uvFrames->frames) {
            for (uint16_t f = 0; f < model->uvFrames->count; ++f)
                frames.push_back({model->uvFrames->frames[f].time, model->uvFrames->frames[f].u,
                                  model->uvFrames->frames[f].v});
            description.uvFrames = frames.data();
            description.nUvFrame = uint16_t(frames.size());
        }
        description.level = this;
        description.nSurface = model->nSurface;
        pooledId = pool->addObject(description, key.c_str());
    } else {
        KLOG_ERR(MODULE_BASE, method, "No instance pool for <%s>", key.c_str());
    }
    if (pooledId == NO_OBJECT) {
        // Without a pooled id nothing would refer to the model, so its contents and then the
        // record are freed here.
        destroyKmfObject(model);
        delete model;
        return NO_OBJECT;
    }
    // The last value marks the model as idle: nothing uses it yet, so releaseUnusedObjects may
    // drop it. createInstanceInternal clears the mark when an instance is made.
    objects.push_back(tLoadedObject{pooledId, model, 1});
    return pooledId;
}

// Like loadObject, but answers NO_OBJECT for a model that does not exist. The file times are asked
// first because loadObject would turn a missing file into an error shape with a valid id. One of
// the two files is enough.
uint32_t cLevel::findObject(const char* name)
{
    if (!name || leavesFolder(name)) return NO_OBJECT;
    const std::string key = modelKey(nullptr, name);
    for (const tLoadedObject& o : objects)
        if (o.pooledId != NO_OBJECT && o.model && o.model->name && strcasecmp(o.model->name, key.c_str()) == 0)
            return o.pooledId;
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    if (!files) return NO_OBJECT;
    const std::string kmf = std::string(kmfFolder ? kmfFolder : "") + key + ".kmf";
    const std::string kbf = std::string(kbfFolder ? kbfFolder : "") + key + ".kbf";
    if (files->getFileTime(kmf.c_str()) == -1 && files->getFileTime(kbf.c_str()) == -1) return NO_OBJECT;
    return loadObject(key.c_str());
}

// Does not return null: a model that cannot be loaded becomes one with a single empty surface, and
// surfaces without geometry get the shared error geometry. The model is then named by its key,
// which is what loadObject and findObject search for. Models read from the kmf text are also
// prepared for drawing at the end.
cKmfLoader::tObject* cLevel::loadKmf(const char* kmfPath, const char* kbfPath, const char* key)
{
    static const char* method = "cLevel::loadKmf";
    bool fromKmf = false;
    cKmfLoader::tObject* model = loadNewerModel(kmfPath, kbfPath, &fromKmf);
    if (!model) {
        model = new cKmfLoader::tObject();
        // The surfaces array has to come from the malloc family, as the record's declaration says,
        // so calloc is used here and not new. Its zeros mean that the surface has neither a name
        // nor a geometry, which the loop below fills in.
        model->surfaces = static_cast<cKmfLoader::tSurface*>(std::calloc(1, sizeof(cKmfLoader::tSurface)));
        model->nSurface = model->surfaces ? 1 : 0;
    }
    replaceText(model->name, key);

    IGeometry* errorGeometry = kernelService<IGeometry>(ClassID::ERROR_GEOMETRY);
    for (uint8_t s = 0; s < model->nSurface; ++s) {
        cKmfLoader::tSurface& surface = model->surfaces[s];
        if (!surface.geometry) {
            // A surface that falls back to the error geometry also loses its material name.
            // Missing collision models are expected, since any dynamic instance asks for one, so
            // they cause no warning about the geometry.
            surface.geometry = errorGeometry;
            replaceText(surface.name, nullptr);
            if (!std::strstr(key, "_coll")) KLOG_WRN(MODULE_BASE, method, "Failed to load geometry from <%s>!", key);
        }
        if (!surface.name) KLOG_WRN(MODULE_BASE, method, "Failed to load material from <%s>!", kmfPath);
    }
    // fromKmf is set by loadNewerModel. Models that did not come from the kmf text skip the flare
    // and tangent work below.
    if (!fromKmf) return model;

    for (uint8_t s = 0; s < model->nSurface; ++s) {
        cKmfLoader::tSurface& surface = model->surfaces[s];
        auto* geometry = dynamic_cast<cKmfGeometryTightPacked*>(surface.geometry);
        if (!geometry) continue;
        if (surface.name && std::strstr(surface.name, "flare_")) {
            // A flare quad turns to face the camera around its centre, so every
            // corner's normal carries that centre.
            float* positions = geometry->getAttribute(ATTRIBUTE_POSITION);
            float* normals = geometry->getAttribute(ATTRIBUTE_NORMAL);
            const uint32_t nVertex = geometry->getVertexCount();
            const uint32_t nIndex = geometry->getIndexCount();
            const uint32_t* index = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
            if (!positions || !normals || !index) continue;
            // Six indices make one quad, and a rest of fewer than six is ignored. For corners
            // (0,0), (2,0), (2,2), (0,2) with the indices 0 1 2 0 2 3 the x values add up to 6,
            // and divided by 6 they give 1, the middle. The two corners on the diagonal count
            // twice, which does not shift the middle of a parallelogram.
            for (uint32_t q = 0; q + 6 <= nIndex; q += 6) {
                float centre[3] = {0.0f, 0.0f, 0.0f};
                bool inside = true;
                for (uint32_t c = 0; c < 6; ++c) {
                    if (index[q + c] >= nVertex) inside = false;
                    else
                        for (int k = 0; k < 3; ++k) centre[k] += positions[size_t(index[q + c]) * 3 + k] / 6.0f;
                }
                // A quad with an index beyond the vertices is left as it was, because its centre
                // would be incomplete and writing its normals would leave the array.
                if (!inside) continue;
                for (uint32_t c = 0; c < 6; ++c)
                    for (int k = 0; k < 3; ++k) normals[size_t(index[q + c]) * 3 + k] = centre[k];
            }
        } else if (!std::strstr(key, "coll_")) {
            geometry->computeTangents();
        }
    }
    return model;
}

// Loads a simpler or other shape for a pooled model, to be used from the given distance. Here a
// slash is put between folder and key, so a set comes without a leading one: "props" and "crate"
// give "objects/props/crate.kmf".
void cLevel::loadLodLevel(const char* set, const char* name, uint32_t pooledId, float distance)
{
    static const char* method = "cLevel::loadLodLevel";
    if (!KCHECK(MODULE_BASE, method, name != NULL)) return;
    const std::string key = modelKey(set, name);
    char kmfPath[MAX_PATH_TEXT], kbfPath[MAX_PATH_TEXT];
    if (std::snprintf(kmfPath, sizeof(kmfPath), "%s/%s.kmf", kmfFolder ? kmfFolder : "", key.c_str()) >=
            int(sizeof(kmfPath)) ||
        std::snprintf(kbfPath, sizeof(kbfPath), "%s/%s.kbf", kbfFolder ? kbfFolder : "", key.c_str()) >=
            int(sizeof(kbfPath))) {
        KLOG_ERR(MODULE_BASE, method, "Model path too long: <%s>", key.c_str());
        return;
    }
    cKmfLoader::tObject* model = loadKmf(kmfPath, kbfPath, key.c_str());
    if (!model) return;
    // The entry has no pooled id, so name lookups pass it over, and it is not marked idle, so
    // releaseUnusedObjects keeps it. It is stored before the pool is asked for, so unload frees
    // the model even when there is no pool.
    objects.push_back(tLoadedObject{NO_OBJECT, model, 0});
    IInstancePool* pool = instancePool();
    if (!pool) return;
    tLodLevelDesc desc;
    desc.nSurface = model->nSurface;
    // At least one element is allocated, even for a model without surfaces. The arrays serve for
    // the call to setLodLevel and are freed right after it; the names and geometries stay with the
    // model.
    desc.materialNames = new const char*[model->nSurface ? model->nSurface : 1];
    desc.geometries = new IGeometry*[model->nSurface ? model->nSurface : 1];
    for (uint8_t s = 0; s < model->nSurface; ++s) {
        desc.materialNames[s] = model->surfaces[s].name;
        desc.geometries[s] = model->surfaces[s].geometry;
    }
    pool->setLodLevel(pooledId, &desc, distance);
    delete[] desc.materialNames;
    delete[] desc.geometries;
}

// The pointer leads into the objects vector, so it is valid until a model is added or removed. Use
// it at once and do not store it.
cLevel::tLoadedObject* cLevel::findLoadedObject(uint32_t pooledId)
{
    for (tLoadedObject& o : objects)
        if (o.pooledId == pooledId) return &o;
    return nullptr;
}

const char* cLevel::scriptNameOf(uint32_t pooledId)
{
    tLoadedObject* o = findLoadedObject(pooledId);
    return o && o->model ? o->model->scriptName : nullptr;
}

void cLevel::markIdle(uint32_t pooledId)
{
    for (tLoadedObject& o : objects)
        if (o.pooledId == pooledId) o.idle = 1;
}

// Takes the model out of the pool before freeing it, because the pool was given the model's
// geometries. An id that is not in the list does nothing.
void cLevel::releaseObject(uint32_t objectId)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].pooledId != objectId) continue;
        if (IInstancePool* pool = instancePool()) pool->removeObject(objectId);
        destroyKmfObject(objects[i].model);
        delete objects[i].model;
        objects.erase(objects.begin() + long(i));
        return;
    }
}

void cLevel::releaseUnusedObjects()
{
    // The index moves on only when an entry stays. After an erase the next entry has slid into
    // place i and has to be looked at as well.
    for (size_t i = 0; i < objects.size();) {
        if (!objects[i].idle) {
            ++i;
            continue;
        }
        if (IInstancePool* pool = instancePool()) pool->removeObject(objects[i].pooledId);
        destroyKmfObject(objects[i].model);
        delete objects[i].model;
        objects.erase(objects.begin() + long(i));
    }
}

uint8_t cLevel::getNSurface(uint32_t objectId)
{
    IInstancePool* pool = instancePool();
    // getObjectData hands out a record that the caller deletes, so the count is copied out first.
    IInstancePool::tObjectData* data = pool ? pool->getObjectData(objectId) : nullptr;
    if (!data) return 0;
    const uint8_t n = data->nSurface;
    delete data;
    return n;
}

IGeometry* cLevel::getGeometry(uint32_t objectId, uint8_t surface)
{
    IInstancePool* pool = instancePool();
    IInstancePool::tObjectData* data = pool ? pool->getObjectData(objectId) : nullptr;
    if (!data) return nullptr;
    KASSERT(MODULE_BASE, "cLevel::getGeometry", surface < data->nSurface);
    // An index that is out of range gives null. The geometry itself is not part of the deleted
    // record, so the pointer is taken before the delete and returned after it.
    IGeometry* geometry = surface < data->nSurface && data->geometries ? data->geometries[surface] : nullptr;
    delete data;
    return geometry;
}

void cLevel::setKmfFolder(const char* folder)
{
    replaceText(kmfFolder, folder);
}

void cLevel::setKbfFolder(const char* folder)
{
    replaceText(kbfFolder, folder);
}

// ---------------------------------------------------------------------------
// Instances

IObject* cLevel::createInstanceInternal(uint32_t pooledId, const char* name, uint32_t instanceId, int32_t group,
                                        bool dynamic, uint32_t collisionId, IObject* parent)
{
    static const char* method = "cLevel::createInstance";
    KASSERT(MODULE_BASE, method, pooledId != 0xffffffff);
    if (pooledId == NO_OBJECT) return nullptr;
    IInstancePool* pool = instancePool();
    if (!pool) return nullptr;
    IObject* object = pool->createInstance(pooledId, name, parent, graphProxy, 1, collisionId, dynamic, renderTargetList,
                                           spacePartitionProxy);
    if (!object) return nullptr;
    // The instance id is stored as the object's user value, and getInstanceById searches by it.
    // Changing the user value elsewhere would break that search.
    object->setUserValue(int32_t(instanceId));
    // Objects with a parent are not listed, so searches by name or id do not find them and they
    // are not saved as instances of their own.
    if (!parent) {
        instances.push_back(tInstance{object, group, pooledId});
        if (group >= 0 && size_t(group) < groups.size()) groups[size_t(group)].instances.push_back(object);
    }
    // The model is in use now, so releaseUnusedObjects must leave it alone. markIdle sets the mark
    // again after a destroy.
    if (tLoadedObject* record = findLoadedObject(pooledId)) record->idle = 0;
    if (!building()) {
        if (spacePartitionProxy) spacePartitionProxy->commitChanges();
        for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) proxy->flush();
    }
    return object;
}

// Makes the script of an instance, attaches it and files it under its script name, so that
// getScriptComponent can count through components of the same script. The level script is told
// last, when the component is attached and listed.
void cLevel::createObjectScript(IObject* instance, const char* scriptName)
{
    if (!scriptName || !instance) return;
    IScriptComponent* component = makeScriptComponent(scriptName);
    if (!component) return;
    instance->setComponent(OBJECT_SCRIPT_COMPONENT, component);
    component->insert(graphProxy, 1);
    tScriptRecord* record = nullptr;
    for (tScriptRecord& r : scripts)
        if (std::strcmp(r.name, scriptName) == 0) record = &r;
    if (!record) {
        scripts.push_back(tScriptRecord{duplicateString(scriptName), {}});
        record = &scripts.back();
    }
    record->components.push_back(component);
    callLevelScript("scriptLoaded", component);
}

void cLevel::callLevelScript(const char* function, IScriptComponent* component)
{
    cScriptSystem* system = scriptSystem();
    // The level script receives the component itself in place of the text.
    if (levelScript && system) system->callFunction(levelScript, function, reinterpret_cast<const char*>(component));
}

// Builds the next free name of the form base.NNN. When "crate.004(/props/crate)" is the highest
// among the instances the result is "crate.005"; with no such name it is "crate.000". Gaps are not
// filled, because one is added to the highest number.
bool cLevel::getNextUniqueInstanceName(const char* base, char* out, size_t outSize)
{
    static const char* method = "cLevel::getNextUniqueInstanceName";
    const size_t length = std::strlen(base);
    // A base of at most 123 characters leaves room for the dot, three digits and the end mark: 123
    // + 5 = 128.
    if (length >= 124 || outSize < 128) {
        KLOG_ERR(MODULE_BASE, method, "Buffer too small!");
        KASSERT_FAILED(MODULE_BASE, method);
        return false;
    }
    long highest = -1;
    for (const tInstance& instance : instances) {
        const char* name = instance.object->getObjectName();
        if (!name || std::strncmp(name, base, length) != 0 || name[length] != '.') continue;
        // The pool appends the model key in parentheses; the number ends there.
        const char* digits = name + length + 1;
        char* end = nullptr;
        // strtol would also take blanks and a sign, so the first character must be a digit. Below,
        // the number has to end the name or stand before a "(" or "-"; "crate.12b" does not count.
        if (*digits < '0' || *digits > '9') continue;
        const long n = std::strtol(digits, &end, 10);
        if (*end != '\0' && *end != '(' && *end != '-') continue;
        if (n > highest) highest = n;
    }
    std::snprintf(out, outSize, "%s.%03ld", base, highest + 1);
    return true;
}

IObject* cLevel::duplicateInstance(const char* modelName, const char* newName)
{
    char unique[128];
    if (!newName && modelName) {
        // The name is built from the file part alone: "/props/crate.kmf" gives "crate", and then
        // for example "crate.000".
        std::string base = cutModelExtension(modelName);
        const size_t slash = base.find_last_of("/\\");
        if (slash != std::string::npos) base = base.substr(slash + 1);
        if (!getNextUniqueInstanceName(base.c_str(), unique, sizeof(unique))) return nullptr;
        newName = unique;
    }
    const uint32_t id = nextInstanceId++;
    return duplicateInstanceWithId(modelName, newName, id);
}

// Makes an instance of a model that is already loaded and does not load one itself. The id must
// come from nextInstanceId, as the assertion states, so that later ids do not repeat it.
IObject* cLevel::duplicateInstanceWithId(const char* modelName, const char* newName, uint32_t instanceId)
{
    static const char* method = "cLevel::duplicateInstanceWithId";
    KASSERT(MODULE_BASE, method, modelName != NULL);
    KASSERT(MODULE_BASE, method, newName != NULL);
    KASSERT(MODULE_BASE, method, instanceId < nextInstanceId);
    if (!modelName || !newName) return nullptr;
    const std::string key = cutModelExtension(modelName);
    for (const tLoadedObject& o : objects) {
        if (o.pooledId == NO_OBJECT || !o.model || !o.model->name || key != o.model->name) continue;
        IObject* instance = createInstanceInternal(o.pooledId, newName, instanceId, -1, false, NO_OBJECT, nullptr);
        if (!instance) return nullptr;
        createObjectScript(instance, o.model->scriptName);
        // While the level is being built, completeLoading flushes the graph; afterwards it has to
        // happen here for the new objects to take part.
        if (!building()) graphProxy->flush();
        return instance;
    }
    KLOG_ERR(MODULE_BASE, method, "Object not found: %s", modelName);
    return nullptr;
}

IObject* cLevel::createObjectInstance(uint32_t objectId, const char* name, bool dynamic, IObject* parent)
{
    char unique[128];
    if (!name) {
        tLoadedObject* record = findLoadedObject(objectId);
        // Without a model record the base name is "object", so the first such instance is called
        // "object.000".
        std::string base = record && record->model && record->model->name ? record->model->name : "object";
        const size_t slash = base.find_last_of("/\\");
        if (slash != std::string::npos) base = base.substr(slash + 1);
        if (!getNextUniqueInstanceName(base.c_str(), unique, sizeof(unique))) return nullptr;
        name = unique;
    }
    const uint32_t id = nextInstanceId++;
    return createInstanceWithId(objectId, name, id, dynamic, parent);
}

IObject* cLevel::createInstanceWithId(uint32_t objectId, const char* name, uint32_t instanceId, bool dynamic,
                                      IObject* parent)
{
    static const char* method = "cLevel::createInstanceWithId";
    KASSERT(MODULE_BASE, method, name != NULL);
    KASSERT(MODULE_BASE, method, instanceId < nextInstanceId);
    if (!name) return nullptr;
    IObject* instance = createInstanceInternal(objectId, name, instanceId, -1, dynamic, NO_OBJECT, parent);
    if (!instance) return nullptr;
    // An instance placed under a parent does not get the script its model names, just the object.
    if (!parent) createObjectScript(instance, scriptNameOf(objectId));
    if (!building()) graphProxy->flush();
    return instance;
}

IObject* cLevel::createInstance(int32_t objectId, const char* name, IObject* owner)
{
    return createObjectInstance(uint32_t(objectId), name, false, owner);
}

// Takes the script off an object and destroys it. The level script is told first, while the
// component is still whole. Then the references go one by one, from the script records, the
// object, the graph proxy, the kernel's graph and the script system, and the release comes last so
// that none of them keeps a freed pointer.
void cLevel::destroyScriptOf(IObject* object)
{
    auto* component = dynamic_cast<IScriptComponent*>(object->getComponent(OBJECT_SCRIPT_COMPONENT));
    if (!component) return;
    callLevelScript("scriptDestroyed", component);
    // i-- hands the old index to erase and steps back, so the ++i of the loop lands on the element
    // that slid into place. At index 0 the size_t wraps around and ++i brings it back to 0.
    // destroyInstance uses the same form.
    for (tScriptRecord& r : scripts)
        for (size_t i = 0; i < r.components.size(); ++i)
            if (r.components[i] == component) r.components.erase(r.components.begin() + long(i--));
    object->detachComponent(OBJECT_SCRIPT_COMPONENT);
    graphProxy->dropLinksOf(component);
    if (cDependencyGraph* graph = kernelGraph()) component->remove(graph);
    if (cScriptSystem* system = scriptSystem()) system->removeScriptComponent(component);
    releaseKernelObject(component);
}

// Takes an object and everything below it in its tree out of the render targets. The link in the
// kernel's graph is removed against the real target, which the proxy stands for, while the
// component is removed through the proxy, which may still be holding it back.
void cLevel::removeRenderComponents(IObject* object)
{
    auto* render = object->getComponent(OBJECT_RENDER_COMPONENT);
    if (render) {
        auto* drawn = dynamic_cast<IRenderComponent*>(render);
        for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) {
            if (cDependencyGraph* graph = kernelGraph())
                if (proxy->getTarget()) graph->removeLink(render, proxy->getTarget());
            if (drawn) proxy->removeRenderComponent(drawn);
        }
    }
    if (auto* tree = dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)))
        for (uint16_t i = 0; i < tree->getNChild(); ++i)
            if (IObject* child = tree->getChild(i)) removeRenderComponents(child);
}

// Script, render components and graph links go first, since they need the object alive. The pool
// destroys the object at the very end.
void cLevel::destroyInstance(IObject* object)
{
    if (!KCHECK(MODULE_BASE, "cLevel::destroyInstance", object != NULL)) return;
    destroyScriptOf(object);
    removeRenderComponents(object);
    graphProxy->dropLinksOf(object);
    // The pooled id is read before the entry is erased from instances; afterwards nothing here
    // could tell which model the object came from.
    uint32_t pooledId = NO_OBJECT;
    for (size_t i = 0; i < instances.size(); ++i)
        if (instances[i].object == object) pooledId = instances[i].pooledId;
    for (tGroup& g : groups)
        for (size_t i = 0; i < g.instances.size(); ++i)
            if (g.instances[i] == object) g.instances.erase(g.instances.begin() + long(i--));
    for (size_t i = 0; i < instances.size(); ++i)
        if (instances[i].object == object) instances.erase(instances.begin() + long(i--));
    IInstancePool* pool = instancePool();
    // The model is marked idle only when the pool's destroyInstance returns true. The model itself
    // stays loaded until releaseUnusedObjects or unload.
    if (pool && pool->destroyInstance(object) && pooledId != NO_OBJECT) markIdle(pooledId);
}

void cLevel::hideAllInstances()
{
    for (const tInstance& instance : instances) hideObject(instance.object, 1);
}

// Takes the object out of the render targets and leaves it otherwise intact, so showObject can
// bring it back. With recursive set the children follow; a model of several surfaces draws through
// them.
void cLevel::hideObject(IObject* object, int32_t recursive)
{
    KASSERT(MODULE_BASE, "cLevel::hideObject", object != NULL);
    if (!object) return;
    if (auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
        for (cLevelLoaderRenderTarget* proxy : renderTargetProxies)
            proxy->removeRenderComponent(render);
    if (!recursive) return;
    if (auto* tree = dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)))
        for (uint16_t i = 0; i < tree->getNChild(); ++i)
            if (IObject* child = tree->getChild(i)) hideObject(child, recursive);
}

void cLevel::showObject(IObject* object, int32_t recursive)
{
    KASSERT(MODULE_BASE, "cLevel::showObject", object != NULL);
    if (!object) return;
    if (auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)))
        for (cLevelLoaderRenderTarget* proxy : renderTargetProxies)
            proxy->addRenderComponent(render);
    if (recursive)
        if (auto* tree = dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)))
            for (uint16_t i = 0; i < tree->getNChild(); ++i)
                if (IObject* child = tree->getChild(i)) showObject(child, recursive);
    // The proxies hold added components back, so they are flushed to make the object visible right
    // away. During loading this is left to completeLoading.
    if (!building())
        for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) proxy->flush();
}

IObject* cLevel::getInstanceById(uint32_t instanceId)
{
    for (const tInstance& instance : instances)
        if (uint32_t(instance.object->getUserValue()) == instanceId) return instance.object;
    return nullptr;
}

// Searches three times, from the strictest match to the loosest. For "door" an object called
// exactly "door" comes first, then "door(/props/door)", where the model key follows the name, and
// then any name that begins so, such as "door_left". Within a pass the order of the instances
// decides.
IObject* cLevel::getInstanceByName(const char* name)
{
    KASSERT(MODULE_BASE, "cLevel::getInstanceByName", name != NULL);
    if (!name) return nullptr;
    const size_t length = std::strlen(name);
    for (const tInstance& instance : instances) {
        const char* n = instance.object->getObjectName();
        if (n && std::strcmp(n, name) == 0) return instance.object;
    }
    for (const tInstance& instance : instances) {
        const char* n = instance.object->getObjectName();
        if (n && std::strncmp(n, name, length) == 0 && n[length] == '(') return instance.object;
    }
    for (const tInstance& instance : instances) {
        const char* n = instance.object->getObjectName();
        if (n && std::strncmp(n, name, length) == 0) return instance.object;
    }
    return nullptr;
}

uint8_t cLevel::getInstanceGroupID(IObject* object)
{
    KASSERT(MODULE_BASE, "cLevel::getInstanceGroupID", object != NULL);
    for (const tInstance& instance : instances)
        if (instance.object == object) return instance.group < 0 ? NO_GROUP : uint8_t(instance.group);
    return NO_GROUP;
}

// Resets the objects before the scripts start again, so a script's init finds them reset. The
// level script is restarted ahead of the instances' scripts.
void cLevel::restart()
{
    for (const tInstance& instance : instances) instance.object->reset();
    cScriptSystem* system = scriptSystem();
    if (!system) return;
    if (levelScript) {
        system->exitScript(levelScript);
        system->initScript(levelScript);
    }
    for (tScriptRecord& r : scripts)
        for (IScriptComponent* component : r.components) {
            system->exitScript(component);
            system->initScript(component);
        }
}

// Takes the level apart while the services are still there. The order matters: instances go before
// their models, and emitters before the render target proxies they are removed from. Groups, joker
// and render target proxies are gone afterwards, so they have to be set again before the next
// load; the space partition proxy and the folders stay.
void cLevel::unload()
{
    static const char* method = "cLevel::unload";
    cScriptSystem* system = scriptSystem();
    cDependencyGraph* graph = kernelGraph();
    if (levelScript && system) system->exitScript(levelScript);

    IInstancePool* pool = instancePool();
    std::vector<tInstance> all;
    // The loop walks a list of its own. Destroying a script calls the level script, and the
    // instances list, already empty by then, can change without disturbing the loop.
    all.swap(instances);
    for (const tInstance& instance : all) {
        destroyScriptOf(instance.object);
        removeRenderComponents(instance.object);
        graphProxy->dropLinksOf(instance.object);
        if (pool) pool->destroyInstance(instance.object);
    }
    // The objects waiting for a delayed destroy may be among those just destroyed, so the list
    // must not be worked through later.
    pendingObjects.clear();
    for (tLoadedObject& o : objects) {
        if (pool && o.pooledId != NO_OBJECT) pool->removeObject(o.pooledId);
        destroyKmfObject(o.model);
        delete o.model;
    }
    objects.clear();
    for (tScriptRecord& r : scripts) {
        if (!r.components.empty()) KLOG_WRN(MODULE_BASE, method, "There are still script components in level!");
        delete[] r.name;
    }
    scripts.clear();
    for (tGraphInstance& g : graphs) {
        releaseKernelObject(g.graph);
        delete[] g.name;
    }
    graphs.clear();
    auto* input = kernelService<IInput>(ClassID::INPUT);
    for (ICamera* camera : cameras) {
        if (input && camera->getInputComponent()) input->unregisterInputComponent(camera->getInputComponent(), 0);
        if (cameraContainer) cameraContainer->unregisterCamera(camera);
        if (graph) camera->remove(graph);
        releaseKernelObject(camera);
    }
    cameras.clear();
    for (tProperty& p : properties) {
        delete[] p.key;
        delete[] p.value;
    }
    properties.clear();
    for (tPlaceholder* p : placeholders) {
        if (ITransform* transform = p->object->getTransform()) {
            // The transform still holds the addresses inside the record. They are taken out before
            // the record is freed, in case something else keeps the object alive.
            transform->unRegisterUpdatePointer(&p->position);
            transform->unRegisterUpdatePointer(&p->rotation);
        }
        releaseKernelObject(p->object);
        delete[] p->name;
        delete p;
    }
    placeholders.clear();
    while (!particleEmitters.empty()) destroyParticleEmitter(particleEmitters.back());
    while (!polygonEmitters.empty()) destroyPolygonEmitter(polygonEmitters.back());
    // Destroyed emitters may still be waiting here, so the pending lists are dropped; the tasks
    // themselves are removed at the end.
    pendingParticleEmitters.clear();
    pendingPolygonEmitters.clear();
    if (levelScript) {
        graphProxy->dropLinksOf(levelScript);
        if (graph) levelScript->remove(graph);
        if (system) system->removeScriptComponent(levelScript);
        releaseKernelObject(levelScript);
        levelScript = nullptr;
    }
    for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) delete proxy;
    renderTargetProxies.clear();
    delete[] renderTargetList;
    // setRenderTargets asserts that this is null, so it may be called again after unload.
    renderTargetList = nullptr;
    nPointLight = 0;
    nDistantLight = 0;
    keptElements.reset();
    if (auto* manager = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER)) manager->clear();
    freeGroups();
    joker = false;
    removeDestroyTasks();
}

// ---------------------------------------------------------------------------
// Scripts

uint32_t cLevel::getNScriptComponent(const char* scriptName)
{
    for (const tScriptRecord& r : scripts)
        if (scriptName && std::strcmp(r.name, scriptName) == 0) return uint32_t(r.components.size());
    return 0;
}

// The index counts the components of one script name in the order they were made. An unknown name
// or an index past the end gives null.
IScriptComponent* cLevel::getScriptComponent(const char* scriptName, uint32_t index)
{
    for (const tScriptRecord& r : scripts)
        if (scriptName && std::strcmp(r.name, scriptName) == 0)
            return index < r.components.size() ? r.components[index] : nullptr;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Scene

void cLevel::setRenderTargets(IRenderTarget** targets)
{
    static const char* method = "cLevel::setRenderTargets";
    // A second call replaces the first proxies; what they still hold goes to
    // their real targets first so that nothing shown is lost.
    KASSERT(MODULE_BASE, method, renderTargetList == NULL);
    for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) {
        proxy->flush();
        delete proxy;
    }
    renderTargetProxies.clear();
    delete[] renderTargetList;
    renderTargetList = nullptr;
    if (!targets) return;
    for (IRenderTarget** t = targets; *t; ++t) renderTargetProxies.push_back(new cLevelLoaderRenderTarget(*t));
    // The pool gets its targets as a plain null-terminated array, so the proxies are mirrored here
    // with one extra place for the end.
    renderTargetList = new IRenderTarget*[renderTargetProxies.size() + 1];
    for (size_t i = 0; i < renderTargetProxies.size(); ++i) renderTargetList[i] = renderTargetProxies[i];
    renderTargetList[renderTargetProxies.size()] = nullptr;
}

void cLevel::setSpacePartitionManager(ISpacePartitionManager* manager)
{
    // What the old proxy still holds is passed to its manager before the proxy is deleted, or
    // those objects would be lost to the partition.
    if (spacePartitionProxy) spacePartitionProxy->commitChanges();
    delete spacePartitionProxy;
    spacePartitionProxy = manager ? new cLevelLoaderSpacePartitionManager(manager) : nullptr;
}

uint32_t cLevel::getRenderTargetKinds()
{
    uint32_t mask = 0;
    // Each target type sets one bit: types 0 and 3 give 1 + 8 = 9. The remainder keeps the shift
    // below 32, the width of the mask.
    for (cLevelLoaderRenderTarget* proxy : renderTargetProxies) mask |= 1u << (uint32_t(proxy->getType()) % 32u);
    return mask;
}

void cLevel::setSunDirection(const Vector4& direction)
{
    // The last component is set to 0, which marks a direction, so that a translation does not act
    // on it.
    sunDirection = Vector4(direction.x, direction.y, direction.z, 0.0f);
}

// ---------------------------------------------------------------------------
// Groups

void cLevel::freeGroups()
{
    for (tGroup& g : groups) delete[] g.name;
    groups.clear();
}

// The position in the list is the group's id. Instances and placeholders store this number, so
// groups are not reordered or removed one at a time.
int32_t cLevel::findGroup(const char* name)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (std::strcmp(groups[i].name, name) == 0) return int32_t(i);
    return -1;
}

int32_t cLevel::addNewActiveGroup(const char* name)
{
    // The joker name does not become a group. It sets a flag that lets readInstance add groups it
    // does not know, and so it returns -1 like a refused name.
    if (std::strcmp(name, JOKER_GROUP) == 0) {
        joker = true;
        return -1;
    }
    KASSERT(MODULE_BASE, "cLevel::addNewActiveGroup", groups.size() < 255);
    // Ids are handed out as bytes. With at most 255 groups the highest id is 254.
    if (groups.size() >= 255) return -1;
    groups.push_back(tGroup{duplicateString(name), {}, {}});
    return int32_t(groups.size() - 1);
}

// Takes a null-terminated list; null leaves no group active. Instances made before keep their old
// group numbers, so this belongs before the loading.
void cLevel::setActiveGroups(const char** names)
{
    freeGroups();
    joker = false;
    for (const char** n = names; n && *n; ++n) addNewActiveGroup(*n);
}

uint8_t cLevel::getActiveGroupID(const char* name)
{
    if (!name) return NO_GROUP;
    const int32_t id = findGroup(name);
    return id < 0 ? NO_GROUP : uint8_t(id);
}

const char* cLevel::getActiveGroupName(uint8_t groupId)
{
    KASSERT(MODULE_BASE, "cLevel::getActiveGroupName", groupId < groups.size());
    return groupId < groups.size() ? groups[groupId].name : nullptr;
}

uint32_t cLevel::getNObjectInGroup(uint8_t groupId)
{
    if (groupId >= groups.size()) return 0;
    return uint32_t(groups[groupId].instances.size() + groups[groupId].placeholders.size());
}

IObject* cLevel::getObjectFromGroup(uint8_t groupId, uint32_t index)
{
    static const char* method = "cLevel::getObjectFromGroup";
    KASSERT(MODULE_BASE, method, groupId < groups.size());
    if (groupId >= groups.size()) return nullptr;
    const tGroup& g = groups[groupId];
    IObject* object = nullptr;
    // The index runs through the instances first and then through the placeholders. With 3
    // instances and 2 placeholders, index 4 is the second placeholder: 4 - 3 = 1 looks up its
    // place in the level's list. getNObjectInGroup gives the sum, here 5.
    if (index < g.instances.size())
        object = g.instances[index];
    else if (index - g.instances.size() < g.placeholders.size())
        object = placeholders[g.placeholders[index - g.instances.size()]]->object;
    KASSERT(MODULE_BASE, method, object != NULL);
    return object;
}

bool cLevel::getPlaceholderTransform(const char* name, Vector4* position, Matrix3* rotation, uint8_t* group)
{
    // Position and rotation are set to the origin and no rotation before the search, so they are
    // usable even when false is returned. The group is written on success alone.
    if (position) *position = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    if (rotation) *rotation = Matrix3::identity();
    if (!name) return false;
    const size_t length = std::strlen(name);
    // A place named exactly so wins over one whose name only begins so: the
    // label "yes" stands at "yes", not at "yesno_question" listed before it.
    const tPlaceholder* found = nullptr;
    for (const tPlaceholder* p : placeholders) {
        if (!p->name || std::strncmp(p->name, name, length) != 0) continue;
        if (p->name[length] == '\0') {
            found = p;
            break;
        }
        if (!found) found = p;
    }
    if (!found) return false;
    if (position) *position = found->position;
    if (rotation) *rotation = found->rotation;
    if (group) *group = found->group < 0 ? NO_GROUP : uint8_t(found->group);
    return true;
}

// ---------------------------------------------------------------------------
// Graphs

IGraph* cLevel::getGraph(const char* name)
{
    if (!name) return nullptr;
    const size_t length = std::strlen(name);
    for (const tGraphInstance& g : graphs)
        if (g.name && std::strncmp(g.name, name, length) == 0) return g.graph;
    return nullptr;
}

void cLevel::removeGraph(const char* name)
{
    if (!name) return;
    for (size_t i = 0; i < graphs.size(); ++i) {
        if (!graphs[i].name || std::strcmp(graphs[i].name, name) != 0) continue;
        releaseKernelObject(graphs[i].graph);
        delete[] graphs[i].name;
        graphs.erase(graphs.begin() + long(i));
        return;
    }
}

IGraph* cLevel::createGraph(const char* name)
{
    auto* graph = createKernelObject<IGraph>(ClassID::GRAPH);
    if (!graph) return nullptr;
    // The graph belongs to no group, but unload releases it and saveToKlf writes it like a loaded
    // one.
    graphs.push_back(tGraphInstance{graph, duplicateString(name ? name : ""), -1});
    return graph;
}

// ---------------------------------------------------------------------------
// Emitters and shapes

template <typename tEmitter>
tEmitter* cLevel::createEmitter(const char* scriptName, ClassID id, std::vector<tEmitter*>& list)
{
    static const char* method = "cLevel::createEmitter";
    cScriptSystem* system = scriptSystem();
    IScriptResource* resource = system && scriptName ? system->getScriptResource(scriptName) : nullptr;
    if (!resource) {
        KLOG_ERR(MODULE_BASE, method, "Script not found with name <%s>", scriptName ? scriptName : "");
        return nullptr;
    }
    auto* component = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
    auto* emitter = dynamic_cast<tEmitter*>(createKernelObject<cBase>(id));
    if (!component || !emitter) {
        KLOG_ERR(MODULE_BASE, method, "No factory for the emitter of <%s>", scriptName);
        if (component) releaseKernelObject(component);
        if (emitter) releaseKernelObject(emitter);
        return nullptr;
    }
    // The resource is set before the environment is fetched, since the parameters asked for below
    // belong to the script.
    component->setResource(resource);
    emitter->setControlScript(component);
    IScriptEnvironment* environment = component->getEnvironment();
    setLevelPointer(component);
    if (environment && environment->hasParameter("emitter")) environment->setPointer("emitter", emitter);
    IObject* object = emitter->getObject();
    // Attaching the component to the object also lets destroyEmitter find it again; it is not
    // recorded anywhere else in the level.
    if (object) object->setComponent(OBJECT_SCRIPT_COMPONENT, component);
    emitter->insert(graphProxy, 1);
    component->insert(graphProxy, 1);
    if (object) object->insert(graphProxy, 1);
    if (environment && environment->hasParameter("emitterMaterialName")) {
        const char* materialName = nullptr;
        // The script may hold the material name as a text inside its environment or as a pointer
        // to one. The type is asked because reading one form as the other would give a wrong
        // address.
        if (environment->getParameterType("emitterMaterialName") == SCRIPT_PARAMETER_TEXT)
            materialName = *environment->fieldAddress<char[SCRIPT_TEXT_LENGTH]>("emitterMaterialName", method);
        else
            materialName = static_cast<const char*>(environment->getPointer("emitterMaterialName"));
        auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
        if (materialName && materials) emitter->setMaterial(materials->getMaterial(materialName, -1.0f));
    }
    if (object) showObject(object, 0);
    flushProxies();
    list.push_back(emitter);
    return emitter;
}

template <typename tEmitter>
bool cLevel::destroyEmitter(tEmitter* emitter, std::vector<tEmitter*>& list)
{
    size_t index = list.size();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == emitter) index = i;
    if (index == list.size()) return false;
    cDependencyGraph* graph = kernelGraph();
    graphProxy->dropLinksOf(emitter);
    if (graph) emitter->remove(graph);
    if (IObject* object = emitter->getObject()) {
        removeRenderComponents(object);
        graphProxy->dropLinksOf(object);
        if (graph) object->remove(graph);
        if (auto* component = dynamic_cast<IScriptComponent*>(object->detachComponent(OBJECT_SCRIPT_COMPONENT))) {
            graphProxy->dropLinksOf(component);
            if (graph) component->remove(graph);
            if (cScriptSystem* system = scriptSystem()) system->removeScriptComponent(component);
            releaseKernelObject(component);
        }
    }
    releaseKernelObject(emitter);
    // The last entry fills the gap, so the order of the list is not kept. Because the list gets
    // shorter with each success, unload can destroy the last emitter until none is left.
    list[index] = list.back();
    list.pop_back();
    return true;
}

IParticleEmitter* cLevel::createParticleEmitter(const char* scriptName)
{
    return createEmitter<IParticleEmitter>(scriptName, ClassID::PARTICLE_EMITTER, particleEmitters);
}

IPolygonEmitter* cLevel::createPolygonEmitter(const char* scriptName)
{
    return createEmitter<IPolygonEmitter>(scriptName, ClassID::POLYGON_EMITTER, polygonEmitters);
}

void cLevel::destroyParticleEmitter(IParticleEmitter* emitter)
{
    if (!destroyEmitter(emitter, particleEmitters))
        KLOG_ERR(MODULE_BASE, "cLevel::destroyParticleEmitter", "ParticleEmitter not found in level!");
}

void cLevel::destroyPolygonEmitter(IPolygonEmitter* emitter)
{
    if (!destroyEmitter(emitter, polygonEmitters))
        KLOG_ERR(MODULE_BASE, "cLevel::destroyPolygonEmitter", "PolygonEmitter not found in level!");
}

void* cLevel::addDestroyTask(void (*callback)(uint32_t, void*))
{
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    return scheduler ? static_cast<void*>(scheduler->addTask(0, callback, this, false)) : nullptr;
}

// Taking the addresses of the three handles lets one loop remove the tasks and clear the handles.
// They are cleared even without a scheduler, so the next delayed request makes a new task.
void cLevel::removeDestroyTasks()
{
    auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER);
    for (void** task : {&objectTask, &particleTask, &polygonTask}) {
        if (*task && scheduler) scheduler->removeTask(static_cast<cScheduler::tTaskHandle>(*task));
        *task = nullptr;
    }
}

// Destroys the object later, when the scheduler runs the task, so a script can ask for the end of
// an object that is still in use further up the call stack. One task serves all requests until it
// runs. An object asked for twice is listed once, or it would be destroyed twice.
void cLevel::delayedDestroyObject(IObject* object)
{
    if (!object) return;
    if (!objectTask) objectTask = addDestroyTask(delayedDestroyObjectCallback);
    for (IObject* o : pendingObjects)
        if (o == object) return;
    pendingObjects.push_back(object);
}

// Works like delayedDestroyObject, with a task and a list of its own. The emitter stays in the
// level's list until the task runs.
void cLevel::delayedDestroyParticleEmitter(IParticleEmitter* emitter)
{
    if (!emitter) return;
    if (!particleTask) particleTask = addDestroyTask(delayedDestroyParticleEmitterCallback);
    for (IParticleEmitter* e : pendingParticleEmitters)
        if (e == emitter) return;
    pendingParticleEmitters.push_back(emitter);
}

void cLevel::delayedDestroyPolygonEmitter(IPolygonEmitter* emitter)
{
    if (!emitter) return;
    if (!polygonTask) polygonTask = addDestroyTask(delayedDestroyPolygonEmitterCallback);
    for (IPolygonEmitter* e : pendingPolygonEmitters)
        if (e == emitter) return;
    pendingPolygonEmitters.push_back(emitter);
}

void cLevel::delayedDestroyObjectCallback(uint32_t, void* userData)
{
    KASSERT(MODULE_BASE, "cLevel::delayedDestroyObjectCallback", userData != NULL);
    auto* level = static_cast<cLevel*>(userData);
    if (!level) return;
    std::vector<IObject*> pending;
    // The list is taken over and the handle cleared before anything is destroyed. Scripts called
    // during the destruction may ask for more objects to go; those land in an empty list with a
    // new task and do not disturb this loop.
    pending.swap(level->pendingObjects);
    level->objectTask = nullptr;
    for (IObject* object : pending) level->destroyInstance(object);
}

void cLevel::delayedDestroyParticleEmitterCallback(uint32_t, void* userData)
{
    KASSERT(MODULE_BASE, "cLevel::delayedDestroyParticleEmitterCallback", userData != NULL);
    auto* level = static_cast<cLevel*>(userData);
    if (!level) return;
    std::vector<IParticleEmitter*> pending;
    // As for objects, requests made while these emitters are destroyed go into a fresh list with a
    // new task.
    pending.swap(level->pendingParticleEmitters);
    level->particleTask = nullptr;
    for (IParticleEmitter* emitter : pending) level->destroyParticleEmitter(emitter);
}

void cLevel::delayedDestroyPolygonEmitterCallback(uint32_t, void* userData)
{
    KASSERT(MODULE_BASE, "cLevel::delayedDestroyPolygonEmitterCallback", userData != NULL);
    auto* level = static_cast<cLevel*>(userData);
    if (!level) return;
    std::vector<IPolygonEmitter*> pending;
    pending.swap(level->pendingPolygonEmitters);
    level->polygonTask = nullptr;
    for (IPolygonEmitter* emitter : pending) level->destroyPolygonEmitter(emitter);
}

// The level does not list the shape, so the caller has to keep the pointer. It enters the graph
// through the proxy, and outside loading it is shown and flushed at once.
IGraphShapeComponent* cLevel::createShapeObject(const char* materialName)
{
    auto* shape = createKernelObject<IGraphShapeComponent>(ClassIDs::GRAPH_SHAPE_COMPONENT);
    if (!shape) {
        KLOG_ERR(MODULE_BASE, "cLevel::createShapeObject", "No shape factory for <%s>", materialName ? materialName : "");
        return nullptr;
    }
    shape->setMaterial(materialName);
    shape->insert(graphProxy, 1);
    if (IObject* object = shape->getObject()) showObject(object, 0);
    flushProxies();
    return shape;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Splits "name-part(set/file)" into name, set and file.
bool parseObjectName(const char* objectName, std::string* name, std::string* set, std::string* file)
{
    if (!objectName) return false;
    const std::string text = objectName;
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    const size_t nameEnd = text.find_first_of("-(");
    *name = text.substr(0, nameEnd);
    const std::string key = text.substr(open + 1, close - open - 1);
    const size_t slash = key.find_last_of("/\\");
    *set = slash == std::string::npos ? std::string() : key.substr(0, slash);
    *file = slash == std::string::npos ? key : key.substr(slash + 1);
    return true;
}

void writeFrame(IXmlProcessor::IXmlNode* instance, const Vector4& position, const Vector3 vectors[3])
{
    IXmlProcessor::IXmlNode* frame = instance->addChild("frame");
    frame->setPropertyString("time", "0");
    IXmlProcessor::IXmlNode* p = frame->addChild("position");
    char text[64];
    const char* axes[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // Nine digits are enough to get the same float back when the text is read.
        std::snprintf(text, sizeof(text), "%.9g", double(position[i]));
        p->setPropertyString(axes[i], text);
    }
    IXmlProcessor::IXmlNode* r = frame->addChild("rotation");
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c) {
            std::snprintf(text, sizeof(text), "%.9g", double(vectors[v][c]));
            // Row 1 holds the names of version 0.1, which saveToKlf writes into the root. The two
            // have to change together, or readRotation would look for other attributes.
            r->setPropertyString(ROTATION_NAMES[1][v * 3 + c], text);
        }
}

} // namespace

// An instance whose object name carries no model key (one of a model of
// several surfaces, or one renamed in the editor) is written with the model
// the level loaded it from.
bool cLevel::modelOfInstance(const tInstance& instance, std::string* name, std::string* set, std::string* file)
{
    const tLoadedObject* loaded = findLoadedObject(instance.pooledId);
    if (!loaded || !loaded->model || !loaded->model->name) return false;
    const std::string objectName = instance.object->getObjectName() ? instance.object->getObjectName() : "";
    *name = objectName.substr(0, objectName.find_first_of("-("));
    const std::string key = loaded->model->name;
    const size_t slash = key.find_last_of("/\\");
    *set = slash == std::string::npos ? std::string() : key.substr(0, slash);
    *file = slash == std::string::npos ? key : key.substr(slash + 1);
    return true;
}

// Writes the level in the form load reads. An instance without a model is logged and left out, and
// one whose key is on the excluded list is left out silently; neither makes the result false. A
// graph that cannot be written does, though the level file is still written.
bool cLevel::saveToKlf(const char* fileName, const char** excludedModelKeys)
{
    static const char* method = "cLevel::saveToKlf";
    if (!KCHECK(MODULE_BASE, method, fileName != NULL)) return false;
    cXmlProcessor out;
    out.setVersion("1.0");
    IXmlProcessor::IXmlNode* root = out.setRootNode("level");
    root->setPropertyString("version", "0.1");
    if (!properties.empty()) {
        IXmlProcessor::IXmlNode* section = root->addChild("properties");
        for (const tProperty& p : properties) {
            IXmlProcessor::IXmlNode* node = section->addChild("property");
            node->setPropertyString("key", p.key ? p.key : "");
            node->setPropertyString("value", p.value ? p.value : "");
        }
    }
    // Cameras and lights go back as they were read.
    IXmlProcessor::IXmlNode* kept = keptElements ? keptElements->getRootNode() : nullptr;
    for (uint8_t s : {SECTION_CAMERAS, SECTION_LIGHTS}) {
        IXmlProcessor::IXmlNode* from = kept ? kept->getChild(SECTION_NAMES[s]) : nullptr;
        if (from && from->getNChilds()) copyElement(from, root->addChild(SECTION_NAMES[s]));
    }
    IXmlProcessor::IXmlNode* section = root->addChild("instances");
    int32_t iid = 1;
    char text[32];
    // Graphs, instances and placeholders share this helper and its counter, so the iid runs on
    // through all three: after 2 graphs and 3 instances the first placeholder gets 6. It is called
    // once an element is sure to be written, so the numbers have no gaps.
    auto begin = [&](const char* name, int32_t group) {
        IXmlProcessor::IXmlNode* node = section->addChild("instance");
        std::snprintf(text, sizeof(text), "%d", iid++);
        node->setPropertyString("iid", text);
        node->setPropertyString("name", name ? name : "");
        if (group >= 0 && size_t(group) < groups.size()) node->setPropertyString("group", groups[size_t(group)].name);
        return node;
    };

    bool graphsSaved = true;
    std::string levelSet = "/";
    // The set is the level's folder with a slash in front: "levels/town.klf" becomes
    // "/levels/town.klf" and then "/levels". A bare "town.klf" leaves an empty set. readInstance
    // puts it straight behind the model folder.
    levelSet += fileName;
    const size_t lastSlash = levelSet.find_last_of('/');
    levelSet.resize(lastSlash);
    for (const tGraphInstance& g : graphs) {
        KASSERT(MODULE_BASE, method, g.graph != NULL);
        if (!g.graph) continue;
        IXmlProcessor::IXmlNode* node = begin(g.name, g.group);
        IXmlProcessor::IXmlNode* ref = node->addChild("graphref");
        ref->setPropertyString("set", levelSet.c_str());
        ref->setPropertyString("filename", g.name ? g.name : "");
        // The graph goes to a folder named after the level's, which a level
        // in a deep folder does not have beside its models yet, and under the
        // same root as the level file; a graph not written makes the save a
        // failure, as the level would lose it.
        char path[MAX_PATH_TEXT];
        const bool named = std::snprintf(path, sizeof(path), "%s%s/%s.kgf", kmfFolder ? kmfFolder : "",
                                         levelSet.c_str(), g.name ? g.name : "") < int(sizeof(path));
        auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
        const std::string rooted = files && named ? files->resolveName(path) : std::string(path);
        if (!named || !configfile::makeParentFolders(path) || !g.graph->saveToKgf(rooted.c_str())) {
            KLOG_ERR(MODULE_BASE, method, "Graph <%s> of the level not saved", g.name ? g.name : "");
            graphsSaved = false;
        }
    }

    for (const tInstance& instance : instances) {
        std::string name, set, file;
        // The model key in the object's name is preferred. modelOfInstance is asked only when the
        // name holds none, and it overwrites all three texts.
        if (!parseObjectName(instance.object->getObjectName(), &name, &set, &file) &&
            !modelOfInstance(instance, &name, &set, &file)) {
            KLOG_ERR(MODULE_BASE, method, "Instance without a model not saved: <%s>",
                     instance.object->getObjectName() ? instance.object->getObjectName() : "");
            continue;
        }
        const std::string key = set + "/" + file;
        bool excluded = false;
        // Excluded keys must match exactly, in the form set/file without an extension, such as
        // "/props/crate".
        for (const char** e = excludedModelKeys; e && *e && !excluded; ++e) excluded = key == *e;
        if (excluded) continue;
        Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
        Vector3 vectors[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
        auto* render = dynamic_cast<IRenderComponent*>(instance.object->getComponent(OBJECT_RENDER_COMPONENT));
        const float* m = render ? render->getWorldMatrix() : nullptr;
        float world[16];
        if (!m && instance.object->getTransform()) {
            // A model of several surfaces draws through its children: the
            // instance's own transform holds the placement.
            ITransform* transform = instance.object->getTransform();
            transform->registerUpdatePointer(world, UPDATE_WORLD_MATRIX_FLOATS);
            transform->update();
            // The array lives on the stack, so the transform must forget its address before this
            // function goes on. Registering it and updating once is enough to get the current
            // matrix.
            transform->unRegisterUpdatePointer(world);
            m = world;
        }
        if (m) {
            // Each group of four floats starts with one axis: vector 1 is read from m[4] to m[6].
            // The position stands in m[12] to m[14]. Without any matrix the instance is written at
            // the origin and unrotated.
            for (int v = 0; v < 3; ++v) vectors[v] = Vector3(m[v * 4], m[v * 4 + 1], m[v * 4 + 2]);
            position = Vector4(m[12], m[13], m[14], 1.0f);
        }
        const bool mirrored = cross(vectors[0], vectors[1]).x < 0.0f;
        if (mirrored)
            for (int c = 0; c < 3; ++c)
                if (vectors[0][c] != 0.0f) vectors[0][c] = -vectors[0][c];
        IXmlProcessor::IXmlNode* node = begin(name.c_str(), instance.group);
        if (mirrored) node->setPropertyString("flipped", "true");
        IXmlProcessor::IXmlNode* ref = node->addChild("objectref");
        ref->setPropertyString("set", set.c_str());
        ref->setPropertyString("filename", file.c_str());
        writeFrame(node, position, vectors);
    }

    // No objectref is added, and that is how readInstance knows the element for a placeholder when
    // the level is loaded again.
    for (const tPlaceholder* p : placeholders) {
        IXmlProcessor::IXmlNode* node = begin(p->name, p->group);
        const Vector3 vectors[3] = {p->rotation.col[0], p->rotation.col[1], p->rotation.col[2]};
        writeFrame(node, p->position, vectors);
    }

    char* saved = out.save();
    if (!saved) return false;
    const bool written =
        configfile::makeParentFolders(fileName) && configfile::writeReplacing(fileName, saved, std::strlen(saved));
    delete[] saved;
    if (!written) KLOG_ERR(MODULE_BASE, method, "Failed to open file for writing: %s", fileName);
    // True means that the level and its graphs are all on disk. After a false the level file may
    // still have been written, with just a graph missing.
    return written && graphsSaved;
}

cBase* createLevel()
{
    return new cLevel();
}
