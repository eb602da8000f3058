/*
 * Shows a race's rewards on the HUD in two ways: short notices for queued achievements and medals
 * before the finish, and a full award screen with medal, achievements, races and cars after it.
 * createAwardObjects builds the pictures once, step drives both displays, and releaseAwardObjects
 * drops the record of them. openAwardsScreen fills the HUD's text fields, places the pictures and
 * fits the backdrop around them. The achievement record holds the shared state: the queue, the
 * lists of races and cars, and awardsScreenIsVisible, which is 0 before opening, 1 while open and
 * -1 once closed.
 */
#include "game/brevoldtrack/hud/brevoldtrackawardscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/config/lockit.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/menu/brevoldtrackmenulevel.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/text/brevoldtracklocformat.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/drawdata.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"

extern cBrevoldTrackProfile* globalBrevoldTrackProfile;
static_assert(NUM_ACHIEVEMENT_SHOW_SLOTS == NUM_SHOWN_UNLOCKS, "the award screen shows four unlocks of each kind");

namespace {

using tAwards = cBrevoldTrackAwardScreen;
using tHud = cBrevoldTrackHudScriptNativeStruct;
using tRecord = tBrevoldTrackAchievementScriptRecord;

constexpr int32_t NUM_ACHIEVEMENTS = 30;
// Written to hud->achievementTextVisible; stepNotice starts nothing new while that is above zero.
constexpr float NOTICE_SECONDS = 4.0f;
// pageAlpha has this length built in: it fades in from 2.0 to 1.5 s left, so a change here needs
// one there.
constexpr float PAGE_SECONDS = 2.0f;
// The heights of the medal, achievement, race and car sections.
const float SECTION_HEIGHTS[4] = {0.6750001f, 1.3405f, 1.8415f, 1.8305f};
const char* const MEDAL_NAMES[4] = {"none", "bronze", "silver", "gold"};
// The order matches GROUP_LABELS and the dy, shown and sections arrays, which are indexed by the
// same group number.
const char* const GROUPS[tAwards::NUM_GROUPS] = {"award_header", "award_medal", "award_achi",
                                                 "award_track",  "award_cars",  "award_buttons"};
// Indexed by panelIndex, so entry 0 is the backdrop for one race or car and entry 3 the one for
// four. The numbers in the names do not follow that order.
const char* const PANELS[4] = {"back_pause.007", "back_pause.009", "back_pause.008", "back_pause.010"};
// The backdrop's room around the farthest text or picture, and half the width
// of the widest picture, cup or icon (HUD units).
constexpr float BACKDROP_MARGIN = 0.7f;
constexpr float PICTURE_HALF_WIDTH = 0.65f;

bool isBackdrop(const char* name)
{
    return std::any_of(std::begin(PANELS), std::end(PANELS), [&](const char* panel) { return namedAs(name, panel); });
}

// Falls back to the reference itself, so a missing kit or text shows the key on the screen, and
// callers passing a literal never get null.
const char* loc(const char* reference)
{
    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = kit ? kit->getLocText(reference) : nullptr;
    return text ? text : reference;
}

// Taking the array by reference gives its size at compile time, so longer texts are cut to the
// field. Fields reached through a char pointer cannot use this and pass their size to snprintf
// themselves.
template <size_t N>
void put(char (&field)[N], const char* text)
{
    std::snprintf(field, N, "%s", text ? text : "");
}

void splitTime(float seconds, int* minutes, int* whole, int* hundredths)
{
    // Written as a negation so that NaN becomes 0 as well as negative times.
    if (!(seconds > 0.0f)) seconds = 0.0f;
    // Keeps the minutes to two digits: anything longer, such as the largest float that stepNotice
    // uses for no time, reads 99:59:99. A time of 83.5 splits into 1, 23 and 50.
    seconds = std::min(seconds, 5999.99f);
    const int total = int(seconds);
    *minutes = total / 60;
    *whole = total % 60;
    *hundredths = int((seconds - float(total)) * 100.0f);
}

void showGroup(ILevel* level, const char* name, bool shown)
{
    const uint8_t group = level ? level->getActiveGroupIndex(name) : ILevel::NO_GROUP;
    if (group == ILevel::NO_GROUP) return;
    for (uint32_t i = 0; i < level->getNObjectInGroup(group); ++i)
        if (IObject* object = level->getObjectFromGroup(group, i)) {
            if (shown)
                level->showObject(object, 0);
            else
                level->hideObject(object, 0);
        }
}

void showNamed(ILevel* level, const char* name, bool shown)
{
    IObject* object = level ? level->getInstanceByName(name) : nullptr;
    if (!object) return;
    if (shown)
        level->showObject(object, 0);
    else
        level->hideObject(object, 0);
}

// The objects the award screen and the notice show, made in the HUD level
// when the race's achievement watch starts and kept for the race; one race
// runs at a time.
struct tPlacedObject {
    // Belongs to the level, not to this list. start is where the object stood when the list was
    // made; each layout adds its offset to that, so repeated openings do not add up.
    IObject* object;
    Vector4 start;
};
// The render components hold pointers to the IUvData members, so this record must keep its address
// while they do, and releaseAwardObjects has to clear those pointers before it is freed.
struct tAwardObjects {
    IScriptEnvironment* owner = nullptr;
    ILevel* level = nullptr;
    IObject* icons[NUM_ACHIEVEMENTS] = {};
    IObject* cars[NUM_ACHIEVEMENT_SHOW_SLOTS] = {};
    IObject* tracks[NUM_ACHIEVEMENT_SHOW_SLOTS] = {};
    // Gold, silver, bronze: the order of the medal queue entries 30-32.
    IObject* cups[3] = {};
    // Used by icon 0 alone, which doubles as the medal picture in the notice.
    IUvData iconOffset;
    IUvData carOffsets[NUM_ACHIEVEMENT_SHOW_SLOTS];
    IUvData trackOffsets[NUM_ACHIEVEMENT_SHOW_SLOTS];
    // Borrowed: fillPlaces reads names and shot ids through it whenever the screen opens with
    // races or cars, so it has to outlive this record.
    const cBrevoldTrackMenuScriptNativeStruct* menu = nullptr;
    std::vector<tPlacedObject> groups[tAwards::NUM_GROUPS];
};
std::unique_ptr<tAwardObjects> awardObjects;

const char* const CUP_NAMES[3] = {"Gold Cup Object", "Silver Cup Object", "Bronze Cup Object"};
// In the same order as CUP_NAMES and cups, gold first, though the file numbers count down.
const char* const CUP_MODELS[3] = {"icon.030.kmf", "icon.029.kmf", "icon.028.kmf"};
constexpr float PICTURE_TURN = -1.5707964f;

tAwardObjects* objectsOf(tRecord* s)
{
    // Objects made for another level count as none. Callers take null to mean that there are no
    // pictures and go on with the texts.
    return awardObjects && s && awardObjects->level == s->level ? awardObjects.get() : nullptr;
}

IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

Vector4 positionOf(IObject* object)
{
    alignas(16) Vector4 at(0.0f, 0.0f, 0.0f, 1.0f);
    if (ITransform* transform = object ? object->getTransform() : nullptr) {
        // The pointer is registered only long enough to have the world position written, and
        // removed before the return because it points to a local variable.
        transform->registerUpdatePointer(&at, UPDATE_WORLD_TRANSLATION);
        transform->unRegisterUpdatePointer(&at);
    }
    return at;
}

bool anchorPosition(ILevel* level, const char* anchor, Vector4* at)
{
    Matrix3 unused;
    // The level's placement for the name is tried first; the live object is the fallback for names
    // without one.
    if (level && level->getInstancePlacement(anchor, at, &unused)) return true;
    IObject* object = level ? level->getInstanceByName(anchor) : nullptr;
    if (!object) return false;
    *at = positionOf(object);
    return true;
}

// Puts an award object at an anchor of the HUD level, `by` away from it.
void placeAt(ILevel* level, IObject* object, const char* anchor, float dx = 0.0f, float dy = 0.0f)
{
    Vector4 at;
    ITransform* transform = object ? object->getTransform() : nullptr;
    if (!transform || !anchorPosition(level, anchor, &at)) return;
    transform->setPosition(Vector4(at.x + dx, at.y + dy, at.z, 0.0f));
    transform->update();
}

void show(ILevel* level, IObject* object, bool shown)
{
    if (!level || !object) return;
    // With its parts: a model of several materials is a tree of them.
    if (shown) {
        // Out and in again: the HUD's notice fade takes the icon off the target by itself.
        level->hideObject(object, 1);
        level->showObject(object, 1);
    } else {
        level->hideObject(object, 1);
    }
}

IObject* makeObject(ILevel* level, const std::string& file, const char* name)
{
    const uint32_t id = level->loadObject(file.c_str());
    return id != ILevel::NO_OBJECT ? level->createObjectInstance(id, name, false, nullptr) : nullptr;
}

void setIconColour(tAwardObjects* o, float alpha)
{
    // Colours all thirty icons rather than tracking the two on the page; stepNotice sets its icon
    // back to full alpha before use.
    for (IObject* icon : o->icons)
        if (IRenderComponent* render = renderOf(icon)) render->setColor(1.0f, 1.0f, 1.0f, alpha);
}

void hideIcons(tAwardObjects* o)
{
    if (!o) return;
    for (IObject* icon : o->icons) show(o->level, icon, false);
}

// Where a shown picture stands in the HUD's view, as shares of its width
// and height from the top left, for the tester's log: "<screen> picture
// <what> <place>: left top right bottom".
void logPictureBox(const tRecord* s, const tHud* hud, const char* screen, const char* what, uint32_t place,
                   IObject* object)
{
    IRenderComponent* render = renderOf(object);
    ILodData* lod = render ? render->getLodData() : nullptr;
    IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
    const float* world = render ? render->getWorldMatrix() : nullptr;
    if (!s->level || !hud->renderTarget || !geometry || !world) return;
    Vector4 minimum, maximum;
    geometry->getMinMax(&minimum, &maximum);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (int corner = 0; corner < 4; ++corner) {
        // The corner's low bit picks x and the next one y, so 0 to 3 visits all four corners of
        // the flat picture.
        const float x = corner & 1 ? maximum.x : minimum.x, y = corner & 2 ? maximum.y : minimum.y;
        // Matrix times (x, y, 0, 1), with the x axis in elements 0 to 2, the y axis in 4 to 6 and
        // the translation in 12 to 14.
        Vector4 at(world[0] * x + world[4] * y + world[12], world[1] * x + world[5] * y + world[13],
                   world[2] * x + world[6] * y + world[14], 1.0f);
        hud->renderTarget->worldToScreen(&at);
        left = std::min(left, at.x), right = std::max(right, at.x);
        // The converted y grows upwards, so it is flipped to measure from the top.
        top = std::min(top, 1.0f - at.y), bottom = std::max(bottom, 1.0f - at.y);
    }
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::logPictureBox", "%s picture %s %u: %.3f %.3f %.3f %.3f",
         screen, what, unsigned(place), double(left), double(top), double(right), double(bottom));
}

