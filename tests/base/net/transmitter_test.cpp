/*
 * Checks how the transmitter keeps script fields and car states in step across a LAN game.
 * tMessage builds incoming messages byte by byte and parse takes outgoing ones apart, so together
 * they pin down the message layout. A typical test picks the machine's role and user id, registers
 * fields or cars, calls start, and then alternates deliver with pass, which runs one resolve and
 * returns what it sent. Fields are judged by the script environment, cars by the fake physics and
 * the transmitter's own entry for the object.
 */
#include <cmath>
#include <memory>

#include "base/carracinggametransmitter.h"
#include "implementation/render/iintermediaterender.h"
#include "netfixture.h"
#include "script/scriptenvironment.h"

namespace {

// Builds a transmitter message the way a peer puts it together.
struct tMessage {
    std::vector<uint8_t> bytes;
    explicit tMessage(uint32_t tag = 0xFAB00002u) { appendLE32(bytes, tag); }
    tMessage& item(uint8_t kind)
    {
        bytes.insert(bytes.end(), {0xAD, kind, 0xDA});
        return *this;
    }
    // size is the length of the data in the record, whatever the field's real size: 2 copies only
    // the first two bytes of value, and more than 4 is filled up with zeros.
    tMessage& record(uint32_t userId, const char* name, int32_t value, uint32_t size = 4)
    {
        item(TRANSMITTER_ITEM_UPDATE_RECORD);
        std::vector<uint8_t> data(size, 0);
        std::memcpy(data.data(), &value, std::min<size_t>(4, size));
        appendUpdateRecord(bytes, userId, name, data.data(), size, false);
        return *this;
    }
    // nContact is what the block claims and contactsWritten what really follows. The default ~0u
    // makes them equal; carState(3, 0, 1.0f, 255, 1) claims 255 contacts and carries one.
    tMessage& carState(uint32_t counter, uint8_t owner, float x, uint8_t nContact = 0, uint32_t contactsWritten = ~0u)
    {
        item(TRANSMITTER_ITEM_CAR_STATE);
        size_t at = bytes.size();
        // The block starts as zeros and is filled at fixed offsets: counter at 0, x at 4, rotation
        // from 40, owner at 108, number of contacts at 109.
        bytes.resize(at + TRANSMITTER_CAR_STATE_SIZE, 0);
        std::vector<uint8_t> head;
        appendLE32(head, counter);
        appendLEFloat(head, x);
        std::memcpy(bytes.data() + at, head.data(), head.size());
        // Nine zeros would not be a rotation, so the identity is written.
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) std::memcpy(bytes.data() + at + 40 + 4 * i, &identity[i], 4);
        bytes[at + 108] = owner;
        bytes[at + 109] = nContact;
        if (contactsWritten == ~0u) contactsWritten = nContact;
        for (uint32_t c = 0; c < contactsWritten; ++c) {
            size_t from = bytes.size();
            bytes.resize(from + TRANSMITTER_CONTACT_SIZE, 0);
            bytes[from] = uint8_t(c + 1); // tells the contacts apart
            // Offset 76 of a contact holds the user id of the touched car.
            bytes[from + 76] = 255;
        }
        return *this;
    }
    // The name takes 128 zero-filled bytes and the owner the byte behind them. A name has to be
    // shorter than 128 characters, or its closing zero is lost and the owner byte overwritten.
    tMessage& sync(const char* name, uint8_t owner)
    {
        item(TRANSMITTER_ITEM_CONTROL_SYNC);
        size_t at = bytes.size();
        bytes.resize(at + 129, 0);
        std::memcpy(bytes.data() + at, name, std::strlen(name));
        bytes[at + 128] = owner;
        return *this;
    }
};

// What one sent message holds.
struct tParsed {
    struct tRecord {
        uint32_t userId;
        std::string name;
        std::vector<uint8_t> data;
    };
    struct tState {
        // The 112 bytes of the state itself. Its contacts, 80 bytes each, are kept apart below.
        std::vector<uint8_t> block;
        std::vector<std::vector<uint8_t>> contacts;
    };
    std::vector<uint8_t> kinds;
    std::vector<tRecord> records;
    std::vector<tState> states;
    std::vector<std::pair<std::string, uint8_t>> syncs;
};

