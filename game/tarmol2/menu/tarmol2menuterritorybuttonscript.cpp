/*
 * Runs one territory of the map page: whether it is open, how keys and mouse choose it, and how it
 * glows or fades in once conquered. The chosen territory lives in the map page's record, which the
 * buttons share: input handling writes it, and stepGlow compares the button's own id with it. init
 * reads territoryId and showConqueringAnimation, so both must be set before it, and it makes the
 * outline and powder objects that exit releases. onShow puts the map objects in their resting
 * state, and step then animates them.
 */
#include "game/tarmol2/menu/tarmol2menuterritorybuttonscript.h"
#include "kernel/kerneltimer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/menu/tarmol2menumappagescript.h"
#include "implementation/base/igraph.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tRecord = cTarmol2MenuTerritoryButtonScriptNativeStruct;
using tMap = cTarmol2MenuMapPageScriptNativeStruct;
constexpr uint8_t STAY = cTarmol2MenuTerritoryButtonScript::STAY;
constexpr uint8_t CLASSICS = cTarmol2MenuTerritoryButtonScript::CLASSICS;
// The fade timer counts down from 1.4 seconds and alpha is 1 minus the timer, so the area stays
// invisible for the first 0.4 seconds, while powder already plays, and is opaque at 0.
constexpr float FADE_IN_TIME = 1.4f, GLOW_PERIOD = 2.5f;
// A powder shows frames 0 to 7; 8 means that its animation is over and it may be placed anew.
constexpr uint8_t POWDER_DONE = 8;
constexpr uint32_t POWDER_TRIES = 200;

struct tUnlock {
    int8_t first, second; // the territories that must be completed; -1 none
};
// Row n lists what opens territory n, and both entries must be completed: 7 needs 6 and 3, 8 needs
// 7 and 9, while 0 is open from the start. markMenuAfterGame repeats the conditions of rows 8 and
// 11, so a change to those has to be made there too.
const tUnlock UNLOCK[17] = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {2, -1},  {4, -1},  {5, -1},  {6, 3},  {7, 9},
                            {5, -1},  {8, -1}, {14, -1}, {10, -1}, {11, -1}, {12, -1}, {11, -1}, {15, 13}};

// Up, left, right, down; the last row is the tutorial.
const uint8_t NEIGHBOURS[18][4] = {
    {2, STAY, 1, 254},   {9, 2, 254, 0},    {3, 3, 1, 0},      {4, STAY, 2, 2},    {5, STAY, 5, 3},
    {6, 4, 10, 4},       {7, STAY, 8, 5},   {STAY, STAY, 8, 6}, {7, 6, 10, 5},     {10, 2, 12, 1},
    {8, 5, 12, 9},       {13, 10, 15, 12},  {11, 9, 14, STAY}, {STAY, 10, 15, 11}, {11, 12, 15, STAY},
    {16, 14, CLASSICS, CLASSICS}, {STAY, STAY, STAY, 15}, {1, 0, CLASSICS, CLASSICS}};

// One cursor point per territory in layout coordinates, in the same row order as NEIGHBOURS; rowOf
// gives the tutorial the last row, 17.
const float CURSOR_POSITIONS[18][2] = {{345, 153}, {487, 204}, {299, 269}, {155, 356},  {215, 416}, {289, 481},
                                       {260, 568}, {317, 626}, {460, 537}, {512, 322},  {568, 464}, {832, 453},
                                       {698, 362}, {917, 519}, {906, 334}, {1069, 369}, {1088, 630}, {647, 112}};

bool completed(ITarmol2Profile* profile, uint8_t territory)
{
    return profile && profile->getTerritoryCompleted(territory, ITarmol2Profile::ACTIVE_DIFFICULTY);
}

uint32_t rowOf(uint8_t territory) { return territory == TARMOL2_TUTORIAL ? 17u : territory; }

// Finds the map page's record on first use and keeps the pointer in the button's record. While the
// map has no environment the result is null and the next call looks again, so callers have to test
// it.
tMap* mapOf(tRecord* stmp)
{
    if (!stmp->mapData) {
        IScriptEnvironment* map = tarmol2MenuEnvironment("map");
        stmp->mapData = map ? map->getParameter(cTarmol2MenuMapPageScript::RECORD_NAME) : nullptr;
    }
    return static_cast<tMap*>(stmp->mapData);
}