cBrevoldTrackSummaryScreenScriptNativeStruct* summaryOf(cBrevoldTrackLoopScriptStruct* race)
{
    return race ? static_cast<cBrevoldTrackSummaryScreenScriptNativeStruct*>(race->summaryScreenData) : nullptr;
}

uint32_t queueCount(const tRecord* s)
{
    // A missing queue array counts as empty whatever the counter says, so loops bounded by this
    // may index the array.
    return s->aquiredAchievementQueue ? s->nAquiredAchievementInQueue : 0;
}

void takeFirst(tRecord* s)
{
    const uint32_t n = queueCount(s);
    if (n == 0) return;
    // Source and target overlap, hence memmove: a queue of 4, 31, 9 becomes 31, 9.
    std::memmove(s->aquiredAchievementQueue, s->aquiredAchievementQueue + 1, sizeof(int32_t) * (n - 1));
    --s->nAquiredAchievementInQueue;
}

// Shows the two entries from achivementQueuePos on and moves the position by two, back to 0 at the
// end. Three entries give a page with entries 0 and 1, then one with entry 2 and an empty right
// side, then the first again.
void showAchievementPage(tRecord* s, tHud* hud)
{
    const uint32_t n = queueCount(s);
    tAwardObjects* o = objectsOf(s);
    // Takes the previous page's badges off, as the loop below only adds some.
    hideIcons(o);
    showNamed(s->level, "back_pause.019", n >= 2);
    char* descriptions[2] = {hud->leftAchivementDesc, hud->rightAchivementDesc};
    static const char* const places[2] = {"award.004", "award.017"};
    for (int side = 0; side < 2; ++side) {
        descriptions[side][0] = '\0';
        const uint32_t at = s->achivementQueuePos + uint32_t(side);
        if (at >= n) continue;
        const int32_t entry = s->aquiredAchievementQueue[at];
        char name[32];
        std::snprintf(name, sizeof(name), "achievementName%d", int(entry));
        std::snprintf(descriptions[side], 64, "%s", loc(name));
        // The queue can also hold medal codes 30 to 32, which have no element in icons.
        if (o && entry >= 0 && entry < NUM_ACHIEVEMENTS && o->icons[entry]) {
            placeAt(s->level, o->icons[entry], places[side]);
            show(s->level, o->icons[entry], true);
        }
    }
    s->achievementShowTime = PAGE_SECONDS;
    s->achivementQueuePos += 2;
    if (s->achivementQueuePos >= n) s->achivementQueuePos = 0;
}

