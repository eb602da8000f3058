/*
 * Holds the interface and state of a level that is built a little at a time from a document tree.
 * Control starts at load, goes on through loadStep or loadAll, and can be followed from outside
 * through getLoadState, which is what the queued loader does. Models and the objects placed from
 * them sit in two separate lists tied together by pooled id, while groups refer to the placed
 * objects by pointer. Much of the state is raw pointers and C strings, so the order in which
 * things are released matters. Callbacks belong in place before load is called.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/config/lodconfigresource.h"
#include "base/config/xmlprocessor.h"
#include "base/level/kmfloader.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "platform/math/vectormath.h"

class cCameraContainer;
class cLevelLoaderDependencyGraph;
class cLevelLoaderRenderTarget;
class cLevelLoaderSpacePartitionManager;
class ICamera;
class IGraph;
class IGraphShapeComponent;
class IParticleEmitter;
class IPolygonEmitter;
class ISpacePartitionManager;
class IScriptComponent;

// A loaded level (LEVEL): the models it uses, the instances placed from them,
// groups of instances switched on by name, placeholders, graphs, cameras,
// properties and the level script. It reads its ".klf" document in steps of
// at most ten elements; while it builds, its objects' scene work goes to the
// loading proxies and reaches the live scene when the level is complete.
class cLevel : public ILevel, public ILodLevelLoader {
public:
    // levelVersion starts out at this value, so getLevelVersion answers 2 until something else is
    // assigned.
    static constexpr uint32_t NUM_VERSIONS = 2;
    static constexpr uint32_t ELEMENTS_PER_STEP = 10;
    static constexpr const char* JOKER_GROUP = "__JOKER__";
    // The queued loader tests only for LOADING. The other three values, a level that never started
    // and a failed one included, count as finished there and let the next file begin.
    enum : uint8_t { NOT_LOADING = 0, LOADING = 1, LOADED = 2, LOAD_FAILED = 3 };
    // The first four values index sections; SECTION_DONE is 4, one past its last entry, and must
    // never be used as an index. A new section goes before SECTION_DONE and needs the array to
    // grow with it.
    enum : uint8_t { SECTION_PROPERTIES = 0, SECTION_CAMERAS, SECTION_LIGHTS, SECTION_INSTANCES, SECTION_DONE };

    cLevel();
    ~cLevel() override;
    // A member-wise copy would leave two levels holding the same raw pointers to strings, proxies
    // and objects, so copying is ruled out.
    cLevel(const cLevel&) = delete;
    cLevel& operator=(const cLevel&) = delete;

    void print() override {}
    bool resolve() override;

    // Keeps the document (the level owns it from now on) and sets the level
    // up for building; false when it holds nothing to build.
    bool load(IXmlProcessor* document);
    // cLevelLoader calls neither this nor loadStep; after load it only watches the load state. A
    // section of 25 elements needs at least three steps, for example 10, 10 and 5.
    void loadAll() override;
    // One step of at most ten elements.
    void loadStep();
    // userData is kept as a bare pointer and has to stay valid until the callback has run.
    void setLoadedCallback(tLevelLoadedCallback callback, void* userData);
    // Called instead of the loaded callback when the level cannot be built;
    // getLoadFailure says why.
    void setLoadFailedCallback(tLevelLoadedCallback callback, void* userData);
    // The loader could not read the file, or it held nothing to build.
    void failLoading(const char* reason);
    // The reference points into the level, so copy the text if it must outlive it. The loader logs
    // it straight after load returns false and before failLoading, so the logged reason is the one
    // load left.
    const std::string& getLoadFailure() const { return loadFailure; }
    // The level keeps the address, not a value, so the float must outlive the building or be
    // replaced here first.
    void setProgressTarget(float* target);
    uint8_t getLoadState() const { return loadState; }
    uint8_t getLoadingSection() const { return loadingSection; }
    uint32_t getLevelVersion() const { return levelVersion; }

    // Models.
    uint32_t loadObject(const char* fileName) override;
    uint32_t loadObject(const char* fileName, const char* set);
    uint32_t findObject(const char* modelKey) override;
    // Loads the model as a level of detail of a pooled object.
    void loadLodLevel(const char* set, const char* name, uint32_t pooledId, float distance) override;
    void releaseObject(uint32_t objectId) override;
    void releaseUnusedObjects();
    uint8_t getNSurface(uint32_t objectId);
    IGeometry* getGeometry(uint32_t objectId, uint8_t surface) override;
    void setKmfFolder(const char* folder);
    void setKbfFolder(const char* folder);
    void setObjectFolder(const char* folder) override { setKmfFolder(folder); }
    void setTextureFolder(const char* folder) override { setKbfFolder(folder); }
    uint32_t getNLoadedObject() const { return uint32_t(objects.size()); }
    // index is a position from 0 to getNLoadedObject() - 1, not a pooled id; the two need not
    // agree. With three models, index 3 gives null.
    const cKmfLoader::tObject* getLoadedObject(uint32_t index) const
    {
        return index < objects.size() ? objects[index].model : nullptr;
    }

    // Instances.
    IObject* duplicateInstance(const char* modelName, const char* newName);
    IObject* duplicateInstanceWithId(const char* modelName, const char* newName, uint32_t instanceId);
    IObject* createObjectInstance(uint32_t objectId, const char* name, bool dynamic, IObject* parent) override;
    IObject* createInstanceWithId(uint32_t objectId, const char* name, uint32_t instanceId, bool dynamic,
                                  IObject* parent);
    // The id is signed here but unsigned in the other creators. Converted to uint32_t, a negative
    // id becomes a very large one: -1 turns into 4294967295.
    IObject* createInstance(int32_t objectId, const char* name, IObject* owner) override;
    // Shorthand for a non-dynamic instance without a parent; use createInstanceWithId when either
    // is wanted.
    IObject* createObjectInstanceWithId(uint32_t objectId, const char* name, uint32_t instanceId) override
    {
        return createInstanceWithId(objectId, name, instanceId, false, nullptr);
    }
    void releaseInstance(IObject* instance) override { destroyInstance(instance); }
    void destroyInstance(IObject* object);
    void hideAllInstances();
    void hideObject(IObject* object, int32_t recursive) override;
    void showObject(IObject* object, int32_t recursive) override;
    IObject* getInstanceById(uint32_t instanceId) override;
    IObject* getInstanceByName(const char* name) override;
    uint8_t getInstanceGroupID(IObject* object);
    uint32_t getNInstance() const { return uint32_t(instances.size()); }
    // Takes a position in the list, whereas getInstanceById takes the id given to the instance.
    // Null past the end.
    IObject* getInstance(uint32_t index) const { return index < instances.size() ? instances[index].object : nullptr; }
    void restart();
    void unload();

    // Scripts.
    uint32_t getNScriptComponent(const char* scriptName);
    IScriptComponent* getScriptComponent(const char* scriptName, uint32_t index);
    IScriptComponent* getLevelScript() const { return levelScript; }
    uint32_t getNProperty() const { return uint32_t(properties.size()); }
    // Hands out the level's own buffer, which the caller must neither free nor keep beyond the
    // property. Null means the index is past the end.
    const char* getPropertyKey(uint32_t index) const { return index < properties.size() ? properties[index].key : nullptr; }
    const char* getPropertyValue(uint32_t index) const
    {
        return index < properties.size() ? properties[index].value : nullptr;
    }

    // Scene.
    void setRenderTargets(IRenderTarget** targets) override;
    void setSpacePartitionManager(ISpacePartitionManager* manager);
    uint32_t getRenderTargetKinds() override;
    void setCameraContainer(cCameraContainer* container) { cameraContainer = container; }
    uint32_t getNCamera() const { return uint32_t(cameras.size()); }
    ICamera* getCamera(uint32_t index) const { return index < cameras.size() ? cameras[index] : nullptr; }
    uint8_t getNPointLight() const { return nPointLight; }
    uint8_t getNDistantLight() const { return nDistantLight; }
    void setSunDirection(const Vector4& direction);
    cLevelLoaderDependencyGraph* getGraphProxy() const { return graphProxy; }

    // Groups.
    void setActiveGroups(const char** names) override;
    // The size is cut to 8 bits, so the count is exact up to 255 groups; 256 would read as 0.
    uint8_t getNActiveGroup() const { return uint8_t(groups.size()); }
    uint8_t getActiveGroupID(const char* name);
    uint8_t getActiveGroupIndex(const char* name) override { return getActiveGroupID(name); }
    const char* getActiveGroupName(uint8_t groupId);
    uint32_t getNObjectInGroup(uint8_t groupId) override;
    IObject* getObjectFromGroup(uint8_t groupId, uint32_t index) override;

    // Placeholders.
    bool getPlaceholderTransform(const char* name, Vector4* position, Matrix3* rotation, uint8_t* group);
    // Both short forms pass null for group, so the four-argument version has to accept a null
    // there.
    bool getPlaceholderTransform(const char* name, Vector4* position, Matrix3* rotation)
    {
        return getPlaceholderTransform(name, position, rotation, nullptr);
    }
    bool getInstancePlacement(const char* name, Vector4* position, Matrix3* rotation) override
    {
        return getPlaceholderTransform(name, position, rotation, nullptr);
    }

    // Graphs.
    uint32_t getNGraph() const { return uint32_t(graphs.size()); }
    const char* getGraphName(uint32_t index) const { return index < graphs.size() ? graphs[index].name : nullptr; }
    IGraph* getGraph(const char* name) override;
    void removeGraph(const char* name) override;
    IGraph* createGraph(const char* name) override;

    // Emitters run by a script of that name; null when the script is unknown.
    IParticleEmitter* createParticleEmitter(const char* scriptName);
    IPolygonEmitter* createPolygonEmitter(const char* scriptName);
    void destroyParticleEmitter(IParticleEmitter* emitter);
    void destroyPolygonEmitter(IPolygonEmitter* emitter);
    uint32_t getNParticleEmitter() const { return uint32_t(particleEmitters.size()); }
    uint32_t getNPolygonEmitter() const { return uint32_t(polygonEmitters.size()); }
    // Destroyed in a scheduler task, outside whatever is running now.
    void delayedDestroyObject(IObject* object);
    void delayedDestroyParticleEmitter(IParticleEmitter* emitter);
    void delayedDestroyPolygonEmitter(IPolygonEmitter* emitter);
    // Static so that its address fits the plain function pointer addDestroyTask takes; an ordinary
    // member function could not be passed. The same holds for the two emitter callbacks.
    static void delayedDestroyObjectCallback(uint32_t remaining, void* userData);
    static void delayedDestroyParticleEmitterCallback(uint32_t remaining, void* userData);
    static void delayedDestroyPolygonEmitterCallback(uint32_t remaining, void* userData);
    IGraphShapeComponent* createShapeObject(const char* materialName);

    bool saveToKlf(const char* fileName, const char** excludedModelKeys);

private:
    // pooledId is the key: an instance carries the same id, and findLoadedObject looks a record up
    // by it. Positions in the list are no substitute, since they shift when an earlier record is
    // erased.
    struct tLoadedObject {
        uint32_t pooledId;
        cKmfLoader::tObject* model;
        uint8_t idle;
    };
    struct tInstance {
        IObject* object;
        // Signed, like the results of findGroup and addNewActiveGroup, while the public group
        // calls use uint8_t. Check the range before converting, because -1 would become group 255.
        int32_t group;
        uint32_t pooledId;
    };
    struct tPlaceholder {
        IObject* object;
        int32_t group;
        char* name;
        Vector4 position;
        Matrix3 rotation;
    };
    // An object in a group is referred to twice, here and in the instance list. Destroying it has
    // to clear both, or the group keeps a dangling pointer. Placeholders are held as numbers, not
    // pointers.
    struct tGroup {
        char* name;
        std::vector<IObject*> instances;
        std::vector<uint32_t> placeholders;
    };
    struct tGraphInstance {
        IGraph* graph;
        char* name;
        int32_t group;
    };
    struct tProperty {
        char* key;
        char* value;
    };
    struct tScriptRecord {
        char* name;
        std::vector<IScriptComponent*> components;
    };
    // Reading position within one section, which lets a step stop midway and the next one carry
    // on. With count 25 and done 20, five elements remain, fewer than a full step. The defaults
    // describe a section with nothing to read.
    struct tSection {
        IXmlProcessor::IXmlNode* node = nullptr;
        uint32_t count = 0;
        uint32_t done = 0;
    };

    void readElement();
    void nextSection();
    void completeLoading();
    void writeProgress();
    bool building() const { return loadState == LOADING; }
    void flushProxies();

    void readProperty(IXmlProcessor::IXmlNode* node);
    void readCamera(IXmlProcessor::IXmlNode* node);
    void readLight(IXmlProcessor::IXmlNode* node);
    void readInstance(IXmlProcessor::IXmlNode* node);
    Matrix3 readRotation(IXmlProcessor::IXmlNode* frame);
    void readInstanceFrame(IObject* instance, IXmlProcessor::IXmlNode* frame, bool flipped);
    void placeTarget(IObject* instance, IObject* target, const Vector4& position, const Matrix3& rotation,
                     const float* rotationValues);
    void readPlaceholderFrame(tPlaceholder& placeholder, IXmlProcessor::IXmlNode* frame);
    void keepElement(uint8_t section, IXmlProcessor::IXmlNode* node);

    cKmfLoader::tObject* loadKmf(const char* kmfPath, const char* kbfPath, const char* key);
    IObject* createInstanceInternal(uint32_t pooledId, const char* name, uint32_t instanceId, int32_t group,
                                    bool dynamic, uint32_t collisionId, IObject* parent);
    void createObjectScript(IObject* instance, const char* scriptName);
    IScriptComponent* makeScriptComponent(const char* scriptName);
    tLoadedObject* findLoadedObject(uint32_t pooledId);
    bool modelOfInstance(const tInstance& instance, std::string* name, std::string* set, std::string* file);
    const char* scriptNameOf(uint32_t pooledId);
    void markIdle(uint32_t pooledId);
    bool getNextUniqueInstanceName(const char* base, char* out, size_t outSize);
    int32_t addNewActiveGroup(const char* name);
    int32_t findGroup(const char* name);
    void freeGroups();
    void removeRenderComponents(IObject* object);
    void destroyScriptOf(IObject* object);
    void callLevelScript(const char* function, IScriptComponent* component);
    void setLevelPointer(IScriptComponent* component);
    // Shared by particle and polygon emitters, which differ in type, ClassID and the list that
    // tracks them. As a template, its body must be visible wherever it is instantiated.
    template <typename tEmitter>
    tEmitter* createEmitter(const char* scriptName, ClassID id, std::vector<tEmitter*>& list);
    template <typename tEmitter>
    bool destroyEmitter(tEmitter* emitter, std::vector<tEmitter*>& list);
    // Takes no user data from the caller, only the callback. The returned handle belongs in the
    // task field of the matching kind, so that removeDestroyTasks can find it.
    void* addDestroyTask(void (*callback)(uint32_t, void*));
    void removeDestroyTasks();

    // The nodes in sections point into this tree, so it must not be released while elements are
    // still to be read.
    IXmlProcessor* document = nullptr;
    uint32_t levelVersion = NUM_VERSIONS;
    uint8_t loadState = NOT_LOADING;
    // Starts at the end value, so a level that has not been given a document has no section in
    // progress.
    uint8_t loadingSection = SECTION_DONE;
    tSection sections[4];
    float* progressTarget = nullptr;
    tLevelLoadedCallback loadedCallback = nullptr;
    void* loadedUserData = nullptr;
    tLevelLoadedCallback failedCallback = nullptr;
    void* failedUserData = nullptr;
    std::string loadFailure;

    cLevelLoaderDependencyGraph* graphProxy = nullptr;
    // renderTargetList repeats these pointers with a closing null, so two proxies need three
    // entries there. Whoever changes this vector must rebuild that array.
    std::vector<cLevelLoaderRenderTarget*> renderTargetProxies;
    IRenderTarget** renderTargetList = nullptr; // the proxies, null-terminated, for the instance pool
    cLevelLoaderSpacePartitionManager* spacePartitionProxy = nullptr;

    char* kmfFolder = nullptr;
    char* kbfFolder = nullptr;
    std::vector<tLoadedObject> objects;
    std::vector<tInstance> instances;
    uint32_t nextInstanceId = 0;
    std::vector<tGroup> groups;
    bool joker = false;
    std::vector<tPlaceholder*> placeholders; // stable: their transforms write into them
    std::vector<tGraphInstance> graphs;
    std::vector<ICamera*> cameras;
    cCameraContainer* cameraContainer = nullptr;
    std::vector<tProperty> properties;
    IScriptComponent* levelScript = nullptr;
    std::vector<tScriptRecord> scripts;
    // Eight bits wide like the distant count below, so 255 is the highest number it can hold.
    uint8_t nPointLight = 0;
    uint8_t nDistantLight = 0;
    // The camera and light elements the level took, copied as the file gave
    // them: a light lives on only as a count and a camera as a built object,
    // and a save must write both back.
    std::unique_ptr<cXmlProcessor> keptElements;
    // Points straight down the y axis until setSunDirection is called; w is 0 because this is a
    // direction, not a position.
    Vector4 sunDirection = Vector4(0.0f, -1.0f, 0.0f, 0.0f);
    std::vector<IParticleEmitter*> particleEmitters;
    std::vector<IPolygonEmitter*> polygonEmitters;
    // Objects wait here for the scheduler task, so their pointers must stay valid until it runs.
    // One destroyed directly in the meantime has to leave this list, or the task would destroy it
    // again. The emitter lists follow the same rule.
    std::vector<IObject*> pendingObjects;
    std::vector<IParticleEmitter*> pendingParticleEmitters;
    std::vector<IPolygonEmitter*> pendingPolygonEmitters;
    // Scheduler task handles; null when no task is pending.
    void* objectTask = nullptr;
    void* particleTask = nullptr;
    void* polygonTask = nullptr;
};

// Returns the base type that kernel object creation deals in; makeLevel in the loader casts it
// back to cLevel.
cBase* createLevel();
