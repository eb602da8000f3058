// The menu car in the menu level: the game's car construction, the level's
// objects by name, and the materials of its paints.
#include "game/brevoldtrack/menu/brevoldtrackmenucarworld.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "base/config/configreader.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/materialmanager.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscene.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "platform/math/vectormath.h"

// May be null: each method of the profile class below checks it first, so without a profile the
// getters fall back to a default and the setters do nothing.
extern cBrevoldTrackProfile* globalBrevoldTrackProfile;

namespace {

// Null for a null object and for one without such a component, since dynamic_cast passes null
// through; callers test the result alone.
cObjectTreeComponent* treeOf(IObject* object)
{
    return object ? dynamic_cast<cObjectTreeComponent*>(object->getComponent(OBJECT_TREE_COMPONENT)) : nullptr;
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// Every object of the tree under the root, depth first, the root first.
template <typename tVisit> void forTree(IObject* root, const tVisit& visit)
{
    // Ends the recursion on a null child as well as on a null root.
    if (!root) return;
    visit(root);
    cObjectTreeComponent* tree = treeOf(root);
    // An object without a tree component is a leaf: it has been visited and the loop does not
    // start.
    for (uint16_t i = 0; tree && i < tree->getNChild(); ++i) forTree(tree->getChild(i), visit);
}

// The handles the page holds as void* are the records createCar returned, so a pointer of another
// type must not be passed in.
tBrevoldTrackCarRecord* carOf(void* car) { return static_cast<tBrevoldTrackCarRecord*>(car); }

// The chassis and the four wheels of a car.
void forCarParts(void* car, const std::function<void(IObject*)>& visit)
{
    // The visitor gets the objects as the physics component returns them, without a null check;
    // setCarVisible relies on renderOf to take a null part.
    tBrevoldTrackCarRecord* record = carOf(car);
    if (!record || !record->carPhysics) return;
    visit(record->carPhysics->getChassisObject());
    for (uint32_t w = 0; w < 4; ++w) visit(record->carPhysics->getWheelObject(w));
}

// Looked for anywhere in an object's name, so prefixes and numbering around these parts do not
// matter.
const char* const LIGHT_PARTS[] = {"flare_elso", "additive_elso", "flare_fek", "additive_fek", "flare_tolato",
                                   "additive_tolato"};

} // namespace

// The level and the game object are both needed to build a car, so the methods that reach into the
// level ask here before they touch the record.
bool cBrevoldTrackMenuLevelCarWorld::hasLevel() { return record && record->level && record->brevoldTrack; }

void* cBrevoldTrackMenuLevelCarWorld::createCar(const char* carName, const char* wheelName)
{
    if (!hasLevel()) return nullptr;
    tBrevoldTrackCarRecord* car =
        record->brevoldTrack->createCar(carName, wheelName, false, graph, nullptr, false, record->level, false);
    if (!car) return nullptr;
    // The menu car stands: nobody drives it and its drafting lines stay hidden.
    if (car->carComponent)
        if (tBrevoldTrackCarRecordData* data = cBrevoldTrackCarControlScriptNativeStruct::of(car->carComponent->getEnvironment())) {
            data->haveControl = 0;
            // The list ends at its first null entry; a null list is skipped too.
            for (IObject** line = data->drafingLines; line && *line; ++line) record->level->hideObject(*line, 0);
        }
    return car;
}

void cBrevoldTrackMenuLevelCarWorld::destroyCar(void* car)
{
    if (!car || !record || !record->brevoldTrack) return;
    record->brevoldTrack->destroyCar(carOf(car), record->level);
    // Comes after the car is gone; when the container service is missing, the car is still
    // destroyed.
    if (auto* lods = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) lods->bindAll();
}

bool cBrevoldTrackMenuLevelCarWorld::placeCar(void* car, const char* anchorName, float lift)
{
    // The trailing underscore keeps the car's record apart from the member record, which is the
    // menu script's and supplies the level.
    tBrevoldTrackCarRecord* record_ = carOf(car);
    if (!hasLevel() || !record_ || !record_->carPhysics) return false;
    Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix3 rotation = Matrix3::identity();
    // Without the anchor the car stays where it was, as the pose is set only after this succeeds.
    if (!record->level->getInstancePlacement(anchorName, &position, &rotation)) return false;
    // The placement comes in columns while the start pose takes rows, so the matrix is transposed.
    // With col[0] = (0, 0, -1), col[1] = (0, 1, 0) and col[2] = (1, 0, 0), rows[0] becomes (0, 0,
    // 1) and rows[2] becomes (-1, 0, 0). Passing the columns as they are would turn the car the
    // opposite way.
    Vector4 rows[3];
    for (int r = 0; r < 3; ++r)
        rows[r] = Vector4(rotation.col[0][r], rotation.col[1][r], rotation.col[2][r], 0.0f);
    // Height is y: an anchor at 2.5 with a lift of 1.0 stands the car at 3.5.
    position.y += lift;
    position.w = 1.0f;
    record_->carPhysics->setStartPose(position, rows);
    return true;
}

void cBrevoldTrackMenuLevelCarWorld::setCarVisible(void* car, bool visible)
{
    // Works on the chassis and wheel objects themselves; the objects below the chassis are not
    // walked here, and the light parts have their own switch in setCarLightsVisible.
    forCarParts(car, [&](IObject* part) {
        if (IRenderComponent* render = renderOf(part)) render->setHidden(!visible);
    });
}

void cBrevoldTrackMenuLevelCarWorld::setCarLightsVisible(void* car, bool visible)
{
    tBrevoldTrackCarRecord* carRecord = carOf(car);
    if (!hasLevel() || !carRecord || !carRecord->carPhysics) return;
    // The lights are found by walking the chassis tree, the chassis included.
    forTree(carRecord->carPhysics->getChassisObject(), [&](IObject* child) {
        const char* name = child->getObjectName();
        if (!name) return;
        for (const char* part : LIGHT_PARTS)
            if (std::strstr(name, part)) {
                if (visible)
                    record->level->showObject(child, 0);
                else
                    record->level->hideObject(child, 0);
                // Leaves the visit of this object, not the walk: one matching part is enough, and
                // the remaining objects are still visited.
                return;
            }
    });
}

// Swaps the material on the chassis tree's body and glass objects and keeps the references
// balanced: each getMaterial is matched by a releaseMaterial, either of the same material or of
// the one it replaces.
void cBrevoldTrackMenuLevelCarWorld::paintCar(void* car, const char* bodyMaterial, const char* glassMaterial)
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    tBrevoldTrackCarRecord* carRecord = carOf(car);
    if (!materials || !carRecord || !carRecord->carPhysics) return;
    forTree(carRecord->carPhysics->getChassisObject(), [&](IObject* child) {
        const char* name = child->getObjectName();
        // The body test comes first, so a name holding both "_body" and "_glass" gets the body
        // material. Other names give null and keep their material.
        const char* wanted = !name                        ? nullptr
                             : std::strstr(name, "_body")  ? bodyMaterial
                             : std::strstr(name, "_glass") ? glassMaterial
                                                           : nullptr;
        IRenderComponent* render = renderOf(child);
        ILodData* lod = render ? render->getLodData() : nullptr;
        // Checked before getMaterial, so no reference is taken for an object that cannot be
        // painted.
        if (!wanted || !lod) return;
        IMaterial* material = materials->getMaterial(wanted, LOD_KEY_DEFAULT);
        if (!material) return;
        IMaterial* current = lod->getMaterial(LOD_KEY_DEFAULT);
        // The part already wears this paint and holds a reference to it; the one just taken is
        // given back, or repeating the same paint would add a reference each time.
        if (current == material) {
            materials->releaseMaterial(material);
            return;
        }
        // The geometry is handed back unchanged and only the material differs. The old material is
        // released after the swap, when the part no longer uses it.
        lod->setLevel(LOD_KEY_DEFAULT, lod->getGeometry(LOD_KEY_DEFAULT), material);
        if (current) materials->releaseMaterial(current);
    });
}

