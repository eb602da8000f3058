// The level rules' answers to the other castle scripts: the registry of
// capturable objects, the notifications of captured and destroyed objects,
// the configuration by name, the background fill and the cheat flags.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/level/level.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/rules/tarmol2backgroundgeometry.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/sound/isound.h"
#include "script/scriptsystem.h"

namespace {
using tRecord = cTarmol2GameScriptNativeStruct;

// Script names of the capturable objects, in the order the registry holds them.
const char* const CAPTURABLE_SCRIPTS[] = {
    "tarmol2MagicOrbScript",   "tarmol2BallistaScript",    "tarmol2BatcaveScript",      "tarmol2BloodBatScript",
    "tarmol2GateDarkScript",   "tarmol2GateScript",        "tarmol2PatrolScript",       "tarmol2DragonBoneScript",
    "tarmol2DragonBlackScript", "tarmol2DragonGreenScript", "tarmol2SunflowerScript",   "tarmol2TowerScript",
    "tarmol2TowerDarkScript",  "tarmol2LomratScript",      "tarmol2ZombieScript",       "tarmol2CatapultScript",
    // Graves answer captures like the others: a capture that reaches one cleanses it.
    "tarmol2GraveScript",
};

// What a notification does beyond score, moving text and achievement. notify also reads this to
// decide whether the text carries a third number and whether the tower count drops.
enum eExtra : uint8_t { EXTRA_NONE, EXTRA_TOWER_DESTROYED, EXTRA_TOWER_CAPTURED, EXTRA_TRIGGER, EXTRA_DRAGON,
                        EXTRA_GREEN_DRAGON };

// One row ties a function name that other scripts call to its reward. A null achievement skips
// both the log line and the achievement call, as for graves and zombies.
struct tNotification {
    const char* function;
    uint32_t points;
    int32_t movingText;     // 18 shows the added points
    const char* achievement; // "notifyCapture" or "notifyDestroy"; null for none
    // The object name passed to the achievement script. It is copied as it stands except for
    // captured towers and triggers, whose names notify builds from the third number in the text.
    const char* what;
    eExtra extra;
};

// Names are matched exactly, so the order of the rows carries no meaning as long as each name
// occurs once. A plain new kind of object needs just a row here; one with a side effect also needs
// an eExtra value and a case in notify.
const tNotification NOTIFICATIONS[] = {
    {"sunflowerCollectedAtPosition", 500, 17, "notifyCapture", "sunflower", EXTRA_NONE},
    {"graveCapturedAtPosition", 1000, 18, nullptr, nullptr, EXTRA_NONE},
    {"zombieCapturedAtPosition", 10, 18, nullptr, nullptr, EXTRA_NONE},
    {"gateKeyCapturedAtPosition", 500, 14, "notifyCapture", "gateKey", EXTRA_NONE},
    {"batcaveCapturedAtPosition", 1000, 13, "notifyCapture", "batcave", EXTRA_NONE},
    {"magicOrbDestroyedAtPosition", 2000, 15, "notifyDestroy", "magicOrb", EXTRA_NONE},
    {"lomratCapturedAtPosition", 4000, 9, "notifyCapture", "lomrat", EXTRA_NONE},
    {"towerDestroyedAtPosition", 500, 7, "notifyDestroy", "tower", EXTRA_TOWER_DESTROYED},
    {"patrolCapturedAtPosition", 1000, 16, "notifyCapture", "patrol", EXTRA_NONE},
    {"ballistaDestroyedAtPosition", 500, 12, "notifyDestroy", "ballista", EXTRA_NONE},
    {"ballistaCapturedAtPosition", 1000, 11, "notifyCapture", "ballista", EXTRA_NONE},
    {"towerCapturedAtPosition", 1000, 8, "notifyCapture", "tower%u", EXTRA_TOWER_CAPTURED},
    {"triggerCapturedAtPosition", 500, 5, "notifyCapture", nullptr, EXTRA_TRIGGER},
    {"bloodBatCapturedAtPosition", 1000, 10, "notifyCapture", "bloodBat", EXTRA_NONE},
    {"dragonRedCapturedAtPosition", 1000, 6, "notifyCapture", "dragonRed", EXTRA_DRAGON},
    {"dragonBlackCapturedAtPosition", 1000, 6, "notifyCapture", "dragonBlack", EXTRA_DRAGON},
    {"dragonBoneCapturedAtPosition", 1000, 6, "notifyCapture", "dragonBone", EXTRA_DRAGON},
    {"dragonGreenCapturedAtPosition", 1000, 6, "notifyCapture", "dragonGreen", EXTRA_GREEN_DRAGON},
};

// A null component or a missing script system gives 0, which lets notify call the tutorial script
// without testing for it first.
int32_t call(IScriptComponent* component, const char* function, const char* text)
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    return component && scripts ? scripts->callFunction(component, function, text) : 0;
}

