/*
 * Decides, step by step during a race, which achievements the player has earned, and queues them
 * for the award screen. Each pass of step gathers the car, loop and scoring data into one tRace,
 * which the rule functions read; other scripts' fields are found by name, and a missing one reads
 * as zero. A rule that holds calls grant, which marks the achievement in the profile and appends
 * its number to the queue in the script's record. Counts that run across races live in the
 * profile's achievement status, those within one race in the record. The environment must come
 * from createEnvironment before init, because init frees the queue pointer it finds.
 */
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "game/brevoldtrack/hud/brevoldtrackawardscreen.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/common/optionalfield.h"
#include "implementation/base/icomponent.h"
#include "implementation/base/igraph.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "network/steam.h"
#include "physics/physx/ngeometryphysicscomponent.h"
#include "platform/math/vectormath.h"
#include "script/nativestructcontainer.h"

namespace {

const char* const CAR_CONTROL_STRUCT = cBrevoldTrackCarControlScriptNativeStruct::STRUCT_NAME;
const char* const SUMMARY_STRUCT = cBrevoldTrackSummaryScreenScriptNativeStructDescription::STRUCT_NAME;
constexpr int32_t CAR_CAMERA_RUNNING = 2;
constexpr uint32_t FINAL_ACHIEVEMENT = 29;
// One bit for each of the 15 cars, bits 0 to 14; a change in the number of cars has to change this
// mask too.
constexpr uint32_t ALL_CARS_WON = 0x7FFF;
// Bits 1 and 3 to 23 are set, bits 0 and 2 are clear. The status is compared for equality with
// this mask.
constexpr uint32_t ALL_LOBBY_RACES = 0xFFFFFA;
constexpr int32_t WINS_IN_A_ROW = 5;
constexpr int32_t LAST_PLACES_IN_A_ROW = 10;
constexpr int32_t WALL_HITS = 500;
constexpr int32_t ENCOURAGE_TEXTS = 100;
constexpr int32_t TEXTS_IN_A_ROW = 3;
// The cosine of about 143 degrees: the car must point within about 37 degrees of straight against
// the route.
constexpr float REVERSE_COSINE = -0.8f;

// One field of another script's data, found by name: scripts never share
// their layouts, only their descriptions.
struct tField {
    // Points into the other script's own data, so a field is valid only as long as that data is;
    // it is built afresh where it is needed and not stored. Null means the field was not found.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool isFloat = false;

    explicit operator bool() const { return data != nullptr; }
    // Reads the first four bytes as a float or an int32. A missing or shorter field gives 0, so a
    // caller for whom 0 has a meaning must test the field itself first. A double holds any int32
    // exactly.
    double number() const
    {
        if (!data || size < 4) return 0.0;
        if (isFloat) {
            float v;
            std::memcpy(&v, data, 4);
            return v;
        }
        int32_t v;
        std::memcpy(&v, data, 4);
        return v;
    }
    // Drops the fraction: a float field of 0.9 gives 0.
    int32_t integer() const { return int32_t(number()); }
    void* pointer(uint32_t index = 0) const
    {
        // With 8-byte pointers a 40-byte field gives indices 0 to 4; index 5 would need 48 bytes
        // and returns null.
        if (!data || size < (index + 1) * sizeof(void*)) return nullptr;
        void* p;
        std::memcpy(&p, data + index * sizeof(void*), sizeof p);
        return p;
    }
};

tField environmentField(IScriptEnvironment* environment, const char* name)
{
    tField field;
    if (!environment) return field;
    // A rule names its field and decides how it is read (a number, a table of
    // pointers), so no typed accessor fits: the field is viewed raw, and every
    // read of it is bounded by its own size.
    field.data = static_cast<const uint8_t*>(environment->getParameter(name));
    field.size = field.data ? environment->getParameterSize(name) : 0;
    field.isFloat = environment->getParameterType(name) == SCRIPT_PARAMETER_FLOAT;
    return field;
}

// Searches the described members for the name and views that part of the record. A null record, an
// unregistered struct and an unknown name give the same empty field, so callers can pass a null
// car or summary straight in.
tField recordField(const char* structName, const void* record, const char* name)
{
    tField field;
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* description = structs && record ? structs->getStruct(structName) : nullptr;
    if (!description) return field;
    for (uint16_t m = 0; m < description->getNMember(); ++m) {
        if (std::strcmp(description->getMemberName(m), name) != 0) continue;
        field.data = static_cast<const uint8_t*>(record) + description->getMemberOffset(m);
        field.size = description->getMemberSize(m);
        const char* type = description->getMemberType(m);
        // The type is plain text here, so only exactly "float" is read as one; other types are
        // read as int32.
        field.isFloat = type && std::strcmp(type, "float") == 0;
        return field;
    }
    return field;
}

bool nameContains(IObject* object, const char* part)
{
    const char* name = object ? object->getObjectName() : nullptr;
    return name && std::strstr(name, part);
}

// What one step looks at.
struct tRace {
    // The script's persistent record. The rest of tRace is rebuilt in each pass, so anything a
    // rule must remember until the next step goes in here or in the profile.
    tBrevoldTrackAchievementScriptRecord* s;
    cBrevoldTrackProfile* profile;
    const void* car;
    IScriptEnvironment* loop;
    IScriptEnvironment* scoring;
    bool finished;
    bool resultsWritten;
    // Stays false until resultsWritten is true, so a rule that needs finished and won waits for
    // the results even when the car is already over the line.
    bool won;

