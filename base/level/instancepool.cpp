/*
 * Keeps one pooled record per model file and level, and builds scene instances from it that share
 * its LOD data, materials and skeleton. addObject files a model under an id, createInstance
 * assembles an object with its components, destroyInstance takes it apart again, and removeObject
 * frees the model. Models of one folder share a group that holds their LOD and physics
 * descriptions. Lists of render components, physics bodies, parent links and skin descriptions
 * record where an instance was hooked in, since teardown finds its way back through them. Material
 * references fetched from the manager must be balanced by releases.
 */
#include "base/level/instancepool.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/config/configloader.h"
#include "base/config/lodconfigresource.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/loddata.h"
#include "base/resource/materialmanager.h"
#include "base/scene/history.h"
#include "base/scene/skinanim.h"
#include "base/scene/spacepartitioncomponent.h"
#include "base/scene/transform.h"
#include "base/scene/uvanim.h"
#include "implementation/base/ibone.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ihistorymanager.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/geometryphysicscalls.h"
#include "implementation/physics/iphysics.h"
#include "implementation/physics/iphysicscomponent.h"
#include "implementation/render/irendertarget.h"
#include "kernel/dependencygraph.h"

namespace {

const char* const ADD_OBJECT = "cInstancePool::addObject";
const char* const ADD_TO_LOD_CONFIG = "cInstancePool::addObjectToLodConfig";
const char* const CREATE_INSTANCE = "cInstancePool::createInstance";
const char* const CREATE_SURFACE_LOD = "cInstancePool::createSurfaceLodData";
const char* const CREATE_PHYSICS = "cInstancePool::createPhysicsComponent";
const char* const CREATE_SKIN = "cInstancePool::createSkinAnimComponent";
const char* const CREATE_UV = "cInstancePool::createUvAnimComponent";
const char* const SET_LOD_LEVEL = "cInstancePool::setLodLevel";

// Render states that keep a material out of some passes.
constexpr uint32_t STATE_NO_ZTEST_NO_ZWRITE = 2;
constexpr uint32_t STATE_ADDITIVE = 10;
constexpr uint32_t STATE_FLARE = 18;

// Collision groups of the pooled physics bodies, chosen by instance name.
constexpr uint16_t GROUP_DEFAULT = 1;
constexpr uint16_t GROUP_SOUND = 4;
constexpr uint16_t GROUP_AI = 5;
constexpr uint16_t GROUP_SIDE = 6;
constexpr uint16_t GROUP_DYNAMIC = 7;
constexpr int32_t DYNAMIC_MODE = 3;

// Checks whose logged text names the pool's own record fields.
bool check(bool condition, const char* method, const char* text, int32_t line)
{
    return logCheck(condition, MODULE_BASE, method, text, __FILE__, line);
}

cMaterialManager* materials()
{
    return kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
}

// This material is shared and not fetched through the manager, so code that releases materials
// compares with it first and leaves it out.
IMaterial* errorMaterial()
{
    return dynamic_cast<IMaterial*>(getKernelService(ClassID::ERROR_MATERIAL));
}

IGeometry* errorGeometry()
{
    return dynamic_cast<IGeometry*>(getKernelService(ClassID::ERROR_GEOMETRY));
}

uint32_t bit(uint32_t kind)
{
    // The modulus keeps the shift below 32, as a wider one would be undefined. Kinds 32 apart
    // share a bit: 1 and 33 both give 2.
    return 1u << (kind % 32);
}

bool isOneOf(uint32_t value, uint32_t a, uint32_t b, uint32_t c)
{
    return value == a || value == b || value == c;
}

bool isOneOf(uint32_t value, uint32_t a, uint32_t b)
{
    return value == a || value == b;
}

// Distances are held squared by the LOD data; pass keys as given.
float storedKey(float key)
{
    // A distance of 20 becomes 400, while zero and negative keys pass unchanged.
    return key > 0.0f ? key * key : key;
}

const char* lastSeparator(const char* text, size_t length, bool backslashes)
{
    // Only the first length characters count, as the range need not end in a NUL. Running i from
    // length down to 1 and reading i - 1 keeps the unsigned index from wrapping below zero.
    for (size_t i = length; i > 0; --i)
        if (text[i - 1] == '/' || (backslashes && text[i - 1] == '\\')) return text + i - 1;
    return nullptr;
}

// The folder group key of a model file name: its folder followed by the
// folder's own last part, "/cars/truck" giving "/cars/cars". The name is cut
// at its last '/' (or, with backslashes allowed and no '/' present, its last
// '\'). False when the name has fewer than two separators; filePart then
// still points after the last separator when there is one.
bool folderKey(const char* fileName, bool backslashes, std::string* key, const char** filePart)
{
    const char* cut = std::strrchr(fileName, '/');
    if (!cut && backslashes) cut = std::strrchr(fileName, '\\');
    *filePart = cut ? cut + 1 : fileName;
    if (!cut) return false;
    // For "models/cars/truck" the cut is at 11, the folder is "models/cars", its last part is
    // "/cars", and the key becomes "models/cars/cars".
    const size_t folderLength = size_t(cut - fileName);
    const char* lastPart = lastSeparator(fileName, folderLength, backslashes);
    // A name like "cars/truck" ends here: it has no key, but filePart already points at "truck".
    if (!lastPart) return false;
    key->assign(fileName, folderLength);
    key->append(lastPart, size_t(cut - lastPart));
    return true;
}

// The material of the level with exactly that stored key, or null.
IMaterial* levelMaterial(ILodData* lod, float key)
{
    auto* levels = dynamic_cast<cLodData*>(lod);
    // Without access to the single levels, the interface's own lookup has to do, and it gets the
    // key as passed in.
    if (!levels) return lod->getMaterial(key);
    IMaterial* found = nullptr;
    for (uint8_t i = 0; i < levels->getNLodLevel(); ++i)
        if (levels->getLevelKey(i) == key) found = levels->getMaterialByIndex(i);
    return found;
}

template <typename T>
void eraseItem(tCountedArray<T>& list, const T& item)
{
    // The last item moves into the gap, so the list keeps no order and indices held across this
    // call are stale.
    list.removeSwappingLast(item);
}

} // namespace

