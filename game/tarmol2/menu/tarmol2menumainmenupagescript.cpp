/*
 * Runs the scripts behind four menu screens: the main menu page, its play button, the tutorial
 * question and the scrolling story. The menu calls in by name through callFunction, while init and
 * step handle setup and per-frame motion. The page keeps its clouds and greeting texts in a native
 * record, and the other three scripts read named parameters from their environment. The scripts
 * meet through shared state: the page's onShow writes isNewGame into the play button's
 * environment, and the tutorial answers change the profile or the menu script's record. In the
 * page's init, the settings must be loaded before the clouds are set up.
 */
#include "game/tarmol2/menu/tarmol2menumainmenupagescript.h"
#include "kernel/kerneltimer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "base/text/text.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"

namespace {

using tRecord = cTarmol2MenuMainMenuPageScriptNativeStruct;

// A value drawn between a and b with the engine's rand.
float drawBetween(float a, float b) { return a + float(krvRand()) * (b - a) / 32767.0f; }

// Picks one of three fixed sizes, so a cloud that re-enters the scene can look different from its
// last pass.
float drawScale()
{
    static const float SCALES[3] = {0.8f, 1.0f, 1.2f};
    return SCALES[krvRand() % 3];
}

// The scale goes in through the rotation matrix, so it replaces whatever rotation the object had.
// The z axis stays at 1, which keeps depth unaffected.
void setScale(IObject* object, float s)
{
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform) return;
    transform->setRotation(Matrix3(Vector3(s, 0.0f, 0.0f), Vector3(0.0f, s, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
}

// Measures the x extent of the object's geometry in whole units, dropping the fraction. A missing
// object, component, LOD or geometry gives 0.
uint16_t geometryWidth(IObject* object)
{
    auto* render = object ? static_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    ILodData* lod = render ? render->getLodData() : nullptr;
    IGeometry* geometry = lod ? lod->getGeometry(-1.0f) : nullptr;
    if (!geometry) return 0;
    Vector4 lo, hi;
    geometry->getMinMax(&lo, &hi);
    const float w = hi.x - lo.x;
    // Converting a float outside the uint16 range is undefined in C++, so such widths, and
    // negative ones, become 0.
    return w > 0.0f && w < 65535.0f ? uint16_t(w) : 0;
}

struct tCloudSet {
    IObject** objects;
    float (*pos)[3];
    float* speed;
    uint16_t* halfWidths;
    uint16_t* width;
    float* speedMin;
    float* speedMax;
};

// Finds the two clouds of one size by name, ties their world positions to the record and gives
// them a random speed and scale. The speed range must already be filled in. A cloud missing from
// the level leaves a null entry, which stepCloud and exit skip.
void initClouds(tRecord* stmp, const char* format, IObject** objects, float (*pos)[3], float* speed, uint16_t* halfWidths,
                uint16_t* width, float speedMin, float speedMax)
{
    for (uint32_t i = 0; i < 2; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), format, i);
        objects[i] = stmp->level ? stmp->level->getInstanceByName(name) : nullptr;
        if (!objects[i]) continue;
        // The transform is handed the address of pos[i] inside the record, so the record must stay
        // in place until exit unregisters it.
        if (ITransform* transform = objects[i]->getTransform())
            transform->registerUpdatePointer(pos[i], UPDATE_WORLD_POSITION_FLOATS);
        speed[i] = drawBetween(speedMin, speedMax);
        const float s = drawScale();
        setScale(objects[i], s);
        // The unscaled width is measured once and shared by both clouds of the set. A width of 0
        // counts as not yet measured, so the next cloud tries again.
        if (*width == 0) *width = geometryWidth(objects[i]);
        // Half the scaled width: a geometry 200 wide at scale 1.2 gives 120.
        halfWidths[i] = uint16_t(float(*width) * s * 0.5f);
    }
}

// Moves one cloud and, once it has fully left the scene, sends it in again from the side it came
// from with a new size, height and speed. The height is drawn only at that moment, so a changed
// yMin or yMax shows up at the next re-entry.
void stepCloud(IObject* object, float pos[3], float* speed, uint16_t* halfWidth, uint16_t width, float yMin, float yMax,
               float speedMin, float speedMax, float dt)
{
    if (!object) return;
    const float half = float(*halfWidth);
    // The half width is added so that a cloud wraps after its trailing edge has left, not when its
    // centre crosses the border. The comparisons are strict, so a cloud placed exactly at the edge
    // below does not wrap again at once.
    if (pos[0] + half < 0.0f || pos[0] - half > cTarmol2MenuMainMenuPageScript::SCENE_WIDTH) {
        const float s = drawScale();
        setScale(object, s);
        *halfWidth = uint16_t(float(width) * s * 0.5f);
        // Uses the old speed's sign and the new half width. Moving right with width 200 and a new
        // scale of 0.8, the cloud restarts at x = -80, just out of sight. The speed must therefore
        // be redrawn after this line.
        pos[0] = *speed > 0.0f ? -float(*halfWidth) : cTarmol2MenuMainMenuPageScript::SCENE_WIDTH + float(*halfWidth);
        pos[1] = drawBetween(yMin, yMax);
        *speed = drawBetween(speedMin, speedMax);
    }
    pos[0] += *speed * dt;
    tarmol2MoveObject(object, pos[0], pos[1], pos[2]);
}

} // namespace

