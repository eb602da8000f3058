/*
 * Drives the achievement script one step at a time against hand-filled race data and checks what
 * it grants. The fixture links a car record, a summary record, a loop environment and a scoring
 * environment to the script's record before init. Each test then changes those inputs, calls step
 * and reads the outcome from the queue in the record, the counters in the profile or the names
 * sent to Steam. In the profile a status of -1 means earned, while other values hold progress such
 * as a run length or a bit mask. Achievement numbers in the expectations are indexes into that
 * profile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/base/igraph.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/win32/filemanager.h"
#include "network/steam.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// The fields of the car control and summary records the achievements read,
// in records of this test's own layout: only the names are shared.
struct tCarRecord {
    int32_t finished;
    float worldRotation[9];
    float nitroLevel;
    int32_t laps;
    IGraphNode* currentMapPoint;
    IGraphNode* nextMapPoint;
    // Tells how many entries of contactObjects are valid. Tests lower it to 0 to end all contacts
    // while leaving the array pointer in place.
    int32_t nContactObjets;
    IObject** contactObjects;
    IScriptEnvironment* scoringEnvironment;
};
// Describes tCarRecord by member name and type, so the script can find fields without sharing the
// struct's layout. A field added to the record stays unknown to the container until it is listed
// here.
class cCarDescription : public INativeStruct {
public:
    cCarDescription()
    {
        // The type is passed as text beside the field, so a change to a field's type in tCarRecord
        // has to be repeated in its string here.
        NATIVE_STRUCT_MEMBER(tCarRecord, finished, "int32");
        NATIVE_STRUCT_MEMBER(tCarRecord, worldRotation, "float[9]");
        NATIVE_STRUCT_MEMBER(tCarRecord, nitroLevel, "float");
        NATIVE_STRUCT_MEMBER(tCarRecord, laps, "int32");
        NATIVE_STRUCT_MEMBER(tCarRecord, currentMapPoint, "void*");
        NATIVE_STRUCT_MEMBER(tCarRecord, nextMapPoint, "void*");
        NATIVE_STRUCT_MEMBER(tCarRecord, nContactObjets, "int32");
        NATIVE_STRUCT_MEMBER(tCarRecord, contactObjects, "IObject**");
        NATIVE_STRUCT_MEMBER(tCarRecord, scoringEnvironment, "class IScriptEnvironment *");
        // Added last, with the full sizeof, so that the description also covers bytes the compiler
        // puts after the final member.
        addTailPadding(sizeof(tCarRecord));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tCarRecord); }
};

// Lists the finishing order: index 0 of playerIDs is the winner and the last valid index is
// nPlayerEntry - 1. There is room for five places.
struct tSummaryRecord {
    int32_t nPlayerEntry;
    int32_t playerIDs[5];
};
class cSummaryDescription : public INativeStruct {
public:
    cSummaryDescription()
    {
        NATIVE_STRUCT_MEMBER(tSummaryRecord, nPlayerEntry, "int32");
        NATIVE_STRUCT_MEMBER(tSummaryRecord, playerIDs, "int32[5]");
        addTailPadding(sizeof(tSummaryRecord));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tSummaryRecord); }
};

// A map point without links or position. The tests use only its address, to tell one point of the
// track from another.
class cGraphStubNode : public IGraphNode {
public:
    uint32_t getNLinks() override { return 0; }
    IGraphNode** getLinks() override { return nullptr; }
    uint32_t getNLinkedNodes() override { return 0; }
    IGraphNode** getLinkedNodes() override { return nullptr; }
    void getPosition(Vector4& out) override { out = Vector4(); }
    void setPosition(const Vector4&) override {}
    void setUserData(void*) override {}
    void* getUserData() override { return nullptr; }
};

// Keeps the reported names in call order instead of passing them on, so a test can compare the
// exact list.
class cRecordingSteam : public cSteam {
public:
    void setAchievement(const char* name) override { achievements.push_back(name); }
    std::vector<std::string> achievements;
};

class BrevoldTrackAchievementScript : public testing::Test {
protected:
    BrevoldTrackAchievementScript()
    {
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
        setKernelService(ClassID::FILE_MANAGER, files);
        setKernelService(ClassID::STEAM, steam);
        // The factory has to be set before the loop and scoring environments are created below,
        // because createKernelObject is asked for them by this class ID.
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        registerBrevoldTrackScriptData();
        // The test's own layouts stand in for the game's, whatever this build registers.
        for (const char* name : {"cBrevoldTrackCarControlScriptNativeStruct",
                                 "cBrevoldTrackSummaryScreenScriptNativeStruct"})
            if (INativeStruct* registered = container->getStruct(name)) {
                // Unregistered before it is deleted, so the container does not keep a pointer to a
                // destroyed description, and the name is free for the test's own layout.
                container->unregisterStruct(registered);
                delete registered;
            }
        container->registerStruct(new cCarDescription(), "cBrevoldTrackCarControlScriptNativeStruct");
        container->registerStruct(new cSummaryDescription(), "cBrevoldTrackSummaryScreenScriptNativeStruct");
        // Unlike the two layouts above, an existing description of the script's own record is
        // kept, and one is added only when the name is absent.
        if (!container->getStruct(cBrevoldTrackAchievementScript::STRUCT_NAME))
            container->registerStruct(new cBrevoldTrackAchievementScriptNativeStructDescription(),
                                      cBrevoldTrackAchievementScript::STRUCT_NAME);
        // Set before the load, so the profile works with the temporary folder of this test.
        setUserFolder((folder.path() + "/").c_str());
        profile.load();

        loop = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        loop->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackLoopScriptStruct");
        loop->setInt32("carCameraStarted", 2);
        // A record link: an untyped member, written as the loop script writes it.
        tSummaryRecord* link = &summary;
        // Copies the address of summary, not its contents. Later writes to summary, such as those
        // in finish, are therefore visible to the script without linking again.
        std::memcpy(loop->getParameter("summaryScreenData"), &link, sizeof link);
        scoring = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        for (const char* name : {"score", "scoringDrift", "encourageTextTime", "tmpDriftScores", "tmpItemScores",
                                 "tmpCollisionScores"})
            scoring->addParameter(SCRIPT_PARAMETER_FLOAT, name);
        scoring->addParameter(SCRIPT_PARAMETER_INT32, "nitroUsed");
        scoring->addParameter(SCRIPT_PARAMETER_INT32, "currEncourageTextIdx");
        // Starts at -1, which none of the indexes passed to encourage equals, so no text is
        // showing at first.
        scoring->setInt32("currEncourageTextIdx", -1);
        car.scoringEnvironment = scoring;
        car.worldRotation[0] = 1.0f;

        // The record lives in the environment, so it can be fetched only after createEnvironment.
        // Its links and player count are filled in before init runs, and s must not be used once
        // the environment is destroyed.
        environment = script.createEnvironment();
        s = cBrevoldTrackAchievementScript::getRecord(environment);
        s->profile = &profile;
        s->playerCarData = &car;
        s->loopScriptEnvironment = loop;
        s->nPlayer = 5;
        script.init(environment);
    }
    ~BrevoldTrackAchievementScript() override
    {
        // The script exits and its environment goes first, while the loop and scoring environments
        // its record points to still exist.
        script.exit(environment);
        script.destroyEnvironment(environment);
        releaseKernelObject(loop);
        releaseKernelObject(scoring);
        setUserFolder("");
        for (const char* name : {"cBrevoldTrackCarControlScriptNativeStruct",
                                 "cBrevoldTrackSummaryScreenScriptNativeStruct",
                                 cBrevoldTrackAchievementScript::STRUCT_NAME}) {
            // Used without a null check: the constructor makes sure that all three names are
            // registered, so a test must not unregister one.
            INativeStruct* description = container->getStruct(name);
            container->unregisterStruct(description);
            delete description;
        }
        unregisterBrevoldTrackScriptData();
        // The kernel's pointers are cleared before the objects behind them are deleted, and the
        // context itself is destroyed last.
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        setKernelService(ClassID::FILE_MANAGER, nullptr);
        setKernelService(ClassID::STEAM, nullptr);
        delete container;
        delete files;
        delete steam;
        destroyKernelContext();
    }

    // Copies just the entries counted as queued. The buffer is usually larger, and the slots
    // beyond the count are not read.
    std::vector<int32_t> queue() const
    {
        return std::vector<int32_t>(s->aquiredAchievementQueue,
                                    s->aquiredAchievementQueue + s->nAquiredAchievementInQueue);
    }
    // The race ends: the car is through, the summary lists the places, the result is in the profile.
    void finish(std::vector<int32_t> places)
    {
        // Only prepares the state; the caller must step the script afterwards. Player 0 is the
        // tested player, so {0, 1} is a win and {1, 2, 0} a last place. More than five places
        // would overrun playerIDs.
        car.finished = 1;
        summary.nPlayerEntry = int32_t(places.size());
        for (size_t i = 0; i < places.size(); ++i) summary.playerIDs[i] = places[i];
        loop->setInt32("profileUpdated", 1);
    }
    void encourage(int32_t index)
    {
        // Plays one text as two steps. The time going back to 0 is what marks a new text, so
        // calling this twice with the same index counts as two texts.
        scoring->setInt32("currEncourageTextIdx", index);
        scoring->setFloat("encourageTextTime", 0.0f);
        script.step(environment);
        scoring->setFloat("encourageTextTime", 0.5f); // the same text a step later is not new
        script.step(environment);
    }

    LogScope log;
    cTempFolder folder;
    // The three services are plain pointers owned by the fixture and deleted in its destructor,
    // after the kernel has let go of them.
    cNativeStructContainer* container = new cNativeStructContainer();
    cWin32FileManager* files = new cWin32FileManager();
    cRecordingSteam* steam = new cRecordingSteam();
    cBrevoldTrackProfile profile;
    cBrevoldTrackAchievementScript script;
    IScriptEnvironment* loop = nullptr;
    IScriptEnvironment* scoring = nullptr;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackAchievementScriptRecord* s = nullptr;
    // Value-initialised, so the counts start at zero and the pointers at null, and a test sets
    // only the fields it needs.
    tCarRecord car{};
    tSummaryRecord summary{};
};

} // namespace

TEST_F(BrevoldTrackAchievementScript, EnvironmentHoldsTheZeroedRecordAndInitAQueue)
{
    EXPECT_EQ(environment->getParameterSize("achievementShowTime"), 4u);
    // The size is in bytes: at four bytes an entry, 40 bytes hold ten achievements before the
    // queue has to grow.
    EXPECT_EQ(s->preallocatedAquiredAchievementQueueBufferSize, 40u);
    EXPECT_EQ(s->nAquiredAchievementInQueue, 0u);
    EXPECT_NE(s->aquiredAchievementQueue, nullptr);
    // The pointer-free members after the pointers keep their real offsets.
    EXPECT_EQ(container->getStruct(cBrevoldTrackAchievementScript::STRUCT_NAME)->getStructSize(),
              sizeof(tBrevoldTrackAchievementScriptRecord));
}

TEST_F(BrevoldTrackAchievementScript, FreePlayGrantsOnlyTheCommonAchievements)
{
    s->gameType = GAME_TYPE_FREE_PLAY;
    s->raceType = RACE_TYPE_RACE;
    scoring->setFloat("score", 60000.0f);
    scoring->setFloat("tmpItemScores", 2500.0f);
    scoring->setFloat("tmpDriftScores", 4100.0f);
    scoring->setFloat("tmpCollisionScores", 5000.0f);
    // One step while still racing and one after the finish, with the scores unchanged. The exact
    // queue below also shows that nothing is granted twice, and that neither the win nor the high
    // total score counts in free play.
    script.step(environment);
    finish({0, 1, 2});
    script.step(environment);
    EXPECT_EQ(queue(), (std::vector<int32_t>{18, 19, 20}));
    for (uint8_t a = 0; a < 16; ++a) EXPECT_NE(profile.getAchievementStatus(a), -1) << int(a);
}

TEST_F(BrevoldTrackAchievementScript, CampaignWinWithTheLastMissingCarGrantsThePerfectionist)
{
    s->gameType = GAME_TYPE_CAMPAIGN;
    s->raceType = RACE_TYPE_RACE;
    s->carID = 3;
    // The status is a mask with one bit per car. 0x7FFF has bits 0 to 14 set, and clearing bit 3
    // gives 0x7FF7, so a win with car 3 fills the last gap and turns the status into -1.
    profile.setAchievementStatus(4, 0x7FFF & ~(1 << 3));
    finish({0, 2, 1});
    script.step(environment);
    EXPECT_EQ(profile.getAchievementStatus(4), -1);
    const std::vector<int32_t> granted = queue();
    EXPECT_NE(std::find(granted.begin(), granted.end(), 4), granted.end());
    EXPECT_NE(std::find(granted.begin(), granted.end(), 0), granted.end()); // the win itself
    EXPECT_EQ(std::find(granted.begin(), granted.end(), 6), granted.end()); // not driven backwards
}

TEST_F(BrevoldTrackAchievementScript, RunsOfResults)
{
    struct tCase {
        const char* what;
        int32_t gameType;
        uint8_t achievement;
        int32_t before;
        std::vector<int32_t> places;
        int32_t after;
    };
    // Before and after are the stored run lengths. In the fifth-win row, 4 would become 5 but is
    // stored as -1 because the achievement is earned. With {0} the player is both first and last,
    // and the last-guy run still drops from 3 to 0.
    const tCase cases[] = {
        {"a lost campaign race ends the wins in a row", GAME_TYPE_CAMPAIGN, 15, 4, {1, 0, 2}, 0},
        {"a won campaign race continues them", GAME_TYPE_CAMPAIGN, 15, 2, {0, 1}, 3},
        {"the fifth win grants", GAME_TYPE_CAMPAIGN, 15, 4, {0, 1}, -1},
        {"a multiplayer win continues the champion run", GAME_TYPE_LAN, 27, 1, {0, 1}, 2},
        {"a last place continues the last-guy run", GAME_TYPE_FREE_PLAY, 16, 3, {1, 2, 0}, 4},
        {"a single-car race never advances it", GAME_TYPE_FREE_PLAY, 16, 3, {0}, 0},
        {"a place that is not last ends it", GAME_TYPE_FREE_PLAY, 16, 3, {1, 0, 2}, 0},
    };
    for (const tCase& c : cases) {
        profile.setAchievementStatus(c.achievement, c.before);
        loop->setInt32("profileUpdated", 0);
        car.finished = 0;
        // The step of the previous case set this flag once it saw the result. Without the reset,
        // the later cases would not be checked at all.
        s->stopCheckingAchievements = 0;
        s->gameType = c.gameType;
        s->raceType = RACE_TYPE_KNOCKOUT;
        finish(c.places);
        script.step(environment);
        EXPECT_EQ(profile.getAchievementStatus(c.achievement), c.after) << c.what;
    }
}

TEST_F(BrevoldTrackAchievementScript, DriftStreakRestartsOnAnotherText)
{
    s->gameType = GAME_TYPE_FREE_PLAY;
    // Index 3 is a drift text and 7 is not: the streak goes 1, 2 and back to 0, while counter 21
    // stays at 2.
    for (int32_t index : {3, 3, 7}) encourage(index);
    EXPECT_NE(profile.getAchievementStatus(23), -1);
    EXPECT_EQ(s->nDriftKingInARow, 0);
    EXPECT_EQ(profile.getAchievementStatus(21), 2); // the counter across races still counts every drift text
    EXPECT_EQ(profile.getAchievementStatus(22), 1);
    // Three drift texts with nothing between them complete the streak, whichever drift texts they
    // are.
    for (int32_t index : {13, 14, 3}) encourage(index);
    EXPECT_EQ(profile.getAchievementStatus(23), -1);
    EXPECT_EQ(queue(), (std::vector<int32_t>{23}));
}

TEST_F(BrevoldTrackAchievementScript, ContactsBeforeTheFinishDecideTheCleanRaceAchievements)
{
    s->gameType = GAME_TYPE_CAMPAIGN;
    s->raceType = RACE_TYPE_RUN_OUT;
    s->nPlayer = 3;
    // These are plain objects that differ only by name, so the name is what makes one a car and
    // another a side wall.
    cObject carA, carB, post, sideWall;
    carA.setObjectName("car_01");
    carB.setObjectName("car_02");
    post.setObjectName("post.004");
    sideWall.setObjectName("coll_side.12");
    IObject* touched[2] = {&carA, &sideWall};
    car.contactObjects = touched;
    car.nContactObjets = 2;
    script.step(environment);
    script.step(environment); // the same wall contact again is not a new hit
    touched[0] = &carB;
    // Car A is now listed second, yet it keeps slot 0 in the checks below: cars are stored once
    // each, in order of first contact.
    touched[1] = &carA;
    script.step(environment);
    car.nContactObjets = 0;
    script.step(environment);
    touched[0] = &sideWall;
    car.nContactObjets = 1;
    script.step(environment); // a new contact after leaving the wall counts
    // Two wall hits over five steps: the first step counts, the second repeats it, the next two
    // are off the wall, and the fifth touches it again.
    EXPECT_EQ(profile.getAchievementStatus(17), 2);
    EXPECT_EQ(s->carHitOtherCarObj[0], &carA);
    EXPECT_EQ(s->carHitOtherCarObj[1], &carB);
    EXPECT_EQ(s->carHitOtherCarObj[2], nullptr);

    car.nContactObjets = 0;
    finish({0, 1, 2});
    script.step(environment);
    // Won run-out: 1; touched both other cars: 13; never a static wall (no physics) : 11; touched cars: not 12 nor 14.
    EXPECT_EQ(queue(), (std::vector<int32_t>{1, 11, 13}));
}

TEST_F(BrevoldTrackAchievementScript, AWholeLapOnNitro)
{
    s->gameType = GAME_TYPE_FREE_PLAY;
    // A lap is shown as leaving the start point and coming back to it with the lap count one
    // higher. The second node exists so that the car is somewhere else in between, with nitro
    // still on.
    cGraphStubNode start, later;
    car.currentMapPoint = &start;
    car.nitroLevel = 1.0f;
    car.laps = 1;
    script.step(environment);
    EXPECT_EQ(s->playerUsingNitro, 1);
    car.currentMapPoint = &later;
    script.step(environment);
    car.currentMapPoint = &start;
    car.laps = 2;
    script.step(environment);
    EXPECT_EQ(queue(), (std::vector<int32_t>{25}));
}

TEST_F(BrevoldTrackAchievementScript, GrantingTheLastOneAddsTheFinalAchievement)
{
    for (uint8_t a = 0; a < 29; ++a)
        if (a != 12) profile.setAchievementStatus(a, int32_t(ACHIEVEMENT_EARNED_UNREPORTED));
    // Emptied after the setup, so the comparison below covers just what the grant itself reports.
    steam->achievements.clear();
    cBrevoldTrackAchievementScript::grant(s, 12);
    EXPECT_EQ(queue(), (std::vector<int32_t>{12, 29}));
    EXPECT_EQ(profile.getAchievementStatus(29), -1);
    EXPECT_EQ(steam->achievements, (std::vector<std::string>{"ACH_FRIENDLY", "ACH_THANK_YOU_FOR_PLAYING"}));
}

TEST_F(BrevoldTrackAchievementScript, QueueGrowsPastItsFirstBuffer)
{
    // grant queues repeats too, so 25 calls give 25 entries. Using only 0 to 9 leaves the rest
    // unearned, which keeps the final achievement from adding an entry of its own.
    for (uint32_t i = 0; i < 25; ++i) cBrevoldTrackAchievementScript::grant(s, i % 10);
    ASSERT_EQ(s->nAquiredAchievementInQueue, 25u);
    EXPECT_GE(s->preallocatedAquiredAchievementQueueBufferSize, 100u);
    // Growth goes in blocks of 40 bytes: 25 entries need 100 bytes, so the smallest size that fits
    // is 120.
    EXPECT_EQ(s->preallocatedAquiredAchievementQueueBufferSize % 40u, 0u);
    // The last call had i = 24, and 24 % 10 is 4, so the earlier entries and their order survived
    // the growth.
    EXPECT_EQ(queue()[24], 4);
}

TEST_F(BrevoldTrackAchievementScript, ChecksStopOnceTheResultIsInTheProfile)
{
    s->gameType = GAME_TYPE_FREE_PLAY;
    finish({1, 0});
    script.step(environment);
    EXPECT_EQ(s->stopCheckingAchievements, 1);
    // This score would earn achievement 19 during a race, so an empty queue shows that the stop
    // flag held it back.
    scoring->setFloat("tmpItemScores", 9000.0f);
    script.step(environment);
    EXPECT_TRUE(queue().empty());
}

TEST_F(BrevoldTrackAchievementScript, NothingIsCheckedOutsideTheRaceProper)
{
    s->gameType = GAME_TYPE_FREE_PLAY;
    scoring->setFloat("tmpItemScores", 9000.0f);
    // Each gate is set alone and cleared again before the next, so either one must block the check
    // by itself.
    for (const char* gate : {"paused", "initRace"}) {
        loop->setInt32(gate, 1);
        script.step(environment);
        loop->setInt32(gate, 0);
    }
    loop->setInt32("carCameraStarted", 1);
    script.step(environment);
    EXPECT_TRUE(queue().empty());
    // The same score is granted as soon as the camera state is back at 2, which proves that the
    // gates, not the score, kept the queue empty.
    loop->setInt32("carCameraStarted", 2);
    script.step(environment);
    EXPECT_EQ(queue(), (std::vector<int32_t>{19}));
}
