#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "network/gameserver.h"
#include "network/vyrantremoteclient.h"
#include "stationfixture.h"

namespace {

// A LAN game server that only answers its own user id.
class cUserIdServer : public cGameServer {
public:
    uint8_t getUserId() override { return userId; }
    uint8_t userId = 255;
};

class RemoteClientTest : public StationFixture {
protected:
    void SetUp() override
    {
        listenOn(RACE_CONTROL_PORT);
        int32_t state = client.connect(host.c_str());
        ASSERT_TRUE(state == CONNECTION_CONNECTING || state == CONNECTION_CONNECTED) << state;
        ASSERT_TRUE(pumpUntil([this] { client.step(); }, [this] { return !station.added.empty(); }));
        stationLink = station.added[0];
    }

    // The station sends one message and the client steps until it has read
    // it: once written, loopback bytes are there at once, and a step reads
    // 1 KiB and handles at most one message.
    void send(const std::string& text, bool withZero = true)
    {
        auto* far = static_cast<cConnection*>(stationLink);
        far->sendData(CLIENT_RACE_CONTROL, text.c_str(), uint16_t(text.size() + (withZero ? 1 : 0)));
        ASSERT_TRUE(pumpUntil([this] { client.step(); }, [far] { return !far->sendQueue.hasUnsent(); }));
        for (size_t i = 0; i < text.size() / 1024 + 4; ++i) client.step();
    }

    // What the station received, each message as its text with the zero.
    std::vector<std::string> received()
    {
        for (int i = 0; i < 10; ++i) client.step();
        std::vector<std::string> texts;
        while (stationLink->getReceiveQueueSize(CLIENT_RACE_CONTROL))
            texts.push_back(take(stationLink, CLIENT_RACE_CONTROL));
        return texts;
    }