// Describes the record to the script system, one entry per field with its type as text. The
// entries follow the struct's declaration order, so a field that is added, moved or retyped there
// has to be changed here too.
cTarmol2MenuMainMenuPageScriptNativeStructDescription::cTarmol2MenuMainMenuPageScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuMainMenuPageScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(profile, "ITarmol2Profile *");
    MEMBER(gender, "char[32]");
    MEMBER(playername, "char[32]");
    MEMBER(switchText, "char[32]");
    MEMBER(cloudBigObj, "IObject*[NUM_BIG_CLOUDS]");
    MEMBER(cloudSmallObj, "IObject*[NUM_SMALL_CLOUDS]");
    MEMBER(cloudBigPos, "float[NUM_BIG_CLOUDS][3]");
    MEMBER(cloudSmallPos, "float[NUM_SMALL_CLOUDS][3]");
    MEMBER(cloudBigSpeedMin, "float");
    MEMBER(cloudBigSpeedMax, "float");
    MEMBER(cloudBigSpeed, "float[NUM_BIG_CLOUDS]");
    MEMBER(cloudSmallYMin, "float");
    MEMBER(cloudSmallYMax, "float");
    MEMBER(cloudSmallSpeedMin, "float");
    MEMBER(cloudSmallSpeedMax, "float");
    MEMBER(cloudSmallSpeed, "float[NUM_SMALL_CLOUDS]");
    MEMBER(cloudBigYMin, "float");
    MEMBER(cloudBigYMax, "float");
    MEMBER(finalWinTranslationYMin, "float");
    MEMBER(finalWinTranslationYMax, "float");
    MEMBER(cloudBigWidth, "uint16");
    MEMBER(cloudSmallWidth, "uint16");
    MEMBER(cloudBigHalfWidths, "uint16[NUM_BIG_CLOUDS]");
    MEMBER(cloudSmallHalfWidths, "uint16[NUM_SMALL_CLOUDS]");
    MEMBER(finalWinActive, "uint8");
    MEMBER(padding, "char[3]");
#undef MEMBER
    // Accounts for the bytes between the last described member and the real size of the struct.
    addTailPadding(sizeof(cTarmol2MenuMainMenuPageScriptNativeStruct));
}

