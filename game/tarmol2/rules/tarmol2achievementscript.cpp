/*
 * Turns event calls from a running game into achievements and running totals in the player's
 * profile. callFunction picks a handler by name: notifyCapture collects in the script's record
 * what one capture took, and checkAtCapture, which has to follow those calls, judges the collected
 * counts, adds them to the profile and clears them. checkAtWin and checkAtLose close a level and
 * move its capture count into the profile. A new achievement goes through earn, which stores it
 * and puts its id in a byte queue of the level or menu record; the level's queue is the one the
 * achievement banner plays.
 */
#include "game/tarmol2/rules/tarmol2achievementscript.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "game/common/optionalfield.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "implementation/script/iscriptcomponent.h"

namespace {

using tRecord = cTarmol2AchievementScriptNativeStruct;
using A = cTarmol2AchievementScript;

constexpr const char* METHOD = "cTarmol2AchievementScript::callFunction";
// One unit of distance is about 3520 pixels, so the mark of 1000 in notifyTravel is reached after
// roughly 3.52 million pixels.
constexpr float PIXELS_TO_DISTANCE = 0.0002840909f;
constexpr float SQUARE_TOLERANCE = 0.1f;
constexpr int32_t ZOO_MASTER_MASK = A::ZOO_MASTER_MASK;
constexpr int32_t POWERUP_MASK = A::POWERUP_MASK;

// Finds the record of the level rules through the level's script component. The component is null
// outside a level, so callers have to test the result before they read from it.
cTarmol2GameScriptNativeStruct* rulesOf(tRecord* stmp)
{
    IScriptEnvironment* environment = stmp->levelScriptComponent ? stmp->levelScriptComponent->getEnvironment() : nullptr;
    return optionalField<cTarmol2GameScriptNativeStruct>(environment, cTarmol2GameScript::RECORD_NAME);
}

void appendToQueue(IScript::tArray& queue, uint8_t id)
{
    // Ids are written as single bytes, so a queue with another element size is refused. A full
    // queue drops the id; the achievement itself is already stored by then and just gets no
    // pop-up.
    if (!queue.data || queue.elementSize != 1 || queue.count >= queue.capacity) return;
    static_cast<uint8_t*>(queue.data)[queue.count++] = id;
}

// Stores the achievement and, unless told otherwise, queues its pop-up where
// it will be shown: in the running level, else in the menu.
void earn(tRecord* stmp, uint8_t id, bool popUp = true)
{
    if (!stmp->profile) return;
    // Stored before the queue is touched, so a missing or full queue costs the pop-up and not the
    // achievement.
    stmp->profile->setAchievementCompleted(id);
    KLOG_MSG(MODULE_GAME, "cTarmol2AchievementScript::earn", "Achievement %u earned", unsigned(id));
    if (!popUp) return;
    if (stmp->levelScriptComponent) {
        if (cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp)) appendToQueue(rules->unlockedAchievementQueue, id);
    } else if (auto* menu = optionalField<cTarmol2MenuScriptNativeStruct>(stmp->menuScriptEnvironment,
                                                                          cTarmol2MenuScript::RECORD_NAME)) {
        appendToQueue(menu->unlockedAchievementQueue, id);
    }
}

// Reports an achievement as held when there is no profile. Callers can therefore write !has(...)
// and go on to use the profile or earn without a null test of their own.
bool has(tRecord* stmp, uint8_t id) { return !stmp->profile || stmp->profile->getAchievementCompleted(id); }

uint32_t bitCount(int32_t mask) { return uint32_t(__builtin_popcount(uint32_t(mask))); }

// A counted statistic that earns at a cap and reports progress at each step
// of `step` crossed on the way.
void countTowards(tRecord* stmp, uint8_t id, uint8_t stat, int32_t added, int32_t cap, int32_t step)
{
    // Once the achievement is held the statistic stops counting; a zero or negative addition
    // leaves it alone too.
    if (added <= 0 || has(stmp, id)) return;
    const int32_t before = stmp->profile->getStatInt32Value(stat);
    int32_t after = before + added;
    if (after > cap) after = cap;
    stmp->profile->setStatInt32Value(stat, after);
    if (after >= cap) {
        earn(stmp, id);
    } else if (after / step > before / step) {
        stmp->profile->indicateAchievementProgress(id, uint32_t(after / step * step), uint32_t(cap));
    }
}