void setItem(const char* name, bool enabled)
{
    if (!tarmol2MenuComponent(name))
        KLOG_WRN(MODULE_GAME, "cTarmol2MenuTerritoryButtonScript::updateTerritoryObjects", "Script component is null: %s",
                 name);
    else
        tarmol2CallMenuItem(name, "setEnabled", enabled ? "true" : "false");
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

} // namespace

// Publishes the fields under the names by which others reach them: initMenuObjects asks for view,
// mainRenderTarget and territoryId, and markMenuAfterGame for showConqueringAnimation. Both test
// whether territoryId and the flag exist, so renaming either here would drop the binding without
// an error.
cTarmol2MenuTerritoryButtonScriptNativeStructDescription::cTarmol2MenuTerritoryButtonScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuTerritoryButtonScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(view, "IView *");
    MEMBER(mainRenderTarget, "IRenderTarget *");
    MEMBER(profile, "ITarmol2Profile *");
    MEMBER(fadeInRenderComponents, "IScript::tArray");
    MEMBER(fadeInTimer, "float");
    MEMBER(territoryAreaMin, "float[2]");
    MEMBER(territoryAreaMax, "float[2]");
    MEMBER(territoryBoundaryPoints, "Vector3 *");
    MEMBER(nTerritoryBoundaryPoint, "uint32");
    MEMBER(magicPowderObjects, "IObject*[NUM_TARMOL2_MAP_MAGIC_POWDERS]");
    MEMBER(magicPowderFpsValues, "float[NUM_TARMOL2_MAP_MAGIC_POWDERS]");
    MEMBER(magicPowderAnimationTimers, "float[NUM_TARMOL2_MAP_MAGIC_POWDERS]");
    MEMBER(magicPowderActiveFrameIds, "uint8[NUM_TARMOL2_MAP_MAGIC_POWDERS]");
    MEMBER(territoryId, "uint8");
    MEMBER(mapData, "void*");
    MEMBER(glowObject, "IObject*");
    MEMBER(glowTimer, "float");
    MEMBER(justConquered, "bool");
    MEMBER(showConqueringAnimation, "uint8");
    MEMBER(padding, "char[2]");
#undef MEMBER
    addTailPadding(sizeof(cTarmol2MenuTerritoryButtonScriptNativeStruct));
}

// The tutorial is handled before the range test because it has no row in UNLOCK; it is open
// whenever zombie mode is off, whatever the profile holds. Any other id out of range counts as
// locked, which also keeps the table lookup within bounds. Without a profile, only territories
// that need no other are open.
bool cTarmol2MenuTerritoryButtonScript::isTerritoryUnlocked(ITarmol2Profile* profile, uint32_t territoryId)
{
    if (territoryId == TARMOL2_TUTORIAL) return !cTarmol2::isZombieMode();
    if (territoryId >= TARMOL2_NUM_TERRITORIES) return false;
    const tUnlock& rule = UNLOCK[territoryId];
    if (rule.first >= 0 && !completed(profile, uint8_t(rule.first))) return false;
    if (rule.second >= 0 && !completed(profile, uint8_t(rule.second))) return false;
    return true;
}

// From territory 15, up gives 16 and left gives 14, while right and down give CLASSICS, which is
// no territory and has to be handled by the caller. An unknown direction or id gives STAY.
uint8_t cTarmol2MenuTerritoryButtonScript::neighbour(uint8_t territoryId, int32_t direction)
{
    if (direction < 0 || direction > 3) return STAY;
    if (territoryId == TARMOL2_TUTORIAL) return NEIGHBOURS[17][direction];
    return territoryId < TARMOL2_NUM_TERRITORIES ? NEIGHBOURS[territoryId][direction] : STAY;
}

// The fade list has room for four pointers: the area and up to three perfect crowns. If the
// allocation fails the capacity stays 0, and stepFadeIn collects nothing.
IScriptEnvironment* cTarmol2MenuTerritoryButtonScript::createEnvironment()
{
    IScriptEnvironment* environment = cTarmol2Script::createEnvironment();
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return environment;
    stmp->fadeInRenderComponents.data = std::calloc(4, sizeof(void*));
    stmp->fadeInRenderComponents.capacity = stmp->fadeInRenderComponents.data ? 4 : 0;
    stmp->fadeInRenderComponents.elementSize = sizeof(void*);
    return environment;
}