// The four places of the race or the car section: a picture and a name for
// each race or car to show, an empty frame for the rest.
void fillPlaces(tRecord* s, bool cars)
{
    tAwardObjects* o = objectsOf(s);
    tHud* hud = cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment);
    if (!hud) return;
    char* const raceNames[4] = {hud->mapName01, hud->mapName02, hud->mapName03, hud->mapName04};
    char* const carNames[4] = {hud->carName01, hud->carName02, hud->carName03, hud->carName04};
    for (uint32_t k = 0; k < NUM_ACHIEVEMENT_SHOW_SLOTS; ++k) {
        const uint8_t shown = cars ? s->carsToShow[k] : s->tracksToShow[k];
        char frame[32], place[32];
        // Frames run from back_pause.011 for cars and .015 for races, anchors from award.023 and
        // award.007. The third car, k = 2, uses back_pause.013 and award.025.
        std::snprintf(frame, sizeof(frame), "back_pause.0%u", unsigned((cars ? 11 : 15) + k));
        std::snprintf(place, sizeof(place), "award.%03u", unsigned((cars ? 23 : 7) + k));
        IObject* picture = o ? (cars ? o->cars[k] : o->tracks[k]) : nullptr;
        IObject* frameObject = s->level ? s->level->getInstanceByName(frame) : nullptr;
        char* name = cars ? carNames[k] : raceNames[k];
        name[0] = '\0';
        // An empty place keeps its frame, drawn in its empty look.
        if (IRenderComponent* render = renderOf(frameObject)) render->setAlpha(shown == tAwards::NONE ? 0.5f : 1.0f);
        if (shown == tAwards::NONE) {
            show(s->level, picture, false);
            continue;
        }
        const cBrevoldTrackMenuScriptNativeStruct* menu = o ? o->menu : nullptr;
        float u = 0.0f, v = 0.0f;
        if (cars) {
            // An index beyond the menu's tables leaves the name empty instead of reading past
            // them.
            const char* text = menu && menu->carNames && shown < menu->nCarProperty ? menu->carNames[shown] : nullptr;
            std::snprintf(name, 64, "%s", text ? loc(text) : "");
            tAwards::carShotOffset(shown, &u, &v);
        } else {
            const char* text =
                menu && menu->raceNames && shown < menu->nRaceProperty ? menu->raceNames[shown] : nullptr;
            std::snprintf(name, 64, "%s", text ? loc(text) : "");
            const int32_t shot =
                menu && menu->raceShotIds && shown < menu->nRaceProperty ? menu->raceShotIds[shown] : 0;
            // A negative shot id is taken as 0, since it would give negative offsets.
            tAwards::raceShotOffset(std::max(shot, 0), &u, &v);
        }
        if (!picture) continue;
        IUvData& offset = cars ? o->carOffsets[k] : o->trackOffsets[k];
        // The picture's render component already points at this offset, so writing it is enough to
        // choose another cell.
        offset.offset[0] = u;
        offset.offset[1] = v;
        placeAt(s->level, picture, place);
        show(s->level, picture, true);
    }
}

// How many of the races and cars the screen may list it lists.
void countListed(const tRecord* s, int32_t* nRaces, int32_t* nCars)
{
    *nRaces = *nCars = 0;
    // All four places are looked at, so a NONE between two entries does not end the count.
    for (uint32_t i = 0; i < NUM_ACHIEVEMENT_SHOW_SLOTS; ++i) {
        *nRaces += s->tracksToShow[i] != tAwards::NONE ? 1 : 0;
        *nCars += s->carsToShow[i] != tAwards::NONE ? 1 : 0;
    }
}

// The labels of each group, in the order header, medal, achievements, races,
// cars, buttons.
const char* const GROUP_LABELS[tAwards::NUM_GROUPS][6] = {
    {"award.000"},
    {"award.001", "award.002"},
    {"award.003", "award.005", "award.018"},
    {"award.006", "award.011", "award.012", "award.013", "award.014"},
    {"award.019", "award.020", "award.021", "award.022", "award.027"},
    {"award.015", "award.016"}};

// Where a label of the HUD stands and half the width of the text, drawn at
// the label's scale.
bool labelSpan(tHud* hud, ILevel* level, const char* name, const char* text, tAwards::tSpan* span)
{
    const int32_t index = cBrevoldTrackHudScript::findLabel(hud, name);
    if (index < 0 || !text || !text[0]) return false;
    const cBrevoldTrackHudLoader::tLabel& label = hud->labels[index];
    if (label.characterSet >= hud->nCharacterSet) return false;
    cBrevoldTrackHudScript::tPlacement place;
    if (!cBrevoldTrackHudScript::instancePlacement(level, name, place)) return false;
    const float scale = length(place.rows[0]);
    const float half =
        cBrevoldTrackHudScript::textWidth(label, hud->characterSets[label.characterSet], text) * scale / 2;
    // A span is kept by its centre, so a side-aligned label is moved by half its width: a
    // left-aligned text 0.6 wide at x = -1 is centred at -0.7.
    float x = place.position.x;
    if (label.align == cBrevoldTrackHudLoader::ALIGN_LEFT) x += half;
    if (label.align == cBrevoldTrackHudLoader::ALIGN_RIGHT) x -= half;
    *span = {x, half};
    return true;
}

// Everything the open screen shows, for the backdrop to hold: the labels of
// the shown groups with their texts (every achievement the pages will name, at
// either side), the pictures of the places taken, the cup and the icons.
std::vector<tAwards::tSpan> shownSpans(tRecord* s, tHud* hud, const bool shown[tAwards::NUM_GROUPS])
{
    std::vector<tAwards::tSpan> spans;
    if (!hud || !s->level) return spans;
    tAwards::tSpan span{};
    auto addText = [&](const char* label, const char* text) {
        if (labelSpan(hud, s->level, label, text, &span)) spans.push_back(span);
    };
    auto addModel = [&](const char* anchor) {
        Vector4 at;
        if (anchorPosition(s->level, anchor, &at)) spans.push_back({at.x, PICTURE_HALF_WIDTH});
    };
    for (int g = 0; g < tAwards::NUM_GROUPS; ++g) {
        if (!shown[g]) continue;
        for (const char* label : GROUP_LABELS[g]) {
            // Rows with fewer than six labels are filled up with null pointers.
            if (!label) break;
            const int32_t index = cBrevoldTrackHudScript::findLabel(hud, label);
            char text[cBrevoldTrackHudScript::TEXT_SIZE];
            // Reads the text the label has now, so the HUD's fields must be filled in before this
            // runs.
            if (index >= 0 && cBrevoldTrackHudScript::labelText(s->hudScriptEnvironment, hud->labels[index], text))
                addText(label, text);
        }
    }
    if (shown[tAwards::MEDAL]) addModel("award.028");
    if (shown[tAwards::ACHIEVEMENTS]) {
        for (uint32_t i = 0; i < queueCount(s); ++i) {
            char key[32];
            std::snprintf(key, sizeof(key), "achievementName%d", int(s->aquiredAchievementQueue[i]));
            // Later pages put other names in these labels, so each name is measured now; otherwise
            // the backdrop would fit the first page only.
            addText("award.005", loc(key));
            addText("award.018", loc(key));
        }
        addModel("award.004");
        if (queueCount(s) >= 2) addModel("award.017");
    }
    for (uint32_t k = 0; k < NUM_ACHIEVEMENT_SHOW_SLOTS; ++k) {
        char place[32];
        if (shown[tAwards::RACES] && s->tracksToShow[k] != tAwards::NONE) {
            std::snprintf(place, sizeof(place), "award.%03u", unsigned(7 + k));
            addModel(place);
        }
        if (shown[tAwards::CARS] && s->carsToShow[k] != tAwards::NONE) {
            std::snprintf(place, sizeof(place), "award.%03u", unsigned(23 + k));
            addModel(place);
        }
    }
    return spans;
}