bool inTerritories(uint8_t territory, std::initializer_list<uint8_t> set)
{
    for (uint8_t t : set)
        if (t == territory) return true;
    return false;
}

// Works in the x-y plane and ignores z. The square is kept because comparing sides for equality
// needs no root.
float squaredLength(const Vector4& a, const Vector4& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

bool near(float a, float b) { return std::fabs(a - b) <= SQUARE_TOLERANCE; }

// The last captured polygon is a square: four equal sides (closed with the
// first point repeated), or with one side split in two by a corner on it.
bool capturedSquare(tRecord* stmp)
{
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    ICaptureArea* area = rules ? rules->captureArea : nullptr;
    const Vector4* p = area ? area->getCapturedPoints() : nullptr;
    const uint32_t n = area ? area->getNCapturedPoint() : 0;
    if (!p) return false;
    // Five points make four edges, the last point being the first again. The loop compares edges 1
    // to 3 with edge 0.
    if (n == 5) {
        const float first = squaredLength(p[0], p[1]);
        for (uint32_t i = 1; i < 4; ++i)
            if (!near(squaredLength(p[i], p[i + 1]), first)) return false;
        return true;
    }
    // Six points make five edges, so one side comes in two pieces. The first test takes the last
    // two edges as the split side: sides of 4, 4, 4 and then 1 and 3 give (1 + 3) squared, 16, the
    // same as the others. The second test covers an outline that starts in the middle of a side,
    // where the last and the first edge join into one. Lengths have to be added before squaring,
    // which is why the roots are taken here.
    if (n == 6) {
        const float s01 = squaredLength(p[0], p[1]), s12 = squaredLength(p[1], p[2]), s23 = squaredLength(p[2], p[3]);
        const float l34 = std::sqrt(squaredLength(p[3], p[4])), l45 = std::sqrt(squaredLength(p[4], p[5]));
        const float l01 = std::sqrt(s01);
        if (near(s01, s12) && near(s12, s23) && near((l34 + l45) * (l34 + l45), s01)) return true;
        const float joined = (l01 + l45) * (l01 + l45);
        return near(joined, s12) && near(s12, s23) && near(s23, joined);
    }
    return false;
}

// Runs the test over the castles of all territories and stops at the first failure. A territory
// without castles does not hold the result back.
bool everyCastle(ITarmol2Profile* profile, bool (*test)(ITarmol2Profile*, uint8_t, uint8_t))
{
    for (uint8_t t = 0; t < TARMOL2_NUM_TERRITORIES; ++t)
        for (uint8_t c = 0, n = profile->getNumTerritoryCastles(t); c < n; ++c)
            if (!test(profile, t, c)) return false;
    return true;
}

bool perfect(ITarmol2Profile* p, uint8_t t, uint8_t c) { return p->getLevelPerfect(t, c); }

bool completedWithScores(ITarmol2Profile* profile)
{
    for (uint8_t t = 0; t < TARMOL2_NUM_TERRITORIES; ++t)
        if (!profile->getTerritoryCompleted(t, ITarmol2Profile::ACTIVE_DIFFICULTY)) return false;
    // The lambda captures nothing, which lets it convert to the plain function pointer everyCastle
    // takes. A best score of 0 counts as not played.
    return everyCastle(profile, [](ITarmol2Profile* p, uint8_t t, uint8_t c) {
        return p->getLevelBestScore(t, c, ITarmol2Profile::ACTIVE_DIFFICULTY) != 0;
    });
}

// Resets what belongs to a single capture. numCaptures is left out on purpose of its scope: it
// runs over the whole level and is reset by init and levelStatistics.
void clearCapture(tRecord* stmp)
{
    stmp->areaPercentage = 0.0f;
    stmp->numCapturedUnActivatedCatapults = stmp->numCapturedActivatedCatapults = stmp->numCapturedPowerups = 0;
    stmp->numCapturedGreenDragons = stmp->numCapturedBoneDragons = stmp->numCapturedBlackDragons = 0;
    stmp->numCapturedRedDragons = stmp->numCapturedBloodBats = stmp->numCapturedBallistas = 0;
    stmp->numCapturedOgres = stmp->numCapturedTowers = stmp->numCapturedOrcTowers = 0;
    stmp->numCapturedZombies = 0;
    stmp->numCapturedLomrats = stmp->nSunflowersCollected = 0;
    stmp->powerupMask = 0;
}

// Adds one captured object to the record. Plain kinds are matched exactly through a table of
// member pointers, so a new one needs a counter and a table row; towers and power-ups carry a
// number after their name and are parsed below. A kind that matches nothing is ignored.
void notifyCapture(tRecord* stmp, const char* kind)
{
    const struct {
        const char* kind;
        uint8_t tRecord::*counter;
    } counters[] = {
        {"dragonGreen", &tRecord::numCapturedGreenDragons},
        {"dragonBone", &tRecord::numCapturedBoneDragons},
        {"dragonBlack", &tRecord::numCapturedBlackDragons},
        {"dragonRed", &tRecord::numCapturedRedDragons},
        {"bloodBat", &tRecord::numCapturedBloodBats},
        {"catapultUnActivated", &tRecord::numCapturedUnActivatedCatapults},
        {"catapultActivated", &tRecord::numCapturedActivatedCatapults},
        {"ballista", &tRecord::numCapturedBallistas},
        {"patrol", &tRecord::numCapturedOgres},
        {"lomrat", &tRecord::numCapturedLomrats},
        {"sunflower", &tRecord::nSunflowersCollected},
    };
    for (const auto& c : counters)
        if (std::strcmp(kind, c.kind) == 0) {
            ++(stmp->*c.counter);
            return;
        }
    // Reached for names outside the table. "tower1" raises both tower counters, "tower2" just the
    // general one, and "tower" without a number fails the check and counts nothing.
    if (std::strncmp(kind, "tower", 5) == 0) {
        unsigned number = 0;
        const int result = std::sscanf(kind, "tower%u", &number);
        if (!KCHECK(MODULE_GAME, METHOD, result == 1)) return;
        ++stmp->numCapturedTowers;
        if (number == 1) ++stmp->numCapturedOrcTowers;
    } else if (std::strncmp(kind, "powerup", 7) == 0) {
        int powerupId = 0;
        const int result = std::sscanf(kind, "powerup%d", &powerupId);
        if (!KCHECK(MODULE_GAME, METHOD, result == 1)) return;
        // The power-up types run from 1 (speed) to 9.
        if (powerupId < 1 || powerupId > int(TARMOL2_NUM_UNLOCKABLE_POWERUPS)) {
            if (globalLog)
                globalLog->assert_(MODULE_GAME, METHOD, __FILE__, __LINE__, "ASSERT %s %s:%d",
                                   "powerupId >= cTarmol2GameScriptNativeStruct::POWERUP_SPEED && powerupId < "
                                   "cTarmol2GameScriptNativeStruct::NUM_TARMOL2_POWERUP_TYPES",
                                   __FILE__, __LINE__);
            return;
        }
        // Each type has its own bit, so type 3 sets the value 8 and a second one of the same type
        // leaves the mask as it was, while the counter below still rises. Bits 1 to 9 together
        // make 1022, the value of POWERUP_MASK.
        stmp->powerupMask |= 1 << powerupId;
        ++stmp->numCapturedPowerups;
    }
}

// Judges one finished capture from the counts notifyCapture gathered. The text holds the captured
// area and a flag count, as in "0.5, 2". The profile totals are raised near the end and the counts
// cleared last, because the checks in between need the old totals and the new counts side by side.
void checkAtCapture(tRecord* stmp, const char* text)
{
    float area = 0.0f;
    unsigned flags = 0;
    const int succesRead = text ? std::sscanf(text, "%f, %u", &area, &flags) : 0;
    KASSERT(MODULE_GAME, METHOD, succesRead == 2);
    stmp->areaPercentage = area;
    ++stmp->numCaptures;
    ITarmol2Profile* profile = stmp->profile;
    if (!profile) return;
    const bool zombie = cTarmol2::isZombieMode();
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    // 255 stands for no known territory and is in none of the sets tested here, so territory
    // achievements stay out of reach without the rules record.
    const uint8_t territory = rules ? rules->currTerritory : 255;
    // Red dragons are not part of this sum, though they have a bit of their own in the zoo mask.
    const int32_t dragons = stmp->numCapturedGreenDragons + stmp->numCapturedBoneDragons + stmp->numCapturedBlackDragons;

    if (!has(stmp, 3) && stmp->areaPercentage >= 0.45f) earn(stmp, 3);
    if (!zombie && !has(stmp, 4)) {
        const int32_t zooMask = profile->getStatInt32Value(A::STAT_ZOO_MASK);
        KASSERT(MODULE_GAME, METHOD, zooMask < ZOO_MASTER_MASK);
        const uint8_t kinds[6] = {stmp->numCapturedGreenDragons, stmp->numCapturedBoneDragons,
                                  stmp->numCapturedBlackDragons, stmp->numCapturedBloodBats,
                                  stmp->numCapturedOgres, stmp->numCapturedRedDragons};
        // Bits follow the order of kinds, from green dragons at bit 0 to red dragons at bit 5, and
        // all six make 63. The order is stored in the profile, so changing it would give saved
        // masks another meaning. A mask of 5 with an ogre captured becomes 21, which reports 3 of
        // 6.
        int32_t newMask = zooMask;
        for (int bit = 0; bit < 6; ++bit)
            if (kinds[bit]) newMask |= 1 << bit;
        if (newMask != zooMask) {
            profile->setStatInt32Value(A::STAT_ZOO_MASK, newMask);
            if (newMask == A::ZOO_MASTER_MASK)
                earn(stmp, 4);
            else
                profile->indicateAchievementProgress(4, bitCount(newMask), 6);
        }
    }
    // The stored total does not include this capture yet, so the sum is formed here. Raising
    // STAT_DRAGONS earlier in the method would count these dragons twice. With 18 before and 3 now
    // the total is 21, which passes a ten and reports 20 of 100.
    const int32_t dragonsBefore = profile->getStatInt32Value(A::STAT_DRAGONS);
    const int32_t dragonsAfter = dragonsBefore + dragons;
    if (dragons > 0 && !has(stmp, 5)) {
        if (dragonsAfter >= 100)
            earn(stmp, 5, false);
        else if (dragonsAfter / 10 > dragonsBefore / 10)
            profile->indicateAchievementProgress(5, uint32_t(dragonsAfter / 10 * 10), 100);
    }
    // The second dragon goal counts on the same total but waits until the first is held, so
    // progress on both is not reported side by side. Its steps are 25 wide: from 120 to 126
    // reports 125 of 300.
    if (dragons > 0 && has(stmp, 5) && !has(stmp, 6)) {
        if (dragonsAfter >= 300)
            earn(stmp, 6, false);
        else if (dragonsAfter / 25 > dragonsBefore / 25)
            profile->indicateAchievementProgress(6, uint32_t(dragonsAfter / 25 * 25), 300);
    }
    if (!has(stmp, 7) && stmp->numCapturedActivatedCatapults + stmp->numCapturedUnActivatedCatapults > 2) earn(stmp, 7);
    if (!has(stmp, 9) && stmp->numCapturedUnActivatedCatapults > 0) earn(stmp, 9);
    if (!has(stmp, 10) && stmp->numCapturedLomrats == 3) earn(stmp, 10);
    if (stmp->powerupMask && !has(stmp, 12)) {
        const int32_t powerupMask = profile->getStatInt32Value(A::STAT_POWERUP_MASK);
        KASSERT(MODULE_GAME, METHOD, powerupMask < POWERUP_MASK);
        // Merges the types of this capture into those taken in earlier games; types already known
        // change nothing.
        const int32_t newPowerupMask = powerupMask | stmp->powerupMask;
        KASSERT(MODULE_GAME, METHOD, newPowerupMask <= POWERUP_MASK);
        profile->setStatInt32Value(A::STAT_POWERUP_MASK, newPowerupMask);
        // Progress is reported when the number of types passes a multiple of three, and it gives
        // the true number: from 2 types to 4 reports 4 of 9.
        if (newPowerupMask == A::POWERUP_MASK)
            earn(stmp, 12);
        else if (bitCount(newPowerupMask) / 3 > bitCount(powerupMask) / 3)
            profile->indicateAchievementProgress(12, bitCount(newPowerupMask), 9);
    }
    countTowards(stmp, 14, A::STAT_ORC_TOWERS, stmp->numCapturedOrcTowers, A::MAX_ORC_TOWERS, 5);
    if (!has(stmp, 21) && capturedSquare(stmp)) earn(stmp, 21);
    // The test for rules has to stand before nLevelFlag is read. A level with a single flag does
    // not qualify, since more than one must be taken at once.
    if (!zombie && !has(stmp, 24) && rules && inTerritories(territory, {8, 10, 11, 12, 13, 14, 15, 16}) && flags > 1 &&
        flags == rules->nLevelFlag)
        earn(stmp, 24);
    if (!zombie) countTowards(stmp, 25, A::STAT_SUNFLOWERS, stmp->nSunflowersCollected, A::MAX_SUNFLOWERS, 5);

    profile->addStatInt32Value(A::STAT_POWERUPS, stmp->numCapturedPowerups);
    profile->addStatInt32Value(A::STAT_DRAGONS, dragons);
    profile->addStatInt32Value(A::STAT_TOWERS, stmp->numCapturedTowers);
    profile->addStatInt32Value(A::STAT_MONSTERS, stmp->numCapturedBloodBats + stmp->numCapturedLomrats +
                                                     stmp->numCapturedGreenDragons + stmp->numCapturedOgres +
                                                     stmp->numCapturedBlackDragons + stmp->numCapturedBoneDragons +
                                                     stmp->numCapturedZombies);
    clearCapture(stmp);
}

// Ends a level for the statistics, won or lost. The capture count is moved rather than copied:
// setting it to 0 keeps a later call from adding the same captures again.
void levelStatistics(tRecord* stmp)
{
    if (!stmp->profile) return;
    stmp->profile->addStatInt32Value(A::STAT_CAPTURES, stmp->numCaptures);
    stmp->profile->addStatInt32Value(A::STAT_LEVELS_FINISHED, 1);
    stmp->numCaptures = 0;
}

// Judges a won level. Zombie mode has one achievement of its own here, and the others are closed
// to it.
void checkAtWin(tRecord* stmp)
{
    ITarmol2Profile* profile = stmp->profile;
    if (!profile) return;
    const bool zombie = cTarmol2::isZombieMode();
    cTarmol2GameScriptNativeStruct* rules = rulesOf(stmp);
    const uint8_t territory = rules ? rules->currTerritory : 255;
    if (!zombie) {
        const bool hardest = profile->getDifficulty() == 3;
        if (!has(stmp, 0) && everyCastle(profile, perfect)) earn(stmp, 0);
        if (!has(stmp, 1) && hardest && completedWithScores(profile)) earn(stmp, 1);
        if (!has(stmp, 2) && hardest && everyCastle(profile, perfect)) earn(stmp, 2);
        // Reads numCaptures, so levelStatistics, which sets it to 0, has to stay at the end of
        // this method.
        if (!has(stmp, 13) && inTerritories(territory, {8, 10, 11, 12, 13, 14, 15, 16}) && stmp->numCaptures < 10)
            earn(stmp, 13);
        if (!has(stmp, 19) && rules && !rules->dragonsHarmed) earn(stmp, 19);
        if (!has(stmp, 23) && rules && inTerritories(territory, {8, 10, 12, 14}) && !rules->catapultsUsed)
            earn(stmp, 23);
    } else if (!has(stmp, 20) && completedWithScores(profile)) {
        earn(stmp, 20);
    }
    levelStatistics(stmp);
}

} // namespace