// Walks the items from behind the tag and moves on by the length of each: a record as far as the
// reader got, a car state 112 + 80 for each contact, a sync 129. A car state with two contacts
// thus takes 272 bytes after its three marker bytes. Other kinds, such as the keep-alive, are
// taken to have no body.
tParsed parse(const std::vector<uint8_t>& bytes)
{
    tParsed out;
    EXPECT_GE(bytes.size(), 4u);
    EXPECT_EQ(loadLE32(bytes.data()), 0xFAB00002u);
    size_t at = 4;
    while (at + 3 <= bytes.size()) {
        EXPECT_EQ(bytes[at], 0xAD);
        EXPECT_EQ(bytes[at + 2], 0xDA);
        uint8_t kind = bytes[at + 1];
        out.kinds.push_back(kind);
        at += 3;
        if (kind == TRANSMITTER_ITEM_UPDATE_RECORD) {
            tByteReader reader{bytes.data() + at, uint32_t(bytes.size() - at)};
            tUpdateRecordView view{};
            EXPECT_TRUE(readUpdateRecord(reader, false, "test", view));
            out.records.push_back({view.userId, view.name, std::vector<uint8_t>(view.data, view.data + view.size)});
            // A record's length depends on its name and data, so the position comes back from the
            // reader.
            at = size_t(reader.current() - bytes.data());
        } else if (kind == TRANSMITTER_ITEM_CAR_STATE) {
            tParsed::tState state;
            state.block.assign(bytes.begin() + long(at), bytes.begin() + long(at + 112));
            at += 112;
            for (int c = 0; c < state.block[109]; ++c, at += 80)
                state.contacts.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + 80));
            out.states.push_back(state);
        } else if (kind == TRANSMITTER_ITEM_CONTROL_SYNC) {
            out.syncs.push_back({reinterpret_cast<const char*>(bytes.data() + at), bytes[at + 128]});
            at += 129;
        }
    }
    // The loop ends when fewer than three bytes are left, so one or two stray bytes at the end are
    // caught here.
    EXPECT_EQ(at, bytes.size());
    return out;
}

int32_t readInt(IScriptEnvironment& env, const char* name)
{
    int32_t v;
    std::memcpy(&v, env.getParameter(name), 4);
    return v;
}

void writeInt(IScriptEnvironment& env, const char* name, int32_t v)
{
    std::memcpy(env.getParameter(name), &v, 4);
}

class Transmitter : public RaceStateFixture {
protected:
    void SetUp() override
    {
        RaceStateFixture::SetUp();
        transmitter = new cCarRacingGameTransmitter();
        transmitter->setLanGameServer(&server);
        env.addParameter(SCRIPT_PARAMETER_INT32, "lap3");
        env.addParameter(SCRIPT_PARAMETER_INT32, "state");
    }
    void TearDown() override
    {
        // The transmitter goes first, while the cars, the prediction and the kernel context still
        // exist.
        delete transmitter;
        RaceStateFixture::TearDown();
    }
    // The link asks the server anew at each call, so a test can change the role halfway through
    // and the next resolve sees it.
    void machine(bool hosting, uint8_t userId)
    {
        server.hosting = hosting;
        server.userId = userId;
    }
    // One pass; answers what it sent, parsed (nothing sent: empty).
    tParsed pass()
    {
        // The count taken before tells a silent pass from one that sent something. Without it the
        // last message of an earlier pass would be parsed again.
        size_t before = server.sent.size();
        transmitter->resolve();
        if (server.sent.size() == before) return tParsed();
        EXPECT_EQ(server.sent.size(), before + 1); // one message per pass
        return parse(server.sent.back());
    }

    cFakeLanServer server;
    cCarRacingGameTransmitter* transmitter = nullptr;
    cScriptEnvironment env;
};