// The header group holds all four backdrops: only the one for the lists shown
// stays. Answers its index.
int32_t showBackdrop(tRecord* s, int32_t nCars, int32_t nRaces)
{
    const int32_t panel = tAwards::panelIndex(nCars, nRaces);
    for (int32_t i = 0; i < 4; ++i) showNamed(s->level, PANELS[i], i == panel);
    return panel;
}

// The HUD's hide takes the award groups off the screen with the race's own
// HUD, and its show brings back only the race's: while the screen is open it
// puts its own groups back after every change of the HUD's shown state, so a
// pause and resume on the screen leave it whole. The texts tell which
// sections are open, as the opening writes them and hideAwardObjects clears them.
struct tHudWatch {
    // Tells whether lastVisible was noted for this environment; for another one the value means
    // nothing and is taken anew.
    IScriptEnvironment* owner = nullptr;
    int32_t lastVisible = 0;
};
tHudWatch hudWatch;

// Called at the opening too, so that the shown state at that moment is the baseline and not a
// change to react to.
void watchHud(IScriptEnvironment* environment, const tHud* hud)
{
    hudWatch.owner = environment;
    hudWatch.lastVisible = hud->lastVisible;
}

void keepGroupsShown(IScriptEnvironment* environment, tRecord* s, const tHud* hud)
{
    if (hudWatch.owner != environment) watchHud(environment, hud);
    if (hud->lastVisible == hudWatch.lastVisible) return;
    hudWatch.lastVisible = hud->lastVisible;
    const bool sections[tAwards::NUM_GROUPS] = {hud->awardsHeader[0] != '\0',
                                                hud->awardedMedalTextHeader[0] != '\0',
                                                hud->achivementsUnlockedHeader[0] != '\0',
                                                hud->tracksUnlockedHeader[0] != '\0',
                                                hud->carsUnlockedHeader[0] != '\0',
                                                hud->awardsHeader[0] != '\0'};
    for (int g = 0; g < tAwards::NUM_GROUPS; ++g)
        if (sections[g]) showGroup(s->level, GROUPS[g], true);
    // The groups bring back every backdrop and the second icon's frame: only
    // the ones the opening chose stay.
    int32_t nRaces = 0, nCars = 0;
    countListed(s, &nRaces, &nCars);
    // A closed section passes 0, so the choice rests on the open sections alone.
    showBackdrop(s, sections[tAwards::CARS] ? nCars : 0, sections[tAwards::RACES] ? nRaces : 0);
    if (sections[tAwards::ACHIEVEMENTS]) showNamed(s->level, "back_pause.019", queueCount(s) >= 2);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::step", "Award screen shown again after the HUD was %s",
         hud->lastVisible ? "shown" : "hidden");
}

// The notice in the race for the next achievement of the queue.
void stepNotice(tRecord* s, tHud* hud, cBrevoldTrackLoopScriptStruct* race)
{
    // One notice at a time: an icon still set or text time still running means the last one is not
    // over.
    if (hud->achievementIconObject || hud->achievementTextVisible > 0.0f) return;
    // Holds the race's end back while notices remain. With one entry left this sets 1 and the
    // notice starts; the early return above keeps the 1 until the notice is over, and the next
    // call finds the queue empty and sets 0.
    race->waitForAchievementShowing = queueCount(s) ? 1 : 0;
    if (!queueCount(s)) return;
    const int32_t entry = s->aquiredAchievementQueue[0];
    takeFirst(s);
    tAwardObjects* o = objectsOf(s);
    if (o) {
        if (hud->achievementIconObject) show(s->level, hud->achievementIconObject, false);
        // An earlier medal notice may have left icon 0 on a medal cell; zero brings its own badge
        // back.
        o->iconOffset.offset[0] = o->iconOffset.offset[1] = 0.0f;
    }
    IObject* icon = nullptr;
    float iconDx = 0.0f, iconDy = 0.0f;
    if (entry >= 0 && entry < NUM_ACHIEVEMENTS) {
        if (o) icon = o->icons[entry];
        char name[48];
        std::snprintf(name, sizeof(name), "achievementName%d", int(entry));
        put(hud->achievementName, loc(name));
        char* lines[3] = {hud->achievementLine0, hud->achievementLine1, hud->achievementLine2};
        for (int i = 0; i < 3; ++i) {
            std::snprintf(name, sizeof(name), "achievementDesc%dLine%d", int(entry), i);
            std::snprintf(lines[i], 256, "%s", loc(name));
        }
        put(hud->achievementCompleted, loc("ACHIEVEMENT_COMPLETED!"));
    } else if (entry >= 30 && entry <= 32) {
        static const char* const headers[3] = {"GOLD Medal Awarded", "SILVER Medal Awarded", "BRONZE Medal Awarded"};
        static const char* const lines[3] = {"Gold time: %02d:%02d:%02d", "Silver time: %02d:%02d:%02d",
                                             "Bronze time: %02d:%02d:%02d"};
        // Gold first, like the entries, so that entry - 30 indexes headers, lines and times alike.
        const float trophies[3] = {s->raceGoldTime, s->raceSilverTime, s->raceBronzeTime};
        const int medal = entry - 30;
        put(hud->achievementName, loc(headers[medal]));
        hud->achievementLine0[0] = '\0';
        int m = 0, sec = 0, h = 0;
        splitTime(trophies[medal], &m, &sec, &h);
        // The string "ddd" stands for the three ints that follow; a changed argument list needs a
        // changed string.
        std::snprintf(hud->achievementLine1, sizeof(hud->achievementLine1),
                      brevoldtrackformat::checked(lines[medal], "ddd"), m, sec, h);
        // Stays this large in a tutorial or when no entry has player ID 0, and splitTime then
        // gives 99:59:99.
        float mine = 3.4028235e38f;
        cBrevoldTrackSummaryScreenScriptNativeStruct* summary = summaryOf(race);
        if (race->raceMode != RACE_TYPE_TUTORIAL && summary)
            for (int32_t i = 0; i < std::min(summary->nPlayerEntry, 8); ++i)
                if (summary->playerIDs[i] == 0) {
                    mine = summary->times[i];
                    break;
                }
        splitTime(mine, &m, &sec, &h);
        std::snprintf(hud->achievementLine2, sizeof(hud->achievementLine2),
                      brevoldtrackformat::checked("Your time: %02d:%02d:%02d", "ddd"), m, sec, h);
        hud->achievementCompleted[0] = '\0';
        // The medals are cells of the first icon's sheet, a little off the icon's place.
        if (o && o->icons[0]) {
            icon = o->icons[0];
            // The medal cells are 0.125 apart in the row at 0.5: gold at 0, silver at 0.125,
            // bronze at 0.25.
            o->iconOffset.offset[0] = 0.125f * float(medal);
            o->iconOffset.offset[1] = 0.5f;
            iconDx = 0.11f;
            iconDy = -0.18f;
        }
    }
    if (icon) {
        hud->achievementIconObject = icon;
        // The award screen's page fade colours these same icons and can leave them transparent.
        if (IRenderComponent* render = renderOf(icon)) render->setColor(1.0f, 1.0f, 1.0f, 1.0f);
        placeAt(s->level, icon, "icon_achi_03", iconDx, iconDy);
        show(s->level, icon, true);
        logPictureBox(s, hud, "Achievement notice", entry < NUM_ACHIEVEMENTS ? "badge" : "medal", uint32_t(entry),
                      icon);
    }
    hud->achievementTextVisible = NOTICE_SECONDS;
    playUiSound("achievement");
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::step",
         "Achievement notice %d shown: <%s> <%s> <%s> <%s> <%s>", int(entry), hud->achievementName,
         hud->achievementLine0, hud->achievementLine1, hud->achievementLine2, hud->achievementCompleted);
}

