/*
 * Runs two machines' worth of LAN race traffic against one race record, without a network: a fake
 * server hands packets to the transmitter or the organizer, which write the fields registered by
 * name into the record, and the script's check then has its say. The packet tests go through that
 * whole path and compare what is left in the record. The other tests set record fields by hand and
 * run the script's step function, with user 0 as host or user 1 as client, to follow the start,
 * the loss of players and the summary. Both kinds need the fixture's registrations in place before
 * the transmitter and organizer are started.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/carracinggametransmitter.h"
#include "base/net/netfixture.h"
#include "base/onlinegameorganizer.h"
#include "game/brevoldtrack/brevoldtracklanrace.h"
#include "game/brevoldtrack/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/brevoldtracksummaryscreenscript.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"

namespace {

using tScript = cBrevoldTrackLanGameScript;

// One update record as a peer puts it on the wire, with its bytes as given.
std::vector<uint8_t> transmitterRecord(uint32_t userId, const char* name, const std::vector<uint8_t>& data)
{
    // The packet opens with a 32-bit word, low byte first, so 0xFAB00002 goes out as 02 00 B0 FA.
    // Three single bytes follow, and then the update record itself. The user id written here is
    // only what the record claims; the real sender is given separately to receive().
    std::vector<uint8_t> bytes;
    appendLE32(bytes, 0xFAB00002u);
    bytes.insert(bytes.end(), {0xAD, TRANSMITTER_ITEM_UPDATE_RECORD, 0xDA});
    appendUpdateRecord(bytes, userId, name, data.data(), uint32_t(data.size()), false);
    return bytes;
}

// The organizer's counterpart of transmitterRecord: another opening word, and a 32-bit 1 where the
// transmitter has its three single bytes. The record after that is built by the same call, so a
// test can change the route and keep user id, name and data as they are.
std::vector<uint8_t> organizerRecord(uint32_t userId, const char* name, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> bytes;
    appendLE32(bytes, 0xFAB00001u);
    appendLE32(bytes, 1);
    appendUpdateRecord(bytes, userId, name, data.data(), uint32_t(data.size()), false);
    return bytes;
}

// Copies the value's bytes as they lie in memory, which also works for negative numbers: on a
// little-endian machine -3 becomes FD FF FF FF. The byte order is therefore that of the machine
// running the test, not one chosen for the wire.
std::vector<uint8_t> int32Bytes(int32_t v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// Same as int32Bytes for a float: the bit pattern is kept and nothing is rounded, so the tests may
// compare a received 12.5f with ==.
std::vector<uint8_t> floatBytes(float v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// A LAN race record on one machine, its fields registered as a race registers them.
class LanRace : public RaceStateFixture {
protected:
    // The order matters: the environment factory must be registered before createEnvironment, and
    // the record can be fetched only from an environment that exists. If one of the two assertions
    // fails, gtest skips the test body but still runs TearDown.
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
        // Both lists are registered for the same environment, so a value arriving by either route
        // ends up in the same record. The organizer gets the start field by a call of its own,
        // which is why the startRace cases below are sent through the organizer. Registration
        // comes before start().
        tScript::forEachTransmitterName(true, [&](const char* n) { transmitter.registerScriptEnvironment(environment, n); });
        tScript::forEachOrganizerName(true, [&](const char* n) { organizer.registerScriptEnvironment(environment, n); });
        organizer.registerScriptEnvironment(environment, tScript::START_RACE_NAME);
        transmitter.start();
        organizer.start();
    }
    // Undoes SetUp from the inside out: the environment goes first, while its script data and the
    // struct container are still registered, and the class factory last. The pointer s must not be
    // used after the first line.
    void TearDown() override
    {
        script.destroyEnvironment(environment);
        unregisterBrevoldTrackScriptData();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        using R = tRegistration;
        static const tKernelShutdownRow rows[] = {{ClassID::SCRIPT_ENVIRONMENT, R::FACTORY}};
        unregisterKernelClasses(rows);
        RaceStateFixture::TearDown();
    }
    // Chooses which side of the race this machine plays; the tests use user 0 as host and user 1
    // as client. Users 0, 1 and 2 are connected in both roles, so a refused packet from user 2 is
    // not refused for coming from a stranger.
    void machine(bool hosting, uint8_t userId)
    {
        server.hosting = hosting;
        server.userId = userId;
        server.connected = {0, 1, 2};
    }
    // Hands a peer's bytes to this machine and runs one pass of it.
    void receive(uint8_t from, const std::vector<uint8_t>& bytes, bool viaOrganizer)
    {
        // The sender is passed beside the bytes, so it can differ from the user id inside the
        // record. Only the chosen receiver is resolved, so the packet must be of that receiver's
        // form. checkReceived comes last, which means a test sees the values after both the
        // receiver and the script have dealt with them.
        server.deliver(from, bytes);
        if (viaOrganizer)
            organizer.resolve();
        else
            transmitter.resolve();
        tScript::checkReceived(*s);
    }

    cNativeStructContainer container;
    tScript script;
    IScriptEnvironment* environment = nullptr;
    // Borrowed from the environment, not owned: it is valid from the end of SetUp until TearDown
    // destroys the environment.
    tBrevoldTrackLanGameRecord* s = nullptr;
    // Transmitter and organizer both keep using this one server. It is declared before them, so it
    // is destroyed after them.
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
    // The flag turns true only when an entry of that name exists and belongs to user 2, so a
    // missing entry and one with the wrong owner both fail the check.
    for (uint32_t i = 0; i < transmitter.getNEntry(); ++i)
        if (transmitter.getEntry(i).name == "player2Score") sawTaggedScore = transmitter.getEntry(i).userId == 2;
    EXPECT_TRUE(sawTaggedScore);
}

// What a hostile third machine (user 2) or a broken host sends a client
// (user 1), and what the client is left with.
TEST_F(LanRace, ClientTakesRaceFieldsOnlyFromTheHostAndBoundsWhatItTakes)
{
    machine(false, 1);
    // These two are set by hand because the first cases expect them unchanged, and so need a known
    // value to start from.
    s->restartRace = 0;
    s->countdown = tScript::NOT_SET;
    // Here from is who sent the packet and userId is what the record says about its owner. In
    // these cases 255 goes with the fields that the host is to write, and 1 with the client's own
    // finish state.
    struct tCase {
        const char* what;
        uint8_t from;
        uint32_t userId;
        const char* name;
        std::vector<uint8_t> data;
        bool viaOrganizer;
        std::function<bool(const tBrevoldTrackLanGameRecord&)> holds;
    };
    // Eleven characters and no terminating zero. The case expects a length of 10 afterwards, so
    // the last byte has been replaced by the end mark.
    std::vector<uint8_t> longName(11, 'X');
    // The cases run in this order on one record that is not reset between them. A refusal
    // therefore has to come before the host's accepted write to the same field: startRace is
    // expected to be 0 after the peer's packet and 1 after the host's. Numbers out of range are
    // moved to the nearest end rather than dropped: 8 lines become 5, -3 becomes 0, user id 255
    // becomes 4 and -1 becomes 0.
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
        {"start from a peer", 2, 255, "startRace", int32Bytes(1), true,
         [](const auto& r) { return r.startRace == 0; }},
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
    };
    for (const tCase& c : cases) {
        // The one flag picks both the packet form and the receiver, so the two cannot get out of
        // step.
        receive(c.from, c.viaOrganizer ? organizerRecord(c.userId, c.name, c.data) : transmitterRecord(c.userId, c.name, c.data),
                c.viaOrganizer);
        EXPECT_TRUE(c.holds(*s)) << c.what;
    }
}

TEST_F(LanRace, HostTakesEachPlayersOwnFieldsOnlyFromThatPlayer)
{
    machine(true, 0);
    std::vector<uint8_t> longName(32, 'Y');
    // The record names user 1 but arrives from user 2, and is refused. The same bytes sent by user
    // 1 further down are taken, so it is the sender that decides and not the contents.
    receive(2, transmitterRecord(1, "player1Score", int32Bytes(500)), false);
    EXPECT_EQ(s->player1Score, 0) << "user 2 wrote user 1's score";
    receive(2, transmitterRecord(255, "restartApp", int32Bytes(1)), false);
    EXPECT_EQ(s->restartApp, 0) << "a client asked the host to restart";
    receive(1, transmitterRecord(255, "summaryName0", std::vector<uint8_t>(11, 'Z')), false);
    EXPECT_EQ(s->summaryName0[0], 0) << "a client wrote the host's summary";
    receive(1, transmitterRecord(1, "player1Score", int32Bytes(500)), false);
    EXPECT_EQ(s->player1Score, 500);
    // 32 bytes without a zero come in and 31 characters are left, the last place going to the end
    // mark.
    receive(1, transmitterRecord(1, "player1Name", longName), false);
    EXPECT_EQ(std::strlen(s->player1Name), 31u) << "a name is used with its end forced";
}

TEST_F(LanRace, HostWaitsForThePlayersThenStartsAndClientsCountDownWithIt)
{
    // With two players the host waits for users 0 and 1. The first pass only sets the waiting
    // time; after that a player's load report is confirmed in the pass that sees it. The race
    // start is raised in the same pass as the last confirmation, and running follows one pass
    // later.
    s->nPlayer = 2;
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
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->running, 1);

    // Forty seconds without the other player: it is confirmed (given up on) and the race starts.
    tBrevoldTrackLanGameRecord late{};
    // This record does not come from the script environment, so its starting values have to be set
    // by the init function; the braces alone only give zeros.
    initBrevoldTrackLanGameRecord(&late);
    late.nPlayer = 2;
    late.player0LoadFinished = 1;
    // 420 passes of 0.1 seconds are 42 seconds, two more than the wait, which leaves room for
    // rounding in the summed time. The limit also ends the loop if the race is never started.
    for (int pass = 0; pass < 420 && !late.startRace; ++pass) tScript::stepRecord(late, 0, 0.1f, nullptr);
    EXPECT_EQ(late.player1LoadFinishedConfirmed, 1);
    EXPECT_EQ(late.startRace, 1);
}

TEST_F(LanRace, ProgramRestartWaitsFiftyPasses)
{
    s->restartApp = 1;
    // The field is its own counter and goes up by one a pass: it starts at 1 and stands at 50
    // after 49 passes.
    for (int pass = 0; pass < 49; ++pass) tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->restartApp, 50);
    // Nothing else ran meanwhile.
    EXPECT_EQ(s->startCountdown, tScript::NOT_SET);
}

TEST_F(LanRace, LostPlayersAreMarkedAnnouncedAndListedOnce)
{
    // The record only points to these two locals, so they have to stay alive through the
    // stepRecord calls below.
    cBrevoldTrackLoopScriptStruct race{};
    cBrevoldTrackSummaryScreenScriptNativeStruct summary{};
    race.summaryScreenData = &summary;
    s->loopData = &race;
    s->nPlayer = 3;
    std::strcpy(s->player2Name, "Cleo");
    // Three reports with one usable user among them: 2 is taken, 77 is no player and the second 2
    // is already listed, so the summary gets a single line. The count is back at 0 afterwards,
    // which keeps the same reports from being handled again in the next pass.
    s->nDisconnectedUsers = 3;
    s->disconnectedUser0 = 2;
    s->disconnectedUser1 = 77; // not a user: skipped
    s->disconnectedUser2 = 2;  // twice: one line
    tScript::stepRecord(*s, 0, 0.1f, nullptr);
    EXPECT_EQ(s->player2Finished, tScript::LEFT_THE_RACE);
    EXPECT_EQ(s->player2LoadFinishedConfirmed, 1);
    EXPECT_EQ(s->nDisconnectedUsers, 0);
    ASSERT_EQ(summary.nPlayerEntry, 1);
    EXPECT_STREQ(summary.playerNames[0], "Cleo");
    EXPECT_EQ(summary.playerIDs[0], 2);
    // A player who left has no finishing time, and the line says so with NOT_SET instead of a
    // number.
    EXPECT_EQ(summary.times[0], tScript::NOT_SET);
    EXPECT_TRUE(log->contains("Player 2 (Cleo) left the race"));

    // A count past the five report slots is cut to them.
    s->nTimeoutUsers = 9000;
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
    // The host numbers this machine's player 1, while a machine's own summary has its player as 0.
    // The two ids change places: the host's 1, 0 for Bob and Ann becomes 0, 1 here. Names and
    // times keep the host's order.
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
    // The first pass fills in the lines and allows the countdown; the screen is checked for being
    // active only after this second one.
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
    // Eight lines are on offer and five are copied, so index 4, "e", is the last to arrive. The
    // long name at index 7 lies beyond the cut.
    summary.nPlayerEntry = 8;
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
