/*
 * Reveals a castle scene part by part on key presses and lets each part react to the mouse as a
 * button. The page script keeps a reveal index in its record and sends fadeIn, setVisible and
 * setEnabled to the parts by name through the menu. Each part extends the default button with a
 * second record holding its outline and fade timer; callFunction starts a fade and step carries it
 * on frame by frame. The outline is read from a level graph at init and freed when the environment
 * is destroyed.
 */
#include "game/tarmol2/menu/tarmol2menucastlepagescript.h"
#include "kernel/kerneltimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/level/level.h"
#include "base/scene/polygon2d.h"
#include "game/tarmol2/menu/tarmol2glitterscripts.h"
#include "implementation/base/igraph.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tPage = cTarmol2MenuCastlePageScriptNativeStruct;
using tItem = cTarmol2MenuCastleItemScriptNativeStruct;
// The index value at which key presses stop revealing. The press that fades in PARTS[8] leaves
// fadeIndex at 9, and later key events return 0.
constexpr uint8_t ALL_REVEALED = 9;

// A part's environment carries two records, its own and the default button's, each fetched by its
// struct name. This one returns the part's own.
tItem* itemOf(IScriptEnvironment* environment)
{
    return environment ? static_cast<tItem*>(environment->getParameter(cTarmol2MenuCastleItemScript::RECORD_NAME)) : nullptr;
}

// Returns the button's record, which supplies the object, the level and the enabled flag that the
// part's own record lacks.
tDefaultButtonScriptRecord* buttonOf(IScriptEnvironment* environment)
{
    return environment ? static_cast<tDefaultButtonScriptRecord*>(environment->getParameter("cDefaultButtonScriptNativeStruct"))
                       : nullptr;
}

// Reads the part's outline ring from the graph named after its object.
void readGraphData(tItem* stmp, tDefaultButtonScriptRecord* button)
{
    static const char* method = "cTarmol2MenuCastleItemScript::readGraphData";
    if (!button || !button->object) {
        KLOG_WRN(MODULE_GAME, method, "Object of cTarmol2MenuCastleItemScript is NULL.");
        return;
    }
    const char* objectName = button->object->getObjectName();
    const char* parenthesis = objectName ? std::strchr(objectName, '(') : nullptr;
    KASSERT(MODULE_GAME, method, parenthesis != NULL);
    // The graph name uses only the text before the parenthesis, so an object called
    // "castlepart_03(1)" looks for "graph.castlepart_03.0000". A name without a parenthesis is
    // used whole. The cut at 64 characters keeps the result, at most 75 characters, within the
    // buffer.
    const size_t length = parenthesis ? size_t(parenthesis - objectName) : (objectName ? std::strlen(objectName) : 0);
    char name[96];
    std::snprintf(name, sizeof(name), "graph.%.*s.0000", int(length < 64 ? length : 64), objectName ? objectName : "");
    auto* level = dynamic_cast<cLevel*>(button->level);
    IGraph* graph = level ? level->getGraph(name) : nullptr;
    if (!graph) {
        KLOG_DBG(MODULE_GAME, method, DBG_0, "No graph found for %s.", name);
        return;
    }
    const uint32_t n = graph->getNNodes();
    IGraphNode** nodes = graph->getNodes();
    KASSERT(MODULE_GAME, method, n > 0);
    if (n == 0 || !nodes) return;
    // The block must be released with std::free, as destroyEnvironment does.
    auto* points = static_cast<Vector4*>(std::aligned_alloc(16, sizeof(Vector4) * n));
    if (!points) return;
    // Follows the links from the first node and accepts the graph only as one closed ring through
    // all n nodes. The walked >= n test also ends a walk caught in a loop that never returns to
    // the first node, and keeps writes inside points. With four nodes linked 0, 1, 2 and back to
    // 0, walked ends at 3 and the outline is rejected.
    uint32_t walked = 0;
    bool valid = true;
    IGraphNode* node = nodes[0];
    do {
        if (walked >= n || !node || node->getNLinks() != 1 || !node->getLinks()) {
            valid = false;
            break;
        }
        node->getPosition(points[walked++]);
        node = node->getLinks()[0];
    } while (node != nodes[0]);
    if (!valid || walked != n) {
        std::free(points);
        KLOG_WRN(MODULE_GAME, method, "Graph of %s is not valid. Graph has been ignored.", name);
        return;
    }
    // The record takes ownership here, and only after the whole ring has been checked. On every
    // earlier return it keeps its previous pointer and count.
    stmp->itemBoundaryPoints = points;
    stmp->nItemBoundaryPoints = n;
}

} // namespace