cInstancePool::cInstancePool()
{
    classId = ClassID::INSTANCE_POOL;
}

cInstancePool::~cInstancePool()
{
    // Models go first, since freeObject doesn't look at their groups. The groups are then deleted
    // directly: deleteGroupIfEmpty would take entries out of the list this destructor is walking.
    // Instances still alive are not destroyed here.
    for (uint32_t i = 0; i < objects.count; ++i) freeObject(objects[i]);
    objects.clear();
    for (uint32_t i = 0; i < groups.count; ++i) {
        tGroup* group = groups[i];
        delete group->lodResource;
        delete group->physicsResource;
        delete[] group->key;
        delete group;
    }
    groups.clear();
    for (uint32_t i = 0; i < skinConfigs.count; ++i) delete skinConfigs[i].config;
    skinConfigs.clear();
}

cInstancePool::tPooledObject* cInstancePool::findObject(uint32_t id) const
{
    // A linear search, because an id is not a position: removing a model moves the last one into
    // its place.
    for (uint32_t i = 0; i < objects.count; ++i)
        if (objects[i]->id == id) return objects[i];
    return nullptr;
}

uint32_t cInstancePool::addObject(const tObjectDescription& description, const char* fileName)
{
    if (!check(fileName != NULL, ADD_OBJECT, "name != NULL", __LINE__)) return NO_OBJECT;
    // A model without surfaces, or without its geometry list, has nothing an instance could show.
    if (!KCHECK(MODULE_BASE, ADD_OBJECT, description.nSurface > 0) ||
        !KCHECK(MODULE_BASE, ADD_OBJECT, description.geometries != NULL))
        return NO_OBJECT;
    // The same file in the same level yields the id it already has, and the new description is
    // ignored. Such repeats are not counted, so a single removeObject ends the model for everyone
    // who got that id. The same file in another level gets a record of its own.
    for (uint32_t i = 0; i < objects.count; ++i)
        if (objects[i]->level == description.level && std::strcmp(objects[i]->fileName, fileName) == 0)
            return objects[i]->id;

    auto* object = new tPooledObject();
    object->id = nextId;
    object->fileName = duplicateString(fileName);
    object->level = description.level;
    object->skeletonRoot = description.skeletonRoot;
    // The frames are copied, so the caller may drop its array afterwards; the geometries below are
    // kept as pointers.
    if (description.uvFrames && description.nUvFrame > 0) {
        object->uvFrames = new tUvFrame[description.nUvFrame];
        std::memcpy(object->uvFrames, description.uvFrames, sizeof(tUvFrame) * description.nUvFrame);
        object->nUvFrame = description.nUvFrame;
    }
    object->nSurface = description.nSurface;
    object->surfaces = new tSurface[description.nSurface];
    // Read once per model. LOD data created later for a changed material uses this stored value,
    // not the level's current one.
    const uint32_t passFlags = description.level ? description.level->getRenderTargetKinds() : 0;
    for (uint8_t s = 0; s < description.nSurface; ++s) {
        tSurface& surface = object->surfaces[s];
        const char* materialName = description.materialNames ? description.materialNames[s] : nullptr;
        surface.materialName = materialName ? duplicateString(materialName) : nullptr;
        surface.geometry = description.geometries[s];
        if (!surface.geometry) {
            // Instances read the bounds of every surface's geometry.
            KLOG_ERR(MODULE_BASE, ADD_OBJECT, "Surface %u of <%s> has no geometry: the error geometry stands in", s,
                     fileName);
            surface.geometry = errorGeometry();
        }
        surface.passFlags = passFlags;
        // Has to follow the lines above, because it reads the surface's material name and pass
        // flags.
        createSurfaceLodData(surface, surface.geometry);
    }
    if (!objects.append(object)) {
        KLOG_ERR(MODULE_BASE, ADD_OBJECT, "No room for another pooled object <%s>", fileName);
        // freeObject also returns the material references taken in the loop. The id was not used
        // up and goes to the next model.
        freeObject(object);
        return NO_OBJECT;
    }
    ++nextId;
    // Only after the append has succeeded: the failure path frees the record without taking it out
    // of a group.
    addObjectToLodConfig(object);
    return object->id;
}