// Borrows the summary screen's input fields and clears them once read, so a key or click acts a
// single time. Handles the buttons first and the achievement pages after, and returns early when
// the screen closes.
void stepScreen(IScriptEnvironment* environment, tRecord* s, tHud* hud, cBrevoldTrackLoopScriptStruct* race, float dt)
{
    cBrevoldTrackSummaryScreenScriptNativeStruct* summary = summaryOf(race);
    if (summary) {
        if (summary->upKeyPressed || summary->downKeyPressed) {
            playUiSound("menube");
            // With two buttons, up and down both just switch to the other one.
            hud->awardsContinueSelected = hud->awardsContinueSelected ? 0 : 1;
            KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::step", "Award screen selects %s",
                 hud->awardsContinueSelected ? "continue" : "restart");
        }
        const bool ret = summary->returnKeyPressed != 0;
        summary->upKeyPressed = summary->downKeyPressed = summary->returnKeyPressed = summary->escapeKeyPressed = 0;
        // The mouse over the two button labels of the screen.
        float u = 0.0f, v = 0.0f;
        mousePointOnTarget(summary->renderTarget, summary->mousePosX, summary->mousePosY, &u, &v);
        bool click = false;
        for (int button = 0; button < 2; ++button) {
            float normals[4][3], constants[4];
            const int32_t label = cBrevoldTrackHudScript::findLabel(hud, button == 0 ? "award.015" : "award.016");
            if (!computeLabelHitArea(s->hudScriptEnvironment, label, hud->hudCamera, normals, constants)) continue;
            if (!isInsideHitArea(&normals[0][0], constants, u, v)) continue;
            // Hovering alone moves the selection, so a click acts on the button under the pointer.
            hud->awardsContinueSelected = button == 0 ? 1 : 0;
            if (summary->mouseButton0 != 0.0f) click = true;
        }
        summary->mouseButton0 = 0.0f;
        if (ret || click) {
            playUiSound("menube");
            // Minus one, not 0: with 0, step would open the screen again on the next frame while
            // its other conditions still hold.
            s->awardsScreenIsVisible = -1;
            tAwards::hideAwardObjects(environment);
            if (hud->awardsContinueSelected) {
                // Continue lets the race end. On restart the flag stays set, which holds the race
                // while the question is open.
                race->waitForAchievementShowing = 0;
            } else if (race->yesNoWindowScriptComponent) {
                if (auto* window =
                        cBrevoldTrackGameWindowScript::getRecord(race->yesNoWindowScriptComponent->getEnvironment())) {
                    // Both answers are replaced, so a window with fewer than two buttons keeps its
                    // callbacks.
                    if (window->buttonCallbacks && window->nButton >= 2) {
                        window->buttonCallbacks[0] = onRestartRace;
                        window->buttonCallbacks[1] = onReturnToAwardsScreen;
                    }
                    // Button 1, the return to the award screen, is preselected, so restarting
                    // takes a deliberate choice.
                    window->activeButtonId = 1;
                    window->escActiveButtonId = 1;
                    window->restartRaceQuestion = 1;
                    window->visible = 1;
                }
            }
            // The page code below would put badges back on the screen just closed.
            return;
        }
    }
    // The page timer: more than one page of achievements turns every two seconds.
    tAwardObjects* o = objectsOf(s);
    // Zero means a page is due. The timer runs down only with three or more entries, so one or two
    // fill a single page that stays up at full alpha.
    if (s->achievementShowTime <= 0.0f && queueCount(s)) {
        showAchievementPage(s, hud);
        hud->awardAchievementAlpha = 1.0f;
        if (o) setIconColour(o, 1.0f);
    } else if (s->achievementShowTime > 0.0f && queueCount(s) >= 3) {
        // Stops at exactly 0, which makes the next step turn the page.
        s->achievementShowTime = std::max(0.0f, s->achievementShowTime - dt);
        hud->awardAchievementAlpha = tAwards::pageAlpha(s->achievementShowTime);
        if (o) setIconColour(o, hud->awardAchievementAlpha);
    }
}

// The pictures the opened screen shows: the cup, the first page's badges and
// the places' cars and tracks.
void logPictureBoxes(const tRecord* s, const tHud* hud, const tAwardObjects* o, IObject* cup)
{
    if (!o) return;
    if (cup) logPictureBox(s, hud, "Award screen", "cup", 1, cup);
    for (uint32_t side = 0; side < 2 && side < queueCount(s); ++side) {
        const int32_t entry = s->aquiredAchievementQueue[side];
        if (entry >= 0 && entry < NUM_ACHIEVEMENTS)
            logPictureBox(s, hud, "Award screen", "badge", side + 1, o->icons[entry]);
    }
    for (uint32_t k = 0; k < NUM_ACHIEVEMENT_SHOW_SLOTS; ++k) {
        if (hud->mapName01[0] && s->tracksToShow[k] != tAwards::NONE)
            logPictureBox(s, hud, "Award screen", "track", k + 1, o->tracks[k]);
        if (hud->carName01[0] && s->carsToShow[k] != tAwards::NONE)
            logPictureBox(s, hud, "Award screen", "car", k + 1, o->cars[k]);
    }
}

} // namespace

tAwards::tMedal cBrevoldTrackAwardScreen::medalFor(float time, float gold, float silver, float bronze)
{
    if (time < gold) return GOLD;
    if (time < silver) return SILVER;
    if (time < bronze) return BRONZE;
    return NO_MEDAL;
}

// A best time of 0 means none is stored yet, so a first run under the bronze time qualifies. With
// a best of 58, a run of 60 shows no medal section even if it is under bronze.
bool cBrevoldTrackAwardScreen::showsMedalSection(float time, float bronze, float bestTime, int32_t gameType)
{
    return gameType == GAME_TYPE_CAMPAIGN && time < bronze && (bestTime == 0.0f || time < bestTime);
}