    tField carField(const char* name) const { return recordField(CAR_CONTROL_STRUCT, car, name); }
    double scoring_(const char* name) const { return environmentField(scoring, name).number(); }
    bool earned(uint32_t number) const { return profile->getAchievementStatus(uint8_t(number)) == ACHIEVEMENT_EARNED; }
    int32_t status(uint32_t number) const { return profile->getAchievementStatus(uint8_t(number)); }

    // The objects the car touches this step, whether the record holds them
    // inline or through a pointer; the count never passes what is there.
    uint32_t nContact() const
    {
        tField objects = carField("contactObjects");
        int32_t n = carField("nContactObjets").integer();
        if (!objects || n <= 0) return 0;
        // A field larger than one pointer is an inline array, and the count is cut to its
        // capacity: with 8-byte pointers, 64 bytes hold 8, so a count of 10 becomes 8. A field of
        // just one pointer is taken as the address of a list, and the count is returned as given.
        const uint32_t inlineCapacity = objects.size / sizeof(void*);
        if (inlineCapacity > 1 && uint32_t(n) > inlineCapacity) return inlineCapacity;
        return uint32_t(n);
    }
    // Expects i below nContact(). The size test has to agree with the one there, or an inline
    // array would be read as a list address.
    IObject* contact(uint32_t i) const
    {
        tField objects = carField("contactObjects");
        if (objects.size > sizeof(void*)) return static_cast<IObject*>(objects.pointer(i));
        auto** list = static_cast<IObject**>(objects.pointer());
        return list ? list[i] : nullptr;
    }
};

bool isStaticObstacle(IObject* object)
{
    // Ground contact must not count as hitting a wall, though the ground may pass the geometry
    // test below as well.
    if (!object || nameContains(object, "coll_ground")) return false;
    IComponent* physics = object->getComponent(0);
    // Only component 0 is looked at; an object whose first component is not physics geometry is no
    // obstacle.
    if (!physics || physics->classId != ClassID::PHYSICS_GEOMETRY_COMPONENT) return false;
    auto* geometry = dynamic_cast<cNGeometryPysicsComponent*>(physics);
    return geometry && !geometry->isDynamic();
}

bool isRoadsideObject(IObject* object)
{
    for (const char* part : {"post.", "simblock.", "car_", "garbcont.", "woobox."})
        if (nameContains(object, part)) return true;
    return false;
}

// The common end of the rules for a won race; extra carries the rule's own condition. The earned
// test keeps an achievement from being granted and queued a second time.
void finishedWin(const tRace& r, uint32_t number, bool extra = true)
{
    if (r.earned(number)) return;
    if (r.finished && r.won && extra) cBrevoldTrackAchievementScript::grant(r.s, number);
}

// step saves the finish state before it runs the rules, so this holds whenever the car has
// finished; the check guards that order.
bool finishStateTaken(const tRace& r)
{
    const tBrevoldTrackAchievementScriptRecord* stmp = r.s;
    return KCHECK(MODULE_GAME, "cBrevoldTrackAchievementScript::step", stmp->carFinishedStateSaved != 0);
}

// The status is a bit mask of the cars that have won, not a count. With 0x3FFF stored, a win with
// car 14 sets bit 14 and gives 0x7FFF, which grants it; a repeat win with the same car changes
// nothing.
void checkPerfectionist(const tRace& r)
{
    const uint32_t number = 4;
    if (r.earned(number) || !r.finished || !r.won) return;
    // Keeps the shift valid and the mask within the 15 bits that ALL_CARS_WON compares.
    if (r.s->carID < 0 || r.s->carID >= int32_t(NUM_BREVOLDTRACK_CARS)) return;
    const uint32_t status = uint32_t(r.status(number)) | (1u << r.s->carID);
    r.profile->setAchievementStatus(number, int32_t(status));
    if (status == ALL_CARS_WON) cBrevoldTrackAchievementScript::grant(r.s, number);
}

void checkAllRaces(const tRace& r, uint32_t number, bool gold)
{
    if (r.earned(number) || !r.finished || !r.won) return;
    // Races 0 to 2 are left out, so 35 races count. The profile already holds the race just won,
    // because won is not set before the results are written.
    for (uint32_t race = 3; race < NUM_CAMPAIGN_RACES; ++race) {
        const bool ok = gold ? r.profile->getCampaignRaceTrophy(uint8_t(race)) == 3
                             : r.profile->getCampaignRaceCompleted(uint8_t(race));
        if (!ok) return;
    }
    cBrevoldTrackAchievementScript::grant(r.s, number);
}

// 11-14: contacts are collected before the finish and judged at it.
void checkContacts(const tRace& r)
{
    tBrevoldTrackAchievementScriptRecord* s = r.s;
    if (!r.finished) {
        for (uint32_t i = 0; i < r.nContact(); ++i) {
            IObject* object = r.contact(i);
            if (!object) continue;
            if (isStaticObstacle(object)) s->carHitTheWall = 1;
            if (nameContains(object, "car_")) {
                s->carHitOtherCar = 1;
                bool known = false;
                IObject** empty = nullptr;
                // The slots hold distinct cars: one touched again is found as known, and once the
                // slots are full a further car is dropped. The pointers are only compared, never
                // followed.
                for (IObject*& slot : s->carHitOtherCarObj) {
                    if (slot == object) known = true;
                    if (!slot && !empty) empty = &slot;
                }
                if (!known && empty) *empty = object;
            }
            if (isRoadsideObject(object)) s->carHitObject = 1;
        }
        // Nothing is judged before the finish, and contacts after it no longer change the flags.
        return;
    }
    finishedWin(r, 11, !s->carHitTheWall);
    finishedWin(r, 12, !s->carHitOtherCar);
    int32_t nTouched = 0;
    for (IObject* slot : s->carHitOtherCarObj)
        if (slot) ++nTouched;
    // The player's own car is not counted: with six players, five different cars must have been
    // touched.
    finishedWin(r, 13, nTouched >= s->nPlayer - 1);
    finishedWin(r, 14, !s->carHitObject);
}

// A run of wins that the profile counts across races.
void checkWinsInARow(const tRace& r, uint32_t number)
{
    // Without the wait for the results, a step between the finish and the results would see won as
    // false and reset the run to 0. The earned test also keeps the count from overwriting the
    // earned mark.
    if (r.earned(number) || !r.finished || !r.resultsWritten) return;
    // With 4 stored, a win gives 5 and grants; any other result starts again from 0.
    const int32_t status = r.won ? r.status(number) + 1 : 0;
    r.profile->setAchievementStatus(uint8_t(number), status);
    if (status == WINS_IN_A_ROW) cBrevoldTrackAchievementScript::grant(r.s, number);
}

void checkLastGuy(const tRace& r)
{
    const uint32_t number = 16;
    if (r.earned(number) || !r.finished || !r.resultsWritten) return;
    const tField summary = environmentField(r.loop, "summaryScreenData");
    const void* data = summary.pointer();
    // The entries stand in finishing order and id 0 is the player, so the player is last when the
    // last entry holds 0.
    const int32_t nEntry = recordField(SUMMARY_STRUCT, data, "nPlayerEntry").integer();
    const tField ids = recordField(SUMMARY_STRUCT, data, "playerIDs");
    bool last = false;
    // A single entry is no last place, and the ids must fit the field: six entries need 24 bytes.
    // If the summary can't be read, the run is reset like any result that is not last.
    if (nEntry > 1 && ids && uint32_t(nEntry) * 4 <= ids.size) {
        int32_t lastId;
        std::memcpy(&lastId, ids.data + (nEntry - 1) * 4, 4);
        last = lastId == 0;
    }
    const int32_t status = last ? r.status(number) + 1 : 0;
    r.profile->setAchievementStatus(number, status);
    if (status == LAST_PLACES_IN_A_ROW) cBrevoldTrackAchievementScript::grant(r.s, number);
}

void checkCueball(const tRace& r)
{
    const uint32_t number = 17;
    if (r.earned(number) || r.finished) return;
    bool wallContact = false;
    for (uint32_t i = 0; i < r.nContact(); ++i)
        if (nameContains(r.contact(i), "coll_side")) wallContact = true;
    // Counts the start of a contact, not its length: scraping along a side for three steps adds
    // one, and leaving it and touching it again adds another.
    if (wallContact && !r.s->carHaveWallContact) {
        const int32_t status = r.status(number) + 1;
        r.profile->setAchievementStatus(number, status);
        if (status == WALL_HITS) cBrevoldTrackAchievementScript::grant(r.s, number);
    }
    // Has to come after the comparison above, which needs the previous step's state.
    r.s->carHaveWallContact = wallContact ? 1 : 0;
}

// Needs neither a finish nor a win; the score counts as soon as it is reached. The fraction is
// dropped first, so 49999.9 is still below 50000, and a missing scoring environment reads as 0.
void checkScore(const tRace& r, uint32_t number, const char* field, int32_t threshold)
{
    if (r.earned(number)) return;
    if (int32_t(r.scoring_(field)) >= threshold) cBrevoldTrackAchievementScript::grant(r.s, number);
}

bool isOneOf(int32_t value, std::initializer_list<int32_t> set)
{
    for (int32_t v : set)
        if (v == value) return true;
    return false;
}

void checkEncourageTexts(const tRace& r)
{
    if (r.finished || !r.scoring) return;
    const int32_t index = environmentField(r.scoring, "currEncourageTextIdx").integer();
    const tField time = environmentField(r.scoring, "encourageTextTime");
    // A text counts only in a step where its time is exactly 0, so one whose time then runs on is
    // counted once. The test of the field itself matters, since a missing time would also read as
    // 0.
    if (index == -1 || !time || time.number() != 0.0) return;

    // Kept in the profile, so texts from different races add up to ENCOURAGE_TEXTS.
    auto counted = [&r](uint32_t number, bool matches) {
        if (r.earned(number) || !matches) return;
        const int32_t status = r.status(number) + 1;
        r.profile->setAchievementStatus(uint8_t(number), status);
        if (status == ENCOURAGE_TEXTS) cBrevoldTrackAchievementScript::grant(r.s, number);
    };
    counted(21, isOneOf(index, {3, 14}));
    counted(22, isOneOf(index, {7, 15, 16}));

    // Kept in the script's record, not the profile, and broken by a text outside the set: indices
    // 3, 13, 14 give 1, 2, 3 and grant 23, while 3, 7, 14 give 1, 0, 1.
    auto streak = [&r](uint32_t number, int32_t& inARow, bool matches) {
        if (r.earned(number)) return;
        inARow = matches ? inARow + 1 : 0;
        if (inARow == TEXTS_IN_A_ROW) cBrevoldTrackAchievementScript::grant(r.s, number);
    };
    streak(23, r.s->nDriftKingInARow, isOneOf(index, {3, 13, 14}));
    streak(24, r.s->nDemolitionManInARow, isOneOf(index, {7, 15, 16}));
}

// Granted for keeping the nitro on for a full lap. The first step with nitro stores the lap and
// map point: started at point P on lap 1, it is earned at P on lap 2 if no step in between saw a
// nitro level of 0.
void checkAfterburner(const tRace& r)
{
    const uint32_t number = 25;
    if (r.earned(number) || r.finished) return;
    tBrevoldTrackAchievementScriptRecord* s = r.s;
    const double nitro = r.carField("nitroLevel").number();
    const int32_t laps = r.carField("laps").integer();
    void* point = r.carField("currentMapPoint").pointer();
    if (!s->playerUsingNitro) {
        if (nitro != 0.0) {
            s->playerUsingNitro = 1;
            s->lapsBeforeNitro = laps;
            s->mapPointBeforeNitro = point;
        }
        return;
    }
    if (nitro == 0.0) {
        // Forgets the attempt; the next step with nitro stores a new lap and point.
        s->playerUsingNitro = 0;
        return;
    }
    if (point == s->mapPointBeforeNitro && laps == s->lapsBeforeNitro + 1) cBrevoldTrackAchievementScript::grant(s, number);
}

void checkMultiplayer(const tRace& r)
{
    tBrevoldTrackAchievementScriptRecord* s = r.s;
    // step sets this flag after the first checked pass, so the lobby rules look once, at the
    // start, and do not depend on the result.
    if (!s->oneTimeAchievementsCheckedAtRaceStart) {
        if (!r.earned(26) && s->nLobbyHumanPlayer == 5) cBrevoldTrackAchievementScript::grant(s, 26);
        // The limit keeps bit 31 clear, so the mask can never become -1, the value that means
        // earned.
        if (!r.earned(28) && s->raceID >= 0 && s->raceID < 31) {
            // One bit for each race taken part in: 0x7FFFFA stored and race 23 give 0xFFFFFA,
            // which completes the set.
            const uint32_t status = uint32_t(r.status(28)) | (1u << s->raceID);
            r.profile->setAchievementStatus(28, int32_t(status));
            if (status == ALL_LOBBY_RACES) cBrevoldTrackAchievementScript::grant(s, 28);
        }
    }
    checkWinsInARow(r, 27);
}

void checkCampaign(const tRace& r)
{
    tBrevoldTrackAchievementScriptRecord* s = r.s;
    // A tutorial can complete the two all-races achievements, but its contacts and wins count for
    // nothing else in here.
    if (s->raceType == RACE_TYPE_TUTORIAL) {
        checkAllRaces(r, 3, false);
        checkAllRaces(r, 5, true);
        return;
    }
    if (s->raceType == RACE_TYPE_RACE) {
        finishedWin(r, 0);
        checkPerfectionist(r);
        // Finished and won are tested ahead of finishStateTaken so that its check is reached only
        // when the saved state must exist. The same holds for 7, 9 and 10.
        if (!r.earned(6) && r.finished && r.won && finishStateTaken(r)) finishedWin(r, 6, s->carFinishedReverse);
        if (!r.earned(7) && r.finished && r.won && finishStateTaken(r)) finishedWin(r, 7, s->carFinishedDrifting);
        checkScore(r, 8, "score", 50000);
        if (!r.earned(9) && r.finished && r.won && finishStateTaken(r)) finishedWin(r, 9, !s->carFinishedNitroUsed);
        if (!r.earned(10) && r.finished && r.won && finishStateTaken(r))
            finishedWin(r, 10, int32_t(s->carFinishedScore) == 0);
    } else if (s->raceType == RACE_TYPE_KNOCKOUT) {
        finishedWin(r, 2);
    } else if (s->raceType == RACE_TYPE_RUN_OUT) {
        finishedWin(r, 1);
    }
    checkAllRaces(r, 3, false);
    checkAllRaces(r, 5, true);
    // Must run in the steps before the finish too, as it collects there what it judges later.
    checkContacts(r);
    checkWinsInARow(r, 15);
}

// The player's car heads against the route from its current to its next point.
bool headsBackwards(const tRace& r)
{
    const tField rotation = r.carField("worldRotation");
    auto* current = static_cast<IGraphNode*>(r.carField("currentMapPoint").pointer());
    auto* next = static_cast<IGraphNode*>(r.carField("nextMapPoint").pointer());
    // Three floats are needed, the first 12 bytes of the rotation, which serve as the car's
    // forward direction.
    if (!rotation || rotation.size < 12 || !current || !next) return false;
    float forward[3];
    std::memcpy(forward, rotation.data, sizeof forward);
    Vector4 from, to;
    current->getPosition(from);
    next->getPosition(to);
    const float d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float dot = forward[0] * d[0] + forward[1] * d[1] + forward[2] * d[2];
    const float lengths = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1] + forward[2] * forward[2]) *
                          std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Two map points at the same position give a length of 0 and no direction, so the answer is
    // false. A car facing (0, 0, 1) with the next point 10 units along -z gives -10 / 10 = -1,
    // which is below the limit; one crossing the route gives 0.
    return lengths > 0.0f && dot / lengths < REVERSE_COSINE;
}

} // namespace