// Loads the cloud settings into the record and then sets up both cloud sets. Without a record
// nothing is done.
void cTarmol2MenuMainMenuPageScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2MenuMainMenuPageScript::init", stmp != NULL)) return;
    // Maps a key in the ini file to its record field and a default. The default speed ranges have
    // equal ends, so drawBetween(15, 15) gives a constant 15 for small clouds, and big ones
    // likewise get 20.
    struct {
        const char* key;
        float* field;
        float fallback;
    } settings[] = {
        {"cloudSmallSpeedMin", &stmp->cloudSmallSpeedMin, 15}, {"cloudSmallSpeedMax", &stmp->cloudSmallSpeedMax, 15},
        {"cloudSmallYMin", &stmp->cloudSmallYMin, 500},         {"cloudSmallYMax", &stmp->cloudSmallYMax, 650},
        {"cloudBigSpeedMin", &stmp->cloudBigSpeedMin, 20},     {"cloudBigSpeedMax", &stmp->cloudBigSpeedMax, 20},
        {"cloudBigYMin", &stmp->cloudBigYMin, 300},             {"cloudBigYMax", &stmp->cloudBigYMax, 450},
        {"finalWinTranslationYMin", &stmp->finalWinTranslationYMin, 0},
        {"finalWinTranslationYMax", &stmp->finalWinTranslationYMax, 0},
    };
    auto* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    const bool loaded = reader && reader->load("ini/config/main_menu.ini", false);
    // If the reader cannot be created or the file does not load, the fields still get their
    // defaults, so the clouds have usable ranges either way.
    for (auto& s : settings) *s.field = loaded ? reader->getFloat(s.key, s.fallback) : s.fallback;
    releaseKernelObject(reader);
    // Must come after the settings loop, because initClouds draws the speeds from the ranges just
    // stored.
    initClouds(stmp, "menu_cloudBig_%u", stmp->cloudBigObj, stmp->cloudBigPos, stmp->cloudBigSpeed,
               stmp->cloudBigHalfWidths, &stmp->cloudBigWidth, stmp->cloudBigSpeedMin, stmp->cloudBigSpeedMax);
    initClouds(stmp, "menu_cloudSmall_%u", stmp->cloudSmallObj, stmp->cloudSmallPos, stmp->cloudSmallSpeed,
               stmp->cloudSmallHalfWidths, &stmp->cloudSmallWidth, stmp->cloudSmallSpeedMin, stmp->cloudSmallSpeedMax);
}

// Undoes the registrations made in initClouds. The transforms were given addresses inside this
// record, which must not be written through once the record is gone.
void cTarmol2MenuMainMenuPageScript::exit(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    for (uint32_t i = 0; i < NUM_BIG_CLOUDS; ++i)
        if (stmp->cloudBigObj[i] && stmp->cloudBigObj[i]->getTransform())
            stmp->cloudBigObj[i]->getTransform()->unRegisterUpdatePointer(stmp->cloudBigPos[i]);
    for (uint32_t i = 0; i < NUM_SMALL_CLOUDS; ++i)
        if (stmp->cloudSmallObj[i] && stmp->cloudSmallObj[i]->getTransform())
            stmp->cloudSmallObj[i]->getTransform()->unRegisterUpdatePointer(stmp->cloudSmallPos[i]);
}

// Steps both cloud sets by dt seconds. While finalWinActive is set, the height band of the big
// clouds is shifted by the configured offsets; the small clouds keep theirs.
void cTarmol2MenuMainMenuPageScript::stepClouds(tRecord* stmp, float dt)
{
    float bigMin = stmp->cloudBigYMin, bigMax = stmp->cloudBigYMax;
    if (stmp->finalWinActive) {
        bigMin += stmp->finalWinTranslationYMin;
        bigMax += stmp->finalWinTranslationYMax;
    }
    for (uint32_t i = 0; i < NUM_BIG_CLOUDS; ++i)
        stepCloud(stmp->cloudBigObj[i], stmp->cloudBigPos[i], &stmp->cloudBigSpeed[i], &stmp->cloudBigHalfWidths[i],
                  stmp->cloudBigWidth, bigMin, bigMax, stmp->cloudBigSpeedMin, stmp->cloudBigSpeedMax, dt);
    for (uint32_t i = 0; i < NUM_SMALL_CLOUDS; ++i)
        stepCloud(stmp->cloudSmallObj[i], stmp->cloudSmallPos[i], &stmp->cloudSmallSpeed[i],
                  &stmp->cloudSmallHalfWidths[i], stmp->cloudSmallWidth, stmp->cloudSmallYMin, stmp->cloudSmallYMax,
                  stmp->cloudSmallSpeedMin, stmp->cloudSmallSpeedMax, dt);
}