// Appends a LOD data with the default level and one further level for each special pass the
// surface takes part in. Null means nothing was added.
ILodData* cInstancePool::createSurfaceLodData(tSurface& surface, IGeometry* geometry)
{
    auto* lod = createKernelObject<ILodData>(ClassID::LOD_DATA);
    if (!lod) {
        KLOG_ERR(MODULE_BASE, CREATE_SURFACE_LOD, "No LOD data factory");
        return nullptr;
    }
    // Appended while still empty, so on failure there are no material references to give back.
    if (!surface.lodData.append(lod)) {
        KLOG_ERR(MODULE_BASE, CREATE_SURFACE_LOD, "No room for another LOD data");
        releaseKernelObject(lod);
        return nullptr;
    }
    cMaterialManager* manager = materials();
    IMaterial* material = nullptr;
    if (!surface.materialName)
        material = errorMaterial();
    else if (manager)
        material = manager->getMaterial(surface.materialName, LOD_KEY_DEFAULT);
    KASSERT(MODULE_BASE, CREATE_SURFACE_LOD, material != NULL);
    // The reference from getMaterial now belongs to this level, and freeObject returns it.
    lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
    // A surface drawn with the error material has no name to fetch pass variants by, so it keeps
    // the default level alone.
    if (!surface.materialName || !manager) return lod;

    const uint32_t state = material ? material->getRenderState() : 0;
    const uint32_t flags = surface.passFlags;
    // Each row asks whether the level has a target that uses the pass and whether the material's
    // state allows it. The cube row is the one that ignores the state: an additive material in a
    // level with cube and depth targets gets a cube level but no depth level.
    const struct {
        float key;
        bool wanted;
    } passes[] = {
        {LOD_KEY_SHADOW,
         (flags & (bit(RENDER_TARGET_SHADOW_MAP) | bit(RENDER_TARGET_SHADOW_DEPTH) | bit(RENDER_TARGET_WHITE))) != 0 &&
             !isOneOf(state, STATE_NO_ZTEST_NO_ZWRITE, STATE_ADDITIVE, STATE_FLARE)},
        {LOD_KEY_CUBE,
         (flags & (bit(RENDER_TARGET_SHADOW_DEPTH) | bit(RENDER_TARGET_CUBE) | bit(RENDER_TARGET_CUBE_FACE))) != 0},
        {LOD_KEY_DEPTH_STENCIL,
         (flags & bit(RENDER_TARGET_DEPTH_STENCIL)) != 0 && !isOneOf(state, STATE_ADDITIVE, STATE_FLARE)},
        {LOD_KEY_DEPTH, (flags & bit(RENDER_TARGET_DEPTH)) != 0 && !isOneOf(state, STATE_ADDITIVE, STATE_FLARE)},
    };
    for (const auto& pass : passes) {
        if (!pass.wanted) continue;
        // Fetched anew for each key, so every level holds a reference of its own.
        lod->setLevel(pass.key, geometry, manager->getMaterial(surface.materialName, pass.key));
    }
    return lod;
}

cInstancePool::tGroup* cInstancePool::findGroup(const char* key) const
{
    for (uint32_t i = 0; i < groups.count; ++i)
        if (std::strcmp(groups[i]->key, key) == 0) return groups[i];
    return nullptr;
}

// Null only when the list is full, and nothing is kept then. The new group is empty, so a caller
// that fails to put something in must hand it to deleteGroupIfEmpty.
cInstancePool::tGroup* cInstancePool::makeGroup(const char* key)
{
    auto* group = new tGroup();
    group->key = duplicateString(key);
    if (!groups.append(group)) {
        KLOG_ERR(MODULE_BASE, ADD_TO_LOD_CONFIG, "No room for another folder group <%s>", key);
        delete[] group->key;
        delete group;
        return nullptr;
    }
    return group;
}

IConfigResource* cInstancePool::loadConfig(const char* format, const char* key)
{
    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    if (!loader) return nullptr;
    char path[cConfigLoader::MAX_PATH_LENGTH + 1];
    // snprintf returns the length it wanted to write, so a result that reaches the buffer size
    // means a cut path, which could name a different file. With "ini/physics%s.ini" and
    // "/cars/cars" the path is "ini/physics/cars/cars.ini".
    if (std::snprintf(path, sizeof(path), format, key) >= int(sizeof(path))) {
        KLOG_ERR(MODULE_BASE, ADD_TO_LOD_CONFIG, "Description path for <%s> too long", key);
        return nullptr;
    }
    return loader->load(path);
}

void cInstancePool::addObjectToLodConfig(tPooledObject* object)
{
    std::string key;
    const char* filePart = nullptr;
    // Names with fewer than two separators belong to no folder group and so get no folder
    // descriptions.
    if (!folderKey(object->fileName, true, &key, &filePart)) return;
    tGroup* group = findGroup(key.c_str());
    if (!group) group = makeGroup(key.c_str());
    if (!group) return;
    // The descriptions are loaded with the config-resource list, not here. A
    // group that outlived its models through its physics bodies gets its LOD
    // description back with the next model of the folder.
    if (!group->lodResource) {
        group->lodResource = loadConfig("ini\\lod%s.ini", group->key);
        if (group->lodResource) group->lodResource->setBase(object->level);
    }
    if (!group->physicsResource) group->physicsResource = loadConfig("ini/physics%s.ini", group->key);
    // A model belongs to at most one group, since removeObject takes it out of only the one stored
    // in it.
    if (!check(object->group == NULL, ADD_TO_LOD_CONFIG, "object->setIni == NULL", __LINE__)) return;
    if (!group->objects.append(object)) {
        KLOG_ERR(MODULE_BASE, ADD_TO_LOD_CONFIG, "No room for another object in <%s>", group->key);
        // The group may have been made just now for this model, and it would stay behind empty.
        deleteGroupIfEmpty(group);
        return;
    }
    object->group = group;
    // Ties the file part, "truck" for "/cars/truck", to the model's id, which is how the folder's
    // description reaches this model.
    if (auto* lodResource = dynamic_cast<cLodConfigResource*>(group->lodResource))
        lodResource->addBaseNamed(filePart, object->id);
}

// Works in two stages: the LOD description goes with the last model, the group itself only when no
// physics body is left either. The group may be gone on return, so callers must not touch it
// again.
void cInstancePool::deleteGroupIfEmpty(tGroup* group)
{
    if (group->objects.count == 0) {
        delete group->lodResource;
        group->lodResource = nullptr;
    }
    if (group->objects.count != 0 || group->physicsComponents.count != 0) return;
    delete group->physicsResource;
    // Taken out of the list before its memory goes, as findGroup compares the keys of all listed
    // groups.
    eraseItem(groups, group);
    delete[] group->key;
    delete group;
}