// Switches a script off by clearing its "active" member directly. No notification passes through
// notify, so neither score nor tower count changes here; checkCheats sets the count itself.
void deactivate(IScriptComponent* component)
{
    IScriptEnvironment* env = component ? component->getEnvironment() : nullptr;
    if (!env) return;
    if (int8_t* active = optionalField<int8_t>(env, "active", "cTarmol2GameScript::checkCheats")) *active = 0;
}

// The outline counter-clockwise (y up), as the ear clipping wants it.
std::vector<Vector4> counterClockwise(const Vector4* points, uint32_t count)
{
    std::vector<Vector4> outline(points, points + count);
    float twiceArea = 0.0f;
    // Sums the cross products of neighbouring points, which gives twice the signed area, positive
    // for counter-clockwise. The edge from the last point back to the first is not added, so the
    // outline has to repeat its first point at the end. For (0,0), (4,0), (4,3), (0,3), (0,0) the
    // terms are 0, 12, 12, 0: the sum 24 is positive and the order stays.
    for (uint32_t i = 0; i + 1 < count; ++i) twiceArea += points[i].x * points[i + 1].y - points[i + 1].x * points[i].y;
    if (twiceArea < 0.0f) std::reverse(outline.begin(), outline.end());
    return outline;
}

// The array reference fixes the size at 64, so a longer name is cut to 63 characters and stays
// terminated.
void copyName(char (&to)[64], const char* value) { std::snprintf(to, sizeof(to), "%s", value); }

} // namespace

// The list ends with a null pointer so that it can be walked without a count. setProperty compares
// names itself, so a new member has to be added in both places.
const char* const cTarmol2GameScript::CONFIGURABLE_MEMBERS[] = {"levelTime", nullptr};

// Rebuilds the registry from the level's present scripts. The component pointers are borrowed from
// the level and the array alone belongs to the record, so the registry has to be collected again
// when the level's scripts change, or it would hold stale pointers.
void cTarmol2GameScript::collectCapturableEntities(tRecord* stmp)
{
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    // The old array goes first and the pointer and count are reset together, so each early return
    // below leaves an empty registry and not a dangling one. The array comes from calloc, hence
    // free and not delete.
    std::free(stmp->capturableEntityScriptComponents);
    stmp->capturableEntityScriptComponents = nullptr;
    stmp->nCapturableEntityScriptComponents = 0;
    if (!level) return;
    uint32_t total = 0;
    for (const char* name : CAPTURABLE_SCRIPTS) total += level->getNScriptComponent(name);
    if (total == 0) return;
    auto* components = static_cast<IScriptComponent**>(std::calloc(total, sizeof(IScriptComponent*)));
    if (!components) return;
    uint32_t n = 0;
    // The second pass asks for the counts again; the bound on n keeps it inside the array even if
    // they no longer add up to the total of the first pass.
    for (const char* name : CAPTURABLE_SCRIPTS)
        for (uint32_t i = 0, count = level->getNScriptComponent(name); i < count && n < total; ++i)
            components[n++] = level->getScriptComponent(name, i);
    stmp->capturableEntityScriptComponents = components;
    stmp->nCapturableEntityScriptComponents = n;
}

