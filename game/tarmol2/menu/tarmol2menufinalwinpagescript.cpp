/*
 * Scrolls a victory text and the credits over the main menu while the page is shown. At init the
 * record takes the two objects, their positions and half their heights; from then on step advances
 * the positions in the record and copies them to the objects. onShow and onHide switch the
 * scrolling on and off and swap the main menu's background, while one pause timer holds both
 * texts.
 */
#include "game/tarmol2/menu/tarmol2menufinalwinpagescript.h"
#include "kernel/kerneltimer.h"

#include <cstring>

#include "game/tarmol2/menu/tarmol2menumainmenupagescript.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tRecord = cTarmol2MenuFinalWinPageScriptNativeStruct;

// Half the y extent of the object's bounding box, so a box from -300 to 300 gives 300. Any missing
// link from object to geometry gives 0.
float halfHeight(IObject* object)
{
    auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    ILodData* lod = render ? render->getLodData() : nullptr;
    IGeometry* geometry = lod ? lod->getGeometry(-1.0f) : nullptr;
    if (!geometry) return 0.0f;
    Vector4 lo, hi;
    geometry->getMinMax(&lo, &hi);
    return (hi.y - lo.y) * 0.5f;
}

// Hides or shows the main menu's background and tells its page about the final win.
void mainMenuBackground(bool finalWin)
{
    IScriptEnvironment* page = tarmol2MenuEnvironment("main_menu");
    if (!page) return;
    auto* menu = static_cast<cTarmol2MenuMainMenuPageScriptNativeStruct*>(
        page->getParameter(cTarmol2MenuMainMenuPageScript::RECORD_NAME));
    ILevel* level = menu ? menu->level : nullptr;
    tarmol2ShowInstance(level, "menu_background", !finalWin);
    tarmol2ShowInstance(level, "menu_background_sky", !finalWin);
    // The flag goes into the main menu page's own record, so that page can tell that the final win
    // is showing.
    if (menu) menu->finalWinActive = finalWin ? 1 : 0;
}

} // namespace

// Lists the record's fields in declaration order; a field added to the struct belongs here at the
// same place.
cTarmol2MenuFinalWinPageScriptNativeStructDescription::cTarmol2MenuFinalWinPageScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuFinalWinPageScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(creditsObj, "IObject*");
    MEMBER(victoryObj, "IObject*");
    MEMBER(creditsPos, "float[3]");
    MEMBER(victoryPos, "float[3]");
    MEMBER(creditsHalfHeight, "float");
    MEMBER(victoryHalfHeight, "float");
    MEMBER(pauseTimer, "float");
    MEMBER(creditsScrollingEnabled, "uint8");
    MEMBER(victoryScrollingEnabled, "uint8");
    MEMBER(creditsShown, "uint8");
    MEMBER(victoryShown, "uint8");
#undef MEMBER
    addTailPadding(sizeof(cTarmol2MenuFinalWinPageScriptNativeStruct));
}

void cTarmol2MenuFinalWinPageScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !stmp->level) return;
    stmp->creditsObj = stmp->level->getInstanceByName("finalWin_credits");
    stmp->victoryObj = stmp->level->getInstanceByName("finalWin_victory");
    // These copies become the working positions: stepScroll changes them and never reads the
    // objects' positions back.
    tarmol2ObjectPosition(stmp->creditsObj, stmp->creditsPos);
    tarmol2ObjectPosition(stmp->victoryObj, stmp->victoryPos);
    stmp->creditsHalfHeight = halfHeight(stmp->creditsObj);
    stmp->victoryHalfHeight = halfHeight(stmp->victoryObj);
}

void cTarmol2MenuFinalWinPageScript::stepScroll(tRecord* stmp, float dt)
{
    if (!stmp->creditsScrollingEnabled && !stmp->victoryScrollingEnabled) return;
    // The timer is shared, so a pause begun by either text stops both. Time left over in the frame
    // that ends the pause is not used for scrolling.
    if (stmp->pauseTimer > 0.0f) {
        stmp->pauseTimer -= dt;
        return;
    }
    const float v = dt * SPEED;
    if (stmp->creditsScrollingEnabled) {
        float* p = stmp->creditsPos;
        p[1] += v;
        if (p[1] > stmp->creditsHalfHeight + WRAP) {
            // Brings the credits back below the start line for another pass. With a half height of
            // 1000 they wrap above 1800, so 1801 becomes 1801 - 2800 = -999. Clearing creditsShown
            // lets the next pass pause again.
            p[1] -= stmp->creditsHalfHeight * 2.0f + WRAP;
            stmp->creditsShown = 0;
        }
        // The flag limits the pause to one for each pass; without it the timer would restart in
        // every frame above the line.
        if (p[1] > PAUSE_LINE && !stmp->creditsShown) {
            stmp->creditsShown = 1;
            stmp->pauseTimer = PAUSE;
        }
        tarmol2MoveObject(stmp->creditsObj, p[0], p[1], p[2]);
    }
    if (stmp->victoryScrollingEnabled) {
        float* p = stmp->victoryPos;
        p[1] += v;
        // The victory text is not brought back like the credits, so it scrolls through once.
        if (p[1] > stmp->victoryHalfHeight + WRAP) stmp->victoryScrollingEnabled = 0;
        if (p[1] > PAUSE_LINE && !stmp->victoryShown) {
            stmp->victoryShown = 1;
            stmp->pauseTimer = PAUSE;
        }
        tarmol2MoveObject(stmp->victoryObj, p[0], p[1], p[2]);
    }
}

void cTarmol2MenuFinalWinPageScript::step(IScriptEnvironment* environment)
{
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) stepScroll(stmp, cWin32KernelTimer::frameSeconds());
}

int32_t cTarmol2MenuFinalWinPageScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "onShow") == 0 || std::strcmp(name, "onHide") == 0) {
        // The third letter tells the two names apart: S in onShow, H in onHide.
        const bool show = name[2] == 'S';
        // Only the switches change; positions and the pause timer are kept, so a later showing
        // goes on from where scrolling stopped.
        stmp->creditsScrollingEnabled = stmp->victoryScrollingEnabled = show ? 1 : 0;
        mainMenuBackground(show);
        return 1;
    }
    return 0;
}