// The order matters because code addresses parts by index: 1 to 9 are the castle parts used by the
// key handler and onHide, and the last three, 35 to 37, are the water glitters. A new name must
// not shift these ranges, and NUM_PARTS must grow with it.
const char* const cTarmol2MenuCastlePageScript::PARTS[NUM_PARTS] = {
    "ruin",          "castlepart_01", "castlepart_02", "castlepart_03",   "castlepart_04",   "castlepart_05",
    "castlepart_06", "castlepart_07", "castlepart_08", "castlepart_09",   "tree_L_dead",     "tree_R_dead",
    "tree_L_live",   "tree_R_live",   "grass_L",       "grass_R",         "mud_L",           "mud_R",
    "treetrunks",    "greenery",      "animals_birdy", "animals_rabbit",  "animals_birds",   "cloud",
    "smallflag_0",   "smallflag_1",   "smallflag_2",   "smallflag_3",     "smallflag_4",     "smallflag_5",
    "smallflag_6",   "smallflag_7",   "smallflag_8",   "bg_stormy",       "bg_sunny",        "water_glitter_0",
    "water_glitter_1", "water_glitter_2"};

cTarmol2MenuCastlePageScriptNativeStructDescription::cTarmol2MenuCastlePageScriptNativeStructDescription()
{
    NATIVE_STRUCT_MEMBER(cTarmol2MenuCastlePageScriptNativeStruct, level, "ILevel*");
    NATIVE_STRUCT_MEMBER(cTarmol2MenuCastlePageScriptNativeStruct, fadeIndex, "uint8");
    NATIVE_STRUCT_MEMBER(cTarmol2MenuCastlePageScriptNativeStruct, padding, "char[3]");
    addTailPadding(sizeof(cTarmol2MenuCastlePageScriptNativeStruct));
}

// Lists the record's fields in declaration order with a type name for each, then passes the full
// struct size for the tail padding. With eight-byte pointers the fields take 28 bytes and the
// struct 32.
cTarmol2MenuCastleItemScriptNativeStructDescription::cTarmol2MenuCastleItemScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuCastleItemScriptNativeStruct, field, type)
    MEMBER(itemBoundaryPoints, "Vector3*");
    MEMBER(mainRenderTarget, "IRenderTarget*");
    MEMBER(fadeTimer, "float");
    MEMBER(nItemBoundaryPoints, "uint32");
    MEMBER(isMouseOver, "bool");
    MEMBER(padding, "char[3]");
#undef MEMBER
    addTailPadding(sizeof(cTarmol2MenuCastleItemScriptNativeStruct));
}

// Hides the parts directly through the level, so nothing of the scene shows before onShow picks
// the first visible ones.
void cTarmol2MenuCastlePageScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tPage*>(getRecord(environment));
    if (!stmp) return;
    for (const char* part : PARTS) tarmol2ShowInstance(stmp->level, part, false);
}

// Returns 1 for a handled call, 0 for one left to the caller, and -1 for a key event that can't be
// read or whose state is not 1.
int32_t cTarmol2MenuCastlePageScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    auto* stmp = static_cast<tPage*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "handleKeyEvent") == 0) {
        uint32_t key = 0, state = 0;
        if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuCastlePageScript::handleKeyEvent")) return -1;
        if (state != 1) return -1;
        // Parts 01 to 08 come one a key. Once all are there the keys are the
        // menu's again, so the page can be left without a mouse.
        if (stmp->fadeIndex >= ALL_REVEALED) return 0;
        // An index of 0 means onShow has not run yet; the key is then consumed without revealing
        // anything. The first press after onShow fades in PARTS[1] and moves the index to 2.
        if (stmp->fadeIndex >= 1) {
            tarmol2CallMenuItem(PARTS[stmp->fadeIndex], "fadeIn", "");
            ++stmp->fadeIndex;
        }
        return 1;
    }
    // Every showing starts over: all parts are enabled, only the ruin and the stormy background
    // are visible, and the index returns to 1.
    if (std::strcmp(name, "onShow") == 0) {
        for (const char* part : PARTS) {
            tarmol2CallMenuItem(part, "setEnabled", "true");
            const bool shown = std::strcmp(part, "ruin") == 0 || std::strcmp(part, "bg_stormy") == 0;
            tarmol2CallMenuItem(part, "setVisible", shown ? "true" : "false");
        }
        stmp->fadeIndex = 1;
        return 1;
    }
    if (std::strcmp(name, "onHide") == 0) {
        // Only the castle parts and the glitters are disabled here; onShow enables the whole list
        // again.
        for (uint32_t i = 1; i <= 9; ++i) tarmol2CallMenuItem(PARTS[i], "setEnabled", "false");
        for (uint32_t i = NUM_PARTS - 3; i < NUM_PARTS; ++i) tarmol2CallMenuItem(PARTS[i], "setEnabled", "false");
        return 1;
    }
    return 0;
}