// Frees the record and all it owns, but removes it from neither the pool's list nor its group; the
// caller has to do that first.
void cInstancePool::freeObject(tPooledObject* object)
{
    auto* container = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER);
    cMaterialManager* manager = materials();
    IMaterial* shared = errorMaterial();
    for (uint8_t s = 0; s < object->nSurface; ++s) {
        tSurface& surface = object->surfaces[s];
        for (uint32_t l = 0; l < surface.lodData.count; ++l) {
            ILodData* lod = surface.lodData[l];
            // The container is told while the LOD data still exists, so that it is not left with a
            // binding to a released one.
            if (container) container->unbindLodData(lod);
            // Every level holds one reference of its material, the shared error material aside.
            auto* levels = dynamic_cast<cLodData*>(lod);
            // The materials are read from the levels, so this loop has to run before the LOD data
            // is released.
            for (uint8_t i = 0; manager && levels && i < levels->getNLodLevel(); ++i) {
                IMaterial* material = levels->getMaterialByIndex(i);
                if (material && material != shared) manager->releaseMaterial(material);
            }
            releaseKernelObject(lod);
        }
        delete[] surface.materialName;
    }
    delete[] object->surfaces;
    delete[] object->uvFrames;
    delete[] object->fileName;
    delete object;
}

void cInstancePool::removeObject(uint32_t id)
{
    // Callers may pass the id of a failed addObject without a check; any other unknown id is worth
    // a warning.
    if (id == NO_OBJECT) return;
    tPooledObject* object = findObject(id);
    if (!object) {
        KLOG_WRN(MODULE_BASE, "cInstancePool::removeObject", "No pooled object %u", id);
        return;
    }
    if (tGroup* group = object->group) {
        eraseItem(group->objects, object);
        // Can delete the group, and object->group then dangles. That does no harm because the
        // record itself is freed next.
        deleteGroupIfEmpty(group);
    }
    eraseItem(objects, object);
    freeObject(object);
}

cInstancePool::tObjectData* cInstancePool::getObjectData(uint32_t id)
{
    tPooledObject* object = findObject(id);
    if (!object) return nullptr;
    // The record and its two arrays are new on each call, but the names inside are the pool's own
    // strings and end with the model.
    auto* data = new tObjectData();
    data->nSurface = object->nSurface;
    data->skeletonRoot = object->skeletonRoot;
    data->materialNames = new const char*[object->nSurface];
    data->geometries = new IGeometry*[object->nSurface];
    for (uint8_t s = 0; s < object->nSurface; ++s) {
        data->materialNames[s] = object->surfaces[s].materialName;
        data->geometries[s] = object->surfaces[s].geometry;
    }
    return data;
}

// Picks the LOD data a new instance should draw with, so that it shows the material the surface's
// name stands for at this moment.
ILodData* cInstancePool::currentLodData(tSurface& surface)
{
    if (surface.lodData.count == 0) return nullptr;
    ILodData* current = surface.lodData[surface.lodData.count - 1];
    cMaterialManager* manager = materials();
    // Without a name the surface uses the error material, which no change of names can affect.
    if (!surface.materialName || !manager) return current;
    // The material of a name can change while the model is pooled (material
    // changes, reloads): instances made from then on draw with the new one.
    IMaterial* now = manager->getMaterial(surface.materialName, LOD_KEY_DEFAULT);
    ILodData* chosen = nullptr;
    if (current->getMaterial(LOD_KEY_DEFAULT) == now) {
        chosen = current;
    } else {
        // An older entry may match again. If a name goes from red to blue and back to red, the
        // list holds red and blue, and red is found here instead of a third being made.
        for (uint32_t i = 0; i < surface.lodData.count && !chosen; ++i)
            if (surface.lodData[i]->getMaterial(LOD_KEY_DEFAULT) == now) chosen = surface.lodData[i];
    }
    // The new entry takes over the geometry. The older ones stay in the list, since instances made
    // earlier still draw with them.
    if (!chosen) chosen = createSurfaceLodData(surface, current->getGeometry(LOD_KEY_DEFAULT));
    // The reference in now served the comparison only; a LOD data made above has fetched its own.
    if (now) manager->releaseMaterial(now);
    // If no LOD data could be made, the instance falls back to the newest one with its former
    // material.
    return chosen ? chosen : current;
}