void cTarmol2MenuTerritoryButtonScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) {
        std::free(stmp->fadeInRenderComponents.data);
        stmp->fadeInRenderComponents.data = nullptr;
        stmp->fadeInRenderComponents.capacity = stmp->fadeInRenderComponents.count = 0;
    }
    cTarmol2Script::destroyEnvironment(environment);
}

// Turns the territory's graph, graph.0007 for territory 7, into an outline and its bounding box,
// which stepMagicPowder draws random points from. The graph must be one closed ring: each node has
// exactly one link, and following the links from the first node visits all n nodes and returns to
// it. On success the record owns the points until exit frees them.
bool cTarmol2MenuTerritoryButtonScript::getPointsFromGraph(tRecord* stmp)
{
    static const char* method = "cTarmol2MenuTerritoryButtonScript::getPointsFromGraph";
    char name[24];
    std::snprintf(name, sizeof(name), "graph.%04d", int(stmp->territoryId));
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    IGraph* graph = level ? level->getGraph(name) : nullptr;
    if (!graph) {
        KLOG_DBG(MODULE_GAME, method, DBG_0, "No graph found for territory %d", int(stmp->territoryId));
        return false;
    }
    const uint32_t n = graph->getNNodes();
    IGraphNode** nodes = graph->getNodes();
    KASSERT(MODULE_GAME, method, n > 0);
    if (n == 0 || !nodes) return false;
    auto* points = static_cast<Vector4*>(std::aligned_alloc(16, sizeof(Vector4) * n));
    if (!points) return false;
    uint32_t walked = 0;
    bool valid = true;
    IGraphNode* node = nodes[0];
    do {
        // Links may run into a loop that leaves out the first node and would never end. The count
        // stops the walk after n nodes and keeps the writes within the allocation.
        if (walked >= n || !node) {
            valid = false;
            break;
        }
        node->getPosition(points[walked++]);
        if (node->getNLinks() != 1 || !node->getLinks()) {
            valid = false;
            break;
        }
        node = node->getLinks()[0];
    } while (node != nodes[0]);
    // A ring that closes early is refused as well: with 5 nodes of which 3 form the loop, walked
    // is 3 and the outline would be incomplete.
    if (!valid || walked != n) {
        std::free(points);
        stmp->territoryBoundaryPoints = nullptr;
        stmp->nTerritoryBoundaryPoint = 0;
        KLOG_WRN(MODULE_GAME, method, "Graph is not valid. Graph has been ignored.");
        return false;
    }
    stmp->territoryBoundaryPoints = points;
    stmp->nTerritoryBoundaryPoint = n;
    stmp->territoryAreaMin[0] = stmp->territoryAreaMax[0] = points[0].x;
    stmp->territoryAreaMin[1] = stmp->territoryAreaMax[1] = points[0].y;
    for (uint32_t i = 1; i < n; ++i) {
        stmp->territoryAreaMin[0] = std::fmin(stmp->territoryAreaMin[0], points[i].x);
        stmp->territoryAreaMin[1] = std::fmin(stmp->territoryAreaMin[1], points[i].y);
        stmp->territoryAreaMax[0] = std::fmax(stmp->territoryAreaMax[0], points[i].x);
        stmp->territoryAreaMax[1] = std::fmax(stmp->territoryAreaMax[1], points[i].y);
    }
    return true;
}

void cTarmol2MenuTerritoryButtonScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cTarmol2MenuTerritoryButtonScript::init";
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, method, stmp != NULL)) return;
    KASSERT(MODULE_GAME, method, mapOf(stmp) != NULL);
    // Powder objects are made only if the flag is set by now. They start hidden and marked done,
    // so stepMagicPowder places them on its first pass during a fade.
    if (stmp->showConqueringAnimation && stmp->level) {
        const uint32_t model = stmp->level->loadObject("/Common/magicPowder/magicPowder.kmf");
        for (uint32_t i = 0; i < NUM_TARMOL2_MAP_MAGIC_POWDERS; ++i) {
            char name[24];
            std::snprintf(name, sizeof(name), "magicPowder%u", i);
            stmp->magicPowderObjects[i] = stmp->level->createObjectInstance(model, name, true, nullptr);
            tarmol2ShowObject(stmp->level, stmp->magicPowderObjects[i], false);
            stmp->magicPowderActiveFrameIds[i] = POWDER_DONE;
        }
    }
    getPointsFromGraph(stmp);
    char glow[40];
    std::snprintf(glow, sizeof(glow), "map_territory_glow%u_0", unsigned(stmp->territoryId));
    stmp->glowObject = stmp->level ? stmp->level->getInstanceByName(glow) : nullptr;
    tarmol2SetObjectAlpha(stmp->glowObject, 0.0f);
}

