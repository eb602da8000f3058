/*
 * Lets the player pick one castle of a territory and announces new land types on a second, smaller
 * page. The castle page saves its group's positions at init and, on each showing, reads the chosen
 * territory from the map page, sets up the three choices and moves the group beside that
 * territory's marker. Choosing a castle stores its number in the menu script's record and then
 * starts the territory sequence. Both pages keep their state in named environment parameters.
 */
#include "game/tarmol2/menu/tarmol2menucastleselectpagescript.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/xmlprocessor.h"
#include "base/text/text.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/menu/tarmol2menumappagescript.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

constexpr int32_t P = SCRIPT_PARAMETER_POINTER_11, I = SCRIPT_PARAMETER_INT32;

// The functions below find these parameters by name, so a renamed entry needs its lookups changed
// too. castleSelectMemberPos is the one pointer this script allocates and frees itself.
const tTarmol2Parameter PARAMETERS[] = {
    {P, "profile", 0},    {P, "level", 0},      {P, "menuScriptComponent", 0},  {I, "nLabel", 0},
    {P, "labelNodes", 0}, {P, "labelTexts", 0}, {P, "castleSelectMemberPos", 0},
};

// The land type starts at -1, which onShow takes as not set.
const tTarmol2Parameter NEW_LAND_PARAMETERS[] = {
    {I, "newLandType", -1}, {P, "level", 0}, {P, "markerObject", 0}};

// The castle group as found in the level. A count of 0 covers a missing level, a missing group and
// an empty one, so callers need to test only that.
struct tGroup {
    ILevel* level = nullptr;
    uint8_t index = ILevel::NO_GROUP;
    uint32_t count = 0;
};

tGroup groupOf(IScriptEnvironment* environment)
{
    tGroup g;
    g.level = tarmol2Pointer<ILevel>(environment, "level");
    if (!g.level) return g;
    g.index = g.level->getActiveGroupIndex(cTarmol2MenuCastleSelectPageScript::GROUP);
    if (g.index != ILevel::NO_GROUP) g.count = g.level->getNObjectInGroup(g.index);
    return g;
}

// The page label whose node id is `id`, or null.
cText* labelText(IScriptEnvironment* page, const char* id, int32_t* castle = nullptr)
{
    // labelNodes and labelTexts run in parallel: the node at index i names the text at index i.
    // Nodes without an id are skipped, and a missing array gives null.
    const int32_t* n = tarmol2Int(page, "nLabel");
    auto** nodes = tarmol2Pointer<IXmlProcessor::IXmlNode*>(page, "labelNodes");
    auto** texts = tarmol2Pointer<cText*>(page, "labelTexts");
    for (int32_t i = 0; n && nodes && texts && i < *n; ++i) {
        const char* own = nodes[i] ? nodes[i]->getPropertyString("id") : nullptr;
        if (!own) continue;
        if (id && std::strcmp(own, id) == 0) return texts[i];
        if (castle && std::sscanf(own, "castleSelect_%d", castle) == 1) return texts[i];
    }
    return nullptr;
}

// The choice lives in the map page's record, not in this page. Without that page or record the
// answer is territory 0.
uint8_t chosenTerritory()
{
    IScriptEnvironment* map = tarmol2MenuEnvironment("map");
    auto* record = map ? static_cast<cTarmol2MenuMapPageScriptNativeStruct*>(
                             map->getParameter(cTarmol2MenuMapPageScript::RECORD_NAME))
                       : nullptr;
    return record ? record->territoryId : 0;
}

} // namespace

cTarmol2MenuCastleSelectPageScript::cTarmol2MenuCastleSelectPageScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuCastleSelectPageScript", PARAMETERS,
                                  uint32_t(sizeof(PARAMETERS) / sizeof(PARAMETERS[0])))
{
}

void cTarmol2MenuCastleSelectPageScript::init(IScriptEnvironment* environment)
{
    const tGroup g = groupOf(environment);
    if (g.count == 0) return;
    // Three floats for each object, taken before translatePage has moved anything. If the
    // allocation fails, a null pointer is stored and translatePage leaves the page where it is.
    auto* positions = static_cast<float*>(std::calloc(g.count * 3, sizeof(float)));
    for (uint32_t i = 0; positions && i < g.count; ++i)
        tarmol2ObjectPosition(g.level->getObjectFromGroup(g.index, i), positions + 3 * i);
    tarmol2SetPointer(environment, "castleSelectMemberPos", positions);
}

void cTarmol2MenuCastleSelectPageScript::exit(IScriptEnvironment* environment)
{
    std::free(tarmol2Pointer<float>(environment, "castleSelectMemberPos"));
    // Cleared so that a later translatePage or exit doesn't use the freed block.
    tarmol2SetPointer(environment, "castleSelectMemberPos", nullptr);
}