IObject* cInstancePool::createInstance(uint32_t id, const char* name, IObject* parent, cDependencyGraph* graph,
                                       int32_t linkValue, uint32_t physicsId, bool dynamic,
                                       IRenderTarget** renderTargets, ISpacePartitionManager* spacePartitionManager)
{
    tPooledObject* otmp = findObject(id);
    if (!KCHECK(MODULE_BASE, CREATE_INSTANCE, otmp != NULL)) return nullptr;
    // buildSurface searches the name with strstr and the formats below print it, and neither can
    // take null.
    if (!name) name = "";

    IObject* instance = nullptr;
    // A model with one surface is its own instance and carries the components itself. With three
    // surfaces, say, the instance is a dummy with three child objects that carry them.
    if (otmp->nSurface == 1) {
        instance = createKernelObject<IObject>(ClassID::OBJECT);
    } else {
        instance = createKernelObject<IObject>(ClassID::DUMMY_OBJECT);
        if (instance) {
            instance->setObjectName(name);
            instance->setComponent(OBJECT_SPACE_PARTITION_COMPONENT,
                                   createKernelObject<IComponent>(ClassID::SPACE_PARTITION_COMPONENT));
        }
    }
    if (!instance) {
        KLOG_ERR(MODULE_BASE, CREATE_INSTANCE, "No object factory for <%s>", name);
        return nullptr;
    }

    if (parent) {
        auto* tree = dynamic_cast<cObjectTreeComponent*>(parent->getComponent(OBJECT_TREE_COMPONENT));
        // The first child makes the parent's tree component, and only then is it linked to the
        // space component; an existing one is used as it is.
        if (!tree) {
            tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
            if (tree) {
                parent->setComponent(OBJECT_TREE_COMPONENT, tree);
                IComponent* space = parent->getComponent(OBJECT_SPACE_PARTITION_COMPONENT);
                if (space && graph) graph->addLink(space, tree, uint8_t(linkValue), 0);
            }
        }
        if (tree) {
            tree->addChild(instance);
            // Remembered so that destroyInstance can find the parent and take the instance out of
            // its tree.
            parentLinks.append(tParentLink{instance, parent});
        }
    }

    auto treeOf = [](IObject* object) {
        auto* tree = dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT));
        if (!tree) {
            tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
            if (tree) object->setComponent(OBJECT_TREE_COMPONENT, tree);
        }
        return tree;
    };

    if (otmp->skeletonRoot) {
        if (graph) otmp->skeletonRoot->insert(graph, linkValue);
        // The skeleton is not copied: every instance of the model hangs the same root into its
        // tree, which is why teardown treats that child differently.
        if (cObjectTreeComponent* tree = treeOf(instance)) tree->addChild(otmp->skeletonRoot);
    }

    cObjectTreeComponent* surfaceTree = otmp->nSurface > 1 ? treeOf(instance) : nullptr;
    for (uint8_t s = 0; s < otmp->nSurface; ++s) {
        IObject* surfaceObject = instance;
        if (otmp->nSurface > 1) {
            surfaceObject = createKernelObject<IObject>(ClassID::OBJECT);
            if (!surfaceObject) {
                KLOG_ERR(MODULE_BASE, CREATE_INSTANCE, "No object factory for a surface of <%s>", name);
                // A surface that can't be made is left out, and the others are still built.
                continue;
            }
            if (surfaceTree) surfaceTree->addChild(surfaceObject);
        }
        buildSurface(otmp, s, surfaceObject, name, dynamic, physicsId, renderTargets, spacePartitionManager);

        char objectName[1024];
        // Instance "taxi" of "/cars/truck" is named "taxi(/cars/truck)"; with several surfaces,
        // the one using "paint" is named "taxi-paint(/cars/truck)".
        if (otmp->nSurface == 1)
            std::snprintf(objectName, sizeof(objectName), "%s(%s)", name, otmp->fileName);
        else
            std::snprintf(objectName, sizeof(objectName), "%s-%s(%s)", name,
                          otmp->surfaces[s].materialName ? otmp->surfaces[s].materialName : "", otmp->fileName);
        surfaceObject->setObjectName(objectName);
    }

    // Inserted last, when the surfaces and their components are in place. Without a graph the
    // error is logged and the instance is still returned.
    if (KCHECK(MODULE_BASE, CREATE_INSTANCE, graph != NULL)) instance->insert(graph, linkValue);
    return instance;
}

void cInstancePool::buildSurface(tPooledObject* object, uint8_t index, IObject* surfaceObject, const char* name,
                                 bool dynamic, uint32_t physicsId, IRenderTarget** renderTargets,
                                 ISpacePartitionManager* manager)
{
    tSurface& surface = object->surfaces[index];
    // Chosen for each new instance, so two instances of one model may hold different LOD data.
    ILodData* lod = currentLodData(surface);
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);

    // The mark counts anywhere in the name. Such an instance gets no render, space or history
    // component and is never listed in renderComponents.
    if (std::strstr(name, "coll_")) {
        // Collision only: a body and nothing drawn.
        if (!physics) return;
        tPooledObject* phObj = object;
        if (!check(phObj != NULL, CREATE_INSTANCE, "phObj != NULL", __LINE__)) return;
        if (IPhysicsComponent* body = createPhysicsComponent(nullptr, phObj, name, dynamic)) {
            physics->addComponent(body);
            surfaceObject->setComponent(OBJECT_PHYSICS_COMPONENT, body);
        }
        return;
    }

    auto* space = createKernelObject<cSpacePartitionComponent>(ClassID::SPACE_PARTITION_COMPONENT);
    if (space) {
        Vector4 min, max;
        if (surface.geometry) surface.geometry->getMinMax(&min, &max);
        space->setLocalBox(min, max);
        IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
        const uint32_t state = material ? material->getRenderState() : 0;
        // Additive and flare surfaces are lit by nothing: they keep a record of their own.
        if (state == STATE_FLARE || state == STATE_ADDITIVE) space->setNearData(new cNearData());
    }
    auto* render = createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT);
    if (render) {
        // This is why the space component is made first: the render component takes its light data
        // from it, including the record set just above.
        if (space) render->setLightData(space->getNearData());
        render->setLodData(lod);
        // The entry counts this instance as a user of the surface; destroyInstance relies on it
        // for its result.
        if (!surface.renderComponents.append(render))
            KLOG_ERR(MODULE_BASE, CREATE_INSTANCE, "No room for another render component of <%s>", object->fileName);
        surfaceObject->setComponent(OBJECT_RENDER_COMPONENT, render);
    } else {
        KLOG_ERR(MODULE_BASE, CREATE_INSTANCE, "No render component factory: <%s> is not drawn", name);
    }
    if (space) {
        surfaceObject->setComponent(OBJECT_SPACE_PARTITION_COMPONENT, space);
        if (manager) manager->addSpacePartitionComponent(space, dynamic);
    }

    if (dynamic) {
        // The body's shape comes from another pooled model, named by physicsId. NO_OBJECT means
        // the instance moves without a body.
        if (physicsId != NO_OBJECT && physics) {
            tPooledObject* physicsObject = findObject(physicsId);
            if (check(physicsObject != NULL, CREATE_INSTANCE, "physicsObject != NULL", __LINE__)) {
                // The drawn geometry goes along as bounds, in case the collision model turns out
                // to be the error geometry.
                if (IPhysicsComponent* body = createPhysicsComponent(surface.geometry, physicsObject, name, true)) {
                    physics->addComponent(body);
                    surfaceObject->setComponent(OBJECT_PHYSICS_COMPONENT, body);
                }
            }
        }
        IComponent* history = nullptr;
        // The manager is preferred as the source; the plain factory serves when there is none.
        if (auto* histories = kernelService<IHistoryManager>(ClassID::HISTORY_MANAGER))
            history = histories->createHistoryComponent();
        else
            history = createKernelObject<IComponent>(ClassID::HISTORY_COMPONENT);
        if (history) surfaceObject->setComponent(OBJECT_HISTORY_COMPONENT, history);
    }
    if (object->skeletonRoot) createSkinAnimComponent(surfaceObject, object, name);
    if (object->uvFrames) createUvAnimComponent(surfaceObject, object);

    // The array ends with a null entry and may itself be null. Without a render component there is
    // nothing to add.
    for (IRenderTarget** target = renderTargets; render && target && *target; ++target)
        (*target)->addRenderComponent(render);
}

