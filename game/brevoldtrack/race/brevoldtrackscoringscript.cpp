/*
 * Keeps the score of a car from pass to pass and drives the score part of its HUD. In updateScore,
 * speed pays straight into the score, while drift, drafting and item points wait as pending
 * amounts until payout sees them hold still; wall hits cost points and drop what is pending.
 * stepNitro then works out the nitro level from the score, and stepHud shows the result and pays
 * bonuses when their animation ends. Each car's state is a record inside its script environment,
 * zeroed by createEnvironment before init fills it. The item tables are shared by all cars,
 * counted in init and exit.
 */
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/config/configloader.h"
#include "base/level/level.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/common/optionalfield.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/icomponent.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/sound/isound.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/ngeometryphysicscomponent.h"

using namespace brevoldfields;

namespace {

const char* const SOURCE_NAME = "game/brevoldtrack/brevoldtrackscoringscript";
// A start value below zero for a text's clock. stepHud puts up the new text only from 0 on, so it
// appears two thirds of a second later and the bonus line is seen first.
constexpr float ENCOURAGE_AFTER_BONUS = -0.6666667f;
// Key codes from this number on are not looked up; the nitro hint then shows an empty key name.
constexpr uint16_t NO_KEY_NAME_FROM = 512;
constexpr float BONUS_SCALE_END = 2.0f;

// Encouragement texts by number; thresholds in score.ini pick them.
const char* const encourageTexts[] = {
    "Cool Drift",     "Stylish Spin",   "Excellent Swing",     "Drift King",           "Good Hit",
    "Wreak Havoc",    "Awesome Destruction", "Demolition Man", "Perfect Lap",          "drafting 0",
    "drafting 1",     "drafting 2",     "drafting 3",          "Double Drift King",    "Triple Drift King",
    "Double Demolition Man", "Triple Demolition Man", "Double drafting 3", "Triple drafting 3"};
constexpr int32_t NUM_ENCOURAGE_TEXTS = int32_t(sizeof(encourageTexts) / sizeof(encourageTexts[0]));

// The level's scoring objects, one list per item type, shared by all cars.
struct tItemTables {
    // Cars that have gone through init but not yet exit. clear leaves it alone, because exit does
    // the counting.
    uint32_t useCount = 0;
    // Set even if no object was found, so that an empty result is not searched for again with each
    // car.
    bool built = false;
    std::vector<std::vector<IObject*>> objects;
    // Plain bool arrays, because std::vector<bool> packs its bits and cannot hand out the bool*
    // that the record needs.
    std::vector<std::unique_ptr<bool[]>> touched;
    std::vector<int32_t> counts;
    // lists and flags hold raw pointers into objects and touched, in the form the car's record
    // expects. They hold only as long as those vectors are left unchanged.
    std::vector<IObject**> lists;
    std::vector<bool*> flags;
    void clear()
    {
        built = false;
        objects.clear();
        touched.clear();
        counts.clear();
        lists.clear();
        flags.clear();
    }
};
tItemTables& itemTables()
{
    static tItemTables tables;
    return tables;
}

// Sorts the objects of the active groups by item type. Only the part of a name from its first '('
// on is searched, so "post_3(cone)" belongs to the item "cone", while "cone_3" belongs to none. An
// object whose name contains two item names is listed under both.
void buildItemTables(tBrevoldTrackScoringRecord* s)
{
    tItemTables& t = itemTables();
    t.clear();
    t.built = true;
    const int32_t nType = s->nItem > 0 && s->itemNames ? s->nItem : 0;
    t.objects.resize(size_t(nType));
    ILevel* level = s->level ? s->level : globalLevel;
    auto* full = dynamic_cast<cLevel*>(level);
    // Zero without a level or with one that is not a cLevel, so the loop below does not touch a
    // null level.
    const uint8_t nGroup = full ? full->getNActiveGroup() : 0;
    for (uint8_t g = 0; g < nGroup; ++g)
        for (uint32_t o = 0; o < level->getNObjectInGroup(g); ++o) {
            IObject* object = level->getObjectFromGroup(g, o);
            const char* name = object ? object->getObjectName() : nullptr;
            const char* tail = name ? std::strchr(name, '(') : nullptr;
            if (!tail) continue;
            for (int32_t j = 0; j < nType; ++j)
                if (s->itemNames[j] && std::strstr(tail, s->itemNames[j])) t.objects[size_t(j)].push_back(object);
        }
    for (auto& list : t.objects) {
        // The extra element means that a type without objects still has an array of its own. The
        // trailing brackets set the flags to false, so all items start untouched.
        t.touched.emplace_back(new bool[list.size() + 1]());
        t.counts.push_back(int32_t(list.size()));
        // Taken only after all lists are complete, because a later push_back could move the
        // storage and leave this pointer behind.
        t.lists.push_back(list.data());
        t.flags.push_back(t.touched.back().get());
    }
}

// Length of the last frame in seconds. Without a timer it is 0, and the amounts earned or lost by
// time then stand still.
float frameTime()
{
    auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

// NaN becomes the lower bound. Without that test it would fail both comparisons and come out
// unchanged, and would then spread into the score.
float clampUnit(float v, float low, float high)
{
    if (std::isnan(v)) return low;
    return v < low ? low : (v > high ? high : v);
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5) alone would
// give -2.
int32_t roundHalfAway(float v) { return toInt(v < 0.0f ? std::ceil(v - 0.5f) : std::floor(v + 0.5f)); }

void playCue(const char* cue)
{
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->playSound(cue);
}

// The format must take exactly one int. Text beyond 63 characters is cut.
void setHudText(IScriptEnvironment* hud, const char* name, const char* format, int32_t value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    setText(hud, name, text);
}

// The bonus line of the HUD: a message that grows and, for a points bonus,
// pays when its animation ends.
void showBonus(tBrevoldTrackScoringRecord* s, IScriptEnvironment* hud, const char* reference, int32_t shown,
               float bonus, int32_t moves)
{
    char text[128];
    std::snprintf(text, sizeof(text), localisedFormat(reference, "d"), shown);
    setText(hud, "scoreBonus", text);
    setFloat(hud, "scoreBonusScale", 0.0f);
    setInt(hud, "bonusScoreMoveIsEnabled", moves);
    // A value above 0 is paid into the score by stepHud when the animation ends. Callers pass -1
    // for a message that only informs and pays nothing.
    s->bonusScore = bonus;
}

// Books the pending points to the totals for each source and empties them. The score itself is
// left alone, so a caller that wants the points paid must add them first.
void movePendingToTotals(tBrevoldTrackScoringRecord* s)
{
    s->accumulatedDriftingScore += s->tmpDriftScores;
    s->accumulatedDraftingScore += s->tmpDraftScore;
    s->accumulatedItemScore += s->tmpItemScores;
    s->tmpDriftScores = s->tmpDraftScore = s->tmpItemScores = 0.0f;
}

// Throws the pending points away without booking them, as happens after a wall hit or when the car
// is replaced.
void dropPending(tBrevoldTrackScoringRecord* s) { s->tmpDriftScores = s->tmpDraftScore = s->tmpItemScores = 0.0f; }

// Counts the leading thresholds that the amount exceeds. It stops at the first one not exceeded,
// so the list must rise. With 100, 200 and 400, an amount of 250 gives 2 and exactly 200 gives 1;
// a null list gives 0.
int32_t countThresholds(float amount, const int32_t* thresholds, int32_t n)
{
    int32_t k = 0;
    while (thresholds && k < n && amount > float(thresholds[k])) ++k;
    return k;
}

// Picks the text from the source with the most pending points, so it has to run before
// movePendingToTotals empties them. Drift or items must be strictly ahead of both others; in all
// other cases the drafting list is used.
void chooseEncouragement(tBrevoldTrackScoringRecord* s, IScriptEnvironment* hud)
{
    const float drift = s->tmpDriftScores, items = s->tmpItemScores, draft = s->tmpDraftScore;
    const int32_t *thresholds, *ids;
    int32_t nThreshold, full;
    float amount;
    if (drift > items && drift > draft) {
        thresholds = s->encourageDriftScores, ids = s->encourageDriftTextIDs, nThreshold = s->nEncourageDriftText;
        amount = drift, full = 12;
    } else if (items > drift && items > draft) {
        thresholds = s->encourageItemScores, ids = s->encourageItemTextIDs, nThreshold = s->nEncourageItemText;
        amount = items, full = 12;
    } else {
        thresholds = s->encourageDraftScores, ids = s->encourageDraftTextIDs, nThreshold = s->nEncourageDraftText;
        amount = draft, full = 13;
    }
    const int32_t n = countThresholds(amount, thresholds, nThreshold);
    if (n == full) return;
    int32_t text = -1;
    // The highest threshold passed decides: with n = 2 it is the second text number. With n = 0
    // there is no text.
    if (n > 0 && ids) text = ids[n - 1];
    // The number comes from the record and is about to index two tables, so one outside them means
    // no text.
    if (text < -1 || text >= NUM_ENCOURAGE_TEXTS) text = -1;
    // Holds the last text whose showing time ran out, as stored by updateScore. A 3 after another
    // 3 becomes 13, after 13 or 14 it becomes 14, and after anything else it stays 3.
    const int32_t prev = s->prevEncourageTextIdx;
    // Kings and demolition men in a row become doubles, then triples.
    if (text == 3) text = prev == 3 ? 13 : (prev == 13 || prev == 14 ? 14 : 3);
    else if (text == 7) text = prev == 7 ? 15 : (prev == 15 || prev == 16 ? 16 : 7);
    else if (text == 12) text = prev == 12 ? 17 : (prev == 17 || prev == 18 ? 18 : 12);
    s->currEncourageTextIdx = text;
    // Only a bonus that pays delays the text. 0 stands for no bonus, -1 for a message without
    // points.
    s->encourageTextTime = s->bonusScore != 0.0f && s->bonusScore != -1.0f ? ENCOURAGE_AFTER_BONUS : 0.0f;
    if (!hud || text < 0) return;
    static const char* const cues[NUM_ENCOURAGE_TEXTS] = {
        "cooldrift01", "cooldrift01", "cooldrift01", "cooldrift01", "item01", "item01", "item01", "item01",
        nullptr,       "wind01",      "wind01",      "wind01",      "wind01", "cooldrift02", "cooldrift03",
        "item02",      "item03",      "wind02",      "wind03"};
    if (cues[text]) playCue(cues[text]);
}

// Goes through what the car touches in this pass. A dynamic body is looked up in the item tables
// and counts once. Other objects with a geometry component count as wall, which costs points for
// as long as the contact lasts and drops the pending ones.
void stepContacts(tBrevoldTrackScoringRecord* s, float dt)
{
    s->carCollidedWithWall = 0;
    auto** contacts = static_cast<IObject**>(s->contactObjects);
    if (!contacts || s->nContactObjects <= 0) return;
    for (int32_t c = 0; c < s->nContactObjects; ++c) {
        IObject* object = contacts[c];
        IComponent* physics = object ? object->getComponent(OBJECT_PHYSICS_COMPONENT) : nullptr;
        if (!physics || physics->classId != ClassID::PHYSICS_GEOMETRY_COMPONENT) continue;
        auto* geometry = dynamic_cast<cNGeometryPysicsComponent*>(physics);
        if (geometry && geometry->isDynamic()) {
            if (!s->isItemScoreEnabled || !s->nItemInstances || !s->itemInstances || !s->itemTouched) continue;
            for (int32_t j = 0; j < s->nItem; ++j)
                for (int32_t k = 0; k < s->nItemInstances[j]; ++k) {
                    // The flags belong to the shared tables, so an item one car has hit no longer
                    // counts for the others either. They are reset only when the tables are built
                    // anew.
                    if (s->itemInstances[j][k] != object || s->itemTouched[j][k]) continue;
                    const float points = s->itemScores ? float(s->itemScores[j]) : 0.0f;
                    // With this flag an item is something to avoid, and its points come off the
                    // score at once. Otherwise they wait as pending points with the bonus
                    // included, and scoreTime starts again: 50 points at an itemBonus of 0.2
                    // become 60.
                    if (s->isDynamicItemsDecreaseScore) {
                        s->tmpCollisionScores += points;
                        s->score -= points;
                        movePendingToTotals(s);
                        s->collisionTime = 0.0f;
                    } else {
                        s->tmpItemScores += points * (1.0f + s->itemBonus);
                        s->scoreTime = 0.0f;
                    }
                    s->itemTouched[j][k] = true;
                }
            // In this mode item points go straight into the score. They are emptied here, so
            // payout, which runs later in the same pass, does not count them again.
            if (s->scoreModificationEnabled) {
                s->score += s->tmpItemScores;
                s->accumulatedItemScore += s->tmpItemScores;
                s->tmpItemScores = 0.0f;
            }
            continue;
        }
        s->carCollidedWithWall = 1;
        // A car that hardly moves pays nothing for leaning on a wall, though the contact is still
        // reported through carCollidedWithWall.
        if (s->scoringSpeed <= 0.01f || s->wallCollisionPenaltyDisabled) continue;
        // Drawn only while the running penalty is below 1, so that the outcome then holds for the
        // rest of the collision. With a chance of 30, draws from 31 to 99 make the wall cost
        // points; in sudden death it costs them whatever the draw.
        if (s->scoreModificationEnabled && s->tmpCollisionScores < 1.0f)
            s->collisionScoreEnabled = s->raceMode == RACE_TYPE_SUDDEN_DEATH ||
                                       s->chanceToGetScoreInPercentage < krvRand() % 100;
        // collisionScore is a rate per second: 100 over a frame of 0.02 s costs 2 points. Each
        // wall contact is charged on its own, so touching two walls costs twice as much.
        s->tmpCollisionScores += s->collisionScore * dt;
        if (!s->scoreModificationEnabled || s->collisionScoreEnabled) s->score -= s->collisionScore * dt;
        s->collisionTime = 0.0f;
        dropPending(s);
    }
}

// Pays the pending points once their whole-number sum has stayed the same for timeToGetScore.
// While a drift goes on, the sum keeps changing and restarts the clock; when the drift ends, the
// clock runs on and the sum is paid. force pays without the wait.
void payout(tBrevoldTrackScoringRecord* s, IScriptEnvironment* hud, float dt, bool force)
{
    const int32_t pending = toInt(s->tmpDriftScores + s->tmpDraftScore + s->tmpItemScores);
    // Less than one whole point is neither shown nor paid, but it stays pending and can still
    // grow.
    if (pending < 1) {
        s->tmpScore = 0;
        return;
    }
    if (pending != s->tmpScore) {
        s->tmpScore = pending;
        s->scoreTime = 0.0f;
        // A forced payout of a sum that has just changed is plain: the multiplier, the chance and
        // the bonuses belong to the steady case below.
        if (force) {
            s->score += float(pending);
            movePendingToTotals(s);
            s->tmpScore = 0;
        }
        return;
    }
    s->scoreTime += dt;
    if (s->scoreTime < s->timeToGetScore && !force) return;
    // Taken before the multiplier and the chance, so the moving number shows the points as they
    // were collected.
    s->movingScore = s->tmpScore;
    if (s->scoreModificationEnabled) {
        s->tmpScore = toInt(float(s->tmpScore) * s->scoreMultiplier);
        if (!(krvRand() % 100 < s->chanceToGetScoreInPercentage)) s->tmpScore = 0;
    }
    s->bonusScore = 0.0f;
    // At most one bonus is given, in the order drift, items, drafting. It is not added to the
    // score here, because stepHud pays it when the message has finished growing, which is why it
    // needs a HUD. 200 drift points at a driftBonus of 0.25 announce and later pay 50.
    if (hud) {
        float bonus = 0.0f;
        if (s->driftBonus > 0.0f) {
            bonus = s->driftBonus * s->tmpDriftScores;
            showBonus(s, hud, "+%d Drift Bonus", roundHalfAway(bonus), bonus, 1);
            s->tmpDriftScores += bonus;
        } else if (s->itemBonus > 0.0f) {
            bonus = s->itemBonus * s->tmpItemScores;
            showBonus(s, hud, "+%d Object Bonus", roundHalfAway(bonus), bonus, 1);
        } else if (s->draftBonus > 0.0f) {
            bonus = s->draftBonus * s->tmpDraftScore;
            showBonus(s, hud, "+%d Draft Bonus", roundHalfAway(bonus), bonus, 1);
        }
    }
    s->score += float(s->tmpScore);
    // Has to stand between the payment and movePendingToTotals, since it compares the pending
    // amounts that the latter sets to zero.
    chooseEncouragement(s, hud);
    movePendingToTotals(s);
    s->tmpScore = 0;
    s->scoreTime = 0.0f;
}

// Makes nitro out of score. Pressing the key with more points than pointsNeededToChargeNitro opens
// canUseNitro. It stays open while the key is held, even below that mark, and closes when the
// score runs out or the key is up with too few points. The resulting level is handed to the car's
// effect data.
void stepNitro(tBrevoldTrackScoringRecord* s, IScriptEnvironment* hud, float gain, float dt)
{
    void* effect = s->carEffectScriptData;
    const float key = getMemberFloat(EFFECT_STRUCT, effect, "nitroKey");
    const bool keyDown = key == 1.0f;
    // Half the needed points give 0.5, and more than needed stays at 1. A need of zero or less
    // would spoil the division, so any score above 0 then counts as full.
    float level = s->pointsNeededToChargeNitro > 0 ? clampUnit(s->score / float(s->pointsNeededToChargeNitro), 0.0f, 1.0f)
                                                   : (s->score > 0.0f ? 1.0f : 0.0f);
    // Announced once for each stretch of speed: the flag is cleared here, and updateScore sets it
    // again when the car gains nothing from its speed.
    if (hud && s->speedBonus > 0.0f && gain > 0.0f && s->speedScoreBonusDisabled != 0.0f) {
        showBonus(s, hud, "+%d%% Speed Bonus Activated", roundHalfAway(s->speedBonus * 100.0f), -1.0f, 0);
        s->speedScoreBonusDisabled = 0.0f;
    }
    if (toInt(s->score) <= s->pointsNeededToChargeNitro && !keyDown) {
        level = 0.0f;
        s->canUseNitro = 0;
    } else if (toInt(s->score) > s->pointsNeededToChargeNitro && s->prevNitroKey == 0.0f && keyDown) {
        s->canUseNitro = 1;
        // The price is due only if the effect data reports that nitro was used. The mark is
        // cleared right after, so the same use is not charged twice.
        if (getMemberInt(EFFECT_STRUCT, effect, "nitroUsed") == 1) s->score -= float(s->nitroPrice);
        setMemberInt(EFFECT_STRUCT, effect, "nitroUsed", 0);
        s->nitroScoreBonusDisabled = 0.0f;
    }
    if (keyDown && s->canUseNitro) {
        // nitroUseBonus scales the drain. 1 is the full rate; 0.8 makes nitro a fifth cheaper and
        // is announced as +20%.
        s->score -= s->nitroDecreaseFactor * s->nitroUseBonus * dt;
        if (hud && s->nitroUseBonus != 1.0f && s->nitroScoreBonusDisabled == 0.0f) {
            showBonus(s, hud, "+%d%% Nitro Bonus Activated", roundHalfAway((1.0f - s->nitroUseBonus) * 100.0f), -1.0f, 0);
            s->nitroScoreBonusDisabled = 1.0f;
        }
    }
    // Also catches the wall and replacement penalties taken earlier in the pass, since those are
    // subtracted without a lower limit.
    if (s->score < 0.0f) {
        s->score = 0.0f;
        s->canUseNitro = 0;
    }
    if (!s->canUseNitro && !(toInt(s->score) > s->pointsNeededToChargeNitro)) level = 0.0f;
    setMemberFloat(EFFECT_STRUCT, effect, "nitroLevel", level);
    s->prevNitroKey = key;
}

void setColor(IScriptEnvironment* hud, const float (&color)[3])
{
    if (auto* at = optionalField<float[3]>(hud, "scoreTextColor")) std::memcpy(*at, color, sizeof(color));
}

// The score part of the HUD.
void stepHud(tBrevoldTrackScoringRecord* s, IScriptEnvironment* hud, float previousScore, bool draftGrew, float dt)
{
    setHudText(hud, "totalScore", "%d", toInt(s->score));
    // previousScore dates from the start of the pass, so the flash starts as the total climbs past
    // this mark and does not repeat while it stays above.
    if (previousScore < 1000.0f && s->score > 999.0f) s->totalScoreFlashTime = 0.5f;
    if (s->totalScoreFlashTime > 0.0f) {
        s->totalScoreFlashTime -= dt;
        const float t = s->totalScoreFlashTime > 0.0f ? s->totalScoreFlashTime : 0.0f;
        // A triangle over half a second: the scale is 1 at t = 0.5, 1.5 at t = 0.25 and 1 again at
        // t = 0.
        setFloat(hud, "totalScoreScale", 1.0f + std::fabs(std::fabs(0.5f - 2.0f * t) - 0.5f));
    }

    // Fades in or out within two thirds of a second. The text is emptied only once it is fully
    // faded, so that it does not vanish at the first pass without drafting.
    float visibility = getFloat(hud, "draftingTextVisibility") + (draftGrew ? 1.5f : -1.5f) * dt;
    visibility = clampUnit(visibility, 0.0f, 1.0f);
    setFloat(hud, "draftingTextVisibility", visibility);
    if (draftGrew) setText(hud, "scoreDrafting", localised("Drafting!"));
    else if (visibility <= 0.0f) setText(hud, "scoreDrafting", "");

    setFloat(hud, "encourageTextVisibleTime", s->encourageTextTime);
    float scale = 1.0f;
    // Knockout points take the place of the pending score on the display and are paid here after
    // they have been shown long enough. updateScore advances their clock.
    if (s->tmpKnockoutScore != 0.0f) {
        setHudText(hud, "scorePlus", "%d", toInt(s->tmpKnockoutScore));
        setText(hud, "scoreMinus", "");
        if (s->knockoutScoreTime > s->timeToGetScore) {
            s->score += s->tmpKnockoutScore;
            s->movingScore = toInt(s->tmpKnockoutScore);
            s->tmpKnockoutScore = 0.0f;
            s->knockoutScoreTime = 0.0f;
        }
    } else if (s->tmpScore > 0) {
        setHudText(hud, "scorePlus", "%d", s->tmpScore);
        setText(hud, "scoreMinus", "");
    } else if (s->tmpScore < 0) {
        setHudText(hud, "scoreMinus", "-%d", -s->tmpScore);
        setText(hud, "scorePlus", "");
    } else {
        setText(hud, "scorePlus", "");
        setText(hud, "scoreMinus", "");
    }
    const float T = s->timeToGetScore;
    const float timer = s->tmpScore < 0 ? s->collisionTime : s->scoreTime;
    // Pulses in the second half of the wait. With T = 2 the scale is 1 at 1 s, 1.5 at 1.5 s and
    // back to 1 at 2 s, just as the points are due.
    if (s->tmpScore != 0 && T > 0.0f && timer > T * 0.5f)
        scale += std::fabs(std::fabs(0.5f - 2.0f * (timer - T * 0.5f) / T) - 0.5f);
    setFloat(hud, "scoreScale", scale);

    if (s->movingScore > 0) setHudText(hud, "movingScorePlus", "+%d", s->movingScore);
    else if (s->movingScore < 0) setHudText(hud, "movingScoreMinus", "-%d", -s->movingScore);
    // A signal for a single pass, cleared once the HUD has taken it, so that the same points do
    // not fly off twice.
    s->movingScore = 0;

    char* bonusText = getText(hud, "scoreBonus");
    if (bonusText && bonusText[0]) {
        float bonusScale = getFloat(hud, "scoreBonusScale");
        if (bonusScale >= BONUS_SCALE_END) {
            // This is where a points bonus reaches the score. The -1 of a message without points
            // fails the test. Emptying the text afterwards marks the animation as over, so the
            // bonus is paid once.
            if (s->bonusScore > 0.0f) s->score += s->bonusScore;
            s->bonusScore = 0.0f;
            bonusText[0] = '\0';
            setFloat(hud, "scoreBonusScale", 0.0f);
        } else {
            // Slower up to scale 1 and faster beyond it: 1 / 1.5 plus 1 / 2.2 makes about 1.1 s
            // for the whole animation.
            bonusScale += (bonusScale < 1.0f ? 1.5f : 2.2f) * dt;
            setFloat(hud, "scoreBonusScale", bonusScale > BONUS_SCALE_END ? BONUS_SCALE_END : bonusScale);
        }
    }

    const int32_t text = s->currEncourageTextIdx;
    if (text < 0 || text >= NUM_ENCOURAGE_TEXTS) {
        setText(hud, "encourageText", "");
    } else if (s->encourageTextTime >= 0.0f) {
        setText(hud, "encourageText", localised(encourageTexts[text]));
        // The text stays fully visible until its last second and then fades: with a show time of 3
        // and the clock at 2.4 the visibility is 0.6.
        const float left = s->encourageTextShowTime - s->encourageTextTime;
        setFloat(hud, "encourageTextVisible", clampUnit(left, 0.0f, 1.0f));
    }

    const float key = getMemberFloat(EFFECT_STRUCT, s->carEffectScriptData, "nitroKey");
    if (key == 1.0f && s->canUseNitro) {
        s->nitroUsed = 1;
        s->scoreFlashTime += 2.0f * dt;
        if (s->scoreFlashTime > 2.0f) s->scoreFlashTime = 0.0f;
        // scoreFlashTime runs from 0 to 2 within a second, so green goes from 1 to 0 and back and
        // the score swings between yellow and red. The return below keeps the hint and the normal
        // colour out of this.
        const float color[3] = {1.0f, std::fabs(1.0f - s->scoreFlashTime), 0.0f};
        setColor(hud, color);
        return;
    }
    char hint[128];
    const char* keyName = s->nitroKeyCode < NO_KEY_NAME_FROM ? IInput::getKeyName(uint16_t(s->nitroKeyCode)) : nullptr;
    std::snprintf(hint, sizeof(hint), localisedFormat("Hold '%s' to use nitro!", "s"), keyName ? keyName : "");
    uint32_t infoSize = 0;
    char* info = getText(hud, "infoText", &infoSize);
    if (info) {
        // The hint appears only on an empty line and only until nitro has been used once. It is
        // removed only if the line still holds exactly this hint, so other messages are left
        // alone.
        if (s->score > 1000.0f && !s->nitroUsed) {
            if (!info[0]) setText(hud, "infoText", hint);
        } else if (std::strcmp(info, hint) == 0) {
            info[0] = '\0';
        }
    }
    // Each pointer addresses the red field of a band, and the next two floats are read as green
    // and blue. The three fields of a band must therefore stay side by side, in that order, in the
    // record.
    const float* band = s->score > 2000.0f ? &s->scoreColor_above2000_r
                        : s->score > 1000.0f ? &s->scoreColor_1000to2000_r
                                             : &s->scoreColor_below1000_r;
    const float color[3] = {band[0], band[1], band[2]};
    setColor(hud, color);
}

} // namespace

int32_t cBrevoldTrackScoringScript::getBlocker(uint32_t)
{
    KLOG_ERR(MODULE_GAME, "cBrevoldTrackScoringScript::getBlocker", "ASSERT FAILED %s:%d", SOURCE_NAME, __LINE__);
    return 4;
}

int32_t cBrevoldTrackScoringScript::getDependent(uint32_t)
{
    KLOG_ERR(MODULE_GAME, "cBrevoldTrackScoringScript::getDependent", "ASSERT FAILED %s:%d", SOURCE_NAME, __LINE__);
    return 4;
}

// Returns null for a null environment or one without the scoring struct. The entry points below
// test for that and then do nothing.
tBrevoldTrackScoringRecord* cBrevoldTrackScoringScript::getRecord(IScriptEnvironment* environment)
{
    if (!environment) return nullptr;
    return optionalField<tBrevoldTrackScoringRecord>(environment,
                                                     cBrevoldTrackScoringScriptNativeStructDescription::STRUCT_NAME);
}

uint32_t cBrevoldTrackScoringScript::getUseCount() { return itemTables().useCount; }

// Makes the environment with its record inside. The record is zeroed and then the factors that
// mean "no change" at 1 are set: with nitroUseBonus left at 0, nitro would drain nothing. If the
// record is missing, the environment is still returned.
IScriptEnvironment* cBrevoldTrackScoringScript::createEnvironment()
{
    static const char* method = "cBrevoldTrackScoringScript::createEnvironment";
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, method, environment != NULL)) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackScoringScriptNativeStructDescription::STRUCT_NAME);
    tBrevoldTrackScoringRecord* s = getRecord(environment);
    if (!KCHECK(MODULE_GAME, method, s != NULL)) return environment;
    std::memset(s, 0, sizeof(*s));
    s->runOutScroreDecreaseModifier = 1.0f;
    s->knockoutLapScoreModifier = 1.0f;
    s->nitroUseBonus = 1.0f;
    return environment;
}