void cTarmol2MenuMainMenuPageScript::step(IScriptEnvironment* environment)
{
    if (auto* stmp = static_cast<tRecord*>(getRecord(environment))) stepClouds(stmp, cWin32KernelTimer::frameSeconds());
}

// Refreshes what the page displays from the active profile: the play button's state, the form of
// address, the mode switch and the player's name.
void cTarmol2MenuMainMenuPageScript::onShow(tRecord* stmp)
{
    ITarmol2Profile* profile = stmp->profile;
    // An active index at or past the number of players means that no profile is chosen. The player
    // is sent to the profiles page, and the texts below are left as they were.
    if (!profile || profile->getActiveProfile() >= profile->getNumPlayers()) {
        tarmol2MenuCommand("setPage", "profiles");
        return;
    }
    tarmol2CallMenuItem("menu_dragonSmoke", "setEnabled", "true");
    // cTarmol2MenuNewGameButtonScript reads this flag to choose its look. A game counts as started
    // once territory 0 or TARMOL2_CLASSICS_START is completed at the active difficulty.
    if (int32_t* isNewGame = tarmol2Int(tarmol2MenuEnvironment("button_new_game"), "isNewGame")) {
        const bool started = profile->getTerritoryCompleted(0, ITarmol2Profile::ACTIVE_DIFFICULTY) ||
                             profile->getTerritoryCompleted(TARMOL2_CLASSICS_START, ITarmol2Profile::ACTIVE_DIFFICULTY);
        *isNewGame = started ? 0 : 1;
    }
    std::snprintf(stmp->gender, sizeof(stmp->gender), "%s",
                  tarmol2LocText(profile->getGender() == ITarmol2Profile::GENDER_FEMALE ? "Lady" : "Sir"));
    // Achievement 18 unlocks the mode switch. Its label names the mode a click leads to, not the
    // current one. Without the achievement the text is emptied and the item disabled.
    if (profile->getAchievementCompleted(18)) {
        std::snprintf(stmp->switchText, sizeof(stmp->switchText), "%s",
                      tarmol2LocText(cTarmol2::isZombieMode() ? "Switch back to Normal Mode" : "Switch to Z-Mode"));
        tarmol2CallMenuItem("menu_switchZombieMode", "setEnabled", "true");
    } else {
        stmp->switchText[0] = '\0';
        tarmol2CallMenuItem("menu_switchZombieMode", "setEnabled", "false");
    }
    const char* name = profile->getName(-1);
    // Copying through "%s" keeps a percent sign in a player's name from being read as a format,
    // and a longer name is cut to 31 characters plus the terminator.
    std::snprintf(stmp->playername, sizeof(stmp->playername), "%s", name ? name : "");
}

// Opens the map page stored in the profile. Page 0, a missing profile or an unconquered Greemland
// leads to the first map; otherwise a stored page of 2 opens "map2".
void cTarmol2MenuMainMenuPageScript::setMapPage(tRecord* stmp)
{
    const uint8_t page = stmp->profile ? stmp->profile->getMapPage() : 0;
    if (page == 0 || !cTarmol2::isGreemlandConquered()) {
        tarmol2MenuCommand("setPage", "map");
        return;
    }
    char id[16];
    std::snprintf(id, sizeof(id), "map%d", int(page));
    tarmol2MenuCommand("setPage", id);
}

// Returns 1 for a name it handles and 0 for an unknown name or a missing record.
int32_t cTarmol2MenuMainMenuPageScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        onShow(stmp);
        return 1;
    }
    if (std::strcmp(name, "onHide") == 0) {
        tarmol2CallMenuItem("menu_dragonSmoke", "setEnabled", "false");
        return 1;
    }
    if (std::strcmp(name, "setMapPage") == 0) {
        setMapPage(stmp);
        return 1;
    }
    return 0;
}

// ---- the play button ----

namespace {

// Other code finds these parameters by name, and the constructor passes their count, so a new row
// means changing the 3 there as well.
const tTarmol2Parameter NEW_GAME_PARAMETERS[] = {
    {SCRIPT_PARAMETER_POINTER_11, "level", 0},
    {SCRIPT_PARAMETER_POINTER_11, "profile", 0},
    {SCRIPT_PARAMETER_INT32, "isNewGame", 0},
};

} // namespace

