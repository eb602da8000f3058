/*
 * Builds the racing menu's 3D scene from the parsed description and keeps it in step with the
 * pages shown. Loading puts the page groups, arrows, icons and letters into the view's target,
 * drawn over the scene, and unloading takes them out again before the levels that own them go.
 * Labels are written with pooled copies of letter models, measured once when their character set
 * loads and laid out along an anchor object. The record carries the targets, cameras and arrows
 * shared with the rest of the menu. Everything that finds objects by name needs the scene set
 * first.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenulevel.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscene.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitioncomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/drawdata.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"

namespace {

constexpr uint32_t NO_CHARACTER = 0xFFFFFFFFu;
// A label's scroll value starts at this number, which marks a label that does not scroll.
constexpr float LARGEST_FLOAT = 3.4028235e38f;

// The groups moved once from a start camera's frame into their page's camera.
struct tMovedGroup {
    const char* group;
    const char* camera;
    const char* startCamera;
};
const tMovedGroup MOVED_GROUPS[] = {{"mainmenu", "ccam_mainmenu_t1", "menucam_mainmenu"},
                                    {"options", "ccam_options_t1", "menucam_options"}};
// The groups that follow the menu camera, with the camera their placement is kept relative to.
struct tFollowingGroup {
    const char* group;
    const char* camera;
};
const tFollowingGroup FOLLOWING_GROUPS[] = {
    {"gamesettings", "menucam_gamesettings"}, {"campaing_map_select", "menucam_newcampaign"},
    {"freeplay", "menucam_freeplay"},         {"lobby", "menucam_lobby"},
    {"unlock", "menucam_unlocked"},           {"yesno", "menucam_yesno"},
    {"message2", "menucam_message2"}};
// The five arrows: two made in the level, copies of them for up and down, and the audio page's.
const char* const ARROW_NAMES[NUM_ARROW_OBJECT] = {"icon.001s", "icon.000s", "icon.002s", "icon.001s_u", "icon.000s_d"};

// Null goes in and null comes out, for a missing object as well as for one that draws nothing, so
// callers can pass the result of a lookup straight in.
IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// A null source gives the identity. The sixteen floats are copied as they lie, so the source must
// use the same element order as Matrix4.
Matrix4 matrixOf(const float* m)
{
    Matrix4 out = Matrix4::identity();
    if (m) std::memcpy(static_cast<void*>(out.data()), m, sizeof(float) * 16);
    return out;
}

void placeLetter(IObject* object, const Vector4& position, const Matrix3& rotation)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    // The fourth component is forced to 1 so that the letter is placed as a point, whatever the
    // caller passed.
    transform->setPosition(Vector4(position.x, position.y, position.z, 1.0f));
    transform->setRotation(rotation);
    transform->update();
}

// The fade of a rolling letter from its scroll value and the label's reveal and hide limits.
float scrollFade(float s, float reveal, float hide)
{
    // The factor is 1 / 0.111, so the fade runs over a band of 0.111 at each limit. With reveal 1
    // and hide 0, a value of 0.95 gives 1 - 0.061 * 9.009 = 0.45, 0.5 gives 1, and -0.05 gives
    // 0.55.
    float fade;
    if (s > reveal)
        fade = 0.0f;
    else if (s >= reveal - 0.111f)
        fade = 1.0f - (s - (reveal - 0.111f)) * 9.009009f;
    else if (s >= hide)
        fade = 1.0f;
    else
        fade = 1.0f - (hide - s) * 9.009009f;
    // A value that is not a number fails both comparisons of the clamp below and would pass
    // through it, so it is turned into invisible here.
    if (std::isnan(fade)) return 0.0f;
    return fade < 0.0f ? 0.0f : fade > 1.0f ? 1.0f : fade;
}

// A point's rectangle on the screen: its four corners projected, screen units from the top left.
struct tQuad {
    float corners[4][2];
    float area() const
    {
        // The cross products of neighbouring corners add up to twice the area, with a sign that
        // depends on the winding; the absolute value makes both windings equal. For the unit
        // square the sum is 2 and the area 1.
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float* a = corners[i];
            const float* b = corners[(i + 1) % 4];
            sum += a[0] * b[1] - b[0] * a[1];
        }
        return std::fabs(sum) * 0.5f;
    }
};

// Takes clip space from -1..1 to 0..1 and turns y over, since the screen counts downwards. A
// corner at x = 1, y = 1, w = 2 lands at 0.75 across and 0.25 down.
tQuad project(const Matrix4& transform, const Vector4 (&corners)[4])
{
    tQuad quad;
    for (int i = 0; i < 4; ++i) {
        const Vector4 q = transform * corners[i];
        const float w = q.w != 0.0f ? q.w : 1e-6f;
        quad.corners[i][0] = q.x / (2.0f * w) + 0.5f;
        quad.corners[i][1] = -q.y / (2.0f * w) + 0.5f;
    }
    return quad;
}

} // namespace

// Instances can carry their model path in brackets after the name. "icon" therefore matches "icon"
// and "icon(/levels/x.kmf)" but not "icon2", which a plain prefix test would accept.
bool namedAs(const char* objectName, const char* name)
{
    if (!objectName || !name) return false;
    const size_t length = std::strlen(name);
    // The character after the prefix is read once the prefix has matched, so the index never goes
    // past the object name's terminator.
    return std::strncmp(objectName, name, length) == 0 && (objectName[length] == '\0' || objectName[length] == '(');
}

// Has the signature of the description's colour lookup. On false the caller's colour is left
// untouched, and on true the alpha is 1, whatever the material says.
bool menuMaterialColour(const char* materialName, float colour[4])
{
    struct tEntry {
        std::string name;
        float colour[4];
    };
    // The colours stay for the whole run: the description asks for the same few again and again.
    static std::vector<tEntry> materialColours;
    if (!materialName) return false;
    for (const tEntry& entry : materialColours)
        if (entry.name == materialName) {
            std::memcpy(colour, entry.colour, sizeof(entry.colour));
            return true;
        }
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    IMaterial* material = materials ? materials->getMaterial(materialName, LOD_KEY_DEFAULT) : nullptr;
    // A failure is not remembered, so a material that becomes available later is still found by a
    // later call.
    if (!material) return false;
    // The colour is copied out before the material is released; nothing of the material is kept.
    tEntry entry{materialName, {material->getDiffuseR(), material->getDiffuseG(), material->getDiffuseB(), 1.0f}};
    materials->releaseMaterial(material);
    std::memcpy(colour, entry.colour, sizeof(entry.colour));
    materialColours.push_back(std::move(entry));
    return true;
}

namespace {

// The page groups: drawn in the view's target over the scene.
const char* const PAGE_GROUPS[] = {"mainmenu", "options", "controls",     "campaing_map_select", "freeplay",
                                   "credits",  "carsel",  "trophy",       "achi",                "profile",
                                   "video",    "audio",   "multiplayer",  "lobby",               "gamesettings",
                                   "icons",    "unlock",  "yesno",        "message2"};

} // namespace

// Brings up the whole scene and hides all of it that belongs to a page. A second call while the
// level is loaded returns true without doing anything. False means there is no scene, either
// because the record, the loader or the file name is missing or because the level did not load.
bool cBrevoldTrackMenuLevel::load(const std::vector<std::string>& groupNames, cBrevoldTrackMenuTransforms& transforms)
{
    static const char* method = "cBrevoldTrackMenuScript::loadPage";
    if (level) return true;
    const std::string& file = description.getLevelFileName();
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    if (!record || !loader || file.empty()) return false;
    const std::string path = "levels/" + file;
    level = loader->loadLevel(path.c_str(), 0, 0, 0);
    if (!level) {
        KLOG_WRN(MODULE_GAME, method, "Menu level <%s> not found; the menu runs without it", path.c_str());
        return false;
    }
    // The cameras looked up by name further down come from this same container, so the level gets
    // it before its contents are loaded.
    if (auto* full = dynamic_cast<cLevel*>(level)) full->setCameraContainer(record->cameraContainer);
    // The group names have to be stored before the next line hands out pointers to them.
    setScene(level, groupNames);
    level->setActiveGroups(activeGroups.data());
    // The scene draws into the game's scene and depth targets (through its
    // colour display); without them straight into the view's target. The
    // shadow splits and reflection cubes are the race's: the menu does not drive them.
    const bool throughScene = record->mainRenderTarget != nullptr;
    // The list ends with a null entry. Without a scene target it is just the view's target, and
    // the second null ends it early.
    IRenderTarget* targets[] = {throughScene ? record->mainRenderTarget : record->view3dRenderTarget,
                                throughScene ? record->depthRenderTarget : nullptr, nullptr};
    level->setRenderTargets(targets);
    level->loadAll();
    record->level = level;
    // The pages are drawn over the scene, outside the colour display.
    for (const char* group : PAGE_GROUPS) moveGroupToSeparateRenderTarget(level->getActiveGroupIndex(group));

    // The menu camera starts at the main menu's camera and draws the view's target.
    cCameraContainer* cameras = record->cameraContainer;
    // Ending the blend at once puts the menu camera at its start instead of letting it travel
    // there, as it may when setCameraTarget changes the camera later.
    if (ICameraMenu* camera = record->menuCamera) {
        ICamera* start = cameras ? cameras->getCameraByName("menucam_mainmenu") : nullptr;
        KASSERT(MODULE_GAME, method, start != NULL);
        if (start) {
            camera->setNextCamera(start);
            camera->finishBlend();
            camera->resolve();
        }
        if (record->view3dRenderTarget) record->view3dRenderTarget->setCamera(camera);
        // The scene targets look through the menu camera too, while the menu is shown.
        if (throughScene)
            for (IRenderTarget* scene : {record->mainRenderTarget, record->depthRenderTarget})
                if (scene) scene->setCamera(camera);
    }

    // The transforms work on this level and these cameras, so they are handed over before any
    // group is moved or its placement saved.
    transforms.setScene(level, cameras);
    for (const tMovedGroup& moved : MOVED_GROUPS)
        transforms.moveTransformGroupObjects(level->getActiveGroupIndex(moved.group), moved.camera, moved.startCamera);
    for (const tFollowingGroup& following : FOLLOWING_GROUPS) {
        const uint8_t group = level->getActiveGroupIndex(following.group);
        // Groups that the level does not have are left out; the menu then simply has nothing to
        // keep relative to that camera.
        if (group != ILevel::NO_GROUP) transforms.saveInitialTransforms(group, following.camera);
    }
    transforms.alignRaceInfoBox();
    // Pages start hidden and are shown one by one through setGroupVisible. A page without a group
    // has nothing in the level to hide.
    for (const tMenuPage& page : description.getPages())
        if (!page.groupName.empty()) setGroupVisible(page.groupName.c_str(), false);

    // An arrow that is neither found nor made stays null in the record, which showRender and
    // placeArrow both accept.
    for (uint32_t i = 0; i < NUM_ARROW_OBJECT; ++i) {
        IObject* arrow = findObject(ARROW_NAMES[i]);
        if (!arrow && (i == 3 || i == 4)) {
            // The up and down arrows are copies of the left and right ones.
            const uint32_t id = level->loadObject(i == 3 ? "/levels/menu/icon.001s.kmf" : "/levels/menu/icon.000s.kmf");
            if (id != ILevel::NO_OBJECT) arrow = level->createObjectInstance(id, ARROW_NAMES[i], false, nullptr);
            // The page groups were moved to the view's target further up, before this copy
            // existed, so it has to be moved on its own.
            if (arrow) moveObjectToSeparateRenderTarget(arrow);
        }
        record->arrowObjects[i] = arrow;
        record->arrowObjectTargets[i] = nullptr;
        showRender(arrow, false);
    }
    // These three come last because the pictures are looked up in the level and the icons are
    // created in it.
    makePictureOffsets();
    loadCharacterSets();
    loadAchievementIcons();
    return true;
}

// Fills each slot with its icon or with null, and leaves the icons hidden until
// showAchievementIcon asks for one.
void cBrevoldTrackMenuLevel::loadAchievementIcons()
{
    static const char* method = "cBrevoldTrackMenuScript::initAchievementIcons";
    for (uint32_t i = 0; i < NUM_ACHIEVEMENT_ICONS; ++i) {
        char name[64];
        // The files count from 1 and the slots from 0: slot 0 holds achi_icon.001 and slot 11
        // holds achi_icon.012.
        std::snprintf(name, sizeof(name), "/sets/misc_c_achi/achi_icon.%03u.kmf", unsigned(i + 1));
        const uint32_t id = level ? level->loadObject(name) : ILevel::NO_OBJECT;
        IObject* icon = id != ILevel::NO_OBJECT ? level->createObjectInstance(id, name, false, nullptr) : nullptr;
        achievementIcons[i] = icon;
        if (!icon) {
            KLOG_WRN(MODULE_GAME, method, "ASSERT achievementIcons[i] != NULL (<%s> did not load)", name);
            continue;
        }
        moveObjectToSeparateRenderTarget(icon);
        showRender(icon, false);
    }
}

// Takes the icons out of the view's target and forgets them, but does not destroy them: they were
// created in the menu level. It has to run while that level is still loaded, because it reads the
// objects' components.
void cBrevoldTrackMenuLevel::removeAchievementIcons()
{
    IRenderTarget* view = record ? record->view3dRenderTarget : nullptr;
    for (IObject*& icon : achievementIcons) {
        if (IRenderComponent* render = renderOf(icon))
            if (view) view->removeRenderComponent(render);
        icon = nullptr;
    }
}

void cBrevoldTrackMenuLevel::hideAchievementIcons()
{
    for (IObject* icon : achievementIcons) showRender(icon, false);
}

// Shows one icon at the anchor's place and leaves the others as they are, so hideAchievementIcons
// must be called first when a single icon is wanted. If the icon or the anchor is missing, nothing
// changes.
void cBrevoldTrackMenuLevel::showAchievementIcon(uint32_t id, const char* anchorName)
{
    IObject* icon = getAchievementIcon(id);
    IObject* anchor = findObject(anchorName);
    if (!icon || !anchor) return;
    menuPlaceObject(icon, menuWorldMatrixOf(anchor));
    if (ITransform* transform = icon->getTransform()) transform->update();
    showRender(icon, true);
}

// Gives each of the sixteen pictures (five tracks, three cars, four top and four bottom shots) its
// own texture offset, which setPictureOffset later changes by name.
void cBrevoldTrackMenuLevel::makePictureOffsets()
{
    static const char* method = "cBrevoldTrackMenuScript::animatedLevelLoadFinished";
    // Earlier records are detached and freed first, so calling this again does not leave two
    // entries for one picture.
    releasePictureOffsets();
    std::vector<std::string> names;
    char name[32];
    // The comma expression fills the shared buffer and then yields it; push_back copies the text
    // into a string, so the next round may overwrite the buffer.
    for (int k = 1; k <= 5; ++k) names.push_back((std::snprintf(name, sizeof(name), "track_shot.%03d", k), name));
    for (int k = 1; k <= 3; ++k)
        names.push_back((std::snprintf(name, sizeof(name), "unlocked_car_shot.%03d", k), name));
    for (const char* part : {"top", "bot"})
        for (int k = 1; k <= 4; ++k)
            names.push_back((std::snprintf(name, sizeof(name), "unlocked_shot_%s.%03d", part, k), name));
    for (const std::string& picture : names) {
        IObject* object = findObject(picture.c_str());
        if (!object) {
            KLOG_WRN(MODULE_GAME, method, "ASSERT otmp != NULL (no picture <%s> in the menu level)", picture.c_str());
            continue;
        }
        // The component keeps the address of the offset, so the offset lives on the heap: the
        // vector may move its entries as it grows, while that address stays the same.
        tPictureOffset entry{picture, renderOf(object), std::make_unique<IUvData>()};
        if (entry.render) entry.render->setUvData(entry.offset.get());
        pictureOffsets.push_back(std::move(entry));
    }
}

void cBrevoldTrackMenuLevel::releasePictureOffsets()
{
    // The components must not draw with a record that is gone.
    for (tPictureOffset& entry : pictureOffsets)
        if (entry.render) entry.render->setUvData(nullptr);
    pictureOffsets.clear();
}

// Writes into the record that the component already points to, so the component needs no further
// call. False means that no picture of that name was found when the offsets were made.
bool cBrevoldTrackMenuLevel::setPictureOffset(const char* name, float u, float v)
{
    for (tPictureOffset& entry : pictureOffsets)
        if (name && entry.name == name) {
            entry.offset->offset[0] = u;
            entry.offset->offset[1] = v;
            return true;
        }
    return false;
}

// Sets the level and the groups that findObject searches, without loading anything.
void cBrevoldTrackMenuLevel::setScene(ILevel* menuLevel, const std::vector<std::string>& groupNames)
{
    level = menuLevel;
    groupNameTexts = groupNames;
    activeGroups.clear();
    // These pointers refer to the strings in groupNameTexts. Any change to that list makes them
    // invalid, so both lists are rebuilt together, and the copy is complete before the first
    // pointer is taken.
    for (const std::string& name : groupNameTexts) activeGroups.push_back(name.c_str());
    // The list handed to setActiveGroups has no count; a null entry closes it.
    activeGroups.push_back(nullptr);
}

// Measures the letters of each character set. A set's level holds one anchor per letter, whose
// position carries the letter's metrics: x is its advance and y its shift. A code without a model,
// an anchor or a loaded level keeps NO_CHARACTER, which the text methods pass over.
void cBrevoldTrackMenuLevel::loadCharacterSets()
{
    static const char* method = "cBrevoldTrackMenuScript::initCharactersets";
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    for (tMenuCharacterSet& set : description.getCharacterSets()) {
        // All codes are reset before the level is tried, so a set that fails to load still has
        // defined values for textWidth to read.
        for (uint32_t code = 0; code < MENU_NUM_CODES; ++code) {
            set.characterObjectIDs[code] = NO_CHARACTER;
            set.advances[code] = set.heights[code] = set.shifts[code] = 0.0f;
        }
        char path[512];
        // The directory names the file as well: "abc" gives levels/abc/abc.klf.
        std::snprintf(path, sizeof(path), "levels/%s/%s.klf", set.objectDir.c_str(), set.objectDir.c_str());
        set.level = loader ? loader->loadLevel(path, 0, 0, 0) : nullptr;
        if (!set.level) {
            KLOG_WRN(MODULE_GAME, method, "Character set level <%s> did not load; its labels show no letters", path);
            continue;
        }
        IRenderTarget* targets[] = {record ? record->view3dRenderTarget : nullptr, nullptr};
        set.level->setRenderTargets(targets);
        set.level->loadAll();
        // The instance list belongs to cLevel. With another kind of level no anchor is found and
        // the set has no letters.
        auto* full = dynamic_cast<cLevel*>(set.level);
        for (uint32_t code = 0; code < MENU_NUM_CODES; ++code) {
            const std::string& model = set.objectNames[code];
            if (model.empty()) continue;
            char anchorName[640];
            // For directory "abc", code 65 and model "a.kmf" this is "abc_65(/levels/abc/a.kmf)".
            // The bracketed path is part of the name compared, so the match is with the full
            // instance name.
            std::snprintf(anchorName, sizeof(anchorName), "%s_%u(/levels/%s/%s)", set.objectDir.c_str(), code,
                          set.objectDir.c_str(), model.c_str());
            IObject* anchor = nullptr;
            for (uint32_t i = 0; full && !anchor && i < full->getNInstance(); ++i) {
                IObject* object = full->getInstance(i);
                if (object && namedAs(object->getObjectName(), anchorName)) anchor = object;
            }
            if (!anchor) continue;
            char modelPath[512];
            std::snprintf(modelPath, sizeof(modelPath), "/levels/%s/%s", set.objectDir.c_str(), model.c_str());
            // The id that marks a failed load is the same number as NO_CHARACTER, so such a letter
            // counts as missing from then on.
            set.characterObjectIDs[code] = set.level->loadObject(modelPath);
            KASSERT(MODULE_GAME, method, set.characterObjectIDs[code] != 0xffffffff);
            // The anchor only measures the letter; copies of it are drawn.
            set.level->hideObject(anchor, 0);
            // Both corners start at zero, so a letter without geometry gets height 0 instead of an
            // undefined one.
            Vector4 minimum(0, 0, 0, 0), maximum(0, 0, 0, 0);
            IRenderComponent* render = renderOf(anchor);
            ILodData* lod = render ? render->getLodData() : nullptr;
            if (IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr)
                geometry->getMinMax(&minimum, &maximum);
            const Matrix4 world = menuWorldMatrixOf(anchor);
            // The advance and shift are world coordinates of the anchor, while the height comes
            // from the model's own box and ignores any scale of the anchor.
            set.advances[code] = world.getTranslation().x;
            set.shifts[code] = world.getTranslation().y;
            set.heights[code] = maximum.y - minimum.y;
        }
    }
}

// Hides the letters and marks them free, but keeps the objects for takeLetter to use again. It
// leaves shownText alone, so callers that want the text built anew clear it themselves.
void cBrevoldTrackMenuLevel::freeLetters(tMenuLabel& label)
{
    for (uint32_t code = 0; code < MENU_NUM_CODES; ++code)
        for (tMenuLetter& letter : label.letters[code]) {
            if (!letter.inUse) continue;
            letter.inUse = 0;
            showRender(letter.object, false);
        }
}

// Empties the letter pools of all labels and then unloads the sets' levels. The order matters: the
// pooled objects were created in those levels, and their components can be read just as long as
// the levels exist.
void cBrevoldTrackMenuLevel::releaseCharacterSets()
{
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    // The letters leave the view's target before their levels free them.
    for (tMenuPage& page : description.getPages())
        for (tMenuLabel& label : page.labels) {
            for (uint32_t code = 0; code < MENU_NUM_CODES; ++code) {
                for (tMenuLetter& letter : label.letters[code])
                    if (IRenderComponent* render = renderOf(letter.object))
                        if (record && record->view3dRenderTarget)
                            record->view3dRenderTarget->removeRenderComponent(render);
                label.letters[code].clear();
            }
            // With its letters gone the label shows nothing, and its remembered text has to say
            // so.
            label.shownText[0] = '\0';
        }
    for (tMenuCharacterSet& set : description.getCharacterSets()) {
        if (set.level && loader) loader->unloadLevel(set.level);
        set.level = nullptr;
        for (uint32_t code = 0; code < MENU_NUM_CODES; ++code) set.characterObjectIDs[code] = NO_CHARACTER;
    }
}

// Takes the component out of the four scene targets and then adds it to the view's target, so that
// the object is drawn over the scene and not in it as well. Without a view's target it ends up in
// none of these.
void cBrevoldTrackMenuLevel::moveObjectToSeparateRenderTarget(IObject* object)
{
    KASSERT(MODULE_GAME, "cBrevoldTrackMenuScript::moveObjectToSeparateRenderTarget", object != NULL);
    IRenderComponent* render = renderOf(object);
    if (!render || !record) return;
    for (IRenderTarget* scene :
         {record->mainRenderTarget, record->depthRenderTarget, record->shadowRenderTarget, record->cubeRenderTarget})
        if (scene) scene->removeRenderComponent(render);
    if (record->view3dRenderTarget) record->view3dRenderTarget->addRenderComponent(render);
}

void cBrevoldTrackMenuLevel::moveGroupToSeparateRenderTarget(uint8_t group)
{
    if (!level || group == ILevel::NO_GROUP) return;
    const uint32_t n = level->getNObjectInGroup(group);
    // Objects without a render component, such as anchors, are passed over, as there is nothing of
    // them to move.
    for (uint32_t i = 0; i < n; ++i)
        if (IObject* object = level->getObjectFromGroup(group, i); renderOf(object))
            moveObjectToSeparateRenderTarget(object);
}

// Takes the object out of the view's target but does not put it back into the scene targets, so
// this is a step of taking the scene down and no way to undo the move.
void cBrevoldTrackMenuLevel::removeObjectFromSeparateRenderTarget(IObject* object)
{
    KASSERT(MODULE_GAME, "cBrevoldTrackMenuScript::removeObjectFromSeparateRenderTarget", object != NULL);
    IRenderComponent* render = renderOf(object);
    if (render && record && record->view3dRenderTarget) record->view3dRenderTarget->removeRenderComponent(render);
}

void cBrevoldTrackMenuLevel::removeGroupFromSeparateRenderTarget(uint8_t group)
{
    if (!level || group == ILevel::NO_GROUP) return;
    const uint32_t n = level->getNObjectInGroup(group);
    for (uint32_t i = 0; i < n; ++i)
        if (IObject* object = level->getObjectFromGroup(group, i); renderOf(object))
            removeObjectFromSeparateRenderTarget(object);
}

// Undoes load. Whatever reads objects or their components runs while the level is still there,
// then the level goes, and the targets lose their camera at the end. Without a loaded level it
// does nothing, so it may be called twice.
void cBrevoldTrackMenuLevel::unload(cBrevoldTrackMenuTransforms& transforms)
{
    if (!level) return;
    releasePictureOffsets();
    removeAchievementIcons();
    releaseCharacterSetObjects();
    for (const char* group : PAGE_GROUPS) removeGroupFromSeparateRenderTarget(level->getActiveGroupIndex(group));
    IRenderTarget* view = record ? record->view3dRenderTarget : nullptr;
    if (record) {
        // The up and down arrows were made here; the level's own objects leave with it.
        for (uint32_t i = 3; i < NUM_ARROW_OBJECT; ++i)
            if (record->arrowObjects[i]) removeObjectFromSeparateRenderTarget(record->arrowObjects[i]);
        for (uint32_t i = 0; i < NUM_ARROW_OBJECT; ++i)
            record->arrowObjects[i] = record->arrowObjectTargets[i] = nullptr;
        // The record is shared with the rest of the menu, so its pointers into the level are
        // cleared before the level is freed.
        record->level = nullptr;
    }
    // The saved placements and the level pointer are dropped before the unload, so that the
    // transforms hold nothing of a level that is gone.
    transforms.clear();
    transforms.setScene(nullptr, nullptr);
    if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER)) loader->unloadLevel(level);
    level = nullptr;
    // The scene targets let the menu camera go; the race's cameras take them on.
    if (record)
        for (IRenderTarget* scene : {record->mainRenderTarget, record->depthRenderTarget})
            if (scene) scene->setCamera(nullptr);
    if (view) view->setCamera(nullptr);
}

// Accepts null and objects that draw nothing, which lets callers pass on the result of a failed
// lookup.
void cBrevoldTrackMenuLevel::showRender(IObject* object, bool visible)
{
    if (IRenderComponent* render = renderOf(object)) render->setHidden(!visible);
}

// Searches the level's instances first and then the groups, and returns the first object whose
// name fits namedAs. An empty name finds nothing. The search is linear with a string comparison
// per object, so a result needed often is better kept, as the arrows are.
IObject* cBrevoldTrackMenuLevel::findObject(const char* name) const
{
    if (!level || !name || !*name) return nullptr;
    if (auto* full = dynamic_cast<cLevel*>(level)) {
        for (uint32_t i = 0; i < full->getNInstance(); ++i) {
            IObject* object = full->getInstance(i);
            if (object && namedAs(object->getObjectName(), name)) return object;
        }
    } else if (IObject* object = level->getInstanceByName(name)) {
        // The name is checked again here so that both kinds of level follow the same rule for what
        // counts as a match.
        if (namedAs(object->getObjectName(), name)) return object;
    }
    // Anchors have no model: they are found through their groups.
    for (const std::string& group : groupNameTexts) {
        const uint8_t id = level->getActiveGroupIndex(group.c_str());
        if (id == ILevel::NO_GROUP) continue;
        const uint32_t n = level->getNObjectInGroup(id);
        for (uint32_t i = 0; i < n; ++i) {
            IObject* object = level->getObjectFromGroup(id, i);
            if (object && namedAs(object->getObjectName(), name)) return object;
        }
    }
    return nullptr;
}

// Shows or hides the level's objects of a group. Showing does not bring back letters: these return
// when buildLabel runs for the page's labels.
void cBrevoldTrackMenuLevel::setGroupVisible(const char* group, bool visible)
{
    if (!level || !group || !*group) return;
    const uint8_t id = level->getActiveGroupIndex(group);
    if (id == ILevel::NO_GROUP) return;
    const uint32_t n = level->getNObjectInGroup(id);
    for (uint32_t i = 0; i < n; ++i) showRender(level->getObjectFromGroup(id, i), visible);
    if (visible) return;
    // A hidden page gives its letters back: showing it again builds its texts anew.
    for (tMenuPage& page : description.getPages()) {
        // The search goes on after a match, because more than one page may name the same group.
        if (page.groupName != group) continue;
        for (tMenuLabel& label : page.labels) {
            freeLetters(label);
            label.shownText[0] = '\0';
        }
    }
}

void cBrevoldTrackMenuLevel::fadeGroup(const char* group, float value)
{
    // The page fading out goes once it is half faded; its letters stay taken until it is hidden.
    if (!level || !group || value > 0.5f) return;
    // A value of 0.5 already hides the group and 0.51 does not. Nothing here shows it again, so a
    // later, higher value has no effect.
    const uint8_t id = level->getActiveGroupIndex(group);
    if (id == ILevel::NO_GROUP) return;
    const uint32_t n = level->getNObjectInGroup(id);
    for (uint32_t i = 0; i < n; ++i) showRender(level->getObjectFromGroup(id, i), false);
    for (tMenuPage& page : description.getPages()) {
        if (page.groupName != group) continue;
        for (tMenuLabel& label : page.labels)
            for (uint32_t code = 0; code < MENU_NUM_CODES; ++code)
                for (tMenuLetter& letter : label.letters[code])
                    if (letter.inUse) showRender(letter.object, false);
    }
}

// Fades the letters in use from the label's stored colour, which stays unchanged, so repeated
// calls do not add up. With colour alpha 0.8 and a fade of 0.5 the letters get alpha 0.4, and a
// red of 1 becomes 0.5.
void cBrevoldTrackMenuLevel::setLabelAlpha(tMenuLabel& label, float alpha)
{
    const float a = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    // Labels that navigation passes over are drawn grey, as in takeLetter, and keep their own
    // alpha.
    const float grey[4] = {0.5f, 0.5f, 0.5f, label.colour[3]};
    const float* colour = label.skipOnNavigation ? grey : label.colour;
    // Scaled as well as given as alpha: the letters fade on any backdrop, blended or not.
    for (uint32_t code = 0; code < MENU_NUM_CODES; ++code)
        for (tMenuLetter& letter : label.letters[code])
            if (IRenderComponent* render = letter.inUse ? renderOf(letter.object) : nullptr)
                render->setColor(colour[0] * a, colour[1] * a, colour[2] * a, colour[3] * a);
}

void cBrevoldTrackMenuLevel::setObjectVisible(const char* name, bool visible)
{
    showRender(findObject(name), visible);
}

void cBrevoldTrackMenuLevel::setObjectFade(const char* name, float value)
{
    IRenderComponent* render = renderOf(findObject(name));
    if (!render) return;
    const float v = value > 1.0f ? 1.0f : value;
    // Not a number counts as gone.
    if (!(v > 0.0f)) {
        render->setHidden(true);
        return;
    }
    // The fade replaces the object's colour with a grey of the same strength, so a colour set
    // earlier through setObjectColour is lost.
    render->setColor(v, v, v, v);
    render->setHidden(false);
}

void cBrevoldTrackMenuLevel::setObjectColour(const char* name, const float colour[4])
{
    if (IRenderComponent* render = renderOf(findObject(name)))
        render->setColor(colour[0], colour[1], colour[2], colour[3]);
}

// Gives the menu camera its next camera without ending a blend, unlike load. If the name is
// unknown, the camera keeps its present target.
void cBrevoldTrackMenuLevel::setCameraTarget(const char* cameraName)
{
    ICameraMenu* camera = record ? record->menuCamera : nullptr;
    cCameraContainer* cameras = record ? record->cameraContainer : nullptr;
    if (!camera || !cameras || !cameraName) return;
    if (ICamera* target = cameras->getCameraByName(cameraName)) camera->setNextCamera(target);
}

void cBrevoldTrackMenuLevel::queueCameras(const char* const* names, uint32_t count)
{
    ICameraMenu* camera = record ? record->menuCamera : nullptr;
    cCameraContainer* cameras = record ? record->cameraContainer : nullptr;
    if (!camera || !cameras || !names) return;
    // A blend still running is ended first, so the queue starts from a settled camera.
    camera->finishBlend();
    // A missing camera is logged and left out; the others are still queued in their order.
    for (uint32_t i = 0; i < count; ++i)
        if (ICamera* target = names[i] ? cameras->getCameraByName(names[i]) : nullptr)
            camera->addCameraToQueue(target);
        else
            KLOG_WRN(MODULE_GAME, "cBrevoldTrackMenuScript::changeMap", "The menu level has no camera <%s>",
                     names[i] ? names[i] : "");
}

// Shows at most one arrow, placed at the named object. All arrows are hidden first, so an index
// such as -1, or a name that is not found, simply leaves none visible.
void cBrevoldTrackMenuLevel::placeArrow(int32_t arrow, const char* objectName)
{
    if (!record) return;
    for (uint32_t i = 0; i < NUM_ARROW_OBJECT; ++i) {
        showRender(record->arrowObjects[i], false);
        record->arrowObjectTargets[i] = nullptr;
    }
    if (arrow < 0 || arrow >= int32_t(NUM_ARROW_OBJECT)) return;
    IObject* icon = record->arrowObjects[arrow];
    IObject* target = findObject(objectName);
    if (!icon || !target) return;
    // The target is kept in the record beside its arrow; a null there means that the arrow is not
    // in use.
    record->arrowObjectTargets[arrow] = target;
    showRender(icon, true);
    menuPlaceObject(icon, menuWorldMatrixOf(target));
}

// Gives the length of a text in the anchor's units. With a fixed size of 0.5 a text of four
// characters is 2 long; otherwise the advances of its letters are added up, and codes without a
// letter count nothing. A null text has width 0.
float cBrevoldTrackMenuLevel::textWidth(const tMenuLabel& label, const char* text) const
{
    const size_t n = text ? std::strlen(text) : 0;
    if (label.fixSize != 0.0f) return label.fixSize * float(n);
    auto& sets = description.getCharacterSets();
    if (label.characterSet >= sets.size()) return 0.0f;
    const tMenuCharacterSet& set = sets[label.characterSet];
    float width = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        // Plain char may be signed, so codes above 127 would become negative indices without this
        // cast.
        const uint8_t code = uint8_t(text[i]);
        if (set.characterObjectIDs[code] != NO_CHARACTER) width += set.advances[code];
    }
    return width;
}

// Returns a visible letter in the label's colour, taking a free one from the pool or creating one
// if all are in use. The caller must have checked that the set's level is loaded and that the code
// has a letter, as buildLabel does. Null means that the copy could not be created.
IObject* cBrevoldTrackMenuLevel::takeLetter(tMenuLabel& label, uint8_t code)
{
    tMenuCharacterSet& set = description.getCharacterSets()[label.characterSet];
    std::vector<tMenuLetter>& pool = label.letters[code];
    tMenuLetter* letter = nullptr;
    for (tMenuLetter& candidate : pool)
        if (!candidate.inUse) {
            letter = &candidate;
            break;
        }
    if (!letter) {
        char name[192];
        // The pool's size numbers the copies, so the first letter A of a label ends in 000 and the
        // second in 001.
        std::snprintf(name, sizeof(name), "%s_'%c'.%03u char", set.name.c_str(), char(code), unsigned(pool.size()));
        IObject* object = set.level->createObjectInstance(set.characterObjectIDs[code], name, false, nullptr);
        if (!object) return nullptr;
        if (IRenderComponent* render = renderOf(object))
            if (record && record->view3dRenderTarget) record->view3dRenderTarget->addRenderComponent(render);
        pool.push_back(tMenuLetter{object, 0});
        // The pointer is taken after push_back, which may move the pool's entries.
        letter = &pool.back();
    }
    letter->inUse = 1;
    // The colour is set on reused letters too, since the label's colour or its skip flag may have
    // changed since they were last shown.
    if (IRenderComponent* render = renderOf(letter->object)) {
        if (label.skipOnNavigation)
            render->setColor(0.5f, 0.5f, 0.5f, label.colour[3]);
        else
            render->setColor(label.colour[0], label.colour[1], label.colour[2], label.colour[3]);
        render->setHidden(false);
    }
    return letter->object;
}

// Writes the text along the first axis of the object named like the label. It does not store the
// text in shownText, which computePointScreenAreas measures, so the caller has to keep the two in
// step.
void cBrevoldTrackMenuLevel::buildLabel(tMenuLabel& label, const char* text)
{
    // The old letters go first, so an empty text or a missing anchor leaves the label blank
    // instead of showing its former text.
    freeLetters(label);
    if (!level || !text || !*text) return;
    auto& sets = description.getCharacterSets();
    if (label.characterSet >= sets.size() || !sets[label.characterSet].level) return;
    const tMenuCharacterSet& set = sets[label.characterSet];
    IObject* anchor = findObject(label.name.c_str());
    if (!anchor) return;
    const Matrix4 placement = menuWorldMatrixOf(anchor);
    const Matrix3 axes = placement.getUpper3x3();
    const Vector3 along = axes.col[0];
    Vector3 start(placement.getTranslation().x, placement.getTranslation().y, placement.getTranslation().z);
    // The anchor marks the left end, the right end or the middle of the text. A text 2 wide starts
    // 2 before the anchor when aligned right and 1 before it when centred.
    if (label.align == MENU_ALIGN_RIGHT)
        start = start - along * textWidth(label, text);
    else if (label.align == MENU_ALIGN_MIDDLE)
        start = start - along * (textWidth(label, text) * 0.5f);
    float pen = 0.0f;
    for (const char* c = text; *c; ++c) {
        const uint8_t code = uint8_t(*c);
        if (set.characterObjectIDs[code] == NO_CHARACTER) continue;
        IObject* letter = takeLetter(label, code);
        const float width = label.fixSize != 0.0f ? label.fixSize : set.advances[code];
        // The letter sits in the middle of its cell, so the pen moves half a width before it and
        // half after. Widths 0.4 and 0.6 put the letters at 0.2 and 0.7 and leave the pen at 1.0;
        // the letter's shift is then added along the same axis.
        pen += width * 0.5f;
        Vector3 at = start + along * (pen + set.shifts[code]);
        pen += width * 0.5f;
        // The pen has already moved on, so a letter that could not be created leaves a gap and the
        // rest of the text keeps its place.
        if (!letter) continue;
        if (label.scrollValue != LARGEST_FLOAT) {
            // Scrolling moves the letter along the world's y axis, whichever way the anchor is
            // turned. The fade serves here just to hide letters that are fully faded.
            at.y += label.scrollValue;
            if (scrollFade(label.scrollValue, label.revealLimit, label.hideLimit) <= 0.0f) showRender(letter, false);
        }
        placeLetter(letter, Vector4(at.x, at.y, at.z, 1.0f), axes);
    }
}

// Works out where each point of the page lies on the screen. The result holds for the camera and
// the label texts of this moment, so it has to be computed again when either changes. False means
// that the level or the camera is missing and no area was touched.
bool cBrevoldTrackMenuLevel::computePointScreenAreas(tMenuPage& page)
{
    ICameraMenu* camera = record ? record->menuCamera : nullptr;
    if (!level || !camera) return false;
    // The camera gives its placement in the world; the inverse takes world positions into the
    // camera's frame.
    const Matrix4 view = inverse(matrixOf(camera->getViewMatrix()));
    const Matrix4 projection =
        matrixOf(camera->getProjectionMatrix(LARGEST_FLOAT, LARGEST_FLOAT, LARGEST_FLOAT, LARGEST_FLOAT));
    const Matrix4 toScreen = projection * view;
    auto& sets = description.getCharacterSets();
    for (tMenuPoint& point : page.points) {
        // A point whose object name is also a label's name is measured by its text, any other by
        // its object's box.
        const tMenuLabel* label = nullptr;
        for (const tMenuLabel& candidate : page.labels)
            if (candidate.name == point.objectName) {
                label = &candidate;
                break;
            }
        IObject* object = findObject(point.objectName.c_str());
        if (!object) continue; // keeps its old area
        const Matrix4 world = menuWorldMatrixOf(object);
        tQuad chosen{};
        if (label) {
            const char* text = label->shownText;
            const float w = textWidth(*label, text);
            float h = 0.0f;
            // The first character's height stands for the whole line. An empty text has neither
            // width nor height, so its area shrinks to a single spot.
            if (label->characterSet < sets.size() && text[0]) h = sets[label->characterSet].heights[uint8_t(text[0])];
            // The box is laid out around the anchor as the text is: for a width of 2 it spans 0 to
            // 2 when aligned left, -2 to 0 when aligned right and -1 to 1 when centred.
            float cx = 0.0f;
            if (label->align == MENU_ALIGN_LEFT) cx = w * 0.5f;
            if (label->align == MENU_ALIGN_RIGHT) cx = -w * 0.5f;
            const float x0 = cx - w * 0.5f, x1 = cx + w * 0.5f, y0 = -h * 0.5f, y1 = h * 0.5f;
            const Vector4 corners[4] = {Vector4(x0, y0, 0.0f, 1.0f), Vector4(x1, y0, 0.0f, 1.0f),
                                        Vector4(x1, y1, 0.0f, 1.0f), Vector4(x0, y1, 0.0f, 1.0f)};
            chosen = project(toScreen * world, corners);
        } else {
            // The box comes from the space partition component if there is one, else from the
            // geometry. With neither, both corners stay at the object's origin.
            Vector4 lo(0, 0, 0, 1), hi(0, 0, 0, 1);
            if (auto* space =
                    static_cast<ISpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT)))
                space->getLocalBox(&lo, &hi);
            else if (IRenderComponent* render = renderOf(object))
                if (ILodData* lod = render->getLodData())
                    if (IGeometry* geometry = lod->getGeometry(LOD_KEY_DEFAULT)) geometry->getMinMax(&lo, &hi);
            // Models may be flat in XZ or in XY, so both faces through the origin are projected
            // and the larger one on the screen is taken. A picture without depth in z has an XZ
            // area of 0 and is measured by its XY face.
            const Vector4 flatXZ[4] = {Vector4(lo.x, 0, lo.z, 1), Vector4(hi.x, 0, lo.z, 1), Vector4(hi.x, 0, hi.z, 1),
                                       Vector4(lo.x, 0, hi.z, 1)};
            const Vector4 flatXY[4] = {Vector4(lo.x, lo.y, 0, 1), Vector4(hi.x, lo.y, 0, 1), Vector4(hi.x, hi.y, 0, 1),
                                       Vector4(lo.x, hi.y, 0, 1)};
            const tQuad a = project(toScreen * world, flatXZ);
            const tQuad b = project(toScreen * world, flatXY);
            chosen = a.area() > b.area() ? a : b;
        }
        std::memcpy(point.screenQuad, chosen.corners, sizeof(point.screenQuad));
    }
    return true;
}
