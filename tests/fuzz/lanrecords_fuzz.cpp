// What LAN peers write into a race: the input's messages ("@@" between them,
// at most four) reach the race-state transmitter (even parts: update records,
// car states and control syncs, applied to two registered cars) and the
// game organizer (odd parts: update records), as one peer's user data; the
// LAN race record both fill is then checked and stepped as the race does.
// The first byte: bit 0 hosting, bits 1-3 the sender's user id.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "base/carracinggameprediction.h"
#include "base/carracinggametransmitter.h"
#include "base/object/object.h"
#include "base/onlinegameorganizer.h"
#include "base/scene/transform.h"
#include "fuzz/support/fuzzworld.h"
#include "game/brevoldtrack/lan/brevoldtracklanrace.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/network/langameserverlink.h"
#include "kernel/kerneltimer.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/nullcarphysics.h"

namespace {

// The LAN game server as the race-state classes see it, fed from the input.
class cFuzzLanServer : public cBase {
public:
    void print() override {}
    void echo() override {}
    // This and the user id are read at the moment of each link call, so setting them per input
    // changes the role without a new link table.
    bool hosting = false;
    uint8_t userId = 255;
    std::deque<std::pair<uint8_t, std::vector<uint8_t>>> received;

    static const tLanGameServerLink* link()
    {
        // Filled by position, so the order of the entries has to stay that of tLanGameServerLink's
        // members.
        static const tLanGameServerLink calls = {
            [](cBase* s) { return self(s)->hosting; },
            [](cBase* s) { return self(s)->userId; },
            [](cBase*, uint8_t id) { return id < 5; },
            [](cBase* s) { return !self(s)->received.empty(); },
            [](cBase* s) { return uint32_t(self(s)->received.front().second.size()); },
            [](cBase* s, void* buffer) {
                auto& bytes = self(s)->received.front().second;
                // Skips the copy for an empty message, whose data pointer may be null; the entry
                // is removed all the same.
                if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
                self(s)->received.pop_front();
            },
            [](cBase* s) { return self(s)->received.empty() ? uint8_t(255) : self(s)->received.front().first; },
            [](cBase*, const void*, uint32_t, uint8_t) {},
        };
        return &calls;
    }

private:
    static cFuzzLanServer* self(cBase* s) { return static_cast<cFuzzLanServer*>(s); }
};

// What stays alive between inputs. The transmitter and the organizer are not here because each
// input makes its own, and they hold pointers into this struct while they run.
struct tWorld {
    cWin32KernelTimer timer;
    cCarRacingGamePrediction* prediction = nullptr;
    cNativeStructContainer container;
    cFuzzLanServer server;
    cBrevoldTrackLanGameScript script;
    IScriptEnvironment* environment = nullptr;
    cObject* cars[2] = {};
    cNullCarPhysics physics[2];
};

tWorld* setUp()
{
    cFuzzWorld::get();
    auto* world = new tWorld();
    // The cars made below use their transforms at once, so the factory has to be registered before
    // them.
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    setKernelService(ClassID::KERNEL_TIMER, &world->timer);
    // Eight frames a second make a frame of 0.125 seconds, the same step stepRecord is given; a
    // float holds that value exactly.
    world->timer.setFixedFrameRate(8.0f);
    world->timer.update();
    world->prediction = new cCarRacingGamePrediction();
    setKernelService(ClassID::PREDICTION, world->prediction);
    setLanGameServerLink(cFuzzLanServer::link());
    static const tKernelClassRow rows[] = {
        {ClassID::SCRIPT_ENVIRONMENT, tRegistration::FACTORY, createScriptEnvironment}};
    registerKernelClasses(rows);
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &world->container);
    registerBrevoldTrackScriptData();
    world->environment = world->script.createEnvironment();
    for (int i = 0; i < 2; ++i) {
        world->cars[i] = new cObject();
        // The cars stand at x = 0 and x = 4, so their positions differ from the start.
        world->cars[i]->getTransform()->setPosition(Vector4(float(i) * 4.0f, 0, 0, 1));
        world->cars[i]->getTransform()->update();
        // The physics components are members of the world, which is never deleted, so these
        // pointers stay valid for the cars.
        world->cars[i]->setComponent(OBJECT_PHYSICS_COMPONENT, &world->physics[i]);
    }
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tWorld* world = setUp();
    if (size < 1 || !world->environment) return 0;
    tBrevoldTrackLanGameRecord* record = cBrevoldTrackLanGameScript::getRecord(world->environment);
    if (!record) return 0;
    const bool hosting = data[0] & 1;
    // Three bits give 0 to 7. A first byte of 11 (binary 1011) means hosting with sender 5, which
    // the link's id check refuses, as it does 6 and 7.
    const uint8_t sender = uint8_t((data[0] >> 1) & 7);
    world->server.hosting = hosting;
    // The host is user 0 and a joined player is user 1. The record, the car registrations and
    // stepRecord all use this same id and have to agree on it.
    world->server.userId = hosting ? 0 : 1;
    record->userID = world->server.userId;