TEST_F(Transmitter, TaggedFieldTravelsUnderItsPlainNameAndOnlyItsOwnerWritesIt)
{
    machine(false, 3);
    transmitter->registerScriptEnvironment(&env, "lap<USERID>3</>");
    transmitter->registerScriptEnvironment(&env, "state");
    ASSERT_EQ(transmitter->getNEntry(), 2u);
    EXPECT_EQ(transmitter->getEntry(0).name, "lap3");
    EXPECT_EQ(transmitter->getEntry(0).userId, 3u);
    EXPECT_EQ(transmitter->getEntry(1).userId, 255u);
    transmitter->start();

    // A client sends only its own fields.
    writeInt(env, "lap3", 7);
    // state is registered too, but it is shared and therefore missing from a client's message.
    tParsed sent = pass();
    ASSERT_EQ(sent.records.size(), 1u);
    EXPECT_EQ(sent.records[0].name, "lap3");
    EXPECT_EQ(sent.records[0].userId, 3u);
    // Its own value coming back from the host is ignored; a shared one applies.
    server.deliver(0, tMessage().record(3, "lap3", 99).record(255, "state", 5).bytes);
    pass();
    EXPECT_EQ(readInt(env, "lap3"), 7);
    EXPECT_EQ(readInt(env, "state"), 5);

    // On the host the record applies when user 3 sends it, not when user 2 does.
    cCarRacingGameTransmitter host;
    // This transmitter shares server and environment with the client's, so it starts from lap3 = 7
    // and state = 5.
    host.setLanGameServer(&server);
    machine(true, 0);
    host.registerScriptEnvironment(&env, "lap<USERID>3</>");
    host.registerScriptEnvironment(&env, "state");
    host.start();
    server.deliver(2, tMessage().record(3, "lap3", 41).record(255, "state", 8).bytes);
    host.resolve();
    // Both fields keep the client's values: 41 is refused because lap3 is not user 2's, and 8
    // because a shared field is the host's to set.
    EXPECT_EQ(readInt(env, "lap3"), 7);
    EXPECT_EQ(readInt(env, "state"), 5);
    EXPECT_TRUE(log->contains("field <lap3> from user 2 ignored"));
    server.deliver(3, tMessage().record(3, "lap3", 42).bytes);
    host.resolve();
    EXPECT_EQ(readInt(env, "lap3"), 42);
}

TEST_F(Transmitter, ValueIsSentWhenItChangesAndEveryHalfSecond)
{
    machine(true, 0);
    transmitter->registerScriptEnvironment(&env, "state");
    transmitter->start();
    pass(); // the host's first pass answers the sync request of its construction
    std::vector<int> sentOn;
    for (int i = 1; i <= 10; ++i)
        if (!pass().records.empty()) sentOn.push_back(i);
    // Four frames make half a second, so an unchanged value goes out on passes 1, 5 and 9 of the
    // ten.
    EXPECT_EQ(sentOn, (std::vector<int>{1, 5, 9})); // frames of 0.125 s
    for (int i = 0; i < 3; ++i) {
        // writeInt goes straight to the parameter's memory, so the transmitter has to notice the
        // change by itself. Each of the three values must leave on the very next pass, without
        // waiting for the half second.
        writeInt(env, "state", 100 + i);
        tParsed sent = pass();
        ASSERT_EQ(sent.records.size(), 1u);
        EXPECT_EQ(loadLE32(sent.records[0].data.data()), uint32_t(100 + i));
    }
    transmitter->stop();
    EXPECT_TRUE(pass().kinds.empty());
}

TEST_F(Transmitter, ClientLearnsRemoteCarFromSyncAndTakesOnlyNewerStates)
{
    machine(false, 2);
    cFakeCarPhysics* remote = nullptr;
    cObject* car = makeObject(0, 0, 0, &remote);
    transmitter->registerObject("CAR (LAN PLAYER): Bob", car, 1, 0);
    // A client leaves the role open until the host's sync names the owner.
    EXPECT_EQ(transmitter->getObject(0)->role, cCarRacingGameTransmitter::ROLE_UNKNOWN);
    transmitter->start();

    // Until the host's sync arrives the client asks for it every second.
    int keepAlives = 0;
    for (int i = 0; i < 16; ++i)
        for (uint8_t kind : pass().kinds) keepAlives += kind == TRANSMITTER_ITEM_KEEP_ALIVE;
    // 16 frames of 0.125 s are two seconds, with one request in each.
    EXPECT_EQ(keepAlives, 2);

    // The host lists as PLAYER the car that is registered here as LAN PLAYER, so the two must
    // match in spite of the different prefix. Carl is not registered on this machine, and the sync
    // has to complete all the same.
    server.deliver(0, tMessage().sync("CAR (PLAYER): Bob", 0).sync("CAR (LAN PLAYER): Carl", 2).bytes);
    pass();
    EXPECT_TRUE(transmitter->isControlsSynced());
    EXPECT_EQ(transmitter->getObject(0)->role, cCarRacingGameTransmitter::ROLE_REMOTE);
    // Becoming remote also registers the car with the prediction, where it is the first and gets
    // index 0.
    EXPECT_EQ(transmitter->getObject(0)->predictionIndex, 0);
    for (int i = 0; i < 16; ++i)
        for (uint8_t kind : pass().kinds) EXPECT_NE(kind, TRANSMITTER_ITEM_KEEP_ALIVE);

    struct {
        uint32_t counter;
        float x;
        bool applied;
    } states[] = {
        {5, 1.0f, true},  // newer
        {5, 2.0f, false}, // duplicate
        {4, 3.0f, false}, // older
        {6, 4.0f, true},
    };
    int applied = 0;
    uint32_t latest = 0;
    for (auto& s : states) {
        server.deliver(0, tMessage().carState(s.counter, 0, s.x).bytes);
        pass();
        applied += s.applied;
        if (s.applied) latest = s.counter;
        // The targets are at most 4 away, near enough to be steered, so each accepted state shows
        // as exactly one more linear velocity order. A refused one leaves both this count and the
        // stored counter alone.
        EXPECT_EQ(remote->nLinear, applied) << s.counter;
        EXPECT_EQ(transmitter->getObject(0)->counter, latest) << s.counter;
    }
    EXPECT_GT(remote->setLinear.x, 0.0f); // steered towards x = 4

    transmitter->unregisterObject(car);
    EXPECT_EQ(transmitter->getNObject(), 0);
    EXPECT_EQ(prediction->getNCar(), 0); // the prediction lets go of it too
}