// Works by material name, not on a car handle, so unlocking must be given the same carName that
// was locked; another name would leave the first car's wheel changes in place.
void cBrevoldTrackMenuLevelCarWorld::setLockedLook(const char* carName, bool locked)
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (!materials || !carName) return;
    char wheel[64], brakes[64];
    std::snprintf(wheel, sizeof(wheel), "%s_wheel", carName);
    std::snprintf(brakes, sizeof(brakes), "%s_wheel_brakes", carName);
    if (locked) {
        materials->setMaterialChange(wheel, "locked_wheel");
        materials->setMaterialChange(brakes, "locked_wheel");
        // This name carries no car prefix, unlike the wheel names, so the interior change is
        // shared by the cars that use "car_inner".
        materials->setMaterialChange("car_inner", "locked_inner");
        lockedCar = carName;
    } else {
        materials->removeMaterialChange(wheel);
        materials->removeMaterialChange(brakes);
        materials->removeMaterialChange("car_inner");
        lockedCar.clear();
    }
}

// The record's slots own one reference for each material found, until the next call replaces them.
// A null carName skips the loading loop, so the slots are released and left null.
void cBrevoldTrackMenuLevelCarWorld::holdPaintMaterials(const char* carName)
{
    if (!record) return;
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    IMaterial* body[NUM_MENU_PAINTS_PER_CAR] = {};
    IMaterial* glass[NUM_MENU_PAINTS_PER_CAR] = {};
    for (uint32_t p = 0; materials && carName && p < NUM_MENU_PAINTS_PER_CAR; ++p) {
        char name[96];
        // Paint indices start at 0 but material names at 01: p = 0 gives "_body_01" and p = 4
        // gives "_body_05".
        std::snprintf(name, sizeof(name), "custom/%s_body_%02u", carName, unsigned(p + 1));
        // A paint without a material leaves its slot null, which the release loop skips on the
        // next call.
        if ((body[p] = materials->getMaterial(name, LOD_KEY_DEFAULT))) body[p]->preload();
        std::snprintf(name, sizeof(name), "custom/%s_glass_%02u", carName, unsigned(p + 1));
        if ((glass[p] = materials->getMaterial(name, LOD_KEY_DEFAULT))) glass[p]->preload();
    }
    // The new paints are taken before the old ones go, so a shared material is not reloaded.
    for (uint32_t p = 0; p < NUM_MENU_PAINTS_PER_CAR; ++p) {
        if (materials && record->bodyMaterials[p]) materials->releaseMaterial(record->bodyMaterials[p]);
        if (materials && record->glassMaterials[p]) materials->releaseMaterial(record->glassMaterials[p]);
        record->bodyMaterials[p] = body[p];
        record->glassMaterials[p] = glass[p];
    }
}