    cVyrantRemoteClient client;
    IConnection* stationLink = nullptr;

};

TEST_F(RemoteClientTest, FlagsFollowTheStationsCommands)
{
    const struct {
        const char* message;
        uint8_t start, panic, restart, finish;
    } cases[] = {
        {"restart", 0, 0, 1, 0},  // not a start although it ends in one
        {"starting", 1, 0, 0, 0}, // a prefix is enough
        {"panic", 1, 1, 0, 0},
        {"nopanic", 1, 0, 0, 0},
        {"FINISH", 1, 0, 0, 1},
        {"finish", 1, 0, 0, 0}, // prefixes are case-sensitive
        {"hello", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        send(c.message);
        EXPECT_EQ(client.isStarted(), c.start) << c.message;
        EXPECT_EQ(client.isPanic(), c.panic) << c.message;
        EXPECT_EQ(client.getRestart(), c.restart) << c.message;
        EXPECT_EQ(client.getFinish(), c.finish) << c.message;
        // Restart and finish are consumed by their getters.
        EXPECT_EQ(client.getRestart(), 0);
        EXPECT_EQ(client.getFinish(), 0);
    }
}

TEST_F(RemoteClientTest, ReadyCarriesTheUidAndGoesOutOnce)
{
    client.sendReady();
    client.sendReady();
    send("your uid: 42");
    EXPECT_EQ(client.getUid(), 42);
    client.sendReady();
    EXPECT_EQ(received(), std::vector<std::string>{std::string(" Ready: -1\n") + '\0'});

    send("your uid: none"); // no number: the uid stays
    EXPECT_EQ(client.getUid(), 42);
}

TEST_F(RemoteClientTest, LeaderboardRowsAndThePlayerRow)
{
    send("leaderboard start:");
    EXPECT_TRUE(log->contains("Leaderboard reset"));
    send("Leaderboard: 2. Blue x: 81.5");
    send("Leaderboard: 3. Red y: 90.25:-PLAYER-:");
    send("Leaderboard: 7.Nameless"); // fewer than two blanks: no name, no time
    ASSERT_EQ(client.getLeaderboardCount(), 3);
    EXPECT_EQ(client.getLeaderboardPosition(0), 2);
    EXPECT_STREQ(client.getLeaderboardName(0), "Blue");
    EXPECT_FLOAT_EQ(client.getLeaderboardTime(0), 81.5f);
    EXPECT_EQ(client.getLeaderboardPosition(1), 3);
    EXPECT_STREQ(client.getLeaderboardName(1), "YOU");
    EXPECT_FLOAT_EQ(client.getLeaderboardTime(1), 90.25f);
    EXPECT_EQ(client.getPlayerRow(), 1);
    EXPECT_EQ(client.getLeaderboardPosition(2), 7);
    EXPECT_EQ(client.getLeaderboardName(2), nullptr);
    EXPECT_FLOAT_EQ(client.getLeaderboardTime(2), 0.0f);

    // Nine rows at most; a tenth waits for the next reset.
    for (int i = 3; i < 10; ++i)
        send("Leaderboard: " + std::to_string(i + 1) + ". Row" + std::to_string(i) + " z: 1.0");
    EXPECT_EQ(client.getLeaderboardCount(), 9);
    EXPECT_STREQ(client.getLeaderboardName(8), "Row8");
    EXPECT_EQ(client.getLeaderboardName(9), nullptr); // beyond the table
    EXPECT_EQ(client.getLeaderboardPosition(200), 0);

    send("leaderboard start:");
    EXPECT_EQ(client.getLeaderboardCount(), 0);
    EXPECT_EQ(client.getLeaderboardName(0), nullptr);
    send("Leaderboard: 1. " + std::string(100, 'L') + " x: 2.0");
    EXPECT_EQ(std::strlen(client.getLeaderboardName(0)), cVyrantRemoteClient::MAX_LEADERBOARD_NAME);
}

TEST_F(RemoteClientTest, NamesAreConvertedBetweenUtf8AndCodes)
{
    send("player0Name:\xC3\x96zil");       // U+00D6 is entry 0 of the table
    send("player1Name:\xE4\xB8\xAD!");     // U+4E2D is not: its low 7 bits, 0x2D
    EXPECT_STREQ(client.getPlayerName(0), "\x7Fzil");
    EXPECT_STREQ(client.getPlayerName(1), "-!");
    EXPECT_EQ(client.getPlayerName(2), nullptr);

    // Results go back as UTF-8, with a code no character has dropped.
    client.addResult("\x7Fzil\xFE", 1.5f);
    client.addResult("Blue", 81.25f);
    EXPECT_EQ(received(), (std::vector<std::string>{std::string(" \xC3\x96zil 1.500000 -1\n") + '\0',
                                                    std::string(" Blue 81.250000 -1\n") + '\0'}));
}

TEST_F(RemoteClientTest, HostileMessagesAreCut)
{
    // No terminating zero, and a name far longer than a name may be.
    send("player0Name:" + std::string(5000, 'a'), false);
    EXPECT_EQ(std::strlen(client.getPlayerName(0)), cVyrantRemoteClient::MAX_TEXT);
    send("Leaderboard: " + std::string(40000, ' '));
    EXPECT_EQ(client.getLeaderboardCount(), 1);
    EXPECT_STREQ(client.getLeaderboardName(0), "");
    send(std::string(), false); // an empty packet
    EXPECT_EQ(client.isStarted(), 0);
}

TEST_F(RemoteClientTest, ResultsWaitForTheLinkAndSurviveAStationThatLeaves)
{
    client.addResult("early", 2.0f);
    EXPECT_EQ(received(), std::vector<std::string>{std::string(" early 2.000000 -1\n") + '\0'});

    // The station closes the link: the client forgets it and keeps its results.
    network->closeConnection(stationLink);
    client.addResult("late", 3.0f);
    for (int i = 0; i < 20; ++i) client.step();
    client.sendReady(); // no link: not sent, and not marked as sent

    ASSERT_NE(client.connect(host.c_str()), 0);
    client.sendReady();
    ASSERT_TRUE(pumpUntil([this] { client.step(); }, [this] { return station.added.size() == 2; }));
    stationLink = station.added[1];
    EXPECT_EQ(received(), (std::vector<std::string>{std::string(" Ready: -1\n") + '\0',
                                                    std::string(" late 3.000000 -1\n") + '\0'}));
}

TEST_F(RemoteClientTest, PlayerNameFollowsTheLanUserId)
{
    client.setPlayerName("nobody"); // no LAN game server: nothing
    auto* lan = new cUserIdServer();
    setKernelService(ClassID::GAME_SERVER, lan);
    const struct {
        uint8_t userId;
        const char* name0;
        const char* name1;
    } cases[] = {
        {0, "host", ""},
        {1, "host", "guest"},
        {255, "host", "guest"}, // no LAN game
        {2, "host", "guest"},
    };
    const char* names[] = {"host", "guest", "none", "third"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        lan->userId = cases[i].userId;
        client.setPlayerName(names[i]);
        EXPECT_STREQ(client.getPlayerName(0), cases[i].name0) << i;
        EXPECT_STREQ(client.getPlayerName(1), cases[i].name1) << i;
    }
    setKernelService(ClassID::GAME_SERVER, nullptr);
    delete lan;
}

TEST(RaceControlText, ConversionTable)
{
    // Every table entry goes both ways.
    const char* utf8 = "\xC3\x96\xC3\xB6\xC5\xB0\xE2\x80\xA6";    // U+00D6, U+00F6, U+0170, U+2026
    EXPECT_EQ(raceControlTextToCodes(utf8), "\x7F\x80\xC1\xAD"); // entries 0, 1, 66, 46
    EXPECT_EQ(raceControlCodesToText("\x7F\x80\xC1\xAD"), utf8);
    // Beyond the first plane a character is two UTF-16 units, each cut to 7 bits.
    EXPECT_EQ(raceControlTextToCodes("\xF0\x9F\x98\x80"), "="); // the second unit is 0: the end
    // A malformed byte stands for U+FFFD, whose low 7 bits are 0x7D.
    EXPECT_EQ(raceControlTextToCodes("a\xFF" "b"), "a}b");
    // Outgoing texts end at 127 bytes without splitting a character.
    std::string many(100, '\x7F');
    EXPECT_EQ(raceControlCodesToText(many.c_str()).size(), 126u);
}

} // namespace

namespace {

// The client stays registered when the network shuts down; what is left of
// its link must not be touched after the socket service is gone.
TEST(RemoteClient, OutlivesTheSocketService)
{
    LogScope log;
    createKernelContext();
    setKernelService(ClassID::NETWORK, new cNetwork());
    cVyrantRemoteClient client;
    EXPECT_NE(client.connect("127.0.0.1"), 0);
    client.addResult("late", 1.0f);
    unregisterKernelClass(ClassID::NETWORK);

    client.step();
    client.sendReady();
    EXPECT_EQ(client.connect("127.0.0.1"), 0);
    EXPECT_TRUE(log->contains("No socket service!"));
    destroyKernelContext();
}

} // namespace