cTarmol2MenuNewGameButtonScript::cTarmol2MenuNewGameButtonScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuNewGameButtonScript", NEW_GAME_PARAMETERS, 3)
{
}

// The flag is read again on each call, so the button follows whatever the main page last stored. A
// missing flag counts as a game in progress and gives the continue look.
int32_t cTarmol2MenuNewGameButtonScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    if (!name) return 0;
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    const int32_t* isNewGame = tarmol2Int(environment, "isNewGame");
    const bool fresh = isNewGame && *isNewGame;
    const char* normal = fresh ? "menu_newGame" : "menu_continueGame";
    char over[40];
    std::snprintf(over, sizeof(over), "%sOver", normal);
    if (std::strcmp(name, "onShow") == 0) {
        // Sets all four instances, because the look may have changed since the last show and the
        // other pair could still be visible.
        tarmol2ShowInstance(level, "menu_newGame", fresh);
        tarmol2ShowInstance(level, "menu_newGameOver", false);
        tarmol2ShowInstance(level, "menu_continueGame", !fresh);
        tarmol2ShowInstance(level, "menu_continueGameOver", false);
        return 1;
    }
    if (std::strcmp(name, "select") == 0 || std::strcmp(name, "unselect") == 0) {
        // The first letter is enough to tell the two names apart, since the comparison above has
        // already ruled out others.
        const bool selected = name[0] == 's';
        tarmol2ShowInstance(level, normal, !selected);
        tarmol2ShowInstance(level, over, selected);
        return 1;
    }
    if (std::strcmp(name, "onClick") == 0) {
        auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile");
        // A tutorial state other than 0 means the question has been settled, so play goes straight
        // on to the map. A state of 0, or no profile, brings up the question.
        if (profile && profile->getTutorialState() != 0)
            tarmol2MenuCommand("runSequence", "goToMapSeq");
        else
            tarmol2MenuCommand("setPage", "'messageBoxSelectTutorial', false");
        return 1;
    }
    return 0;
}

// ---- the tutorial question ----

namespace {

const tTarmol2Parameter TUTORIAL_PARAMETERS[] = {
    {SCRIPT_PARAMETER_POINTER_11, "profile", 0},
    {SCRIPT_PARAMETER_POINTER_11, "menuScriptComponent", 0},
};

} // namespace

cTarmol2MenuMsgBoxSelectTutorialScript::cTarmol2MenuMsgBoxSelectTutorialScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuMsgBoxSelectTutorialScript", TUTORIAL_PARAMETERS, 2)
{
}

// Carries out the answer to the tutorial question. Neither branch changes the page; they only
// store the choice, and both report 1 even when the target object is missing.
int32_t cTarmol2MenuMsgBoxSelectTutorialScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                              const char*)
{
    if (!name) return 0;
    if (std::strcmp(name, "setTutorial") == 0) {
        auto* component = tarmol2Pointer<IScriptComponent>(environment, "menuScriptComponent");
        IScriptEnvironment* menu = component ? component->getEnvironment() : nullptr;
        // The chosen territory lives in the menu script's own record, which is reached through
        // that component's environment.
        auto* flow = menu ? static_cast<cTarmol2MenuScriptNativeStruct*>(menu->getParameter(cTarmol2MenuScript::RECORD_NAME))
                          : nullptr;
        if (flow) flow->territoryId = TARMOL2_TUTORIAL;
        return 1;
    }
    if (std::strcmp(name, "setTutorialSkipped") == 0) {
        // This is the state the play button tests in onClick, so the question does not come up
        // again for this profile.
        if (auto* profile = tarmol2Pointer<ITarmol2Profile>(environment, "profile")) profile->setTutorialState(1);
        return 1;
    }
    return 0;
}

// ---- the story ----