cBrevoldTrackAchievementScriptNativeStructDescription::cBrevoldTrackAchievementScriptNativeStructDescription()
{
// Readers such as recordField find a member by its name and its reading by the type text, so both
// texts must stay in step with the record's fields.
#define ACHIEVEMENT_MEMBER(field, type) NATIVE_STRUCT_MEMBER(tBrevoldTrackAchievementScriptRecord, field, type)
    ACHIEVEMENT_MEMBER(aquiredAchievementQueue, "int32*");
    ACHIEVEMENT_MEMBER(nAquiredAchievementInQueue, "uint32");
    ACHIEVEMENT_MEMBER(preallocatedAquiredAchievementQueueBufferSize, "uint32");
    ACHIEVEMENT_MEMBER(achivementQueuePos, "uint32");
    ACHIEVEMENT_MEMBER(profile, "cBrevoldTrackProfile*");
    ACHIEVEMENT_MEMBER(playerCarData, "cBrevoldTrackCarControlScriptNativeStruct::tStruct *");
    ACHIEVEMENT_MEMBER(hudScriptEnvironment, "class IScriptEnvironment *");
    ACHIEVEMENT_MEMBER(loopScriptEnvironment, "class IScriptEnvironment *");
    ACHIEVEMENT_MEMBER(carID, "int32");
    ACHIEVEMENT_MEMBER(raceID, "int32");
    ACHIEVEMENT_MEMBER(raceType, "int32");
    ACHIEVEMENT_MEMBER(gameType, "int32");
    ACHIEVEMENT_MEMBER(nPlayer, "int32");
    ACHIEVEMENT_MEMBER(nLobbyHumanPlayer, "int32");
    ACHIEVEMENT_MEMBER(oneTimeAchievementsCheckedAtRaceStart, "int32");
    ACHIEVEMENT_MEMBER(stopCheckingAchievements, "int32");
    ACHIEVEMENT_MEMBER(carHaveWallContact, "int32");
    ACHIEVEMENT_MEMBER(carHitTheWall, "int32");
    ACHIEVEMENT_MEMBER(carHitOtherCar, "int32");
    ACHIEVEMENT_MEMBER(carHitOtherCarObj, "class IObject *[5]");
    ACHIEVEMENT_MEMBER(carHitObject, "int32");
    ACHIEVEMENT_MEMBER(carFinishedStateSaved, "int32");
    ACHIEVEMENT_MEMBER(carFinishedReverse, "int32");
    ACHIEVEMENT_MEMBER(carFinishedDrifting, "int32");
    ACHIEVEMENT_MEMBER(carFinishedNitroUsed, "int32");
    ACHIEVEMENT_MEMBER(carFinishedScore, "float");
    ACHIEVEMENT_MEMBER(nDriftKingInARow, "int32");
    ACHIEVEMENT_MEMBER(nDemolitionManInARow, "int32");
    ACHIEVEMENT_MEMBER(playerUsingNitro, "int32");
    ACHIEVEMENT_MEMBER(lapsBeforeNitro, "int32");
    ACHIEVEMENT_MEMBER(mapPointBeforeNitro, "void*");
    ACHIEVEMENT_MEMBER(raceGoldTime, "float");
    ACHIEVEMENT_MEMBER(raceSilverTime, "float");
    ACHIEVEMENT_MEMBER(raceBronzeTime, "float");
    ACHIEVEMENT_MEMBER(playerBestTime, "float");
    ACHIEVEMENT_MEMBER(level, "class ILevel *");
    ACHIEVEMENT_MEMBER(showAwardsScreen, "int32");
    ACHIEVEMENT_MEMBER(awardsScreenIsVisible, "int32");
    ACHIEVEMENT_MEMBER(carsToShow, "uint8[4]");
    ACHIEVEMENT_MEMBER(tracksToShow, "uint8[4]");
    ACHIEVEMENT_MEMBER(achievementShowTime, "float");
#undef ACHIEVEMENT_MEMBER
    addTailPadding(sizeof(tBrevoldTrackAchievementScriptRecord));
}