// Takes "<name> <value>" and returns 1 when the name is accepted, or -1 for a text that does not
// parse, an unknown name or a bad value. Both words end at white space, so a value cannot contain
// a blank. The background names are just stored here; createBackground reads them, so they must be
// set before it runs to have an effect.
int32_t cTarmol2GameScript::setProperty(tRecord* stmp, const char* text)
{
    static const char* method = "cTarmol2GameScript::setProperty";
    char name[64], value[64];
    if (!text || std::sscanf(text, "%63s %63s", name, value) != 2) return -1;
    if (std::strcmp(name, "backgroundMaterial") == 0) {
        copyName(stmp->backgroundMaterialName, value);
        return 1;
    }
    if (std::strcmp(name, "backgroundTextureName") == 0) {
        copyName(stmp->backgroundTextureName, value);
        return 1;
    }
    // The level's own name comes along with its other properties.
    if (std::strcmp(name, "name") == 0) return 1;
    // Only the members meant for level files: the record also holds counts and
    // pointers that other members index by.
    if (std::strcmp(name, "levelTime") == 0) {
        float seconds = 0.0f;
        // Written as a negated comparison so that NaN is refused along with negative numbers; "-5"
        // and "nan" both end here, while "0" is accepted.
        if (std::sscanf(value, "%f", &seconds) != 1 || !(seconds >= 0.0f)) {
            KLOG_WRN(MODULE_GAME, method, "Invalid value <%s> for <%s>", value, name);
            return -1;
        }
        stmp->levelTime = seconds;
        return 1;
    }
    KLOG_WRN(MODULE_GAME, method, "The parameter <%s> cannot be set by a level", name);
    return -1;
}

// Looks the function up in the table and applies its row: score, moving text, achievement, then
// the side effect. Returns 0 for a name not in the table, -1 for a text that does not parse and 1
// when the call was recognised, even if it changed nothing.
int32_t cTarmol2GameScript::notify(tRecord* stmp, const char* function, const char* text)
{
    const tNotification* row = nullptr;
    for (const tNotification& n : NOTIFICATIONS)
        if (std::strcmp(n.function, function) == 0) row = &n;
    if (!row) return 0;
    float x = 0.0f, y = 0.0f;
    unsigned third = 0;
    // Captured towers send "x, y, n" with n as the tower's number, and triggers send it as a flag
    // for activated or not. For the other rows two numbers are enough and anything after them is
    // ignored.
    const bool wantsThird = row->extra == EXTRA_TOWER_CAPTURED || row->extra == EXTRA_TRIGGER;
    const int parsed = text ? (wantsThird ? std::sscanf(text, "%f, %f, %u", &x, &y, &third)
                                          : std::sscanf(text, "%f, %f", &x, &y))
                            : 0;
    if (parsed != (wantsThird ? 3 : 2)) return -1;
    // Once the win sequence has begun, further captures are acknowledged but earn nothing, so
    // objects swept up by the final capture do not add score or achievements.
    if (stmp->playerWinPostCaptureState != 0) return 1;
    if (row->extra == EXTRA_TOWER_DESTROYED || row->extra == EXTRA_TOWER_CAPTURED) {
        if (row->extra == EXTRA_TOWER_CAPTURED) KASSERT(MODULE_GAME, "cTarmol2GameScript::notify", third < 3);
        // The count is unsigned and may already be 0, for instance after a cheat cleared it;
        // without the test it would wrap round to 4294967295 towers.
        if (stmp->numActiveTowers) --stmp->numActiveTowers;
    }
    const uint32_t added = addScore(stmp, row->points);
    char label[16];
    std::snprintf(label, sizeof(label), "+%u", added);
    // The label shows what addScore returned, not the points of the row, and is passed on for type
    // 18 alone; the other types get a null text. Its longest form, "+4294967295", takes 12 bytes
    // with the terminator and fits the buffer.
    startMovingText(stmp, row->movingText, x, y, row->movingText == 18 ? label : nullptr);
    if (row->achievement) {
        char what[32];
        // A tower capture with third = 2 becomes "tower2". A trigger row has a null name in the
        // table, so it must be handled before the last branch, which prints that name.
        if (row->extra == EXTRA_TOWER_CAPTURED)
            std::snprintf(what, sizeof(what), "tower%u", third);
        else if (row->extra == EXTRA_TRIGGER)
            std::snprintf(what, sizeof(what), "%s", third ? "catapultActivated" : "catapultUnActivated");
        else
            std::snprintf(what, sizeof(what), "%s", row->what);
        const bool destroyed = std::strcmp(row->achievement, "notifyDestroy") == 0;
        KLOG_MSG(MODULE_GAME, "cTarmol2GameScript::notify", "%s %s at %.0f, %.0f: +%u",
                 destroyed ? "Destroyed" : "Captured", what, double(x), double(y), unsigned(added));
        if (stmp->achievementScriptComponent) call(stmp->achievementScriptComponent, row->achievement, what);
    }
    switch (row->extra) {
    case EXTRA_TOWER_DESTROYED:
    case EXTRA_TOWER_CAPTURED: call(stmp->tutorialScriptComponent, "towerDestroyed", nullptr); break;
    case EXTRA_TRIGGER:
        call(stmp->tutorialScriptComponent, "catapultCaptured", nullptr);
        if (auto* sounds = kernelService<ISound>(ClassID::SOUND)) sounds->playSound("catapult_trigger");
        stmp->catapultsUsed = true;
        break;
    // A green dragon informs the tutorial and then counts as harmed like the others, so this case
    // has to stay directly above EXTRA_DRAGON.
    case EXTRA_GREEN_DRAGON: call(stmp->tutorialScriptComponent, "dragonCaptured", nullptr); [[fallthrough]];
    case EXTRA_DRAGON: stmp->dragonsHarmed = true; break;
    default: break;
    }
    return 1;
}