// Releases what init made. showConqueringAnimation must still be set as it was in init, since the
// powder instances are released only under it. The pointers are cleared so that a second call
// releases nothing twice.
void cTarmol2MenuTerritoryButtonScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    if (stmp->showConqueringAnimation && stmp->level)
        for (IObject*& powder : stmp->magicPowderObjects) {
            if (powder) stmp->level->releaseInstance(powder);
            powder = nullptr;
        }
    std::free(stmp->territoryBoundaryPoints);
    stmp->territoryBoundaryPoints = nullptr;
    stmp->nTerritoryBoundaryPoint = 0;
}

// A locked territory does not react to the mouse, and an outline of fewer than three points has no
// inside.
bool cTarmol2MenuTerritoryButtonScript::isInsideTerritory(tRecord* stmp, float x, float y)
{
    if (!isTerritoryUnlocked(stmp->profile, stmp->territoryId)) return false;
    if (!stmp->territoryBoundaryPoints || stmp->nTerritoryBoundaryPoint <= 2) return false;
    return pointInPolygon2D(Vector4(x, y, 0.0f, 0.0f), stmp->territoryBoundaryPoints, stmp->nTerritoryBoundaryPoint,
                            false);
}

// Moves the cursor, makes the territory's item active and leaves the map's choice at id. The
// choice is written again after setActiveItem, so it ends at id whatever the activation did to it.
// An id without a cursor row changes nothing.
void cTarmol2MenuTerritoryButtonScript::alignMouseToTerritory(tRecord* stmp, uint8_t id)
{
    const uint32_t row = rowOf(id);
    if (row >= 18) return;
    tarmol2MoveCursorToLayout(CURSOR_POSITIONS[row][0], CURSOR_POSITIONS[row][1]);
    if (tMap* map = mapOf(stmp)) map->territoryId = stmp->territoryId;
    char item[24];
    std::snprintf(item, sizeof(item), "territory%u", unsigned(id));
    tarmol2MenuCommand("setActiveItem", item);
    if (tMap* map = mapOf(stmp)) map->territoryId = id;
}

// Returns 1 when the key was used and -1 when it was not. A direction key counts as used even
// where the way is blocked.
int32_t cTarmol2MenuTerritoryButtonScript::handleKeyEvent(tRecord* stmp, const char* text)
{
    uint32_t key = 0, state = 0;
    if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuTerritoryButtonScript::handleKeyEvent")) return -1;
    if (state != 1) return -1;
    const int32_t control = tarmol2KeyControl(key);
    if (control >= 0 && control <= 3) {
        const uint8_t target = neighbour(stmp->territoryId, control);
        // CLASSICS has to be caught before target is treated as a territory id. It leads to the
        // nextMap item, and only once isGreemlandConquered is true.
        if (target == CLASSICS) {
            if (cTarmol2::isGreemlandConquered()) {
                Vector4 at;
                Matrix3 rotation;
                if (stmp->level && stmp->level->getInstancePlacement("map_button_classics", &at, &rotation))
                    tarmol2MoveCursorToLayout(at.x, at.y);
                tarmol2MenuCommand("setActiveItem", "nextMap");
            }
            return 1;
        }
        // STAY and locked targets leave the choice alone. The call runs on the target's own record
        // if there is one, so the map's choice is already the target while setActiveItem runs;
        // with this button's record it would be the old territory until the last write.
        if (target != STAY && isTerritoryUnlocked(stmp->profile, target)) {
            IScriptEnvironment* other = nullptr;
            char id[32];
            std::snprintf(id, sizeof(id), "territory%u", unsigned(target));
            other = tarmol2MenuEnvironment(id);
            auto* otherRecord = other ? static_cast<tRecord*>(other->getParameter(cTarmol2MenuTerritoryButtonScript::RECORD_NAME))
                                      : nullptr;
            alignMouseToTerritory(otherRecord ? otherRecord : stmp, target);
            if (target != stmp->territoryId) tarmol2PlayCue("menu_move");
        }
        return 1;
    }
    if (control == 4) {
        tarmol2MenuCommand("runFunction", "prepareTerritory");
        return 1;
    }
    if (control == 5) {
        tarmol2MenuCommand("runSequence", "backToMenu");
        return 1;
    }
    return -1;
}