// Describes the record field by field, in the order of its declaration. The type is passed as a
// string beside the field, so a field that is added or changed in the struct has to be changed
// here as well.
cTarmol2AchievementScriptNativeStructDescription::cTarmol2AchievementScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cTarmol2AchievementScriptNativeStruct, field, type)
    M(levelScriptComponent, "IScriptComponent *");
    M(menuScriptEnvironment, "IScriptEnvironment *");
    M(profile, "ITarmol2Profile*");
    M(numCaptures, "int32");
    M(areaPercentage, "float");
    M(numCapturedUnActivatedCatapults, "uint8");
    M(numCapturedActivatedCatapults, "uint8");
    M(numCapturedPowerups, "uint8");
    M(numCapturedGreenDragons, "uint8");
    M(numCapturedBoneDragons, "uint8");
    M(numCapturedBlackDragons, "uint8");
    M(numCapturedRedDragons, "uint8");
    M(numCapturedBloodBats, "uint8");
    M(numCapturedBallistas, "uint8");
    M(numCapturedOgres, "uint8");
    M(numCapturedTowers, "uint8");
    M(numCapturedOrcTowers, "uint8");
    M(numCapturedZombies, "uint16");
    M(numCapturedLomrats, "uint8");
    M(nSunflowersCollected, "uint8");
    M(powerupMask, "int32");