// Shifts the whole group by one offset so that its first member lands 20 units to the right of the
// territory's marker. It starts from the saved positions each time, so repeated showings don't add
// up.
void cTarmol2MenuCastleSelectPageScript::translatePage(IScriptEnvironment* environment, uint8_t territory)
{
    const tGroup g = groupOf(environment);
    const float* stored = tarmol2Pointer<float>(environment, "castleSelectMemberPos");
    if (g.count == 0 || !stored) {
        KLOG_WRN(MODULE_GAME, "cTarmol2MenuCastleSelectPageScript::translatePage", "\"castleSelect\" group is empty.");
        return;
    }
    char name[40];
    std::snprintf(name, sizeof(name), "map_halberd%u_0", unsigned(territory));
    float at[3] = {};
    // Without a marker for this territory the group keeps its current place.
    if (!tarmol2ObjectPosition(g.level->getInstanceByName(name), at)) return;
    // With the marker at (400, 300) and the first member saved at (100, 200), the offset is (320,
    // 100); a member saved at (130, 210) then goes to (450, 310).
    const float dx = at[0] + 20.0f - stored[0], dy = at[1] - stored[1];
    for (uint32_t i = 0; i < g.count; ++i) {
        // Saved positions are matched by group index, so the group must keep the members and order
        // it had at init.
        IObject* object = g.level->getObjectFromGroup(g.index, i);
        const float* p = stored + 3 * i;
        const char* own = object ? object->getObjectName() : nullptr;
        // A member whose name is also a label id is moved through its text; the others are moved
        // as objects.
        if (cText* text = own ? labelText(environment, own) : nullptr)
            text->setPosition(Vector3(p[0] + dx, p[1] + dy, p[2]));
        else
            tarmol2MoveObject(object, p[0] + dx, p[1] + dy, p[2]);
    }
}

void cTarmol2MenuCastleSelectPageScript::onShow(IScriptEnvironment* environment)
{
    auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile");
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    const uint8_t territory = chosenTerritory();
    const uint8_t castles = profile ? profile->getNumTerritoryCastles(territory) : 0;
    for (int32_t k = 0; k < 3; ++k) {
        char id[32];
        std::snprintf(id, sizeof(id), "castleSelect_%d", int(k));
        // Only the third choice can be missing. With two castles it is hidden and disabled, with
        // three it is available; without a profile the count is 0, so it is disabled too.
        const bool disabled = k == 2 && castles <= 2;
        if (cText* text = labelText(environment, id)) text->setAlpha(disabled ? 0.0f : 1.0f);
        if (k == 2) tarmol2CallMenuItem("castleSelect_item2", "setEnabled", disabled ? "false" : "true");
        std::snprintf(id, sizeof(id), "castleSelect_crown_%d", int(k));
        // A crown needs an available choice and a perfect result for that castle.
        tarmol2ShowInstance(level, id, !disabled && profile && profile->getLevelPerfect(territory, uint8_t(k)));
    }
    translatePage(environment, territory);
    // The first choice is never disabled above, so it can always become the active item.
    tarmol2MenuCommand("setActiveItem", "castleSelect_item0");
}

int32_t cTarmol2MenuCastleSelectPageScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                         const char* text)
{
    if (!name) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        onShow(environment);
        return 1;
    }
    if (std::strcmp(name, "startCastle") == 0) {
        tarmol2PlayCue("menu_select");
        auto* menu = tarmol2Pointer<IScriptComponent>(environment, "menuScriptComponent");
        IScriptEnvironment* flowEnvironment = menu ? menu->getEnvironment() : nullptr;
        auto* flow = flowEnvironment ? static_cast<cTarmol2MenuScriptNativeStruct*>(
                                           flowEnvironment->getParameter(cTarmol2MenuScript::RECORD_NAME))
                                     : nullptr;
        // Missing text or text without a number gives castle 0. A number outside 0 to 2 leaves
        // castleId unchanged, and the sequence still starts.
        const long castle = text ? std::strtol(text, nullptr, 10) : 0;
        // Stored before the sequence command, so whatever that command runs already finds the new
        // castle.
        if (flow && castle >= 0 && castle < 3) flow->castleId = uint8_t(castle);
        tarmol2MenuCommand("runSequence", "startTerritory");
        return 1;
    }
    return 0;
}

cTarmol2NewLandTypePageScript::cTarmol2NewLandTypePageScript()
    : cTarmol2MenuParameterScript("cTarmol2NewLandTypePageScript", NEW_LAND_PARAMETERS, 3)
{
}

void cTarmol2NewLandTypePageScript::init(IScriptEnvironment* environment)
{
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    // Looked up once and kept for onShow; the pointer is null if the level or the marker is
    // missing.
    tarmol2SetPointer(environment, "markerObject", level ? level->getInstanceByName("newLandType_worldMarker") : nullptr);
}

int32_t cTarmol2NewLandTypePageScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    if (!name || std::strcmp(name, "onShow") != 0) return 0;
    const int32_t* type = tarmol2Int(environment, "newLandType");
    // The land type is used directly as the marker's frame number, so type 2 shows frame 2. A
    // negative type leaves the frame as it is.
    if (type && *type >= 0) tarmol2SetFrame(tarmol2Pointer<IObject>(environment, "markerObject"), uint16_t(*type));
    tarmol2MoveCursorToViewFraction(0.5f, 0.72f);
    return 1;
}