cBrevoldTrackAchievementScript::cBrevoldTrackAchievementScript() : cGameScript("cBrevoldTrackAchievementScript", {}, {})
{
}

tBrevoldTrackAchievementScriptRecord* cBrevoldTrackAchievementScript::getRecord(IScriptEnvironment* environment)
{
    if (!environment) return nullptr;
    // The record is the environment's only parameter, so it starts the
    // (malloc-aligned) data block.
    return optionalField<tBrevoldTrackAchievementScriptRecord>(environment, STRUCT_NAME);
}

IScriptEnvironment* cBrevoldTrackAchievementScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!environment) return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, STRUCT_NAME);
    // init frees the queue pointer, so it must start as null. The flags, streaks and touched-car
    // slots also rely on starting at zero.
    if (tBrevoldTrackAchievementScriptRecord* s = getRecord(environment)) std::memset(s, 0, sizeof *s);
    return environment;
}

void cBrevoldTrackAchievementScript::init(IScriptEnvironment* environment)
{
    tBrevoldTrackAchievementScriptRecord* s = getRecord(environment);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackAchievementScript::init", s != NULL)) return;
    // Makes a repeated init possible without losing the old queue. Only the queue is reset here;
    // the race flags and streaks keep their values.
    std::free(s->aquiredAchievementQueue);
    s->aquiredAchievementQueue = static_cast<int32_t*>(std::malloc(INITIAL_QUEUE_BYTES));
    // The size is in bytes, while nAquiredAchievementInQueue counts entries. If the allocation
    // failed, 0 makes the first append in grant try again.
    s->preallocatedAquiredAchievementQueueBufferSize = s->aquiredAchievementQueue ? INITIAL_QUEUE_BYTES : 0;
    s->nAquiredAchievementInQueue = 0;
    s->achivementQueuePos = 0;
}