// Entry point for the other scripts. The names with work of their own are tested first and
// whatever remains goes to notify, whose 0 tells the caller that the name is unknown. The text's
// meaning depends on the function, so it must not be read before the name has been matched.
int32_t cTarmol2GameScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    // The level hands its script component over in place of the text for
    // "scriptLoaded" and "scriptDestroyed": such texts are not read here.
    if (std::strcmp(function, "collectCapturableObjectScriptComponents") == 0) {
        collectCapturableEntities(stmp);
        return 1;
    }
    if (std::strcmp(function, "setProperty") == 0) return setProperty(stmp, text);
    if (std::strcmp(function, "rebuildBackgroundTriangles") == 0) {
        if (stmp->captureArea)
            fillBackground(stmp, stmp->captureArea->getLevelEdgePoints(), stmp->captureArea->getNLevelEdgePoint());
        return 1;
    }
    if (std::strcmp(function, "setBackgroundVisible") == 0) {
        // Just the exact text "true" shows the background; a null or any other text hides it.
        const bool visible = text && std::strcmp(text, "true") == 0;
        if (IObject* background = stmp->backgroundObjects[0])
            if (auto* render = static_cast<IRenderComponent*>(background->getComponent(OBJECT_RENDER_COMPONENT)))
                render->setAlpha(visible ? 1.0f : 0.0f);
        // A level can also carry a background placed in it as an instance, apart from the
        // generated one, so both are switched. The generated object is switched by its alpha,
        // which leaves the hidden flag to fillBackground: a refill does not bring back a
        // background hidden here.
        if (IObject* instance = stmp->level ? stmp->level->getInstanceByName("background") : nullptr) {
            if (visible)
                stmp->level->showObject(instance, 1);
            else
                stmp->level->hideObject(instance, 1);
        }
        return 1;
    }
    if (std::strcmp(function, "exportBackgroundToFile") == 0) return exportBackgroundToFile(stmp, text);
    if (std::strcmp(function, "showIndicator") == 0 || std::strcmp(function, "hideIndicator") == 0) {
        void* object = nullptr;
        if (!parseTarmol2ObjectId(text, &object)) return -1;
        // Two names reach this point, so the first letter is enough to tell show from hide.
        const bool show = function[0] == 's';
        auto** objects = static_cast<IObject**>(stmp->dangerousObjects.data);
        auto** indicators = static_cast<IObject**>(stmp->dangerousObjectIndicators.data);
        for (uint32_t i = 0; objects && indicators && i < stmp->dangerousObjects.count; ++i) {
            if (objects[i] != object || !stmp->level) continue;
            for (uint32_t k = 0; k < 2; ++k) {
                // Each dangerous object owns two neighbouring entries in the indicator array:
                // object 3 has entries 6 and 7. The indicator array must therefore keep twice the
                // length of the object array, in the same order.
                IObject* indicator = indicators[i * 2 + k];
                if (!indicator) continue;
                if (show)
                    stmp->level->showObject(indicator, 1);
                else
                    stmp->level->hideObject(indicator, 1);
            }
        }
        return 1;
    }
    return notify(stmp, function, text);
}