// Each group moves up by the absent heights above it, then everything moves down by half the total
// to stay centred. With medal and cars absent the total is 0.675 + 1.8305 = 2.5055: the header
// moves by -1.25275, achievements and races by 0.675 - 1.25275 = -0.57775, and the buttons by
// +1.25275. With all four present each offset is 0.
void cBrevoldTrackAwardScreen::layoutOffsets(bool medal, bool achievements, bool races, bool cars, float dy[NUM_GROUPS])
{
    const bool present[4] = {medal, achievements, races, cars};
    float absent = 0.0f;
    for (int i = 0; i < 4; ++i)
        if (!present[i]) absent += SECTION_HEIGHTS[i];
    // Group g has the sections before it above it: none for the header and
    // the medal, all four for the buttons.
    const int above[NUM_GROUPS] = {0, 0, 1, 2, 3, 4};
    for (int g = 0; g < NUM_GROUPS; ++g) {
        float sum = 0.0f;
        for (int i = 0; i < above[g]; ++i)
            if (!present[i]) sum += SECTION_HEIGHTS[i];
        dy[g] = sum - absent / 2.0f;
    }
}

float cBrevoldTrackAwardScreen::backdropScale(bool medal, bool achievements, bool races, bool cars)
{
    // The header and the buttons close in by half the absent sections' height each.
    float dy[NUM_GROUPS];
    layoutOffsets(medal, achievements, races, cars, dy);
    // The difference of the two offsets is the whole height of the absent sections, so with none
    // absent the scale is 1. The lower bound keeps the backdrop from turning over.
    return std::max(0.0f, 1.0f - (dy[BUTTONS] - dy[HEADER]) / BACKDROP_HEIGHT);
}

float cBrevoldTrackAwardScreen::backdropWidthScale(const tSpan* spans, uint32_t nSpan)
{
    // The screen is laid out about its middle, so the backdrop reaches as far
    // on both sides as the farthest edge of anything on either.
    float reach = 0.0f;
    for (uint32_t i = 0; i < nSpan; ++i) reach = std::max(reach, std::fabs(spans[i].x) + std::fabs(spans[i].halfWidth));
    // Capped at 1, so the backdrop never grows past its model. One span at x = -2 with half width
    // 0.5 reaches 2.5, or 3.2 with the margin, which is then divided by the model's half width.
    return clampFloat((reach + BACKDROP_MARGIN) / BACKDROP_HALF_WIDTH, 0.0f, 1.0f);
}

// t is the time left on the page, so a page fades in from 2.0 to 1.5, holds, and fades out below
// 0.5: 1.75 gives 0.5, 1.0 gives 1 and 0.25 gives 0.5.
float cBrevoldTrackAwardScreen::pageAlpha(float t)
{
    if (t < 0.5f) return clampFloat(2.0f * t, 0.0f, 1.0f);
    if (t > 1.5f) return 1.0f - clampFloat(2.0f * (t - 1.5f), 0.0f, 1.0f);
    return 1.0f;
}

// Cars take precedence: one car and three races give 0. Counts above four use the last panel, as
// does a screen with neither list, where only the medal or achievements stand.
int32_t cBrevoldTrackAwardScreen::panelIndex(int32_t nCars, int32_t nRaces)
{
    if (nCars > 0) return std::min(nCars, 4) - 1;
    if (nRaces > 0) return std::min(nRaces, 4) - 1;
    return 3;
}

// The sheet is read in rows of four: shot 6 is column 2, row 1, so u is 0.47558594 and v
// 0.10009766. p must not be negative; fillPlaces sees to that.
void cBrevoldTrackAwardScreen::raceShotOffset(int32_t p, float* u, float* v)
{
    *u = float(p % 4) * 0.23779297f;
    *v = float(p / 4) * 0.10009766f;
}

// Rows of five here: car 7 is column 2, row 1, at u 0.4001953 and v 0.25351563.
void cBrevoldTrackAwardScreen::carShotOffset(int32_t c, float* u, float* v)
{
    *u = float(c % 5) * 0.20009765f;
    *v = float(c / 5) * 0.25351563f;
}

// Undoes what the opening shows, but leaves awardsScreenIsVisible, the queue and the lists alone,
// so the screen can be opened again from the record. Runs both on closing and at the start of an
// opening, and does nothing without a HUD record.
void cBrevoldTrackAwardScreen::hideAwardObjects(IScriptEnvironment* environment)
{
    tRecord* s = cBrevoldTrackAchievementScript::getRecord(environment);
    tHud* hud = s ? cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment) : nullptr;
    if (!hud) return;
    char* texts[] = {hud->awardsHeader,
                     hud->awardContinue,
                     hud->awardRestart,
                     hud->awardedMedalTextHeader,
                     hud->awardedMedalTextDesc,
                     hud->achivementsUnlockedHeader,
                     hud->leftAchivementDesc,
                     hud->rightAchivementDesc,
                     hud->tracksUnlockedHeader,
                     hud->mapName01,
                     hud->mapName02,
                     hud->mapName03,
                     hud->mapName04,
                     hud->carsUnlockedHeader,
                     hud->carName01,
                     hud->carName02,
                     hud->carName03,
                     hud->carName04};
    for (char* text : texts) text[0] = '\0';
    for (const char* group : GROUPS) showGroup(s->level, group, false);
    if (tAwardObjects* o = objectsOf(s)) {
        for (IObject* cup : o->cups) show(s->level, cup, false);
        hideIcons(o);
        for (uint32_t k = 0; k < NUM_ACHIEVEMENT_SHOW_SLOTS; ++k) {
            show(s->level, o->cars[k], false);
            show(s->level, o->tracks[k], false);
        }
    }
}