// Builds a body from the model's first surface and files it with the folder's physics description.
// It does not add the body to the physics world, which both callers do themselves. Null means
// there was no way to make one.
IPhysicsComponent* cInstancePool::createPhysicsComponent(IGeometry* bounds, tPooledObject* object, const char* name,
                                                         bool dynamic)
{
    const tGeometryPhysicsCalls& calls = geometryPhysicsCalls();
    auto* physics = kernelService<IPhysics>(ClassID::PHYSICS);
    if (!calls.create || !physics) return nullptr;
    // Logged only: a model with more surfaces still gets a body, shaped by its first surface.
    check(object->nSurface == 1, CREATE_PHYSICS, "object->nSurface == 1", __LINE__);
    auto* component = createKernelObject<IPhysicsComponent>(ClassID::PHYSICS_GEOMETRY_COMPONENT);
    if (!component) {
        KLOG_ERR(MODULE_BASE, CREATE_PHYSICS, "No geometry physics component factory for <%s>", name);
        return nullptr;
    }

    // The last LOD data is the newest one.
    ILodData* lod = object->surfaces[0].lodData.count ? object->surfaces[0].lodData[object->surfaces[0].lodData.count - 1]
                                                      : nullptr;
    IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : object->surfaces[0].geometry;
    if (geometry && geometry == errorGeometry()) {
        // A model that failed to load collides as the box of what stands in for it.
        Vector4 min, max;
        if (bounds) bounds->getMinMax(&min, &max);
        // For corners (0, 0, 0) and (2, 4, 6) the half extents are (1, 2, 3), and the offset is
        // the negated centre, (-1, -2, -3).
        const Vector4 half = (max - min) * 0.5f;
        if (calls.setBoxOffset) calls.setBoxOffset(component, (min + half) * -1.0f);
        if (calls.setBoxHalfExtents) calls.setBoxHalfExtents(component, half);
    }
    if (calls.addGeometry) calls.addGeometry(component, geometry);
    if (dynamic) {
        if (calls.setDynamic) calls.setDynamic(component, true);
        // Dynamic bodies always get this one group; the name decides the group of static ones
        // only.
        calls.create(component, physics, GROUP_DYNAMIC);
        if (calls.setDynamicMode) calls.setDynamicMode(component, DYNAMIC_MODE);
    } else {
        if (calls.setGround && std::strstr(name, "_ground")) calls.setGround(component, true);
        uint16_t group = GROUP_DEFAULT;
        // The first match wins, so "ai_wall_sound" lands in the AI group. The "_ground" mark is
        // tested on its own above and combines with any group.
        if (std::strstr(name, "ai_"))
            group = GROUP_AI;
        else if (std::strstr(name, "_sound"))
            group = GROUP_SOUND;
        else if (std::strstr(name, "_side"))
            group = GROUP_SIDE;
        calls.create(component, physics, group);
    }

    std::string key;
    const char* filePart = nullptr;
    // Only '/' separates folders here, unlike in addObjectToLodConfig, so a name written with
    // backslashes alone gets a body but no group.
    const bool hasKey = folderKey(object->fileName, false, &key, &filePart);
    // From here on each early return still hands back the component: the body works without a
    // folder description.
    if (!check(filePart != object->fileName, CREATE_PHYSICS, "per != NULL", __LINE__) || !hasKey) return component;
    tGroup* group = findGroup(key.c_str());
    // The group normally exists from addObject; it is made again here if it doesn't.
    if (!group) group = makeGroup(key.c_str());
    if (!group) return component;
    // Reloads the description after releaseInstanceParts has deleted it along with the folder's
    // last body.
    if (!group->physicsResource) group->physicsResource = loadConfig("ini/physics%s.ini", group->key);
    if (!group->physicsComponents.append(component)) {
        KLOG_ERR(MODULE_BASE, CREATE_PHYSICS, "No room for another physics component in <%s>", group->key);
        deleteGroupIfEmpty(group);
        return component;
    }
    // Ties the body to the model's file part, so one name in the description can cover the bodies
    // of many instances.
    if (group->physicsResource) group->physicsResource->addBaseNamed(filePart, component);
    return component;
}

void cInstancePool::createSkinAnimComponent(IObject* surfaceObject, tPooledObject* object, const char* instanceName)
{
    auto* skin = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
    if (!skin) {
        KLOG_ERR(MODULE_BASE, CREATE_SKIN, "No skin animation factory for <%s>", instanceName);
        return;
    }
    // Slotted before it is bound: the component refuses its skin as its owner.
    surfaceObject->setComponent(OBJECT_SKINANIM_COMPONENT, skin);
    skin->setSkinObject(surfaceObject, object->skeletonRoot);

    char path[cConfigLoader::MAX_PATH_LENGTH + 1];
    // Built from the instance's name, not the model's: "driver" looks for "ini\anim_driver.ini",
    // and two instances of one model can have different animations.
    std::snprintf(path, sizeof(path), "ini\\anim_%s.ini", instanceName);
    auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    IConfigResource* config = loader ? loader->load(path) : nullptr;
    // No description is no error: the component stays bound to the skeleton and gets no animations
    // here.
    if (!config) return;
    // The base has to be set before load, which needs to know the component it fills.
    config->setBase(skin);
    config->load();
    // The component keeps the resource's animation names: the resource lives
    // until the instance is destroyed.
    // Without room in the list it is never deleted rather than too early.
    if (!skinConfigs.append(tSkinConfig{skin, config}))
        KLOG_ERR(MODULE_BASE, CREATE_SKIN, "No room to keep the animations of <%s>", instanceName);
}