// The cheat members are one-shot requests: each is cleared as it is carried out, and isCheater
// stays set afterwards. They can be raised from outside at any moment and take effect at the next
// call.
void cTarmol2GameScript::checkCheats(tRecord* stmp, IScriptEnvironment*)
{
    if (stmp->cheatWinTheMap) {
        stmp->isCheater = 1;
        stmp->cheatWinTheMap = 0;
        // A win already under way is not started again; the level step carries it on from its
        // present state.
        if (stmp->playerWinPostCaptureState == 0) playerWin(stmp);
    }
    if (stmp->cheatKillEveryEnemy) {
        stmp->isCheater = 1;
        stmp->cheatKillEveryEnemy = 0;
        for (uint32_t i = 0; i < stmp->nCapturableEntityScriptComponents; ++i)
            deactivate(stmp->capturableEntityScriptComponents[i]);
        // The count is cleared by hand because deactivate does not go through notify, the place
        // where towers are normally counted down.
        stmp->numActiveTowers = 0;
    }
    if (stmp->cheatDestroyEveryTower) {
        stmp->isCheater = 1;
        stmp->cheatDestroyEveryTower = 0;
        if (auto* level = dynamic_cast<cLevel*>(stmp->level))
            for (const char* name : {"tarmol2TowerScript", "tarmol2TowerDarkScript"})
                for (uint32_t i = 0, n = level->getNScriptComponent(name); i < n; ++i)
                    deactivate(level->getScriptComponent(name, i));
        stmp->numActiveTowers = 0;
    }
}

int32_t cTarmol2GameScript::exportBackgroundToFile(tRecord* stmp, const char* text)
{
    static const char* method = "cTarmol2GameScript::exportBackgroundToFile";
    KASSERT(MODULE_GAME, method, text != NULL);
    char fileName[512] = {};
    float scale = 1.0f;
    if (!text || std::sscanf(text, "%511s %f", fileName, &scale) < 2) return -1;
    auto* render = kernelService<IRender>(ClassID::RENDER);
    IRenderTarget* target = stmp->mainRenderTarget;
    if (!render || !target) {
        KLOG_ERR(MODULE_GAME, method, "No render target to export the background to <%s>", fileName);
        return -1;
    }
    // The picture is the level's background alone, over the whole target.
    auto setShown = [](ILevel* level, IObject* object, bool shown) {
        if (!level || !object) return;
        if (shown)
            level->showObject(object, 1);
        else
            level->hideObject(object, 1);
    };
    // HUD objects are hidden first so that they do not appear in the picture.
    if (auto* hud = dynamic_cast<cLevel*>(stmp->hudLevel))
        for (uint32_t i = 0; i < hud->getNInstance(); ++i) setShown(hud, hud->getInstance(i), false);
    const float w = float(target->getWidth()), h = float(target->getHeight());
    // A rectangle over the whole target, closed by repeating its first corner as counterClockwise
    // needs. It replaces the captured shape of the field until the refill at the end.
    const Vector4 whole[5] = {Vector4(0, 0, 0, 0), Vector4(w, 0, 0, 0), Vector4(w, h, 0, 0), Vector4(0, h, 0, 0),
                              Vector4(0, 0, 0, 0)};
    fillBackground(stmp, whole, 5);
    if (IObject* background = stmp->backgroundObjects[0])
        if (auto* drawn = static_cast<IRenderComponent*>(background->getComponent(OBJECT_RENDER_COMPONENT))) {
            // Both switches are set because either can keep the background out of sight: the flag
            // from an empty fill, the alpha from setBackgroundVisible.
            drawn->setHidden(false);
            drawn->setAlpha(1.0f);
        }
    std::vector<IObject*> hidden;
    if (stmp->level) {
        const uint8_t entities = stmp->level->getActiveGroupIndex("entity");
        const uint32_t n = entities == ILevel::NO_GROUP ? 0 : stmp->level->getNObjectInGroup(entities);
        // The objects are gathered before any is hidden, so the walk by index does not depend on
        // what hiding does to the group. The player's object is added separately through its
        // script environment.
        for (uint32_t i = 0; i < n; ++i) hidden.push_back(stmp->level->getObjectFromGroup(entities, i));
        if (IScriptEnvironment* player = stmp->playerControlScriptEnvironment)
            if (IObject** object = player->fieldAddress<IObject*>("object", method)) hidden.push_back(*object);
        for (IObject* object : hidden) setShown(stmp->level, object, false);
    }
    // The renderer draws at the target's own size: the scale is not one of its settings.
    if (scale != 1.0f) KLOG_DBG(MODULE_GAME, method, 0, "Background exported at scale 1, not %f", double(scale));
    target->resolve();
    render->saveRenderTargetTextureToFile(target, fileName);
    // Puts the field's real outline back in place of the full rectangle.
    if (stmp->captureArea)
        fillBackground(stmp, stmp->captureArea->getLevelEdgePoints(), stmp->captureArea->getNLevelEdgePoint());
    KLOG_MSG(MODULE_GAME, method, "Background exported to <%s>", fileName);
    return 1;
}