void cBrevoldTrackScoringScript::destroyEnvironment(IScriptEnvironment* environment) { releaseKernelObject(environment); }

// Loads score.ini into the record before the item tables are looked at, because buildItemTables
// reads the item count and names from it. Only the first car builds the tables; the others share
// them.
void cBrevoldTrackScoringScript::init(IScriptEnvironment* environment)
{
    tBrevoldTrackScoringRecord* s = getRecord(environment);
    if (!s) return;
    s->currEncourageTextIdx = s->prevEncourageTextIdx = -1;
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        s->configResource = loader->load("ini\\score.ini");
        if (s->configResource) {
            s->configResource->setBase(environment);
            s->configResource->load();
        }
    }
    tItemTables& t = itemTables();
    if (!t.built) buildItemTables(s);
    // These lead into the shared tables and hold until the last car's exit clears them.
    s->nItemInstances = t.counts.data();
    s->itemInstances = t.lists.data();
    s->itemTouched = t.flags.data();
    // The tables are built for the item types of the first car; later cars read no more than that.
    if (s->nItem > int32_t(t.counts.size())) s->nItem = int32_t(t.counts.size());
    ++t.useCount;
}

// The regular entry for each pass, which rests while the race is paused, finished or in its flying
// start. callFunction does not test for these, so a payout can be forced even then.
void cBrevoldTrackScoringScript::step(IScriptEnvironment* environment)
{
    tBrevoldTrackScoringRecord* s = getRecord(environment);
    if (!s || s->paused || s->finished || s->flyingStart) return;
    updateScore(environment, nullptr);
}

