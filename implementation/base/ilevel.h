#pragma once
#include <cstdint>

#include "implementation/base/idependencynode.h"
#include "implementation/kernel/log.h"

class IGeometry;
class IGraph;
class IObject;
class IRenderTarget;
struct Matrix3;
struct Vector4;

// The instance side of a loaded level, as texts and other owners of level
// instances use it. A level is a dependency node: the level loader links it
// after itself so that it builds in steps. The node operations have plain
// defaults for levels that never build in steps.
class ILevel : public IDependencyNode {
public:
    ILevel() { classId = ClassID::LEVEL; }
    void insert(cDependencyGraph* graph, int32_t value) override { (void)graph, (void)value; }
    void remove(cDependencyGraph* graph) override { (void)graph; }
    bool resolve() override { return true; }
    tGraphNodeData* getGraphNodeData() override { return levelNodeData; }
    void setGraphNodeData(tGraphNodeData* data) override { levelNodeData = data; }
    bool isValid() override { return levelNodeValid != 0; }
    void invalidate() override { levelNodeValid = 0; }
    void validate() override { levelNodeValid = 1; }

    virtual void hideObject(IObject* object, int32_t flags) = 0;
    virtual void showObject(IObject* object, int32_t flags) = 0;
    // A new instance of a pooled object; it follows `owner`'s transform.
    virtual IObject* createInstance(int32_t objectId, const char* name, IObject* owner) = 0;
    virtual void releaseInstance(IObject* instance) = 0;

    // Pooled models by model key, as the car model loader assembles a car
    // from them. A level that does not pool models answers as unsupported.
    static constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;
    // The pooled object id of the model under that key, loading it first.
    virtual uint32_t loadObject(const char* fileName)
    {
        (void)fileName;
        KASSERT_FAILED(MODULE_BASE, "ILevel::loadObject");
        return NO_OBJECT;
    }
    // The pooled object id under that model key when the level holds the
    // model or its file is there to load; NO_OBJECT otherwise, with no
    // stand-in model made.
    virtual uint32_t findObject(const char* modelKey)
    {
        (void)modelKey;
        return NO_OBJECT;
    }
    // A new instance of a pooled model; a null name is made unique.
    virtual IObject* createObjectInstance(uint32_t objectId, const char* name, bool dynamic, IObject* parent)
    {
        (void)objectId, (void)name, (void)dynamic, (void)parent;
        KASSERT_FAILED(MODULE_BASE, "ILevel::createObjectInstance");
        return nullptr;
    }
    // An instance re-created under the ID and name it had before (undo and redo).
    virtual IObject* createObjectInstanceWithId(uint32_t objectId, const char* name, uint32_t instanceId)
    {
        (void)objectId, (void)name, (void)instanceId;
        KASSERT_FAILED(MODULE_BASE, "ILevel::createObjectInstanceWithId");
        return nullptr;
    }
    // The level's named graphs (the editor's graph edits).
    virtual IGraph* getGraph(const char* name)
    {
        (void)name;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getGraph");
        return nullptr;
    }
    virtual IGraph* createGraph(const char* name)
    {
        (void)name;
        KASSERT_FAILED(MODULE_BASE, "ILevel::createGraph");
        return nullptr;
    }
    virtual void removeGraph(const char* name)
    {
        (void)name;
        KASSERT_FAILED(MODULE_BASE, "ILevel::removeGraph");
    }
    // The geometry of one surface of a pooled model, or null.
    virtual IGeometry* getGeometry(uint32_t objectId, uint8_t surface)
    {
        (void)objectId, (void)surface;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getGeometry");
        return nullptr;
    }
    // Removes a model no instance uses from the pool and destroys it.
    virtual void releaseObject(uint32_t objectId)
    {
        (void)objectId;
        KASSERT_FAILED(MODULE_BASE, "ILevel::releaseObject");
    }
    // Bit k set when the level draws through a render target of kind k
    // (kinds modulo 32); the instance pool picks a model's pass levels by it.
    virtual uint32_t getRenderTargetKinds() { return 0; }
    // What the menus use of a loaded level. A level that does not offer them
    // answers as unsupported.
    virtual void loadAll() { KASSERT_FAILED(MODULE_BASE, "ILevel::loadAll"); }
    virtual void setObjectFolder(const char* folder)
    {
        (void)folder;
        KASSERT_FAILED(MODULE_BASE, "ILevel::setObjectFolder");
    }
    virtual void setTextureFolder(const char* folder)
    {
        (void)folder;
        KASSERT_FAILED(MODULE_BASE, "ILevel::setTextureFolder");
    }
    // Both lists end with a null entry; the level keeps no copy of the names.
    virtual void setRenderTargets(IRenderTarget** targets)
    {
        (void)targets;
        KASSERT_FAILED(MODULE_BASE, "ILevel::setRenderTargets");
    }
    virtual void setActiveGroups(const char** groupNames)
    {
        (void)groupNames;
        KASSERT_FAILED(MODULE_BASE, "ILevel::setActiveGroups");
    }
    static constexpr uint8_t NO_GROUP = 255;
    virtual uint8_t getActiveGroupIndex(const char* groupName)
    {
        (void)groupName;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getActiveGroupIndex");
        return NO_GROUP;
    }
    virtual uint32_t getNObjectInGroup(uint8_t group)
    {
        (void)group;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getNObjectInGroup");
        return 0;
    }
    virtual IObject* getObjectFromGroup(uint8_t group, uint32_t index)
    {
        (void)group, (void)index;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getObjectFromGroup");
        return nullptr;
    }
    // The named instance's placement; false when there is none.
    virtual bool getInstancePlacement(const char* instanceName, Vector4* position, Matrix3* rotation)
    {
        (void)instanceName, (void)position, (void)rotation;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getInstancePlacement");
        return false;
    }
    virtual IObject* getInstanceByName(const char* instanceName)
    {
        (void)instanceName;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getInstanceByName");
        return nullptr;
    }
    // The instance whose ID (its object's user value) is given, or null.
    virtual IObject* getInstanceById(uint32_t instanceId)
    {
        (void)instanceId;
        KASSERT_FAILED(MODULE_BASE, "ILevel::getInstanceById");
        return nullptr;
    }

private:
    tGraphNodeData* levelNodeData = nullptr;
    uint8_t levelNodeValid = 1;
};