// Makes the two drawn layers of the field: the background, filled with the given edge, and the
// white flash, which starts without a shape. releaseBackground is the counterpart. The record's
// pointers are overwritten without being freed, so a second call needs a release in between.
void cTarmol2GameScript::createBackground(tRecord* stmp, const Vector4* edge, uint32_t count)
{
    char material[128];
    // Without a separate texture name the material's "_b" variant is used: "grass" becomes
    // "grass_b". An empty material name would give just "_b", but then no object is created below.
    if (stmp->backgroundTextureName[0])
        std::snprintf(material, sizeof(material), "%s", stmp->backgroundMaterialName);
    else
        std::snprintf(material, sizeof(material), "%s_b", stmp->backgroundMaterialName);
    auto* geometry = new (std::nothrow) cTarmol2BackgroundGeometry();
    if (geometry) {
        geometry->setTextureMapping(2048.0f, 1024.0f);
        geometry->setTextureTop(800.0f);
        geometry->fillPolygon(count, edge);
    }
    stmp->backgroundGeometries[0] = geometry;
    // A level without a background material shows its field as it is.
    if (stmp->backgroundMaterialName[0] && geometry)
        stmp->backgroundObjects[0] = createTarmol2DrawnObject(stmp->mainRenderTarget, material, geometry, 90.1f);

    stmp->whiteFlashGeometry = new (std::nothrow) cTarmol2BackgroundGeometry();
    if (stmp->whiteFlashGeometry) {
        stmp->whiteFlashGeometry->setTextureMapping(2048.0f, 1024.0f);
        stmp->whiteFlashGeometry->setTextureTop(800.0f);
        stmp->whiteFlashObject = createTarmol2DrawnObject(stmp->mainRenderTarget, "plane", stmp->whiteFlashGeometry, 80.0f);
        // The flash starts fully transparent, so creating it shows nothing.
        if (stmp->whiteFlashObject)
            if (auto* render = static_cast<IRenderComponent*>(stmp->whiteFlashObject->getComponent(OBJECT_RENDER_COMPONENT)))
                render->setAlpha(0.0f);
    }
}

void cTarmol2GameScript::releaseBackground(tRecord* stmp)
{
    auto* renderer = kernelService<IRender>(ClassID::RENDER);
    // The drawn objects go before the geometries they draw, so no object is left pointing at a
    // deleted geometry. Pointers are cleared on the way, which lets the null checks in the fill
    // methods skip a released background.
    releaseTarmol2DrawnObject(stmp->mainRenderTarget, stmp->backgroundObjects[0]);
    stmp->backgroundObjects[0] = nullptr;
    releaseTarmol2DrawnObject(stmp->mainRenderTarget, stmp->whiteFlashObject);
    stmp->whiteFlashObject = nullptr;
    for (cTarmol2BackgroundGeometry** geometry : {&stmp->backgroundGeometries[0], &stmp->whiteFlashGeometry}) {
        if (!*geometry) continue;
        // The renderer has to let go of the geometry before the memory is deleted, or it would
        // keep a reference to a freed object.
        if (renderer) renderer->unbindGeometry(*geometry);
        delete *geometry;
        *geometry = nullptr;
    }
}

