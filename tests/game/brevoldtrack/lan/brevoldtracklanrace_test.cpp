/*
 * Runs the LAN race script's pass on one machine, as host or as client, against a fake server and
 * hand-built race data. Bytes from a peer go through the transmitter or the organizer into the
 * shared race record, are bounded there, and are then acted on by stepRecord, which also writes to
 * the loop, summary and HUD records. The first group of tests covers who may write which field,
 * the start, players who leave and the summary. The second adds cars, cameras and standings rows,
 * and covers the view, the race-control station and the input focus. Where the race loop would
 * answer a request, the test sets the loop's fields itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/carracinggametransmitter.h"
#include "base/net/netfixture.h"
#include "base/onlinegameorganizer.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/camera/brevoldtrackfollowcamera.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/lan/brevoldtracklanrace.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "kernel/inputfixture.h"
#include "network/vyrantremoteclient.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponent.h"
#include "script/scriptenvironment.h"
#include "support/bareinput.h"
#include "support/logcapture.h"
#include "support/nullcarphysics.h"

namespace {

using tScript = cBrevoldTrackLanGameScript;

// One update record as a peer puts it on the wire, with its bytes as given.
std::vector<uint8_t> transmitterRecord(uint32_t userId, const char* name, const std::vector<uint8_t>& data)
{
    // The user id written into the record is separate from the peer that later delivers it, so a
    // test can have user 2 send a record that names user 1. The leading word differs from the one
    // in organizerRecord, and receive has to be told which of the two readers the bytes are for.
    std::vector<uint8_t> bytes;
    appendLE32(bytes, 0xFAB00002u);
    bytes.insert(bytes.end(), {0xAD, TRANSMITTER_ITEM_UPDATE_RECORD, 0xDA});
    appendUpdateRecord(bytes, userId, name, data.data(), uint32_t(data.size()), false);
    return bytes;
}

std::vector<uint8_t> organizerRecord(uint32_t userId, const char* name, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes;
    appendLE32(bytes, 0xFAB00001u);
    appendLE32(bytes, 1);
    appendUpdateRecord(bytes, userId, name, data.data(), uint32_t(data.size()), false);
    return bytes;
}

std::vector<uint8_t> int32Bytes(int32_t v)
{
    // Copies the value in this machine's byte order; on a little-endian machine -3 becomes FD FF
    // FF FF.
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

std::vector<uint8_t> floatBytes(float v)
{
    // Copying the bits rather than converting keeps NaN and infinity intact, which the tests of
    // bounds depend on.
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A LAN race record on one machine, its fields registered as a race registers them.
class LanRace : public RaceStateFixture {
protected:
    // The factory, the container and the script data are registered before the environment is
    // created from them. Both carriers then get the server and their field names, and are started
    // only when the names are complete.
    void SetUp() override
    {
        RaceStateFixture::SetUp();
        using R = tRegistration;
        static const tKernelClassRow rows[] = {{ClassID::SCRIPT_ENVIRONMENT, R::FACTORY, createScriptEnvironment}};
        registerKernelClasses(rows);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &container);
        registerBrevoldTrackScriptData();
        environment = script.createEnvironment();
        ASSERT_NE(environment, nullptr);
        s = tScript::getRecord(environment);
        ASSERT_NE(s, nullptr);
        transmitter.setLanGameServer(&server);
        organizer.setLanGameServer(&server);
        // Both carriers write into the same record but under different names: the start and its
        // countdown come through the organizer, while scores, names and summary lines come through
        // the transmitter.
        tScript::forEachTransmitterName(true, [&](const char* n) { transmitter.registerScriptEnvironment(environment, n); });
        tScript::forEachOrganizerName(true, [&](const char* n) { organizer.registerScriptEnvironment(environment, n); });
        organizer.registerScriptEnvironment(environment, tScript::START_RACE_NAME);
        transmitter.start();
        organizer.start();
    }
    void TearDown() override
    {
        // The record is reached through this environment, so s must not be used from here on. The
        // environment goes while the script data and the container are still registered.
        script.destroyEnvironment(environment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {{ClassID::SCRIPT_ENVIRONMENT, R::FACTORY}};
        unregisterKernelClasses(rows);
        RaceStateFixture::TearDown();
    }
    void machine(bool hosting, uint8_t userId)
    {
        // The same three users are connected in either role; only the hosting flag and the own id
        // change.
        server.hosting = hosting;
        server.userId = userId;
        server.connected = {0, 1, 2};
    }
    // Hands a peer's bytes to this machine and runs one pass of it.
    void receive(uint8_t from, const std::vector<uint8_t>& bytes, bool viaOrganizer)
    {
        // Delivery only hands the bytes to the server; the record changes when the chosen carrier
        // resolves them. A record built for the other carrier needs the other value of
        // viaOrganizer.
        server.deliver(from, bytes);
        if (viaOrganizer)
            organizer.resolve();
        else
            transmitter.resolve();
        // The bounds are applied straight after the bytes are taken, so what a test reads is
        // already cut: 8 summary lines from the host read as 5.
        tScript::checkReceived(*s);
    }

    cNativeStructContainer container;
    tScript script;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackLanGameRecord* s = nullptr;
    // Declared before the two carriers that keep its address, so it is destroyed after them.
    cFakeLanServer server;
    cCarRacingGameTransmitter transmitter;
    cOnlineGameOrganizer organizer;
};

TEST_F(LanRace, RecordStartsWithNothingSetAndSharesItsFieldsByName)
{
    EXPECT_EQ(s->startCountdown, tScript::NOT_SET);
    EXPECT_EQ(s->player3Reset, tScript::NOT_SET);
    EXPECT_EQ(s->summaryNeverShown, 1);
    EXPECT_EQ(s->restartApp, 0);
    // Per-user fields travel under their plain names, owned by their user.
    bool sawTaggedScore = false;
    // The owner is kept beside the name in the carrier's entry, and it is what later decides whose
    // write to player2Score is accepted.
    for (uint32_t i = 0; i < transmitter.getNEntry(); ++i)
        if (transmitter.getEntry(i).name == "player2Score") sawTaggedScore = transmitter.getEntry(i).userId == 2;
    EXPECT_TRUE(sawTaggedScore);
}

// What a hostile third machine (user 2) or a broken host sends a client
// (user 1), and what the client is left with.
TEST_F(LanRace, ClientTakesRaceFieldsOnlyFromTheHostAndBoundsWhatItTakes)
{
    // User 0 is the host here and user 1 is this machine, which leaves user 2 as the other client.
    machine(false, 1);
    s->restartRace = 0;
    s->countdown = tScript::NOT_SET;
    struct tCase {
        const char* what;
        uint8_t from;
        uint32_t userId;
        const char* name;
        std::vector<uint8_t> data;
        bool viaOrganizer;
        std::function<bool(const tBrevoldTrackLanGameRecord&)> holds;
    };
    // Eleven bytes without a terminator: the field keeps ten characters and its last byte has to
    // become the end of the string.
    std::vector<uint8_t> longName(11, 'X');
    // The rows run in order on one record, so an accepted value is still there for the next row.
    // The refused start therefore comes before the host's own start, and the NaN limit must
    // replace the 12.5 accepted earlier with NOT_SET. Record id 255 goes with the fields that
    // belong to the host; a player's own id goes with that player's fields. Even the host cannot
    // write this machine's own finish state. A NaN fails every ordered comparison, so it needs a
    // test of its own beside the upper and lower limits.
    const std::vector<tCase> cases = {
        {"restart from a peer", 2, 255, "restartRace", int32Bytes(1), false,
         [](const auto& r) { return r.restartRace == 0; }},
        {"program restart from a peer", 2, 255, "restartApp", int32Bytes(1), false,
         [](const auto& r) { return r.restartApp == 0; }},
        {"pause from a peer", 2, 255, "panicButton", int32Bytes(1), false,
         [](const auto& r) { return r.panicButton == 0; }},
        {"finish limit from a peer", 2, 255, "countdown", floatBytes(0.0f), false,
         [](const auto& r) { return r.countdown == tScript::NOT_SET; }},
        {"positions from a peer", 2, 255, "player1Position", int32Bytes(4), false,
         [](const auto& r) { return r.player1Position == 0; }},
        {"summary from a peer", 2, 255, "numSummaryLines", int32Bytes(3), false,
         [](const auto& r) { return r.numSummaryLines == 0; }},
        {"start from a peer", 2, 255, "startRace", int32Bytes(1), true, [](const auto& r) { return r.startRace == 0; }},
        {"this machine's own finish state", 0, 1, "player1Finished", int32Bytes(100), false,
         [](const auto& r) { return r.player1Finished == 0; }},
        {"too many summary lines from the host", 0, 255, "numSummaryLines", int32Bytes(8), false,
         [](const auto& r) { return r.numSummaryLines == 5; }},
        {"a negative count from the host", 0, 255, "numSummaryLines", int32Bytes(-3), false,
         [](const auto& r) { return r.numSummaryLines == 0; }},
        {"a user id past the players", 0, 255, "summaryUserId0", int32Bytes(255), false,
         [](const auto& r) { return r.summaryUserId0 == 4; }},
        {"a negative user id", 0, 255, "summaryUserId1", int32Bytes(-1), false,
         [](const auto& r) { return r.summaryUserId1 == 0; }},
        {"a summary name without its end", 0, 255, "summaryName0", longName, false,
         [](const auto& r) { return std::strlen(r.summaryName0) == 10; }},
        {"the host's own start", 0, 255, "startRace", int32Bytes(1), true,
         [](const auto& r) { return r.startRace == 1; }},
        {"the host's finish limit", 0, 255, "countdown", floatBytes(12.5f), false,
         [](const auto& r) { return r.countdown == 12.5f; }},
        // Floats the host writes stay within what a race shows and sums.
        {"a start countdown past any int", 0, 255, "startCountdown", floatBytes(3.0e38f), true,
         [](const auto& r) { return r.startCountdown == tScript::START_WAIT_SECONDS; }},
        {"a negative start countdown", 0, 255, "startCountdown", floatBytes(-1.0e30f), true,
         [](const auto& r) { return r.startCountdown == -tScript::START_WAIT_SECONDS; }},
        {"a NaN finish limit", 0, 255, "countdown", floatBytes(std::nanf("")), false,
         [](const auto& r) { return r.countdown == tScript::NOT_SET; }},
        {"an infinite summary time", 0, 255, "summaryTime0", floatBytes(INFINITY), false,
         [](const auto& r) { return r.summaryTime0 == 0.0f; }},
        {"a huge summary score", 0, 255, "summaryScore1", floatBytes(-3.0e38f), false,
         [](const auto& r) { return r.summaryScore1 == -1.0e6f; }},
        {"a huge race time", 0, 255, "player2Time", floatBytes(3.0e38f), false,
         [](const auto& r) { return r.player2Time == 1.0e6f; }},
    };
    for (const tCase& c : cases) {
        receive(c.from, c.viaOrganizer ? organizerRecord(c.userId, c.name, c.data) : transmitterRecord(c.userId, c.name, c.data),
                c.viaOrganizer);
        EXPECT_TRUE(c.holds(*s)) << c.what;
    }
}

TEST_F(LanRace, HostTakesEachPlayersOwnFieldsOnlyFromThatPlayer)
{
    // The sender decides and not the id in the record: the same score record for user 1 is refused
    // from user 2 and accepted from user 1. Fields owned by the host are refused from both
    // clients.
    machine(true, 0);
    // As long as the name field and without a terminator, so the last byte is overwritten and 31
    // characters remain.
    std::vector<uint8_t> longName(32, 'Y');
    receive(2, transmitterRecord(1, "player1Score", int32Bytes(500)), false);
    EXPECT_EQ(s->player1Score, 0) << "user 2 wrote user 1's score";
    receive(2, transmitterRecord(255, "restartApp", int32Bytes(1)), false);
    EXPECT_EQ(s->restartApp, 0) << "a client asked the host to restart";
    receive(1, transmitterRecord(255, "summaryName0", std::vector<uint8_t>(11, 'Z')), false);
    EXPECT_EQ(s->summaryName0[0], 0) << "a client wrote the host's summary";
    receive(1, transmitterRecord(1, "player1Score", int32Bytes(500)), false);
    EXPECT_EQ(s->player1Score, 500);
    receive(1, transmitterRecord(1, "player1Name", longName), false);
    EXPECT_EQ(std::strlen(s->player1Name), 31u) << "a name is used with its end forced";
}

// A later welcome from the host that hands this client another id, even the
// host's own, changes nothing of the race: the first id stays.
TEST_F(LanRace, AClientKeepsTheIdItStartedTheRaceWith)
{
    LogScope log;
    s->nPlayer = 3;
    s->userID = 2; // as the race's set-up takes it from the server
    tScript::stepRecord(*s, 2, 0.1f, nullptr);
    EXPECT_EQ(s->startCountdown, tScript::NOT_SET);
    // Id 0 is the host's, and taking it would make this client run the host's countdown. The
    // refusal repeats in each of the three passes but is logged once.
    for (int pass = 0; pass < 3; ++pass) tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->userID, 2);
    EXPECT_EQ(s->startCountdown, tScript::NOT_SET) << "the client counted the start down as the host would";
    EXPECT_EQ(log->count("change of user id from 2 to 0 is refused"), 1u) << log->all();
}

TEST_F(LanRace, HostWaitsForThePlayersThenStartsAndClientsCountDownWithIt)
{
    s->nPlayer = 2;
    // The host's first pass sets the countdown to the full wait; it does not start the race.
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->startCountdown, tScript::START_WAIT_SECONDS);
    EXPECT_EQ(s->startRace, 0) << "the host starts nobody before the others load";
    // The host has no intro to press through here: it is ready when confirmed by itself.
    s->player0LoadFinished = 1;
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->player0LoadFinishedConfirmed, 1);
    EXPECT_EQ(s->startRace, 0);
    s->player1LoadFinished = 1;
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->player1LoadFinishedConfirmed, 1);
    EXPECT_EQ(s->startRace, 1);
    // The start is announced in one pass and the race runs from the next.
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->running, 1);

    // Forty seconds without the other player: it is confirmed (given up on) and the race starts.
    tBrevoldTrackLanGameRecord late{};
    // A zeroed record is not enough: fields such as the countdown start at NOT_SET, which this
    // call puts in.
    initBrevoldTrackLanGameRecord(&late);
    late.nPlayer = 2;
    late.player0LoadFinished = 1;
    // 420 passes of 0.1 s are 42 seconds, a little more than the wait of forty, and the loop ends
    // as soon as the start is given. The player who never loads is confirmed all the same, or the
    // others would wait without end.
    for (int pass = 0; pass < 420 && !late.startRace; ++pass) tScript::stepRecord(late, 0, 0.1f, nullptr);
    EXPECT_EQ(late.player1LoadFinishedConfirmed, 1);
    EXPECT_EQ(late.startRace, 1);
}

TEST_F(LanRace, ProgramRestartWaitsFiftyPasses)
{
    s->restartApp = 1;
    // The flag is also the counter: it starts at 1 and each pass adds one, so 49 passes bring it
    // to 50.
    for (int pass = 0; pass < 49; ++pass) tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->restartApp, 50);
    // Nothing else ran meanwhile.
    EXPECT_EQ(s->startCountdown, tScript::NOT_SET);
}

TEST_F(LanRace, LostPlayersAreMarkedAnnouncedAndListedOnce)
{
    cBrevoldTrackLoopScriptStruct race{};
    cBrevoldTrackSummaryScreenScriptNativeStruct summary{};
    race.summaryScreenData = &summary;
    s->loopData = &race;
    s->nPlayer = 3;
    // Reports name users and not cars. Only users 0 to 2 have a car here, so the reports for 77
    // and 4 match nobody.
    for (uint8_t k = 0; k < 3; ++k) s->playerUserIDs[k] = k;
    std::strcpy(s->player2Name, "Cleo");
    s->nDisconnectedUsers = 4;
    s->disconnectedUser0 = 2;
    s->disconnectedUser1 = 77; // not a user: skipped
    s->disconnectedUser2 = 2;  // twice: one line
    s->disconnectedUser3 = 4;  // a user without a car in this race: skipped
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->player4Finished, 0);
    EXPECT_FALSE(log->contains("Player 4 ("));
    // Someone who left also counts as loaded, so that a start still to come does not wait for
    // them.
    EXPECT_EQ(s->player2Finished, tScript::LEFT_THE_RACE);
    EXPECT_EQ(s->player2LoadFinishedConfirmed, 1);
    // The reports are used up in one pass. If the count stayed, the next pass would handle the
    // same users again.
    EXPECT_EQ(s->nDisconnectedUsers, 0);
    ASSERT_EQ(summary.nPlayerEntry, 1);
    EXPECT_STREQ(summary.playerNames[0], "Cleo");
    EXPECT_EQ(summary.playerIDs[0], 2);
    EXPECT_EQ(summary.times[0], tScript::NOT_SET);
    EXPECT_TRUE(log->contains("Player 2 (Cleo) left the race"));

    // A count past the five report slots is cut to them.
    s->nTimeoutUsers = 9000;
    // The count can be larger than the slots that hold the ids, so it has to be cut before it is
    // used as a loop limit.
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->nTimeoutUsers, 0);
}

TEST_F(LanRace, ClientTakesTheHostsSummaryWithItsOwnIdSwapped)
{
    cBrevoldTrackLoopScriptStruct race{};
    cBrevoldTrackSummaryScreenScriptNativeStruct summary{};
    race.summaryScreenData = &summary;
    s->loopData = &race;
    s->nPlayer = 2;
    s->running = 1;
    // The summary screen takes id 0 for the local player. This machine is user 1, so its line
    // changes from 1 to 0 and the host's line from 0 to 1; the order, names and times stay as the
    // host sent them.
    s->userID = 1;
    s->numSummaryLines = 2;
    std::strcpy(s->summaryName0, "Bob");
    std::strcpy(s->summaryName1, "Ann");
    s->summaryUserId0 = 1;
    s->summaryUserId1 = 0;
    s->summaryTime0 = 31.0f;
    s->summaryTime1 = 33.5f;
    tScript::stepRecord(*s, 1, 0.1f, nullptr);
    ASSERT_EQ(summary.nPlayerEntry, 2);
    EXPECT_STREQ(summary.playerNames[0], "Bob");
    EXPECT_EQ(summary.playerIDs[0], 0) << "this machine's player is 0 in its own summary";
    EXPECT_EQ(summary.playerIDs[1], 1);
    EXPECT_EQ(summary.times[1], 33.5f);
    EXPECT_EQ(s->summaryCanCountdown, 1);
    EXPECT_TRUE(log->contains("LAN race standings of 2 players: 1. Bob, 2. Ann"));
    // The lines are copied in one pass and the screen is active after the following one.
    tScript::stepRecord(*s, 1, 0.1f, nullptr);
    EXPECT_EQ(summary.active, 1);
}

TEST_F(LanRace, HostCopiesAtMostFiveSummaryLines)
{
    cBrevoldTrackLoopScriptStruct race{};
    cBrevoldTrackSummaryScreenScriptNativeStruct summary{};
    race.summaryScreenData = &summary;
    s->loopData = &race;
    s->nPlayer = 5;
    s->running = 1;
    summary.nPlayerEntry = 8;
    // Only the first five entries have a line in the record. The long name is in the eighth and
    // must not reach it.
    const char* names[8] = {"a", "b", "c", "d", "e", "f", "g", "a-very-long-name"};
    for (int i = 0; i < 8; ++i) {
        summary.playerNames[i] = names[i];
        summary.playerIDs[i] = i;
    }
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->numSummaryLines, 5);
    EXPECT_STREQ(s->summaryName4, "e");
}

} // namespace

namespace {

// A running race on the host with four human cars, each with its follow
// cameras, and the HUD's standings rows.
class LanRaceCars : public LanRace {
protected:
    void SetUp() override
    {
        LanRace::SetUp();
        hudEnvironment = hudScript.createEnvironment();
        hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        ASSERT_NE(hud, nullptr);
        // Three different colours, so that comparing the bytes of a label's colour tells which of
        // them was used.
        const float yellow[3] = {1.0f, 0.8f, 0.0f}, grey[3] = {0.5f, 0.5f, 0.5f}, plain[3] = {0.9f, 0.9f, 0.9f};
        std::memcpy(hud->yellowColor, yellow, sizeof(yellow));
        std::memcpy(hud->greyColor, grey, sizeof(grey));
        std::memcpy(hud->defaultColor, plain, sizeof(plain));
        race.hudEnvironment = hudEnvironment;
        race.summaryScreenData = &summary;
        for (uint32_t r = 0; r < 5; ++r)
            for (uint32_t j = 0; j < NUM_STATUS_LABEL_PER_LINE; ++j) race.statusLabels[r][j] = &labels[r][j];
        s->loopData = &race;
        s->nPlayer = 4;
        s->running = 1;
        s->userID = 0;
        for (uint32_t k = 0; k < 4; ++k) {
            // Places count from 1 and cars from 0, so car 0 starts out first. The place is kept
            // both in the car and in the LAN record.
            cars[k].playerPos = int32_t(k) + 1;
            for (auto*& camera : cars[k].followCameras) camera = new cBrevoldTrackFollowCamera();
            race.carControlScriptNativeStructs[k] = &cars[k];
            s->playerUserIDs[k] = uint8_t(k);
            *tScript::positionOf(*s, k) = int32_t(k) + 1;
        }
        s->player1Human = s->player2Human = s->player3Human = 1;
    }
    void TearDown() override
    {
        // Deletes whatever the camera slots hold, and a null slot is harmless. A test that puts
        // one car's camera into another car's slot has to clear that slot again, or the camera is
        // deleted twice.
        for (auto& car : cars)
            for (auto* camera : car.followCameras) delete camera;
        hudScript.destroyEnvironment(hudEnvironment);
        LanRace::TearDown();
    }
    // The first follow camera stands for its car: the tests compare it with currentCamera to see
    // who is being watched.
    ICamera* cameraOf(uint32_t k) { return cars[k].followCameras[0]; }
    void passes(float seconds)
    {
        // A quarter second is exact in binary, so the count of passes is exact too: 6 seconds are
        // 24 passes and 4.5 seconds are 18.
        for (float t = 0.0f; t < seconds; t += 0.25f) tScript::stepRecord(*s, 0, 0.25f, nullptr);
    }

    cBrevoldTrackHudScript hudScript;
    IScriptEnvironment* hudEnvironment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* hud = nullptr;
    cBrevoldTrackHudLoader::tLabel labels[5][NUM_STATUS_LABEL_PER_LINE];
    cBrevoldTrackLoopScriptStruct race{};
    cBrevoldTrackSummaryScreenScriptNativeStruct summary{};
    tBrevoldTrackCarRecordData cars[5]{};
};

TEST_F(LanRaceCars, FinishedPlayerWatchesTheBestPlacedPlayerStillRacingThenMovesOnByKey)
{
    // Longer than the five-second wait, to show that the wait does not even begin while the own
    // car is racing.
    passes(6.0f);
    EXPECT_EQ(s->currentCamera, nullptr) << "the view stays while the own car races";
    EXPECT_EQ(s->timeToSwitchCamera, 0.0f);

    cars[0].finished = 1;
    // Car 3 holds first place but has finished, so the view must go to car 2 in second place and
    // not to the leader.
    cars[3].finished = 1; // first over the line, as the host's own car
    cars[3].playerPos = 1;
    cars[2].playerPos = 2;
    cars[1].playerPos = 3;
    passes(4.5f);
    EXPECT_EQ(s->currentCamera, nullptr) << "five seconds pass before the view moves";
    // 4.5 + 1.0 = 5.5 seconds, just past the wait. The timer has started again at the switch and
    // must still be below one second.
    passes(1.0f);
    EXPECT_EQ(s->currentCamera, cameraOf(2)) << "the best placed car still racing";
    EXPECT_LT(s->timeToSwitchCamera, 1.0f) << "the next look round is five seconds on";

    // The key moves on past finished cars, to car 0 at an empty slot.
    struct tCase {
        ICamera* watched;
        int32_t expected;
    } const cases[] = {{cameraOf(2), 0}, {nullptr, 1}, {cameraOf(0), 1}, {cameraOf(1), 2}};
    // From car 2 the search passes car 3, which has finished, meets the empty slot 4 and goes back
    // to car 0. With no camera set it begins after the own car, which gives car 1.
    for (const tCase& c : cases) {
        s->currentCamera = c.watched;
        EXPECT_EQ(tScript::nextCarToWatch(*s), c.expected) << "watching " << c.watched;
    }
    // This camera is borrowed from car 3, which still owns it.
    cars[4].followCameras[0] = cars[3].followCameras[1]; // a fifth car, finished
    cars[4].finished = 1;
    race.carControlScriptNativeStructs[4] = &cars[4];
    cars[1].finished = cars[2].finished = 1;
    s->currentCamera = cameraOf(0);
    EXPECT_EQ(tScript::nextCarToWatch(*s), -1) << "every other car has finished";
    // The borrowed camera is taken out again before TearDown deletes each car's cameras.
    cars[4].followCameras[0] = nullptr;
    race.carControlScriptNativeStructs[4] = nullptr;
    cars[1].finished = cars[2].finished = 0;

    s->currentCamera = cameraOf(2);
    // The pass clears the key flag once it has acted on it, so one press moves the view by one
    // car.
    summary.changeCameraKeyPressed = 1;
    passes(0.25f);
    EXPECT_EQ(s->currentCamera, cameraOf(0));
    EXPECT_EQ(summary.changeCameraKeyPressed, 0);
    EXPECT_EQ(s->cameraChangedByUser, 1);
    // Six seconds would be enough for an automatic switch, which cameraChangedByUser now holds
    // back.
    passes(6.0f);
    EXPECT_EQ(s->currentCamera, cameraOf(0)) << "once the player chose, only the key moves the view";
    summary.changeCameraKeyPressed = 1;
    passes(0.25f);
    EXPECT_EQ(s->currentCamera, cameraOf(1));
}

TEST_F(LanRaceCars, WatchedPlayerWhoLeavesGivesTheViewBackToTheOwnCar)
{
    // The view is on the car of user 2, the user reported as timed out below.
    s->currentCamera = cameraOf(2);
    s->nTimeoutUsers = 1;
    s->timeoutUser0 = 2;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(s->currentCamera, cameraOf(0));
    // The camera remembered by the loop is changed as well; otherwise it would still be the one of
    // the player who left.
    EXPECT_EQ(race.prevActiveCamera, cameraOf(0));
}

TEST_F(LanRaceCars, StandingsRowsShowTheOwnPlayerInYellowAndPlayersWhoLeftInGrey)
{
    std::strcpy(s->player1Name, "Ann");
    s->player1Score = 120;
    // Leaving is marked both in the LAN record and on the car; the pass reads the record and the
    // car side by side.
    s->player3Finished = tScript::LEFT_THE_RACE;
    cars[3].finished = tScript::LEFT_THE_RACE;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    // The host's car leads, user 1 second; the one who left is put last.
    EXPECT_EQ(0, std::memcmp(labels[0][2].color, hud->yellowColor, sizeof(hud->yellowColor)));
    EXPECT_EQ(0, std::memcmp(labels[1][0].color, hud->defaultColor, sizeof(hud->defaultColor)));
    EXPECT_EQ(0, std::memcmp(labels[3][3].color, hud->greyColor, sizeof(hud->greyColor)));
    EXPECT_STREQ(brevoldfields::getText(hudEnvironment, "player1Name"), "Ann");
    EXPECT_STREQ(brevoldfields::getText(hudEnvironment, "player1Score"), "120");
    // A player who left shows a dash in place of a score.
    EXPECT_STREQ(brevoldfields::getText(hudEnvironment, "player3Score"), "-");

    // A row whose colour stays is not drawn again.
    for (auto& row : labels)
        for (auto& label : row) label.dirty = 0;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(labels[0][0].dirty, 0);
    EXPECT_EQ(labels[1][0].dirty, 0);

    // In a run-out race a car that ran out with nothing scored is grey too.
    race.raceMode = RACE_TYPE_RUN_OUT;
    cars[1].finished = 1;
    s->player1Score = 0;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(0, std::memcmp(labels[1][1].color, hud->greyColor, sizeof(hud->greyColor)));
    EXPECT_EQ(labels[1][1].dirty, 1);
}

TEST_F(LanRaceCars, CommonStartShowsTheStandingsRowsAndRestartsTheContactClocks)
{
    // The start has been given but the race is not yet running; the next pass makes that change.
    s->running = 0;
    s->startRace = 1;
    // Counts the calls, so the test can tell one reset for each car from none or several.
    struct cClockCar : cNullCarPhysics {
        int contactClockResets = 0;
        void resetContactClock() override { ++contactClockResets; }
    } physics[4];
    for (uint32_t k = 0; k < 4; ++k) {
        cars[k].car = &physics[k];
        for (auto& label : labels[k]) label.visible = 0;
    }
    // With four players this fifth row has nobody to show, and the start must leave it hidden.
    labels[4][0].visible = 0;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(s->running, 1);
    EXPECT_EQ(labels[3][3].visible, 1);
    EXPECT_EQ(labels[4][0].visible, 0) << "a row past the players stays hidden";
    for (const auto& p : physics) EXPECT_EQ(p.contactClockResets, 1);
}

} // namespace

namespace {

TEST_F(LanRaceCars, UnderARaceControlStationTheHostsLinesShowAndARestartRunsOnce)
{
    int leaderboard = 0;
    // A non-null pointer here is what puts the race under the station; setting it back to null
    // further down ends that.
    summary.leaderboardData = &leaderboard;
    cars[0].finished = 1;
    s->numSummaryLines = 2;
    std::strcpy(s->summaryName0, "ANNA");
    std::strcpy(s->summaryName1, "BOB");
    s->summaryTime1 = 61.5f;
    s->summaryCanCountdown = 1;
    // The pass runs with user id 1 although the record holds 0, so it goes through the client's
    // side and takes the two lines from the record.
    tScript::stepRecord(*s, 1, 0.25f, nullptr);
    ASSERT_EQ(summary.nPlayerEntry, 2);
    EXPECT_STREQ(summary.playerNames[1], "BOB");
    EXPECT_EQ(summary.times[1], 61.5f);
    // Under the station the lines belong to no user of this race, so none is turned into the local
    // player's 0.
    EXPECT_EQ(summary.playerIDs[0], tScript::NO_USER);

    // The station's restart: one restart, and none again once it has run.
    s->restartRace = 1;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(race.restartRace, 1);
    EXPECT_EQ(s->restartRace, 1) << "the players follow the host's restart";
    // The test plays the loop: 1 is the request, 2 means the cars are back, and 0 means it is
    // done. The record's own flag must fall with it, or the pass after that would ask for a second
    // restart.
    race.restartRace = 2; // the loop has put the cars back and fades in
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    race.restartRace = 0;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(race.restartRace, 0);
    EXPECT_EQ(s->restartRace, 0);

    // Nobody is asked whether to go on alone: the station decides.
    s->player1Finished = s->player2Finished = s->player3Finished = tScript::LEFT_THE_RACE;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(s->continueRaceAsked, 0);
    summary.leaderboardData = nullptr;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(s->continueRaceAsked, 1) << "without the station the host is asked";
}

// A race-control station whose pause and restart the test sets.
class cAskingStation : public cVyrantRemoteClient {
public:
    uint8_t panic = 0, restart = 0;
    uint8_t isPanic() override { return panic; }
    // Reading the request also clears it, so one request is answered once. The pause behaves
    // differently: it holds for as long as the test leaves it set.
    uint8_t getRestart() override
    {
        const uint8_t asked = restart;
        restart = 0;
        return asked;
    }
};

// The host takes the station's pause and restart into the record every pass,
// whether or not the race runs under the station's leaderboard; a player's
// machine takes nothing from its own station.
TEST_F(LanRaceCars, TheHostTakesTheStationsPauseAndOneRestartPerRequest)
{
    cAskingStation station;
    setKernelService(ClassIDs::REMOTE_CLIENT, &station);

    station.panic = 1;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(s->panicButton, 1);
    EXPECT_EQ(race.doPause, 1);
    // The pass only asks for a pause. The loop would carry it out, so the test marks the race as
    // paused before the station lets go.
    race.paused = 1;
    station.panic = 0;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(s->panicButton, 0);
    EXPECT_EQ(race.doUnPause, 1) << "the race goes on once the station lets it";

    station.restart = 1;
    // Cleared by hand, since no loop is running here to take the request to go on.
    race.doUnPause = 0;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(race.restartRace, 1);
    EXPECT_EQ(s->restartRace, 1) << "the players follow the host's restart";
    race.restartRace = 2; // the loop has put the cars back and fades in
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    race.restartRace = 0;
    // Several passes, because a flag left standing in the record would show up as a new restart in
    // one of them.
    for (int i = 0; i < 3; ++i) tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(race.restartRace, 0) << "one request, one restart";
    EXPECT_EQ(s->restartRace, 0);

    // Before the race runs a request is used up and restarts nothing later.
    s->running = 0;
    station.restart = 1;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    // The host asks the station even before the race runs, which uses up the request. If it were
    // left there, the race would restart right after its start.
    EXPECT_EQ(station.restart, 0);
    EXPECT_EQ(s->restartRace, 0);
    s->running = 1;
    tScript::stepRecord(*s, 0, 0.25f, nullptr);
    EXPECT_EQ(race.restartRace, 0);

    // A player's own station is not asked (the record as a player's machine sets it up).
    station.panic = station.restart = 1;
    // Both the record's id and the id passed to the step are 1, so the pass takes the client's
    // side.
    s->userID = 1;
    tScript::stepRecord(*s, 1, 0.25f, nullptr);
    EXPECT_EQ(s->panicButton, 0);
    // Still 1 because getRestart was not called; a call would have cleared it.
    EXPECT_EQ(station.restart, 1);
    EXPECT_EQ(race.restartRace, 0);
    // The station is a local object, so its service slot is cleared before it goes out of scope.
    setKernelService(ClassIDs::REMOTE_CLIENT, nullptr);
}

// Keys go to the quit question over the final summary, else to the summary
// while it shows; otherwise the race keeps its own input.
TEST_F(LanRaceCars, RacePassHandsTheKeysToTheScreenInFront)
{
    cBareInput input;
    cRecordingComponent driving, summaryKeys, windowKeys;
    setKernelService(ClassID::INPUT, &input);
    const uint8_t drivingIndex = input.registerInputComponent(&driving, 0);
    // Each screen's component gets an index from the input service, and these indices are what the
    // focus is compared with.
    summary.inputComponentIndex = input.registerInputComponent(&summaryKeys, 0);
    // The component does not own its resource; the resource outlives it.
    auto resource = std::make_unique<cBrevoldTrackGameWindowScriptResource>();
    auto* yesNo = new cScriptComponent();
    yesNo->setResource(resource.get());
    race.yesNoWindowScriptComponent = yesNo;
    cBrevoldTrackGameWindowScriptNativeStruct* window = cBrevoldTrackGameWindowScript::getRecord(yesNo->getEnvironment());
    ASSERT_NE(window, nullptr);
    window->inputComponent = &windowKeys;
    window->inputComponentIndex = input.registerInputComponent(&windowKeys, 0);

    struct tCase {
        int32_t visible, finalTimeState;
        uint8_t expected;
        const char* what;
    };
    // The order of the rows matters, because the focus carries over from one to the next. The
    // first leaves the keys with the car as set before the loop, and the last expects the window's
    // index only because the row before it put the focus there.
    const tCase cases[] = {
        {0, 0, drivingIndex, "racing: the car keeps the keys"},
        {1, 0, uint8_t(summary.inputComponentIndex), "the summary shows"},
        {1, 1, uint8_t(summary.inputComponentIndex), "the final summary shows"},
        {0, 1, uint8_t(window->inputComponentIndex), "the quit question hides the final summary"},
        {0, 2, uint8_t(window->inputComponentIndex), "other states leave the focus where it is"},
    };
    // The race begins with the car's controls in front, so a pass that changes nothing leaves this
    // index active.
    input.setActiveInputComponent(0, drivingIndex);
    for (const tCase& c : cases) {
        summary.visible = c.visible;
        summary.calculateFinalTimeState = c.finalTimeState;
        tScript::stepRecord(*s, 0, 0.25f, nullptr);
        EXPECT_EQ(input.getScope(0)->activeInputComponent, c.expected) << c.what;
    }
    // The race lets go of the window's component before it is deleted. The resource is destroyed
    // later, at the end of the scope.
    race.yesNoWindowScriptComponent = nullptr;
    delete yesNo;
    setKernelService(ClassID::INPUT, nullptr);
}

} // namespace