// Matches the map to the profile: a completed territory shows its area and the crowns of its
// perfect castles, an open one just its halberd, and a locked one none of these. Halberd and crown
// items are enabled only while their objects are shown.
void cTarmol2MenuTerritoryButtonScript::updateTerritoryObjects(tRecord* stmp)
{
    const uint8_t t = stmp->territoryId;
    const uint8_t castles = stmp->profile ? stmp->profile->getNumTerritoryCastles(t) : 1;
    char area[40], halberd[40];
    std::snprintf(area, sizeof(area), "map_territory%u_0", unsigned(t));
    std::snprintf(halberd, sizeof(halberd), "map_halberd%u_0", unsigned(t));
    auto crown = [&](uint8_t c, bool on) {
        char name[40];
        std::snprintf(name, sizeof(name), "map_crownPerfect%u_%u", unsigned(t), unsigned(c));
        tarmol2ShowInstance(stmp->level, name, on);
        setItem(name, on);
    };
    // A territory about to fade in is hidden completely first, since stepFadeIn brings its parts
    // back. Clearing justConquered lets the next onShow take the normal path.
    if (stmp->justConquered && stmp->showConqueringAnimation) {
        tarmol2ShowInstance(stmp->level, area, false);
        tarmol2ShowInstance(stmp->level, halberd, false);
        setItem(halberd, false);
        for (uint8_t c = 0; c < castles; ++c) crown(c, false);
        stmp->justConquered = false;
        return;
    }
    if (completed(stmp->profile, t)) {
        tarmol2ShowInstance(stmp->level, area, true);
        tarmol2ShowInstance(stmp->level, halberd, false);
        setItem(halberd, false);
        for (uint8_t c = 0; c < castles; ++c) crown(c, stmp->profile->getLevelPerfect(t, c));
    } else {
        tarmol2ShowInstance(stmp->level, area, false);
        const bool unlocked = isTerritoryUnlocked(stmp->profile, t);
        tarmol2ShowInstance(stmp->level, halberd, unlocked);
        setItem(halberd, unlocked);
        for (uint8_t c = 0; c < castles; ++c) crown(c, false);
    }
    // A small remainder gets even an unchosen button past the early return in stepGlow, which then
    // runs the timer out, clears the flash bit and sets the glow's alpha to 0.
    stmp->glowTimer = 0.01f;
}

// The timer falls from 2.5 to 0 and alpha is the distance to the nearer end: 2.0 and 0.5 both give
// 0.5, with the peak halfway. The chosen button starts over at each end, keeping the overshoot, so
// -0.01 becomes 2.49. A button no longer chosen finishes its pulse instead of cutting off, then
// clears its bit in the shared mask.
void cTarmol2MenuTerritoryButtonScript::stepGlow(tRecord* stmp, float dt)
{
    tMap* map = mapOf(stmp);
    if (!map || !stmp->glowObject || !isTerritoryUnlocked(stmp->profile, stmp->territoryId)) return;
    const bool chosen = map->territoryId == stmp->territoryId;
    if (!chosen && stmp->glowTimer <= 0.0f) return;
    const int32_t bit = 1 << (stmp->territoryId == TARMOL2_TUTORIAL ? 17 : stmp->territoryId);
    stmp->glowTimer -= dt;
    if (stmp->glowTimer <= 0.0f) {
        if (chosen) {
            stmp->glowTimer += GLOW_PERIOD;
            map->territoryFlashMask |= bit;
        } else {
            stmp->glowTimer = 0.0f;
            map->territoryFlashMask &= ~bit;
        }
    }
    tarmol2SetObjectAlpha(stmp->glowObject,
                          stmp->glowTimer < GLOW_PERIOD * 0.5f ? stmp->glowTimer : GLOW_PERIOD - stmp->glowTimer);
}