// Leaves awardsScreenIsVisible untouched when there is nothing to show, and step reads that as its
// answer. Texts, groups and pictures come first and the backdrop last, because its size is worked
// out from the finished texts.
void cBrevoldTrackAwardScreen::openAwardsScreen(IScriptEnvironment* environment)
{
    tRecord* s = cBrevoldTrackAchievementScript::getRecord(environment);
    tHud* hud = s ? cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment) : nullptr;
    cBrevoldTrackLoopScriptStruct* race = s ? cBrevoldTrackLoopScript::getRaceState(s->loopScriptEnvironment) : nullptr;
    if (!hud || !race) return;
    hud->awardsContinueSelected = 1;
    cBrevoldTrackSummaryScreenScriptNativeStruct* summary = summaryOf(race);
    // A request of 2 keeps the lists as they stand instead of collecting again, hides the summary
    // and makes its input component the active one, as stepScreen reads the keys from the
    // summary's fields.
    if (s->showAwardsScreen == 2) {
        if (summary) {
            summary->visible = 0;
            if (auto* input = kernelService<IInput>(ClassID::INPUT))
                input->setActiveInputComponent(0, uint8_t(summary->inputComponentIndex));
        }
    } else {
        // A won race shows the cars and races it opened.
        std::memset(s->carsToShow, NONE, sizeof(s->carsToShow));
        // The entries are single bytes, so a byte fill sets each one to NONE; otherwise values
        // from an earlier opening could be counted as new.
        std::memset(s->tracksToShow, NONE, sizeof(s->tracksToShow));
        // The first entry has to be the player, ID 0, for anything to be collected.
        if (summary && summary->nPlayerEntry > 0 && summary->playerIDs[0] == 0) {
            cBrevoldTrackProfileUnlockState state(globalBrevoldTrackProfile);
            cBrevoldTrackProfileUnlockMessages messages(globalBrevoldTrackProfile);
            uint8_t nCars = 0, nTracks = 0;
            collectNewUnlocks(globalBrevoldTrackUnlockTables, state, messages, s->carsToShow, s->tracksToShow, nCars,
                              nTracks);
        }
    }
    const bool medal = showsMedalSection(race->playerTime, s->raceBronzeTime, s->playerBestTime, s->gameType);
    tMedal reached = NO_MEDAL;
    IObject* cup = nullptr;
    const bool achievements = queueCount(s) > 0;
    int32_t nRaces = 0, nCars = 0;
    countListed(s, &nRaces, &nCars);
    if (!medal && !achievements && !nRaces && !nCars) return;

    hideAwardObjects(environment);
    tAwardObjects* o = objectsOf(s);
    if (o) {
        float dy[NUM_GROUPS];
        layoutOffsets(medal, achievements, nRaces > 0, nCars > 0, dy);
        for (int g = 0; g < NUM_GROUPS; ++g)
            for (const tPlacedObject& placed : o->groups[g])
                if (ITransform* transform = placed.object->getTransform()) {
                    transform->setPosition(Vector4(placed.start.x, placed.start.y + dy[g], placed.start.z, 0.0f));
                    transform->update();
                }
    }
    if (medal) {
        // The first entry's time decides the medal when the summary has entries; playerTime is the
        // fallback.
        const float first = summary && summary->nPlayerEntry > 0 ? summary->times[0] : race->playerTime;
        reached = medalFor(first, s->raceGoldTime, s->raceSilverTime, s->raceBronzeTime);
        static const char* const headers[4] = {"", "YOU REACHED BRONZE TIME TROPHY!", "YOU REACHED SILVER TIME TROPHY!",
                                               "YOU REACHED GOLD TIME TROPHY!"};
        put(hud->awardedMedalTextHeader, loc(headers[reached]));
        hud->awardedMedalTextDesc[0] = '\0';
        if (reached != GOLD && reached != NO_MEDAL) {
            int m = 0, sec = 0, h = 0;
            splitTime(s->raceGoldTime, &m, &sec, &h);
            std::snprintf(hud->awardedMedalTextDesc, sizeof(hud->awardedMedalTextDesc),
                          brevoldtrackformat::checked("GO AHEAD FOR GOLD TIME[%d:%02d:%02d]", "ddd"), m, sec, h);
        }
        if (o && reached != NO_MEDAL) {
            // The cups run from gold to bronze: gold gives index 0, silver 1 and bronze 2.
            cup = o->cups[GOLD - reached];
            placeAt(s->level, cup, "award.028");
            show(s->level, cup, true);
        }
        showGroup(s->level, GROUPS[MEDAL], true);
    }
    if (achievements) {
        put(hud->achivementsUnlockedHeader, loc("ACHIEVEMENTS UNLOCKED"));
        showGroup(s->level, GROUPS[ACHIEVEMENTS], true);
        s->achivementQueuePos = 0;
        hud->awardAchievementAlpha = 1.0f;
        // Has to follow showGroup, which shows the second icon's frame with the rest; this hides
        // it again for a single achievement.
        showAchievementPage(s, hud);
    }
    if (nRaces) {
        put(hud->tracksUnlockedHeader, loc("TRACKS UNLOCKED"));
        showGroup(s->level, GROUPS[RACES], true);
        fillPlaces(s, false);
    }
    if (nCars) {
        put(hud->carsUnlockedHeader, loc("CARS UNLOCKED"));
        showGroup(s->level, GROUPS[CARS], true);
        fillPlaces(s, true);
    }
    put(hud->awardsHeader, loc("AWARDS !"));
    put(hud->awardContinue, loc("CONTINUE"));
    put(hud->awardRestart, loc("RESTART"));
    showGroup(s->level, GROUPS[HEADER], true);
    showGroup(s->level, GROUPS[BUTTONS], true);
    // Comes after the header group is shown, since that brings up all four backdrops.
    const int32_t panel = showBackdrop(s, nCars, nRaces);
    if (IObject* backdrop = s->level ? s->level->getInstanceByName(PANELS[panel]) : nullptr)
        if (ITransform* transform = backdrop->getTransform()) {
            const float k = backdropScale(medal, achievements, nRaces > 0, nCars > 0);
            const bool shown[NUM_GROUPS] = {true, medal, achievements, nRaces > 0, nCars > 0, true};
            const std::vector<tSpan> spans = shownSpans(s, hud, shown);
            const float kx = spans.empty() ? 1.0f : backdropWidthScale(spans.data(), uint32_t(spans.size()));
            // No turn here: the diagonal matrix scales the model by kx in width and k in height.
            transform->setRotation(Matrix3(Vector3(kx, 0.0f, 0.0f), Vector3(0.0f, k, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
            transform->update();
            KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::openAwardsScreen",
                 "Award screen backdrop %s: %.2f x %.2f of its model, holding %u texts and pictures", PANELS[panel],
                 double(kx), double(k), unsigned(spans.size()));
        }
    // The request is used up; left at 2 it would make step open the screen again on each call.
    s->showAwardsScreen = 0;
    s->awardsScreenIsVisible = 1;
    watchHud(environment, hud);
    KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::openAwardsScreen",
         "Award screen open: medal %s, %u achievements, %d races, %d cars", MEDAL_NAMES[reached], queueCount(s),
         int(nRaces), int(nCars));
    if (nRaces)
        KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::openAwardsScreen",
             "Award screen tracks: <%s> <%s> <%s> <%s>", hud->mapName01, hud->mapName02, hud->mapName03,
             hud->mapName04);
    if (nCars)
        KLOG(trigger, MODULE_GAME, "cBrevoldTrackAwardScreen::openAwardsScreen",
             "Award screen cars: <%s> <%s> <%s> <%s>", hud->carName01, hud->carName02, hud->carName03, hud->carName04);
    logPictureBoxes(s, hud, o, cup);
}