namespace {

// storyTextY starts as STOPPED, so step leaves the labels alone until onShow sets a real height.
// labelTexts points to an array of nLabel text pointers.
const tTarmol2Parameter STORY_PARAMETERS[] = {
    {SCRIPT_PARAMETER_INT32, "nLabel", 0},
    {SCRIPT_PARAMETER_POINTER_11, "labelTexts", 0},
    {SCRIPT_PARAMETER_FLOAT, "storyTextY", cTarmol2MenuScrollingStoryPageScript::STOPPED},
};

// Heights are in scene units and the speed is in units per second. STORY_START lies 20 below
// STORY_BOTTOM, so the first line enters the visible band after 0.4 seconds.
constexpr float STORY_SPEED = 50.0f, STORY_SPACING = 50.0f, STORY_TOP = 736.0f, STORY_BOTTOM = 64.0f;
constexpr float STORY_FADE = 216.0f, STORY_START = 44.0f, STORY_SCALE = 0.441176f;

} // namespace

cTarmol2MenuScrollingStoryPageScript::cTarmol2MenuScrollingStoryPageScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuScrollingStoryPageScript", STORY_PARAMETERS, 3)
{
}

// Fades a line in over the lowest 216 units of the band and out over the highest 216. At y = 172
// the result is (172 - 64) / 216 = 0.5, and from 280 to 520 it is 1. The two fade zones do not
// overlap, so the order of the tests does not matter.
float cTarmol2MenuScrollingStoryPageScript::lineAlpha(float y)
{
    // Written as a negation so that a NaN height also gives 0.
    if (!(y > STORY_BOTTOM && y < STORY_TOP)) return 0.0f;
    float alpha = 1.0f;
    if (y > STORY_TOP - STORY_FADE) alpha = (STORY_TOP - y) / STORY_FADE;
    if (y < STORY_BOTTOM + STORY_FADE) alpha = (y - STORY_BOTTOM) / STORY_FADE;
    return clampFloat(alpha, 0.0f, 1.0f);
}

// Shrinks the labels once through their rotation matrix. The label array has to be filled by then,
// as step does not set the scale.
void cTarmol2MenuScrollingStoryPageScript::init(IScriptEnvironment* environment)
{
    const int32_t* n = tarmol2Int(environment, "nLabel");
    auto** texts = tarmol2Pointer<cText*>(environment, "labelTexts");
    if (!n || !texts) return;
    const Matrix3 scale(Vector3(STORY_SCALE, 0.0f, 0.0f), Vector3(0.0f, STORY_SCALE, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    for (int32_t i = 0; i < *n; ++i)
        if (texts[i]) texts[i]->setRotation(scale);
}

void cTarmol2MenuScrollingStoryPageScript::step(IScriptEnvironment* environment)
{
    float* y0 = tarmol2Float(environment, "storyTextY");
    const int32_t* n = tarmol2Int(environment, "nLabel");
    auto** texts = tarmol2Pointer<cText*>(environment, "labelTexts");
    // The exact float comparison works because onHide stores this same constant and no arithmetic
    // is done on it.
    if (!y0 || *y0 == STOPPED || !n) return;
    *y0 += cWin32KernelTimer::frameSeconds() * STORY_SPEED;
    // Restarts the loop once the last line has left the top. With 10 lines the limit is 1236,
    // where the last line stands at 1236 - 450 = 786, already above 736.
    if (*y0 > float(*n) * STORY_SPACING + STORY_TOP) *y0 = STORY_START;
    for (int32_t i = 0; texts && i < *n; ++i) {
        if (!texts[i]) continue;
        // storyTextY is the height of the first line; later lines follow 50 units below one
        // another.
        const float y = *y0 - STORY_SPACING * float(i);
        const float alpha = lineAlpha(y);
        // A line outside the band keeps its old position and is hidden by its zero alpha.
        if (alpha > 0.0f || (y > STORY_BOTTOM && y < STORY_TOP)) texts[i]->setPosition(Vector3(640.0f, y, 1.0f));
        texts[i]->setAlpha(alpha);
    }
}

// Starts the scroll from the beginning on show and halts it on hide, just by setting the height
// that step works from.
int32_t cTarmol2MenuScrollingStoryPageScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                            const char*)
{
    float* y = tarmol2Float(environment, "storyTextY");
    if (!name || !y) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        *y = STORY_START;
        return 1;
    }
    if (std::strcmp(name, "onHide") == 0) {
        *y = STOPPED;
        return 1;
    }
    return 0;
}