// Returns 1 for updateScore and 0 for any other name. The text is passed on, and "f" there forces
// the payout.
int32_t cBrevoldTrackScoringScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    if (!name || std::strcmp(name, "updateScore") != 0) return 0;
    updateScore(environment, text);
    return 1;
}

// Undoes init and frees the lists of the record. It must run once for each init: a second run
// would lower the shared count again and could clear tables that another car still points into.
void cBrevoldTrackScoringScript::exit(IScriptEnvironment* environment)
{
    tBrevoldTrackScoringRecord* s = getRecord(environment);
    if (!s) return;
    if (s->configResource) {
        s->configResource->removeBase(environment);
        releaseKernelObject(s->configResource);
        s->configResource = nullptr;
    }
    // The names are freed with delete[] and the lists around them with std::free, so whatever
    // fills them has to allocate them in the same way. The names go first, as they are reached
    // through their list.
    if (s->itemNames)
        for (int32_t j = 0; j < s->nItem; ++j) delete[] s->itemNames[j];
    for (void** list : {reinterpret_cast<void**>(&s->itemNames), reinterpret_cast<void**>(&s->itemScores),
                        reinterpret_cast<void**>(&s->encourageDriftScores), reinterpret_cast<void**>(&s->encourageDriftTextIDs),
                        reinterpret_cast<void**>(&s->encourageDraftScores), reinterpret_cast<void**>(&s->encourageDraftTextIDs),
                        reinterpret_cast<void**>(&s->encourageItemScores), reinterpret_cast<void**>(&s->encourageItemTextIDs)}) {
        std::free(*list);
        *list = nullptr;
    }
    s->nItem = s->nEncourageDriftText = s->nEncourageDraftText = s->nEncourageItemText = 0;
    s->nItemInstances = nullptr;
    s->itemInstances = nullptr;
    s->itemTouched = nullptr;
    tItemTables& t = itemTables();
    // The test keeps the unsigned count from wrapping round below zero.
    if (t.useCount > 0 && --t.useCount == 0) t.clear();
}