#undef M
    addTailPadding(sizeof(cTarmol2AchievementScriptNativeStruct));
}

// Clears the level's capture count and the counts of a single capture; totals in the profile stay.
// A missing record stops here, while a missing profile is just asserted, and the handlers test for
// it themselves.
void cTarmol2AchievementScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!KCHECK(MODULE_GAME, "cTarmol2AchievementScript::init", stmp != NULL)) return;
    KASSERT(MODULE_GAME, "cTarmol2AchievementScript::init", stmp->profile != NULL);
    stmp->numCaptures = 0;
    clearCapture(stmp);
}

// Returns 1 when the function name is known, even if its argument could not be read, and 0 for an
// unknown name or when the record or the name is missing.
int32_t cTarmol2AchievementScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !function) return 0;
    // Gives the string functions below a valid string when no text was passed. checkAtCapture gets
    // the raw pointer because it tests for null itself.
    const char* argument = text ? text : "";
    if (std::strcmp(function, "notifyTravel") == 0) {
        unsigned pixels = 0;
        const int result = std::sscanf(argument, "%u", &pixels);
        if (KCHECK(MODULE_GAME, METHOD, result == 1) && stmp->profile) {
            // Distance is a float statistic and shares index 0 with STAT_TOWERS, so it has to go
            // through the float calls. It is added before the comparison, which lets the trip that
            // crosses the mark earn at once.
            stmp->profile->addStatFloatValue(STAT_DISTANCE, float(pixels) * PIXELS_TO_DISTANCE);
            if (!has(stmp, 17) && stmp->profile->getStatFloatValue(STAT_DISTANCE) >= 1000.0f) earn(stmp, 17);
        }
        return 1;
    }
    if (std::strcmp(function, "notifyCapture") == 0) {
        notifyCapture(stmp, argument);
        return 1;
    }
    if (std::strcmp(function, "notifyDestroy") == 0) {
        if (std::strcmp(argument, "magicOrb") == 0 && !has(stmp, 11)) earn(stmp, 11);
        // A destroyed tower goes straight into the profile total. A captured one waits in the
        // record until checkAtCapture adds it.
        if (std::strcmp(argument, "tower") == 0 && stmp->profile) stmp->profile->addStatInt32Value(STAT_TOWERS, 1);
        return 1;
    }
    if (std::strcmp(function, "checkAtCapture") == 0) {
        checkAtCapture(stmp, text);
        return 1;
    }
    if (std::strcmp(function, "checkAtWin") == 0) {
        checkAtWin(stmp);
        return 1;
    }
    if (std::strcmp(function, "checkAtLose") == 0) {
        levelStatistics(stmp);
        return 1;
    }
    // Calls whose condition the caller has already decided: the name alone earns the achievement,
    // once.
    const struct {
        const char* name;
        uint8_t id;
    } calls[] = {{"setSuperCombo", 8},
                 {"setHooligan", 15},
                 {"setLetThereBeLight", 16},
                 {"setMerryGoRound", 22},
                 {"setZombieMode", 18}};
    for (const auto& c : calls)
        if (std::strcmp(function, c.name) == 0) {
            if (!has(stmp, c.id)) earn(stmp, c.id);
            return 1;
        }
    return 0;
}