// Gives the background a new outline, for example after a rebuild request. The points are copied
// and turned counter-clockwise if needed, so the caller's array is untouched; null or zero points
// empty the shape. Without a geometry nothing happens.
void cTarmol2GameScript::fillBackground(tRecord* stmp, const Vector4* points, uint32_t count)
{
    cTarmol2BackgroundGeometry* geometry = stmp->backgroundGeometries[0];
    if (!geometry) return;
    if (points && count)
        geometry->fillPolygon(count, counterClockwise(points, count).data());
    else
        geometry->clearGeometry();
    // An empty geometry keeps its last upload on the device: it is hidden instead.
    IObject* background = stmp->backgroundObjects[0];
    // The flag follows the vertex count in both directions, so a background hidden by an empty
    // outline reappears with the next real one. A level without a background material has a
    // geometry but no object, hence the null test.
    if (auto* render = background ? static_cast<IRenderComponent*>(background->getComponent(OBJECT_RENDER_COMPONENT))
                                  : nullptr)
        render->setHidden(geometry->getNVertex() == 0);
}

// Works as fillBackground does, on the flash layer: same turning of the outline, same hiding when
// empty. The alpha is left alone here, so a new shape becomes visible just as far as the flash's
// alpha allows.
void cTarmol2GameScript::fillWhiteFlash(tRecord* stmp, const Vector4* points, uint32_t count)
{
    cTarmol2BackgroundGeometry* geometry = stmp->whiteFlashGeometry;
    if (!geometry) return;
    if (points && count)
        geometry->fillPolygon(count, counterClockwise(points, count).data());
    else
        geometry->clearGeometry();
    IObject* flash = stmp->whiteFlashObject;
    if (auto* render = flash ? static_cast<IRenderComponent*>(flash->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr)
        render->setHidden(geometry->getNVertex() == 0);
}

void cTarmol2GameScript::stepExtraLifeText(tRecord* stmp)
{
    // The member counts down the seconds left, so whoever sets it to a positive value starts the
    // banner.
    const float t = stmp->extraLifeTextTime - frameTime();
    stmp->extraLifeTextTime = t;
    if (t > 0.0f) {
        // The banner rises and sways, fading in its last second.
        const float sway = std::sin(3.0f * t), length = std::sqrt(sway * sway + 1.0f);
        const float step = frameTime() * 80.0f / length;
        // The clamp keeps the banner opaque until one second is left: 2.5 s gives 1, 0.25 s gives
        // 0.25.
        const float alpha = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
        for (IObject* banner : stmp->extraLifeTextObjs) {
            if (!banner) continue;
            if (auto* render = static_cast<IRenderComponent*>(banner->getComponent(OBJECT_RENDER_COMPONENT)))
                render->setAlpha(alpha);
            if (ITransform* transform = banner->getTransform()) {
                const float* m = nullptr;
                if (auto* render = static_cast<IRenderComponent*>(banner->getComponent(OBJECT_RENDER_COMPONENT)))
                    m = render->getWorldMatrix();
                // Elements 12 to 14 of the world matrix are the banner's present place, so each
                // frame moves it on from where it was last drawn. A banner without a render
                // component has no matrix and stays put.
                if (m) transform->setPosition(Vector4(m[12] + sway * step, m[13] + step, m[14], 0.0f));
            }
        }
        return;
    }
    // Time is up: the timer is pinned to 0 so that further calls do not drive it ever lower, and
    // hiding the banners again does no more than repeat the end state.
    stmp->extraLifeTextTime = 0.0f;
    for (IObject* banner : stmp->extraLifeTextObjs)
        if (banner && stmp->level) stmp->level->hideObject(banner, 1);
}