IScriptEnvironment* cTarmol2MenuCastleItemScript::createEnvironment()
{
    IScriptEnvironment* environment = cDefaultButtonScript::createEnvironment();
    if (!environment) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    // Zeroing matters: destroyEnvironment frees the outline pointer and onMouseEnter tests the
    // point count, even if no graph was ever read.
    if (tItem* stmp = itemOf(environment)) std::memset(stmp, 0, sizeof(*stmp));
    return environment;
}

void cTarmol2MenuCastleItemScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (tItem* stmp = itemOf(environment)) {
        // The outline goes first, because the record holding its pointer belongs to the
        // environment that the base class destroys next.
        std::free(stmp->itemBoundaryPoints);
        stmp->itemBoundaryPoints = nullptr;
    }
    cDefaultButtonScript::destroyEnvironment(environment);
}

void cTarmol2MenuCastleItemScript::init(IScriptEnvironment* environment)
{
    cDefaultButtonScript::init(environment);
    tItem* stmp = itemOf(environment);
    if (!stmp) return;
    readGraphData(stmp, buttonOf(environment));
    // The zeroed timer would make step begin a fade on the first frame, so it is set to a value
    // that step takes as finished.
    stmp->fadeTimer = IDLE;
}

void cTarmol2MenuCastleItemScript::step(IScriptEnvironment* environment)
{
    tItem* stmp = itemOf(environment);
    tDefaultButtonScriptRecord* button = buttonOf(environment);
    // The timer is both the elapsed seconds and the alpha, so a fade lasts one second. A step from
    // 0.99 to 1.006 is clamped to 1, full alpha is applied once, and later frames return here.
    if (!stmp || !button || stmp->fadeTimer >= 1.0f) return;
    stmp->fadeTimer += cWin32KernelTimer::frameSeconds();
    if (stmp->fadeTimer > 1.0f) stmp->fadeTimer = 1.0f;
    tarmol2SetObjectAlpha(button->object, stmp->fadeTimer);
}

int32_t cTarmol2MenuCastleItemScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    tItem* stmp = itemOf(environment);
    tDefaultButtonScriptRecord* button = buttonOf(environment);
    if (!name || !stmp || !button) return cDefaultButtonScript::callFunction(environment, name, text);
    if (std::strcmp(name, "onMouseEnter") == 0) {
        float at[2];
        if (!tarmol2MouseToLayout(text, at)) {
            KASSERT_FAILED(MODULE_GAME, "cTarmol2MenuCastleItemScript::onMouseEnter");
            return -1;
        }
        // Fewer than three points enclose no area, so a part without a valid graph never accepts
        // the mouse.
        if (!button->enabled || stmp->nItemBoundaryPoints <= 2) return -1;
        if (!pointInPolygon2D(Vector4(at[0], at[1], 0.0f, 0.0f), stmp->itemBoundaryPoints, stmp->nItemBoundaryPoints, false))
            return -1;
        stmp->isMouseOver = true;
        stmp->fadeTimer = 0.0f;
        tarmol2ShowObject(button->level, button->object, true);
        return 1;
    }
    if (std::strcmp(name, "onMouseLeave") == 0) {
        // Hides the part only if an enter was accepted before. A part revealed by fadeIn therefore
        // stays visible when the mouse merely crosses its rectangle outside the outline.
        if (stmp->isMouseOver) {
            stmp->isMouseOver = false;
            tarmol2ShowObject(button->level, button->object, false);
        }
        return 1;
    }
    if (std::strcmp(name, "fadeIn") == 0) {
        stmp->fadeTimer = 0.0f;
        tarmol2ShowObject(button->level, button->object, true);
        // Alpha drops to 0 at once, because step sets it only on its next run and the part could
        // otherwise appear at its old alpha.
        tarmol2SetObjectAlpha(button->object, 0.0f);
        tarmol2BurstCastleGlitter(button->level, button->object);
        return 1;
    }
    return cDefaultButtonScript::callFunction(environment, name, text);
}