// Idle until fadeInTimer is above zero. The parts are collected and shown only on a step that
// finds the timer at 1.4 or more, so a fade has to start there; a smaller start would leave the
// list empty and the area hidden.
void cTarmol2MenuTerritoryButtonScript::stepFadeIn(tRecord* stmp, float dt)
{
    static const char* method = "cTarmol2MenuTerritoryButtonScript::stepFadeIn";
    if (stmp->fadeInTimer <= 0.0f) return;
    IScript::tArray& list = stmp->fadeInRenderComponents;
    auto** components = static_cast<IRenderComponent**>(list.data);
    auto collect = [&](IObject* object) {
        if (IRenderComponent* render = renderOf(object); render && components && list.count < list.capacity)
            components[list.count++] = render;
    };
    const uint8_t t = stmp->territoryId;
    if (stmp->fadeInTimer >= FADE_IN_TIME) {
        KASSERT(MODULE_GAME, method, list.count == 0);
        list.count = 0;
        char name[40];
        std::snprintf(name, sizeof(name), "map_territory%u_0", unsigned(t));
        IObject* area = stmp->level ? stmp->level->getInstanceByName(name) : nullptr;
        collect(area);
        std::snprintf(name, sizeof(name), "map_halberd%u_0", unsigned(t));
        tarmol2ShowInstance(stmp->level, name, false);
        setItem(name, false);
        tarmol2ShowObject(stmp->level, area, true);
        const uint8_t castles = stmp->profile ? stmp->profile->getNumTerritoryCastles(t) : 0;
        for (uint8_t c = 0; c < castles; ++c) {
            std::snprintf(name, sizeof(name), "map_crownPerfect%u_%u", unsigned(t), unsigned(c));
            const bool perfect = stmp->profile->getLevelPerfect(t, c);
            tarmol2ShowInstance(stmp->level, name, perfect);
            setItem(name, perfect);
            if (perfect) collect(stmp->level ? stmp->level->getInstanceByName(name) : nullptr);
        }
        tarmol2PlayCue("magicPowder");
    }
    // With 1.2 seconds left the raw value is -0.2 and becomes 0; with 0.25 left it is 0.75.
    float alpha = 1.0f - stmp->fadeInTimer;
    alpha = std::isnan(alpha) ? 0.0f : clampFloat(alpha, 0.0f, 1.0f);
    for (uint32_t i = 0; components && i < list.count; ++i) components[i]->setAlpha(alpha);
    if (stmp->nTerritoryBoundaryPoint) stepMagicPowder(stmp, dt);
    stmp->fadeInTimer -= dt;
    // The last step before the end still set an alpha slightly below 1, so full alpha is set
    // outright. Powders still in mid-animation are hidden, and the list is emptied because the
    // next fade expects it so.
    if (stmp->fadeInTimer < 0.0f) {
        for (uint32_t i = 0; components && i < list.count; ++i) components[i]->setAlpha(1.0f);
        for (IObject* powder : stmp->magicPowderObjects) tarmol2ShowObject(stmp->level, powder, false);
        stmp->fadeInTimer = 0.0f;
        list.count = 0;
    }
}