TEST_F(Transmitter, HostRelaysOwnersStatesWithAtMostFourContacts)
{
    machine(true, 0);
    server.connected = {1, 2};
    cFakeCarPhysics* remote = nullptr;
    cObject* car = makeObject(0, 0, 0, &remote);
    transmitter->registerObject("CAR (LAN PLAYER): Ann", car, 1, 1);
    // On the host the role is settled at registration, without waiting for a sync.
    EXPECT_EQ(transmitter->getObject(0)->role, cCarRacingGameTransmitter::ROLE_REMOTE);
    transmitter->start();
    // Uses up the first pass, which answers the sync request and sends no car states.
    pass();

    server.deliver(1, tMessage().carState(9, 1, 1.0f, 6).bytes);
    tParsed sent = pass();
    ASSERT_EQ(sent.states.size(), 1u);
    // The relayed state keeps the owner's counter instead of getting a new one. Receivers compare
    // that counter to drop duplicates and older states.
    EXPECT_EQ(loadLE32(sent.states[0].block.data()), 9u);
    EXPECT_EQ(sent.states[0].block[108], 1);
    ASSERT_EQ(sent.states[0].contacts.size(), 4u);
    // The contacts are numbered from 1, so a 4 in the last place shows that the first four of the
    // six were kept, in order.
    EXPECT_EQ(sent.states[0].contacts[3][0], 4);
    EXPECT_EQ(remote->nLinear, 1);

    // User 2 cannot speak for user 1: nothing applied, nothing relayed.
    server.deliver(2, tMessage().carState(50, 1, 2.0f).bytes);
    sent = pass();
    EXPECT_TRUE(sent.states.empty());
    EXPECT_EQ(remote->nLinear, 1);
    // 50 is newer than 9, so the wrong sender is the only reason to refuse it. Had it been stored,
    // user 1's next states, from 10 on, would be dropped as old.
    EXPECT_EQ(transmitter->getObject(0)->counter, 9u);
}