// Notices run before the finish. The screen opens when showAwardsScreen is 2, or when
// showAfterSummaryScreen is set, profileUpdated is 1 and the screen has not been opened yet; it is
// then stepped in the same call.
void cBrevoldTrackAwardScreen::step(IScriptEnvironment* environment, bool finished)
{
    tRecord* s = cBrevoldTrackAchievementScript::getRecord(environment);
    tHud* hud = s ? cBrevoldTrackHudScript::getRecord(s->hudScriptEnvironment) : nullptr;
    cBrevoldTrackLoopScriptStruct* race = s ? cBrevoldTrackLoopScript::getRaceState(s->loopScriptEnvironment) : nullptr;
    if (!hud || !race) return;
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    const float dt = timer ? timer->getDeltaSeconds() : 0.0f;
    if (!finished) stepNotice(s, hud, race);
    // What the finish earned waits for the award screen: the race must not
    // end on the summary's continue before the screen had its chance to open.
    if (finished && race->profileUpdated == 1 && s->awardsScreenIsVisible == 0) race->waitForAchievementShowing = 1;
    if (s->showAwardsScreen == 2 ||
        (race->showAfterSummaryScreen && s->awardsScreenIsVisible == 0 && race->profileUpdated == 1)) {
        race->waitForAchievementShowing = 1;
        openAwardsScreen(environment);
        // openAwardsScreen reports through this flag. If it showed nothing, the race is released
        // and the request dropped, so it is not tried again each frame.
        if (s->awardsScreenIsVisible != 1) {
            race->waitForAchievementShowing = 0;
            s->showAwardsScreen = 0;
            // Nothing to show: the race goes on to its end.
            if (s->awardsScreenIsVisible == 0) s->awardsScreenIsVisible = -1;
        }
    }
    if (s->awardsScreenIsVisible == 1) {
        // Comes before stepScreen, which may close the screen and clear the texts this goes by.
        keepGroupsShown(environment, s, hud);
        stepScreen(environment, s, hud, race, dt);
    }
}

// Makes the pictures in advance and hidden, so that opening the screen only has to move and show
// them. One that cannot be made stays null, and the rest are still made.
void cBrevoldTrackAwardScreen::createAwardObjects(IScriptEnvironment* environment,
                                                  const cBrevoldTrackMenuScriptNativeStruct* menu)
{
    static const char* method = "cBrevoldTrackAwardScreen::createAwardObjects";
    tRecord* s = cBrevoldTrackAchievementScript::getRecord(environment);
    if (!s || !s->level) return;
    // Null stands for any owner, so a record left by a former watch goes too.
    releaseAwardObjects(nullptr);
    awardObjects = std::make_unique<tAwardObjects>();
    tAwardObjects* o = awardObjects.get();
    o->owner = environment;
    o->level = s->level;
    o->menu = menu;
    ILevel* level = s->level;

    auto* kit = kernelService<cLocKit>(ClassID::LOC_KIT);
    // Getting the key back means it has no text. That and eng use the plain folder; a text of ger,
    // for example, gives /levels/menu_ger.
    const char* language = kit ? kit->getLocText("__LANG__") : nullptr;
    std::string folder = "/levels/menu";
    if (language && std::strcmp(language, "__LANG__") != 0 && std::strcmp(language, "eng") != 0)
        folder += std::string("_") + language;

    char name[64];
    for (int32_t i = 0; i < NUM_ACHIEVEMENTS; ++i) {
        std::snprintf(name, sizeof(name), "/sets/misc_c_achi/achi_icon.%03d.kmf", int(i + 1));
        IObject* icon = makeObject(level, name, nullptr);
        o->icons[i] = icon;
        if (!icon) {
            KLOG_ERR(MODULE_GAME, method, "ASSERT achievementIcons[i] != NULL (<%s>)", name);
            continue;
        }
        placeAt(level, icon, "icon_achi_03");
        show(level, icon, false);
    }
    // This icon's sheet also holds the medals, so it is the one badge that needs a movable offset.
    if (IRenderComponent* render = renderOf(o->icons[0])) render->setUvData(&o->iconOffset);
    for (uint32_t k = 0; k < NUM_ACHIEVEMENT_SHOW_SLOTS; ++k) {
        for (const bool car : {true, false}) {
            IObject* picture = makeObject(
                level, folder + (car ? "/unlocked_car_shot.001.kmf" : "/unlocked_shot_top.001.kmf"), nullptr);
            (car ? o->cars : o->tracks)[k] = picture;
            if (!picture) {
                KLOG_ERR(MODULE_GAME, method, car ? "ASSERT carIcons[i] != NULL" : "ASSERT trackIcons[i] != NULL");
                continue;
            }
            // Each picture gets its own offset, so four copies of one model can show four
            // different cells.
            if (IRenderComponent* render = renderOf(picture))
                render->setUvData(car ? &o->carOffsets[k] : &o->trackOffsets[k]);
            std::snprintf(name, sizeof(name), "award.%03u", unsigned((car ? 23 : 7) + k));
            placeAt(level, picture, name);
            if (ITransform* transform = picture->getTransform()) {
                transform->setRotation(Matrix3::rotationZ(PICTURE_TURN));
                transform->update();
            }
            show(level, picture, false);
        }
    }
    for (int c = 0; c < 3; ++c) {
        o->cups[c] = makeObject(level, folder + "/" + CUP_MODELS[c], CUP_NAMES[c]);
        show(level, o->cups[c], false);
    }
    // Where each section's objects start, for the layout that closes the gaps of absent sections.
    for (int g = 0; g < NUM_GROUPS; ++g) {
        const uint8_t group = level->getActiveGroupIndex(GROUPS[g]);
        if (group == ILevel::NO_GROUP) continue;
        for (uint32_t i = 0; i < level->getNObjectInGroup(group) && o->groups[g].size() < 255; ++i) {
            IObject* object = level->getObjectFromGroup(group, i);
            if (!object) continue;
            const char* objectName = object->getObjectName();
            // Left out of the list, so it keeps its place when the header moves.
            if (g == HEADER && objectName && std::strstr(objectName, "back_pause.021")) continue;
            // The backdrops stay centred and are shrunk to the sections shown.
            if (g == HEADER && isBackdrop(objectName)) continue;
            Vector4 start = positionOf(object);
            if (objectName) anchorPosition(level, objectName, &start);
            o->groups[g].push_back({object, start});
        }
    }
    KLOG(trigger, MODULE_GAME, method, "Award objects made: %d icons, %d cups",
         int(std::count_if(std::begin(o->icons), std::end(o->icons), [](IObject* x) { return x != nullptr; })),
         int(std::count_if(std::begin(o->cups), std::end(o->cups), [](IObject* x) { return x != nullptr; })));
}

// Null releases whatever record there is; any other environment must be the owner, so a late call
// from a former watch cannot drop the objects of the current one.
void cBrevoldTrackAwardScreen::releaseAwardObjects(IScriptEnvironment* environment)
{
    if (!awardObjects || (environment && awardObjects->owner != environment)) return;
    tAwardObjects* o = awardObjects.get();
    // The HUD level outlives the watch: its objects stay, but no longer point into these records.
    if (IRenderComponent* render = renderOf(o->icons[0])) render->setUvData(nullptr);
    for (uint32_t k = 0; k < NUM_ACHIEVEMENT_SHOW_SLOTS; ++k) {
        if (IRenderComponent* render = renderOf(o->cars[k])) render->setUvData(nullptr);
        if (IRenderComponent* render = renderOf(o->tracks[k])) render->setUvData(nullptr);
    }
    // Frees the record only, and comes last because the render components pointed into it until
    // the lines above.
    awardObjects.reset();
}