void cInstancePool::createUvAnimComponent(IObject* surfaceObject, tPooledObject* object)
{
    if (!check(object->uvFrames != NULL, CREATE_UV, "animationData != NULL", __LINE__)) return;
    auto* uv = createKernelObject<cUvAnimComponent>(ClassID::UV_ANIM_COMPONENT);
    if (!uv) {
        KLOG_ERR(MODULE_BASE, CREATE_UV, "No UV animation factory for <%s>", object->fileName);
        return;
    }
    for (uint16_t i = 0; i < object->nUvFrame; ++i)
        uv->addFrame(object->uvFrames[i].time, object->uvFrames[i].u, object->uvFrames[i].v);
    // One animation spans all frames, from 0 for nUvFrame frames. cDefaultItemAnimatorScript plays
    // it by this name, so both must change together.
    uv->addAnimation("(default)", 0, object->nUvFrame);
    surfaceObject->setComponent(OBJECT_UVANIM_COMPONENT, uv);
}

// Unhooks an object and, by recursion, its children from the pool, physics, space partition and
// graph, without releasing the object itself. Surfaces it was drawn with are collected in
// usedSurfaces for the caller.
void cInstancePool::releaseInstanceParts(IObject* object, tCountedArray<tSurface*>& usedSurfaces)
{
    // Runs backwards because erasing moves the last link into the gap: that link has already been
    // looked at. Links are dropped for both ends, since either would leave a dangling pointer.
    for (uint32_t i = parentLinks.count; i > 0; --i)
        if (parentLinks[i - 1].instance == object || parentLinks[i - 1].parent == object)
            parentLinks.eraseSwappingLast(i - 1);

    if (auto* render = dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT))) {
        // The component doesn't know which surface it came from, so the surfaces of all models are
        // searched.
        for (uint32_t o = 0; o < objects.count; ++o)
            for (uint8_t s = 0; s < objects[o]->nSurface; ++s) {
                tSurface& surface = objects[o]->surfaces[s];
                if (!surface.renderComponents.removeSwappingLast(render)) continue;
                // Each surface is listed once, even if several parts of the instance drew with it.
                if (usedSurfaces.find(&surface) < 0) usedSurfaces.append(&surface);
            }
    }
    if (auto* body = dynamic_cast<IPhysicsComponent*>(object->getComponent(OBJECT_PHYSICS_COMPONENT))) {
        // Taken out of the physics world while the component still exists.
        if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->removeComponent(body);
        for (uint32_t g = 0; g < groups.count; ++g) {
            tGroup* group = groups[g];
            if (!group->physicsComponents.removeSwappingLast(body)) continue;
            // The description goes with the last body, even if the group lives on for its models.
            if (group->physicsComponents.count == 0) {
                delete group->physicsResource;
                group->physicsResource = nullptr;
            }
            deleteGroupIfEmpty(group);
            // The walk must stop here: the call above may have deleted the group and moved another
            // into its slot.
            break;
        }
    }
    if (IComponent* skin = object->getComponent(OBJECT_SKINANIM_COMPONENT)) {
        // The object releases its slots in order, the render component before
        // the skin component that still hands it the skin record: the skin
        // goes first, then the description that owns its animation names.
        object->detachComponent(OBJECT_SKINANIM_COMPONENT);
        releaseKernelObject(skin);
        for (uint32_t i = 0; i < skinConfigs.count; ++i) {
            // The skin is already released, so the pointer serves only as a key here and must not
            // be followed.
            if (skinConfigs[i].skin != skin) continue;
            delete skinConfigs[i].config;
            skinConfigs.eraseSwappingLast(i);
            break;
        }
    }
    if (auto* space = dynamic_cast<cSpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))) {
        if (auto* manager = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER))
            manager->removeSpacePartitionComponent(space);
    }

    auto* tree = dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT));
    if (!tree) return;
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    // The index advances only past children that stay, because removing one moves another into its
    // place.
    for (uint16_t c = 0; c < tree->getNChild();) {
        IObject* child = tree->getChild(c);
        if (graph) child->remove(graph);
        bool skeleton = false;
        // A child counts as a skeleton if it is the root of any pooled model, not just of the one
        // this instance came from.
        for (uint32_t o = 0; o < objects.count && !skeleton; ++o) skeleton = objects[o]->skeletonRoot == child;
        if (!skeleton) {
            releaseInstanceParts(child, usedSurfaces);
            ++c;
            continue;
        }
        // The skeleton is the model's, shared by all its instances: releasing
        // this instance must not delete it. It keeps following the instance it
        // was hung under last.
        auto* placement = dynamic_cast<cTransform*>(child->getTransform());
        // Read before removeChild, which may change it. If the skeleton was last hung under
        // instance B, destroying A puts it back to following B; if it followed A itself, nothing
        // is restored.
        ITransform* follows = placement ? placement->getParent() : nullptr;
        tree->removeChild(child);
        if (follows && follows != object->getTransform()) placement->setParent(follows);
    }
}