TEST_F(Transmitter, LocalCarSendsItsStateAndContacts)
{
    machine(true, 0);
    cFakeCarPhysics *own = nullptr, *other = nullptr;
    cObject* mine = makeObject(1, 2, 3, &own);
    cObject* theirs = makeObject(5, 0, 0, &other);
    transmitter->registerObject("CAR (PLAYER): Host", mine, 1, 0);
    transmitter->registerObject("CAR (LAN PLAYER): Guest", theirs, 1, 1);
    ICarPhysicsComponent::tContactData contact{};
    // The contact points to the other car's physics, while the message names that car by its
    // owner's user id. The transmitter has to find the registered object behind the component to
    // get from one to the other.
    contact.other = other;
    contact.ownPosition[0] = 3;
    contact.otherPosition[0] = 1;
    const float rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(contact.ownOrientation, rows, sizeof rows);
    std::memcpy(contact.otherOrientation, rows, sizeof rows);
    contact.ownLinearVelocity[2] = 7;
    own->contacts.push_back(contact);
    transmitter->start();

    tParsed first = pass();
    ASSERT_EQ(first.syncs.size(), 2u); // the sync request of its construction
    EXPECT_EQ(first.syncs[0].first, "CAR (PLAYER): Host");
    EXPECT_EQ(first.syncs[1].second, 1);
    // The pass that sends the sync carries no car state, so the first state is expected from the
    // second pass.
    EXPECT_TRUE(first.states.empty());
    EXPECT_TRUE(log->contains("sync is complete"));

    tParsed sent = pass();
    ASSERT_EQ(sent.states.size(), 1u); // the remote car sends nothing
    const std::vector<uint8_t>& b = sent.states[0].block;
    // The counter of a car's own states begins at 1. A receiver's entry starts at 0, so the first
    // state already counts as newer.
    EXPECT_EQ(loadLE32(b.data()), 1u);
    // Vectors are packed as three floats without the fourth component: position from 4, linear
    // velocity from 16, angular velocity from 28, then the nine floats of the rotation from 40.
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 4), 1);
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 12), 3);
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 16), 1);  // linear velocity
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 28), 4);  // angular velocity
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 40), 1);  // first row
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 56), 1);  // second row, y
    // Four wheel speeds follow the rotation from 76, so wheel 3 is at 76 + 3 * 4 = 88, and the
    // steering angles begin at 92.
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 88), 13); // wheel 3 speed
    EXPECT_FLOAT_EQ(loadLEFloat(b.data() + 92), 0.1f);
    EXPECT_EQ(b[108], 0);
    ASSERT_EQ(sent.states[0].contacts.size(), 1u);
    const std::vector<uint8_t>& c = sent.states[0].contacts[0];
    // 3 - 1 = 2 along x.
    EXPECT_FLOAT_EQ(loadLEFloat(c.data()), 2);      // own minus other position
    EXPECT_FLOAT_EQ(loadLEFloat(c.data() + 12), 1); // identity relative orientation
    // The relative orientation fills 12 to 47, so the own linear velocity starts at 48 and its z
    // is at 56.
    EXPECT_FLOAT_EQ(loadLEFloat(c.data() + 56), 7); // own linear velocity z
    EXPECT_EQ(c[76], 1);                           // touched user 1
    // The touched car is marked in its own entry too, although it is remote and sends nothing.
    EXPECT_EQ(transmitter->getObject(1)->inContact, 1);
    // Two passes but one expiry: the contacts are let go by the pass that sent them, not by the
    // earlier one that sent only the sync.
    EXPECT_EQ(own->expired, 1);
    EXPECT_EQ(loadLE32(pass().states[0].block.data()), 2u);
}