void cBrevoldTrackAchievementScript::exit(IScriptEnvironment* environment)
{
    tBrevoldTrackAchievementScriptRecord* s = getRecord(environment);
    if (!s) return;
    std::free(s->aquiredAchievementQueue);
    // With the pointer cleared, a second exit or a later init frees null, which does nothing.
    s->aquiredAchievementQueue = nullptr;
    s->nAquiredAchievementInQueue = 0;
    s->preallocatedAquiredAchievementQueueBufferSize = 0;
    s->achivementQueuePos = 0;
}

void cBrevoldTrackAchievementScript::grant(tBrevoldTrackAchievementScriptRecord* s, uint32_t number)
{
    const char* method = "cBrevoldTrackAchievementScript::grant";
    if (!s || !s->profile || !KCHECK(MODULE_GAME, method, number < NUM_BREVOLDTRACK_ACHIEVEMENT)) return;
    cBrevoldTrackProfile* profile = s->profile;
    // Marked before it is queued, so it stays earned even if the queue can't grow, and the earned
    // tests of the rules stop it from being granted again.
    profile->setAchievementStatus(uint8_t(number), ACHIEVEMENT_EARNED);
    KLOG(trigger, MODULE_GAME, method, "Achievement %u <%s> earned", number,
         cBrevoldTrackProfile::ACHIEVEMENT_NAMES[number]);

    auto append = [s, method](int32_t value) {
        const uint64_t needed = uint64_t(s->nAquiredAchievementInQueue + 1) * sizeof(int32_t);
        // Doubles the buffer when the next entry does not fit: 64 bytes hold 16 entries, the 17th
        // needs 68, and the buffer becomes 128.
        if (needed > s->preallocatedAquiredAchievementQueueBufferSize) {
            uint64_t capacity = s->preallocatedAquiredAchievementQueueBufferSize
                                    ? uint64_t(s->preallocatedAquiredAchievementQueueBufferSize) * 2
                                    : INITIAL_QUEUE_BYTES;
            while (capacity < needed) capacity *= 2;
            // The result goes into its own variable because a failed realloc leaves the old block
            // valid; the achievements already queued are kept and only this one is missing.
            void* grown = std::realloc(s->aquiredAchievementQueue, size_t(capacity));
            if (!grown) {
                KLOG_ERR(MODULE_GAME, method, "out of memory for achievement %d", value);
                return;
            }
            s->aquiredAchievementQueue = static_cast<int32_t*>(grown);
            s->preallocatedAquiredAchievementQueueBufferSize = uint32_t(capacity);
        }
        s->aquiredAchievementQueue[s->nAquiredAchievementInQueue++] = value;
    };
    append(int32_t(number));

    if (profile->getAchievementStatus(FINAL_ACHIEVEMENT) == ACHIEVEMENT_EARNED) return;
    // The last achievement stands for having all the others, so each grant checks 0 to 28 and
    // stops at the first one still open.
    for (uint32_t i = 0; i < FINAL_ACHIEVEMENT; ++i)
        if (profile->getAchievementStatus(uint8_t(i)) != ACHIEVEMENT_EARNED) return;
    // This value stores the achievement without a report from the profile, so the platform is told
    // directly below.
    profile->setAchievementStatus(FINAL_ACHIEVEMENT, int32_t(ACHIEVEMENT_EARNED_UNREPORTED));
    if (auto* platform = kernelService<cSteam>(ClassID::STEAM))
        platform->setAchievement(cBrevoldTrackProfile::ACHIEVEMENT_NAMES[FINAL_ACHIEVEMENT]);
    append(int32_t(FINAL_ACHIEVEMENT));
}