std::string cBrevoldTrackMenuLevelCarWorld::getPaintDescriptionKey(const char* carName, uint8_t paint)
{
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!reader || !carName) return "NULL";
    std::string key = "NULL";
    char file[96];
    // snprintf returns the length the full path needs, so a path that was cut short is never
    // loaded. The fixed text takes 13 characters, which leaves 82 for the car name.
    if (std::snprintf(file, sizeof(file), "ini\\cars\\%s.ini", carName) < int(sizeof(file)) &&
        reader->load(file, false)) {
        char name[32];
        // The paint number goes in as given, without the +1 of the material names: paint 0 reads
        // "configuration0".
        std::snprintf(name, sizeof(name), "configuration%u", unsigned(paint));
        char* value = reader->getString(name, "NULL");
        // Copied before the delete[] below, because the buffer from getString belongs to the
        // caller.
        if (value) key = value;
        delete[] value;
    }
    releaseKernelObject(reader);
    return key;
}

void cBrevoldTrackMenuLevelCarWorld::setObjectOpacity(const char* name, float alpha)
{
    // A missing level, name or object ends as a null object, which renderOf turns into no change.
    IObject* object = hasLevel() && name ? record->level->getInstanceByName(name) : nullptr;
    if (IRenderComponent* render = renderOf(object)) render->setAlpha(alpha);
}