TEST_F(Transmitter, MalformedInputIsDroppedWithoutHarm)
{
    machine(false, 1);
    transmitter->registerScriptEnvironment(&env, "state");
    cFakeCarPhysics* remote = nullptr;
    cObject* car = makeObject(0, 0, 0, &remote);
    transmitter->registerObject("CAR (LAN PLAYER): Bob", car, 1, 0);
    transmitter->start();
    // The car must be remote and known to the prediction before the bad states arrive. Otherwise
    // they could be ignored for want of a role, and the checks on nLinear would prove nothing.
    server.deliver(0, tMessage().sync("CAR (PLAYER): Bob", 0).bytes);
    pass();
    ASSERT_EQ(transmitter->getObject(0)->predictionIndex, 0);

    // The organizer's tag: dropped whole.
    server.deliver(0, tMessage(0xFAB00001u).record(255, "state", 1).bytes);
    // Stray bytes before an item are skipped three at a time.
    tMessage skipped;
    // Exactly three bytes, so that the steps of three land on the item's 0xAD. One or two stray
    // bytes would put the marker between two steps.
    skipped.bytes.insert(skipped.bytes.end(), {1, 2, 3});
    skipped.record(255, "state", 2);
    server.deliver(0, skipped.bytes);
    // One pass has to work through both waiting messages, or the 2 would not arrive yet.
    pass();
    EXPECT_EQ(readInt(env, "state"), 2);

    // A size that differs from the field's: nothing is copied.
    server.deliver(0, tMessage().record(255, "state", 3, 2).bytes);
    pass();
    EXPECT_EQ(readInt(env, "state"), 2);
    EXPECT_TRUE(log->contains("ASSERT rtmp->size == dataSize"));

    // Records and states that run past the end of the message.
    tMessage longData = tMessage().record(255, "state", 4);
    longData.bytes.resize(longData.bytes.size() - 3);
    tMessage noZero;
    // The name breaks off after two letters without its closing zero, so the search for that zero
    // has to stop at the end of the message.
    noZero.item(TRANSMITTER_ITEM_UPDATE_RECORD).bytes.insert(noZero.bytes.end(), {250, 255, 0, 0, 0, 's', 't'});
    // 255 contacts would need 20400 bytes, and only 80 follow.
    tMessage shortContacts = tMessage().carState(3, 0, 1.0f, 255, 1);
    tMessage shortState = tMessage().carState(3, 0, 1.0f);
    // One byte short of a full block.
    shortState.bytes.resize(shortState.bytes.size() - 1);
    for (tMessage* m : {&longData, &noZero, &shortContacts, &shortState}) {
        // Cleared for each message, so that the line logged for one cannot pass for the next.
        log->clear();
        server.deliver(0, m->bytes);
        pass();
        EXPECT_TRUE(log->contains("malformed message")) << log->all();
    }
    EXPECT_EQ(readInt(env, "state"), 2);
    // The block in shortContacts is complete, yet it must not be applied either: the contacts are
    // part of the state, and it is taken whole or not at all.
    EXPECT_EQ(remote->nLinear, 0);

    // Values that are not numbers never reach the physics.
    tMessage nan = tMessage().carState(8, 0, std::nanf(""));
    server.deliver(0, nan.bytes);
    pass();
    EXPECT_EQ(remote->nLinear, 0);
    // A refused state must not leave its counter behind, or later good states numbered up to 8
    // would be dropped as old.
    EXPECT_EQ(transmitter->getObject(0)->counter, 0u);
}

// A drawing service that counts what it hands out.
class cCountingDrawings : public IIntermediateRenderManager {
public:
    struct tLines : IIntermediateLineObject {
        // Starts outside the range of a colour, so a component that was never set cannot be taken
        // for 0 or 1.
        float r = -1, g = -1;
        void setColor(float r_, float g_, float, float) override { r = r_, g = g_; }
        void addLine(const Vector4&, const Vector4&) override {}
        void clear() override {}
    };
    struct tRender : IIntermediateRender {
        std::string name;
        tLines lines;
        void setName(const char* n) override { name = n; }
        IIntermediateLineObject* getLineObject() override { return &lines; }
        IIntermediateLineObject* addLineObject() override { return nullptr; }
    };
    // Owns the renders. Each is allocated on its own, so the pointers handed out stay valid while
    // the list grows, until the render is released.
    std::vector<std::unique_ptr<tRender>> live;
    void print() override {}
    void echo() override {}
    IIntermediateRender* createIntermediateRender() override
    {
        live.push_back(std::make_unique<tRender>());
        return live.back().get();
    }
    void releaseIntermediateRender(IIntermediateRender* render) override
    {
        // Erasing moves the later entries down and the loop then skips one. That does no harm, as
        // a render is in the list only once.
        for (size_t i = 0; i < live.size(); ++i)
            if (live[i].get() == render) live.erase(live.begin() + long(i));
    }
};

TEST_F(Transmitter, DebugDrawingsComeWithInsertAndGoWithRemove)
{
    cCountingDrawings drawings;
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, &drawings);
    transmitter->insert(nullptr, 0);
    transmitter->insert(nullptr, 0); // once only
    // Two inserts still make two drawings, one for the cars and one for the contacts, not four.
    ASSERT_EQ(drawings.live.size(), 2u);
    EXPECT_EQ(drawings.live[0]->name, "TransmitterIntermediateRender");
    EXPECT_EQ(drawings.live[0]->lines.r, 1.0f);
    EXPECT_EQ(drawings.live[1]->name, "TransmitterContactIntermediateRender");
    EXPECT_EQ(drawings.live[1]->lines.g, 1.0f);
    transmitter->remove(nullptr);
    EXPECT_TRUE(drawings.live.empty());
    // drawings is a local and ends with this test, while TearDown still works with the kernel
    // context, so the service has to be taken out here.
    setKernelService(ClassID::INTERMEDIATE_RENDER_MANAGER, nullptr);
}

} // namespace