    // Fresh ones for every input: what one input registered or queued must
    // not reach the next.
    cCarRacingGameTransmitter transmitter;
    cOnlineGameOrganizer organizer;
    transmitter.setLanGameServer(&world->server);
    organizer.setLanGameServer(&world->server);
    transmitter.setPrediction(world->prediction);
    // The flag and the callback's names must match those of the unregistering call at the end, so
    // that each name registered here is also taken out.
    cBrevoldTrackLanGameScript::forEachTransmitterName(
        true, [&](const char* n) { transmitter.registerScriptEnvironment(world->environment, n); });
    cBrevoldTrackLanGameScript::forEachOrganizerName(
        true, [&](const char* n) { organizer.registerScriptEnvironment(world->environment, n); });
    // The last argument is the user id the car goes with. When hosting, the own car has 0 and the
    // peer's 1; otherwise the own car has 1 and the peer's 0.
    transmitter.registerObject("CAR (PLAYER): Own", world->cars[0], 1, world->server.userId);
    transmitter.registerObject("CAR (LAN PLAYER): Peer", world->cars[1], 1, hosting ? 1 : 0);
    // Both are started only after the environments and cars are registered, and stopped only after
    // these are taken out again.
    transmitter.start();
    organizer.start();

    const tFuzzParts parts = splitFuzzInput(data + 1, size - 1, "@@", 4);
    for (int part = 0; part < 4; ++part) {
        if (!parts.data[part]) continue;
        world->server.received.push_back(
            {sender, std::vector<uint8_t>(parts.data[part], parts.data[part] + parts.size[part])});
        // The part's index decides, not how many were delivered: of "a@@b@@c", a and c go to the
        // transmitter and b to the organizer. A skipped part does not shift the others.
        if (part % 2 == 0)
            transmitter.resolve();
        else
            organizer.resolve();
        // A message its receiver did not take must not be read by the other class on the next
        // turn.
        world->server.received.clear();
    }
    // The check comes before the step because the step works on values that the messages may have
    // just written.
    cBrevoldTrackLanGameScript::checkReceived(*record);
    cBrevoldTrackLanGameScript::stepRecord(*record, world->server.userId, 0.125f, nullptr);
    // The cars and the environment outlive this call while the transmitter and the organizer do
    // not, so all registrations are undone before the two go out of scope.
    transmitter.unregisterObject(world->cars[0]);
    transmitter.unregisterObject(world->cars[1]);
    cBrevoldTrackLanGameScript::forEachTransmitterName(
        true, [&](const char* n) { transmitter.unregisterScriptEnvironment(world->environment, n); });
    cBrevoldTrackLanGameScript::forEachOrganizerName(
        true, [&](const char* n) { organizer.unregisterScriptEnvironment(world->environment, n); });
    transmitter.stop();
    organizer.stop();
    return 0;
}
