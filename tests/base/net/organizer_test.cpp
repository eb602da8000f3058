/*
 * Checks how the organizer carries script parameters between the machines of a LAN game. A test
 * sets the fake server's role and user id, queues messages built by organizerMessage and runs
 * resolve. What was taken in then shows in the script environment, and what went out in the
 * server's sent list. A field registered with a user id belongs to that user; one without travels
 * under id 255 and is the host's to send.
 */
#include "base/carracinggametransmitter.h"
#include "base/onlinegameorganizer.h"
#include "netfixture.h"
#include "script/scriptenvironment.h"

namespace {

// A message is the tag, the record count and then the records. A negative count stands for the
// true number of records; any other is written as it is, so a message can claim 1000000 records
// and carry one.
std::vector<uint8_t> organizerMessage(const std::vector<std::tuple<uint32_t, const char*, int32_t>>& records,
                                      uint32_t tag = 0xFAB00001u, int32_t count = -1)
{
    std::vector<uint8_t> bytes;
    appendLE32(bytes, tag);
    appendLE32(bytes, count < 0 ? uint32_t(records.size()) : uint32_t(count));
    for (auto& [userId, name, value] : records) appendUpdateRecord(bytes, userId, name, &value, 4, false);
    return bytes;
}

// The records of one sent organizer message, by name.
std::vector<std::pair<std::string, uint32_t>> sentRecords(const std::vector<uint8_t>& bytes)
{
    std::vector<std::pair<std::string, uint32_t>> out;
    EXPECT_EQ(loadLE32(bytes.data()), 0xFAB00001u);
    uint32_t n = loadLE32(bytes.data() + 4);
    // The records start behind the 8 bytes of tag and count.
    tByteReader reader{bytes.data() + 8, uint32_t(bytes.size() - 8)};
    for (uint32_t i = 0; i < n; ++i) {
        tUpdateRecordView view{};
        EXPECT_TRUE(readUpdateRecord(reader, false, "test", view));
        out.push_back({view.name, view.userId});
    }
    // Bytes left over here mean that the message counts fewer records than it carries.
    EXPECT_EQ(reader.remaining(), 0u);
    return out;
}

class Organizer : public RaceStateFixture {
protected:
    void SetUp() override
    {
        RaceStateFixture::SetUp();
        organizer.setLanGameServer(&server);
        for (const char* name : {"ready1", "ready2", "location", "lap"}) env.addParameter(SCRIPT_PARAMETER_INT32, name);
        // The number in the tag is joined to the name in front of it: this is the parameter
        // ready1, owned by user 1.
        organizer.registerScriptEnvironment(&env, "ready<USERID>1</>");
        organizer.registerScriptEnvironment(&env, "ready<USERID>2</>");
        organizer.registerScriptEnvironment(&env, "location");
        organizer.start();
    }
    int32_t value(const char* name)
    {
        int32_t v;
        std::memcpy(&v, env.getParameter(name), 4);
        return v;
    }