// Plays each powder's eight frames and, while the fade lasts, places finished ones at a new random
// point inside the outline. If 200 tries find no such point, the powder stays idle and tries again
// at the next step.
void cTarmol2MenuTerritoryButtonScript::stepMagicPowder(tRecord* stmp, float dt)
{
    const float width = stmp->territoryAreaMax[0] - stmp->territoryAreaMin[0];
    const float height = stmp->territoryAreaMax[1] - stmp->territoryAreaMin[1];
    // A box under a pixel wide or high has no room for a spawn (and a
    // remainder by its zero width is undefined).
    const bool room = width >= 1.0f && height >= 1.0f && stmp->nTerritoryBoundaryPoint > 2;
    for (uint32_t i = 0; i < NUM_TARMOL2_MAP_MAGIC_POWDERS; ++i) {
        IObject* powder = stmp->magicPowderObjects[i];
        if (!powder || !powder->getComponent(OBJECT_UVANIM_COMPONENT)) continue;
        if (stmp->magicPowderActiveFrameIds[i] > 7) {
            if (stmp->fadeInTimer <= 0.0f || !room) continue;
            bool found = false;
            float x = 0.0f, y = 0.0f;
            uint32_t attempt = 0;
            for (; attempt < POWDER_TRIES && !found; ++attempt) {
                // The remainder works in whole units: a box 120.6 wide gives offsets 0 to 119. The
                // polygon test then rejects points in the box but outside the territory.
                x = float(krvRand() % int32_t(width)) + stmp->territoryAreaMin[0];
                y = float(krvRand() % int32_t(height)) + stmp->territoryAreaMin[1];
                found = pointInPolygon2D(Vector4(x, y, 0.0f, 0.0f), stmp->territoryBoundaryPoints,
                                         stmp->nTerritoryBoundaryPoint, false);
            }
            if (!found) {
                KASSERT(MODULE_GAME, "cTarmol2MenuTerritoryButtonScript::stepMagicPowder", attempt < POWDER_TRIES);
                continue;
            }
            tarmol2MoveObject(powder, x, y, 21.0f);
            // Gives 20.0 to 39.9 frames per second, so the powders drift out of step with each
            // other and the period below never divides by zero.
            stmp->magicPowderFpsValues[i] = float(krvRand() % 200) * 0.1f + 20.0f;
            stmp->magicPowderActiveFrameIds[i] = 0;
            stmp->magicPowderAnimationTimers[i] = 0.0f;
            // Powders share five strips of eight frames: powder 7 uses strip 2, frames 16 to 23.
            tarmol2SetFrame(powder, uint16_t((i % 5) * 8));
            tarmol2ShowObject(stmp->level, powder, true);
        }
        stmp->magicPowderAnimationTimers[i] += dt;
        const float period = 1.0f / stmp->magicPowderFpsValues[i];
        // One long step may cover several frames: at 20 frames per second, 0.12 seconds advance
        // two frames and carry 0.02 over.
        while (stmp->magicPowderAnimationTimers[i] >= period) {
            stmp->magicPowderAnimationTimers[i] -= period;
            if (++stmp->magicPowderActiveFrameIds[i] > 7) {
                tarmol2ShowObject(stmp->level, powder, false);
                break;
            }
            tarmol2SetFrame(powder, uint16_t((i % 5) * 8 + stmp->magicPowderActiveFrameIds[i]));
        }
    }
}

void cTarmol2MenuTerritoryButtonScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    const float dt = cWin32KernelTimer::frameSeconds();
    if (stmp->showConqueringAnimation) stepFadeIn(stmp, dt);
    stepGlow(stmp, dt);
}

// An unknown name gives 0. Known ones give 1 for yes or handled and -1 for no, so a locked
// territory can be told from a call that was not understood.
int32_t cTarmol2MenuTerritoryButtonScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                        const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "alignMouseToTerritory") == 0) {
        alignMouseToTerritory(stmp, uint8_t(text ? std::strtoul(text, nullptr, 10) : 0));
        return 1;
    }
    if (std::strcmp(name, "handleKeyEvent") == 0) return handleKeyEvent(stmp, text);
    if (std::strcmp(name, "isTerritoryUnlocked") == 0) {
        const unsigned long id = text ? std::strtoul(text, nullptr, 10) : 0;
        KASSERT(MODULE_GAME, "cTarmol2MenuTerritoryButtonScript::isTerritoryUnlocked",
                id < TARMOL2_NUM_TERRITORIES || id == TARMOL2_TUTORIAL);
        return isTerritoryUnlocked(stmp->profile, uint32_t(id)) ? 1 : -1;
    }
    if (std::strcmp(name, "onMouseClick") == 0 || std::strcmp(name, "onMouseEnter") == 0) {
        float at[2];
        if (!tarmol2MouseToLayout(text, at) || !isInsideTerritory(stmp, at[0], at[1])) return -1;
        // The eighth letter is E only in onMouseEnter. Entering changes the map's choice, while a
        // click just reports that it hit the territory.
        if (name[7] == 'E')
            if (tMap* map = mapOf(stmp)) map->territoryId = stmp->territoryId;
        return 1;
    }
    if (std::strcmp(name, "onShow") == 0) {
        // The tutorial skips the refresh, so its map objects and glow timer stay as they are.
        if (stmp->territoryId != TARMOL2_TUTORIAL) updateTerritoryObjects(stmp);
        return 1;
    }
    return 0;
}