// True when no surface this instance drew with has a render component left, which tells the caller
// that the model is no longer drawn. An instance that drew nothing, such as a collision-only one,
// also gives true.
bool cInstancePool::destroyInstance(IObject* instance)
{
    if (!KCHECK(MODULE_BASE, "cInstancePool::destroyInstance", instance != NULL)) return false;
    // Leaves the graph first, before any of its parts are taken away.
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) instance->remove(graph);

    // Left in its parent's tree, the parent would update and later release a
    // deleted object.
    for (uint32_t i = 0; i < parentLinks.count; ++i) {
        if (parentLinks[i].instance != instance) continue;
        if (auto* tree = dynamic_cast<cObjectTreeComponent*>(parentLinks[i].parent->getComponent(OBJECT_TREE_COMPONENT)))
            tree->removeChild(instance);
        break;
    }

    tCountedArray<tSurface*> usedSurfaces;
    // Has to run before the release below, as it finds everything through the object's components.
    releaseInstanceParts(instance, usedSurfaces);
    bool unused = true;
    // The surfaces belong to the pool's models, not to the instance, so the pointers are still
    // good.
    for (uint32_t i = 0; i < usedSurfaces.count; ++i) unused = unused && usedSurfaces[i]->renderComponents.count == 0;
    releaseKernelObject(instance);
    return unused;
}

void cInstancePool::setMaxDistance(uint32_t id, float distance)
{
    tPooledObject* object = findObject(id);
    if (!object) return;
    for (uint8_t s = 0; s < object->nSurface; ++s)
        for (uint32_t l = 0; l < object->surfaces[s].lodData.count; ++l)
            object->surfaces[s].lodData[l]->setMaxDistance(distance);
}

// With a level, gives every LOD data of the model that level's geometry and material at this
// distance; with null, removes the level at this distance.
void cInstancePool::setLodLevel(uint32_t id, tLodLevelDesc* level, float distance)
{
    tPooledObject* object = findObject(id);
    // Descriptions name their models by id; a model removed since is skipped.
    if (!object) return;
    cMaterialManager* manager = materials();

    if (!level) {
        // Only a level with exactly this key gives its reference back: the
        // one the lookup by distance would find may belong to another level.
        const float key = storedKey(distance);
        IMaterial* shared = errorMaterial();
        for (uint8_t s = 0; s < object->nSurface; ++s)
            for (uint32_t l = 0; l < object->surfaces[s].lodData.count; ++l) {
                ILodData* lod = object->surfaces[s].lodData[l];
                auto* levels = dynamic_cast<cLodData*>(lod);
                // The references go back first, since the materials can't be read from a level
                // once removeLevel has dropped it.
                for (uint8_t i = 0; manager && levels && i < levels->getNLodLevel(); ++i) {
                    if (levels->getLevelKey(i) != key) continue;
                    IMaterial* material = levels->getMaterialByIndex(i);
                    if (material && material != shared) manager->releaseMaterial(material);
                }
                // Takes the distance as given, while the comparison above needs the stored key: 20
                // here, 400 there.
                lod->removeLevel(distance);
            }
        return;
    }

    // Surfaces are matched by position: a level of another surface count would be read past its end.
    if (!check(object->nSurface == level->nSurface, SET_LOD_LEVEL, "nSurface == lodLevelObjectData->nSurface",
               __LINE__))
        return;
    if (!manager || !level->materialNames || !level->geometries) return;
    for (uint8_t s = 0; s < object->nSurface; ++s) {
        const char* name = level->materialNames[s];
        // A null name leaves this surface's levels as they are.
        if (!name) continue;
        tSurface& surface = object->surfaces[s];
        for (uint32_t l = 0; l < surface.lodData.count; ++l) {
            ILodData* lod = surface.lodData[l];
            // Fetched inside the loop because each LOD data's level needs a reference of its own.
            IMaterial* material = manager->getMaterial(name, distance);
            if ((distance == LOD_KEY_SHADOW || distance == LOD_KEY_DEPTH) && material &&
                isOneOf(material->getRenderState(), STATE_NO_ZTEST_NO_ZWRITE, STATE_ADDITIVE, STATE_FLARE)) {
                manager->releaseMaterial(material);
                // Leaves the loop over this surface's LOD data, as the name and distance would
                // give the same material for the rest. The next surface is still handled.
                break;
            }
            // Compared with the level of exactly this key: the one a distance
            // lookup finds may be a nearer level of the same material, and the
            // coarser geometry would never be used. A level that already holds
            // the material keeps its one reference.
            if (material && levelMaterial(lod, storedKey(distance)) == material) manager->releaseMaterial(material);
            lod->setLevel(distance, level->geometries[s], material);
        }
    }
}

uint32_t cInstancePool::getNLodData(uint32_t id, uint8_t surface) const
{
    tPooledObject* object = findObject(id);
    // An unknown id and a surface out of range both count as 0.
    return object && surface < object->nSurface ? object->surfaces[surface].lodData.count : 0;
}

ILodData* cInstancePool::getLodData(uint32_t id, uint8_t surface, uint32_t index) const
{
    tPooledObject* object = findObject(id);
    // The order matters: the surface index is checked before it is used to reach the list whose
    // count limits the last one.
    if (!object || surface >= object->nSurface || index >= object->surfaces[surface].lodData.count) return nullptr;
    return object->surfaces[surface].lodData[index];
}

uint32_t cInstancePool::getNRenderComponent(uint32_t id, uint8_t surface) const
{
    tPooledObject* object = findObject(id);
    // Counts the render components of living instances, as destroyInstance takes its own out of
    // the list.
    return object && surface < object->nSurface ? object->surfaces[surface].renderComponents.count : 0;
}

uint32_t cInstancePool::getPassFlags(uint32_t id, uint8_t surface) const
{
    tPooledObject* object = findObject(id);
    // The flags noted when the model was added. A result of 0 can also mean a model whose level
    // had no target kinds, so it doesn't prove the id is unknown.
    return object && surface < object->nSurface ? object->surfaces[surface].passFlags : 0;
}

cBase* createInstancePool()
{
    return new cInstancePool();
}