// One scoring pass. Penalties and resets come first, then gains and contacts, then the payout,
// nitro and the limits, and the HUD last, so that it shows the state this pass ends with.
void cBrevoldTrackScoringScript::updateScore(IScriptEnvironment* environment, const char* text)
{
    tBrevoldTrackScoringRecord* s = getRecord(environment);
    if (!s) return;
    const float dt = frameTime();
    const bool force = text && std::strcmp(text, "f") == 0;
    auto* hud = static_cast<IScriptEnvironment*>(s->hudEnvironmnet);
    const float previousScore = s->score;
    bool draftGrew = false;

    // The penalty leaves the score at once; its copy in tmpCollisionScores is what the HUD shows
    // as a minus. The flag is cleared near the end, so one replacement costs once.
    if (s->carReplaced) {
        s->tmpCollisionScores += s->minusPointsForReplace;
        s->score -= s->minusPointsForReplace;
        dropPending(s);
        s->tmpScore = 0;
    }
    // Forgets pending points and clocks, but keeps the score itself.
    if (s->environmentLoaded == 1) {
        dropPending(s);
        s->tmpCollisionScores = s->tmpKnockoutScore = 0.0f;
        s->scoreTime = s->collisionTime = s->knockoutScoreTime = 0.0f;
        s->tmpScore = s->movingScore = 0;
        s->environmentLoaded = 0;
    }
    IScriptEnvironment* car = static_cast<IScriptEnvironment*>(
        getMemberPointer(EFFECT_STRUCT, s->carEffectScriptData, "carControlScriptEnvironment"));
    // Without the car's record the car counts as driving (a scoring test or a bare car).
    const bool haveControl = car ? getInt(car, "haveControl") != 0 : true;
    // While the player has no control nothing is earned, charged or timed; only the limits and the
    // HUD below still run.
    if (haveControl) {
        if (s->tmpKnockoutScore != 0.0f) {
            // With a HUD the knockout points are shown first and paid by stepHud. Without one
            // there is nothing to wait for, so they are paid at once.
            if (hud) {
                if (s->knockoutScoreTime == 0.0f)
                    showBonus(s, hud, "+%d%% Knock Out Lap Score", roundHalfAway(s->knockoutLapScoreModifier * 100.0f),
                              -1.0f, 0);
                s->knockoutScoreTime += dt;
            } else {
                s->score += s->tmpKnockoutScore;
                s->tmpKnockoutScore = 0.0f;
            }
        }
        s->speedStart = SPEED_START;
        const float c = clampUnit(s->scoringSpeed, SPEED_START, 1.0f);
        // Stretches the speeds from SPEED_START to 1 over the range 0 to 1. If SPEED_START were
        // 0.5, a speed of 0.75 would earn half of speedScore per second.
        const float gain = (c - SPEED_START) / (1.0f - SPEED_START) * s->speedScore * dt;
        if (gain == 0.0f) s->speedScoreBonusDisabled = 1.0f;
        if (s->isSpeedScoreEnabled) s->score += (s->speedBonus + 1.0f) * gain;
        if (s->isDriftScoreEnabled) s->tmpDriftScores += s->driftScore * clampUnit(s->scoringDrift, 0.0f, 1.0f) * dt * 1.3f;
        if (s->isDraftScoreEnabled) {
            // The speed gain is already this pass's share of a second: taking
            // the frame time in once more would make drafting pay by the frame
            // rate, a few points a second at sixty frames.
            const float add = (s->draftBonus + 1.0f) * clampUnit(s->scoringDraft, 0.0f, 1.0f) * s->draftingScore * gain;
            s->tmpDraftScore += add;
            draftGrew = add > 0.0f;
        }
        stepContacts(s, dt);
        // The clock moves on before payout can choose a new text, so that one starts from its own
        // first value. A text whose time is up becomes the previous one, from which doubles and
        // triples are made.
        if (s->currEncourageTextIdx >= 0) {
            s->encourageTextTime += dt;
            if (s->encourageTextTime >= s->encourageTextShowTime) {
                s->prevEncourageTextIdx = s->currEncourageTextIdx;
                s->currEncourageTextIdx = -1;
                s->encourageTextTime = 0.0f;
            }
        }
        // Pending points are not paid while a penalty of a point or more is showing. The score has
        // already been charged, so what runs here is only the display, which ends once no hit has
        // restarted collisionTime for timeToGetScore.
        if (s->tmpCollisionScores < 1.0f) {
            payout(s, hud, dt, force);
        } else {
            s->tmpScore = -toInt(s->tmpCollisionScores);
            s->collisionTime += dt;
            if (s->collisionTime >= s->timeToGetScore) {
                s->movingScore = s->tmpScore;
                s->tmpCollisionScores = 0.0f;
                s->collisionTime = 0.0f;
            }
            if (force) {
                movePendingToTotals(s);
                s->tmpScore = 0;
            }
        }
        stepNitro(s, hud, gain, dt);
    }
    if (s->score > MAX_SCORE) s->score = MAX_SCORE;
    // NaN fails the comparison with MAX_SCORE, so it needs a test of its own; otherwise it would
    // stay in the score through all later sums.
    if (std::isnan(s->score)) s->score = 0.0f;
    s->carReplaced = 0;
    if (hud) stepHud(s, hud, previousScore, draftGrew, dt);
}