// On false the colour array is left untouched, so the caller's earlier values stay.
bool cBrevoldTrackMenuLevelCarWorld::getMaterialColour(const char* name, float colour[4])
{
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (!materials || !name) return false;
    char full[96];
    std::snprintf(full, sizeof(full), "custom/%s", name);
    IMaterial* material = materials->getMaterial(full, LOD_KEY_DEFAULT);
    if (!material) return false;
    colour[0] = material->getDiffuseR();
    colour[1] = material->getDiffuseG();
    colour[2] = material->getDiffuseB();
    colour[3] = 1.0f;
    // Released after the channels are read, since the material may go away with its last
    // reference.
    materials->releaseMaterial(material);
    return true;
}

void cBrevoldTrackMenuLevelCarWorld::placeObjectAt(const char* objectName, const char* anchorName)
{
    if (!hasLevel() || !objectName || !anchorName) return;
    IObject* object = record->level->getInstanceByName(objectName);
    Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix3 rotation = Matrix3::identity();
    if (!object || !record->level->getInstancePlacement(anchorName, &position, &rotation)) return;
    // Each axis of the anchor's rotation is made unit length: scaled anchors place unscaled markers.
    Matrix4 placement = Matrix4::identity();
    for (int c = 0; c < 3; ++c) {
        Vector4 axis(rotation.col[c][0], rotation.col[c][1], rotation.col[c][2], 0.0f);
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        // An axis of (0, 0, 2) has length 2 and scale 0.5, giving (0, 0, 1). A zero axis keeps
        // scale 1 to avoid dividing by zero.
        const float scale = length > 0.0f ? 1.0f / length : 1.0f;
        for (int r = 0; r < 3; ++r) placement.col[c][r] = rotation.col[c][r] * scale;
    }
    // The fourth column holds the translation; the anchor's position is taken as it is, without
    // the scaling applied to the axes.
    placement.col[3][0] = position.x;
    placement.col[3][1] = position.y;
    placement.col[3][2] = position.z;
    menuPlaceObject(object, placement);
}

// ---- Profile ----

bool cBrevoldTrackMenuCarProfileFile::isCarViewed(uint8_t car)
{
    return globalBrevoldTrackProfile && globalBrevoldTrackProfile->getCarViewed(car);
}

void cBrevoldTrackMenuCarProfileFile::setCarViewed(uint8_t car)
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setCarViewed(car);
}

bool cBrevoldTrackMenuCarProfileFile::isCarUsed(uint8_t car)
{
    return globalBrevoldTrackProfile && globalBrevoldTrackProfile->getCarUsed(car);
}

bool cBrevoldTrackMenuCarProfileFile::isPaintUsed(uint8_t car, uint8_t paint)
{
    return globalBrevoldTrackProfile && globalBrevoldTrackProfile->getCarPaintUsed(car, paint);
}

void cBrevoldTrackMenuCarProfileFile::setPaintUsed(uint8_t car, uint8_t paint)
{
    if (globalBrevoldTrackProfile) globalBrevoldTrackProfile->setCarPaintUsed(car, paint);
}

bool cBrevoldTrackMenuCarProfileFile::getPaintMarker(uint8_t car, uint8_t paint)
{
    return globalBrevoldTrackProfile && globalBrevoldTrackProfile->getCarPaintMarker(car, paint);
}

void cBrevoldTrackMenuCarProfileFile::setPaintMarker(uint8_t car, uint8_t paint)
{
    if (!globalBrevoldTrackProfile) return;
    globalBrevoldTrackProfile->setCarPaintMarker(car, paint);
    // Writes the profile at once; setCarViewed and setPaintUsed make no save call here.
    globalBrevoldTrackProfile->save();
}

uint8_t cBrevoldTrackMenuCarProfileFile::getNumUnlockedPaints(uint8_t car)
{
    // Without a profile one paint counts as open, not none.
    return globalBrevoldTrackProfile ? globalBrevoldTrackProfile->getCarNumUnlockedPaint(car) : 1;
}