    cFakeLanServer server;
    cOnlineGameOrganizer organizer;
    cScriptEnvironment env;
};

TEST_F(Organizer, WithoutALanGameNothingIsSentOrRead)
{
    // With id 255 resolve answers false and leaves the message in the queue.
    server.userId = 255;
    server.deliver(0, organizerMessage({{255, "location", 3}}));
    EXPECT_FALSE(organizer.resolve());
    EXPECT_TRUE(server.sent.empty());
    EXPECT_EQ(server.received.size(), 1u);
}

TEST_F(Organizer, ClientSendsItsOwnFieldsAndRelayingHostSendsAll)
{
    server.userId = 2;
    EXPECT_TRUE(organizer.resolve());
    ASSERT_EQ(server.sent.size(), 1u);
    // Of the three registered fields only ready2 belongs to user 2. The shared location is not a
    // client's to send.
    EXPECT_EQ(sentRecords(server.sent[0]), (std::vector<std::pair<std::string, uint32_t>>{{"ready2", 2}}));

    // From the host: the others' fields apply, its own id's do not.
    server.deliver(0, organizerMessage({{1, "ready1", 5}, {2, "ready2", 6}, {255, "location", 7}}));
    organizer.resolve();
    EXPECT_EQ(value("ready1"), 5);
    EXPECT_EQ(value("ready2"), 0);
    EXPECT_EQ(value("location"), 7);

    server.sent.clear();
    server.userId = 0;
    server.hosting = true;
    organizer.enableRelay();
    organizer.resolve();
    EXPECT_EQ(sentRecords(server.sent[0]),
              (std::vector<std::pair<std::string, uint32_t>>{{"ready1", 1}, {"ready2", 2}, {"location", 255}}));
}

TEST_F(Organizer, HostTakesAClientsFieldsOnlyFromThatConnectedClient)
{
    server.userId = 0;
    server.hosting = true;
    // User 4 is missing here, which makes it the sender that has already left when its message is
    // read.
    server.connected = {1, 2};
    struct {
        uint8_t sender;
        uint32_t userId;
        const char* name;
        int32_t expectReady1, expectLocation;
    } cases[] = {
        {1, 1, "ready1", 11, 0},     // its own field
        {2, 1, "ready1", 11, 0},     // another client's field
        {1, 255, "location", 11, 0}, // a shared field is the host's
        {4, 4, "ready1", 11, 0},     // gone before its data was read
    };
    for (auto& c : cases) {
        server.deliver(c.sender, organizerMessage({{c.userId, c.name, 11}}));
        organizer.resolve();
        EXPECT_EQ(value("ready1"), c.expectReady1) << int(c.sender);
        EXPECT_EQ(value("location"), c.expectLocation) << int(c.sender);
    }
}

TEST_F(Organizer, ForeignTagsAndBrokenMessagesAreDropped)
{
    server.userId = 1;
    // The message is well formed apart from its tag, so the tag alone keeps location at 0.
    server.deliver(0, organizerMessage({{255, "location", 3}}, 0xFAB00002u));
    organizer.resolve();
    EXPECT_EQ(value("location"), 0);

    // A count larger than the records there are.
    server.deliver(0, organizerMessage({{255, "location", 4}}, 0xFAB00001u, 1000000));
    organizer.resolve();
    // Records are applied as they are read: number 0 is whole and sets 4, and reading stops at
    // number 1.
    EXPECT_EQ(value("location"), 4);
    EXPECT_TRUE(log->contains("record 1 of 1000000 runs past its end"));

    std::vector<uint8_t> cut = organizerMessage({{255, "location", 5}});
    // The message now ends two bytes before the record does, so location has to keep the 4 from
    // the step before.
    cut.resize(cut.size() - 2);
    server.deliver(0, cut);
    organizer.resolve();
    EXPECT_EQ(value("location"), 4);
    EXPECT_TRUE(log->contains("ASSERT receivedDataSize >= dataSize"));
}

TEST_F(Organizer, SharesTheReceivedQueueWithTheTransmitter)
{
    server.userId = 1;
    cCarRacingGameTransmitter transmitter;
    transmitter.setLanGameServer(&server);
    transmitter.registerScriptEnvironment(&env, "lap");
    transmitter.start();

    std::vector<uint8_t> race;
    appendLE32(race, 0xFAB00002u);
    // An item of a race message opens with 0xAD, its kind and 0xDA; here the kind announces an
    // update record.
    race.insert(race.end(), {0xAD, 0xFF, 0xDA});
    int32_t lap = 3;
    appendUpdateRecord(race, 255, "lap", &lap, 4, false);
    server.deliver(0, organizerMessage({{255, "location", 9}}));
    server.deliver(0, race);
    // Whichever runs first, each gets its own package.
    transmitter.resolve();
    // The organizer's message is at the front of the queue, yet the transmitter ran first. It must
    // not use that message up, or location would stay at 0.
    organizer.resolve();
    EXPECT_EQ(value("location"), 9);
    EXPECT_EQ(value("lap"), 3);
}

} // namespace