void cBrevoldTrackAchievementScript::step(IScriptEnvironment* environment)
{
    tBrevoldTrackAchievementScriptRecord* s = getRecord(environment);
    if (!s || !s->profile || !s->loopScriptEnvironment) return;
    IScriptEnvironment* loop = s->loopScriptEnvironment;
    // A pause, the race setup or a car camera not yet running skips the whole pass, the award
    // screen included.
    if (environmentField(loop, "paused").integer() || environmentField(loop, "initRace").integer() ||
        environmentField(loop, "carCameraStarted").integer() != CAR_CAMERA_RUNNING)
        return;

    tRace r{};
    r.s = s;
    r.profile = s->profile;
    r.car = s->playerCarData;
    r.loop = loop;
    r.scoring = static_cast<IScriptEnvironment*>(r.carField("scoringEnvironment").pointer());
    r.finished = r.carField("finished").integer() != 0;
    r.resultsWritten = environmentField(loop, "profileUpdated").integer() != 0;
    if (r.resultsWritten) {
        const void* summary = environmentField(loop, "summaryScreenData").pointer();
        const int32_t nEntry = recordField(SUMMARY_STRUCT, summary, "nPlayerEntry").integer();
        const tField ids = recordField(SUMMARY_STRUCT, summary, "playerIDs");
        // The first id is the winner and 0 is the player. The field is tested as well, because a
        // missing one would read as 0 and turn into a win.
        r.won = nEntry > 0 && ids && ids.integer() == 0;
    }

    // Taken once, in the first step that sees the car finished: the results may come steps later,
    // when heading and scores could have changed.
    if (r.finished && !s->carFinishedStateSaved) {
        s->carFinishedReverse = headsBackwards(r) ? 1 : 0;
        s->carFinishedDrifting = r.scoring_("scoringDrift") > 0.0 ? 1 : 0;
        s->carFinishedNitroUsed = int32_t(r.scoring_("nitroUsed"));
        s->carFinishedScore = float(r.scoring_("score"));
        s->carFinishedStateSaved = 1;
    }

    if (!s->stopCheckingAchievements) {
        if (s->gameType == GAME_TYPE_LAN)
            checkMultiplayer(r);
        else if (s->gameType == GAME_TYPE_CAMPAIGN)
            checkCampaign(r);
        // From here on the rules apply whatever the game type, except for the race type test on
        // 18.
        checkLastGuy(r);
        checkCueball(r);
        if (s->raceType == RACE_TYPE_RACE) checkScore(r, 18, "tmpCollisionScores", 5000);
        checkScore(r, 19, "tmpItemScores", 2000);
        checkScore(r, 20, "tmpDriftScores", 4000);
        checkEncourageTexts(r);
        checkAfterburner(r);
        // Set after the rules, since checkMultiplayer reads it to know the first pass.
        s->oneTimeAchievementsCheckedAtRaceStart = 1;
        // The pass that first sees the results is the last one checked, so the win and last-place
        // runs move once for a race; later passes only step the award screen.
        if (r.resultsWritten) s->stopCheckingAchievements = 1;
    }
    // After the checks: in the pass the result reaches the profile, what the
    // finish earned is in the queue before the award screen may open on it.
    cBrevoldTrackAwardScreen::step(environment, r.finished);
}
