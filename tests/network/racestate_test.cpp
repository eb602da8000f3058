/*
 * Plays a LAN race between two machines inside one process and checks that cars, race fields and
 * lobby fields cross over. Each machine has its own server, transmitter, prediction and lobby
 * organizer, while the kernel context, the timer and a hand-driven clock are shared. Every pass
 * moves the clock, runs both servers and then lets both race states and lobbies work on what
 * arrived. The host must be up first, since the client takes its ports from it, and fields are
 * registered before the race starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "base/carracinggameprediction.h"
#include "base/carracinggametransmitter.h"
#include "base/object/object.h"
#include "base/onlinegameorganizer.h"
#include "base/scene/transform.h"
#include "base/net/fakecarphysics.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kerneltimer.h"
#include "network/gameserver.h"
#include "network/langameserverlink.h"
#include "platform/net/sockets.h"
#include "platform/os/clock.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

// In microseconds: one pass adds 20000 for its 20 ms.
uint64_t fakeNow = 0;
uint64_t fakeClock()
{
    return fakeNow;
}

uint32_t dotted(const char* text)
{
    uint32_t address = 0;
    platform::netParseDotted(text, address);
    return address;
}

// One machine of a LAN race: its server, race state and lobby, and its cars.
struct tMachine {
    cGameServer server;
    cCarRacingGamePrediction prediction;
    std::unique_ptr<cCarRacingGameTransmitter> transmitter;
    cOnlineGameOrganizer organizer;
    cScriptEnvironment race, lobby;
    std::vector<std::unique_ptr<cObject>> cars;

    explicit tMachine(const tLanSettings& settings)
    {
        server.setSettings(settings);
        transmitter = std::make_unique<cCarRacingGameTransmitter>();
        transmitter->setLanGameServer(&server);
        transmitter->setPrediction(&prediction);
        organizer.setLanGameServer(&server);
        race.addParameter(SCRIPT_PARAMETER_INT32, "lap1");
        race.addParameter(SCRIPT_PARAMETER_INT32, "weather");
        lobby.addParameter(SCRIPT_PARAMETER_INT32, "ready1");
        lobby.addParameter(SCRIPT_PARAMETER_INT32, "ready0");
    }
    ~tMachine()
    {
        // The transmitter knows the cars by plain pointer, so they are unregistered while they
        // still exist.
        for (auto& car : cars) transmitter->unregisterObject(car.get());
        // Members are destroyed in reverse order, which would end the race environment before the
        // transmitter that was given its address; the reset reverses that.
        transmitter.reset();
    }
    // Returns the fake physics so a test can read which velocities the car was told to take. The
    // car is registered last, once its position and physics are in place.
    cFakeCarPhysics* addCar(const char* name, uint8_t owner, float x)
    {
        cars.push_back(std::make_unique<cObject>());
        cObject* car = cars.back().get();
        car->getTransform()->setPosition(Vector4(x, 0, 0, 1));
        car->getTransform()->update();
        auto* physics = new cFakeCarPhysics();
        car->setComponent(OBJECT_PHYSICS_COMPONENT, physics);
        transmitter->registerObject(name, car, 1, owner);
        return physics;
    }
    void startRace()
    {
        // The tag names the user who owns a field: "lap<USERID>1</>" stands for the parameter
        // lap1, owned by user 1. The untagged weather follows the host.
        for (const char* field : {"lap<USERID>1</>", "weather"}) transmitter->registerScriptEnvironment(&race, field);
        for (const char* field : {"ready<USERID>1</>", "ready<USERID>0</>"})
            organizer.registerScriptEnvironment(&lobby, field);
        transmitter->start();
        organizer.start();
    }
    int32_t read(cScriptEnvironment& env, const char* name)
    {
        int32_t v;
        // Parameters are raw storage, so four bytes are copied. The name must be one added in the
        // constructor, as the result is not checked.
        std::memcpy(&v, env.getParameter(name), 4);
        return v;
    }
    void write(cScriptEnvironment& env, const char* name, int32_t v) { std::memcpy(env.getParameter(name), &v, 4); }
};

class RaceStateOverLan : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeNow = 1000000;
        platform::setClockSource(fakeClock);
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        timer = new cWin32KernelTimer();
        setKernelService(ClassID::KERNEL_TIMER, timer);
        installLanGameServerLink();
        tLanSettings settings;
        // Port 0 lets the system choose, so test runs side by side do not collide.
        settings.gamePort = settings.datagramPort = settings.discoveryPort = 0;
        settings.broadcastAddress = dotted("127.255.255.255");
        settings.kickWaitMs = 10;
        host = std::make_unique<tMachine>(settings);
        host->server.hostLanGame("race");
        // The real ports are known only after hostLanGame, so they are copied here for the client,
        // which uses the same numbers on its own address, 127.0.0.2.
        settings.gamePort = host->server.getSettings().gamePort;
        settings.datagramPort = host->server.getSettings().datagramPort;
        settings.localAddress = dotted("127.0.0.2");
        client = std::make_unique<tMachine>(settings);
    }
    void TearDown() override
    {
        if (HasFailure()) std::printf("%s\n", log->all().c_str());
        // Machines go first, while the kernel services still exist; the timer is taken out of the
        // context before it is deleted.
        client.reset();
        host.reset();
        removeLanGameServerLink();
        setKernelService(ClassID::KERNEL_TIMER, nullptr);
        delete timer;
        destroyKernelContext();
        platform::setClockSource(nullptr);
    }

    // Passes of 20 ms in the racing game's order: servers, then race state and lobby.
    bool pumpUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300; ++i) {
            fakeNow += 20000;
            // The timer has to follow the clock before anything in this pass asks for the time.
            timer->update();
            for (tMachine* m : {host.get(), client.get()}) m->server.resolve();
            for (tMachine* m : {host.get(), client.get()}) {
                m->transmitter->resolve();
                m->organizer.resolve();
            }
            if (done()) return true;
            // The fake clock gives the sockets no real time; this short sleep does. 300 passes
            // amount to 6 s of race time.
            platform::sleepMilliseconds(1);
        }
        return false;
    }

    LogScope log;
    cWin32KernelTimer* timer = nullptr;
    std::unique_ptr<tMachine> host, client;
};

TEST_F(RaceStateOverLan, CarsFieldsAndLobbyReachTheOtherMachine)
{
    ASSERT_TRUE(client->server.connectToHost("127.0.0.1"));
    // The cars below use 1 as the client's owner id, so the id must have been assigned first.
    ASSERT_TRUE(pumpUntil([&] { return client->server.getUserId() == 1; }));

    // Both machines hold both cars, at different places: Bob is at 0 on the host and 3 on the
    // client, Ann at 0 and 5.
    cFakeCarPhysics* hostOwn = host->addCar("CAR (PLAYER): Ann", 0, 0.0f);
    cFakeCarPhysics* hostGuest = host->addCar("CAR (LAN PLAYER): Bob", 1, 0.0f);
    cFakeCarPhysics* clientOwn = client->addCar("CAR (PLAYER): Bob", 1, 3.0f);
    cFakeCarPhysics* clientHost = client->addCar("CAR (LAN PLAYER): Ann", 0, 5.0f);
    (void)hostOwn;
    (void)clientOwn;
    host->startRace();
    host->organizer.enableRelay();
    client->startRace();

    // Each value is written on the machine that owns the field, so all four must travel.
    host->write(host->race, "weather", 3);
    client->write(client->race, "lap1", 2);
    client->write(client->lobby, "ready1", 1);
    host->write(host->lobby, "ready0", 5);

    // The client learns whose the host's car is, and both steer the other's car.
    ASSERT_TRUE(pumpUntil([&] {
        return client->transmitter->isControlsSynced() && hostGuest->nLinear > 0 && clientHost->nLinear > 0 &&
               client->read(client->race, "weather") == 3 && host->read(host->race, "lap1") == 2 &&
               host->read(host->lobby, "ready1") == 1 && client->read(client->lobby, "ready0") == 5;
    }));
    // Index 1 is Ann's car, the second one the client registered.
    EXPECT_EQ(client->transmitter->getObject(1)->role, cCarRacingGameTransmitter::ROLE_REMOTE);
    EXPECT_EQ(client->prediction.getNCar(), 1);
    // The client's car at x = 3 pulls the host's copy at x = 0 towards it.
    EXPECT_GT(hostGuest->setLinear.x, 0.0f);
    // Ann's car is at 0 on the host and at 5 here, so the pull goes the other way.
    EXPECT_LT(clientHost->setLinear.x, 0.0f);

    // Neither takes the other's word for its values; the owner's refresh
    // (every 0.5 s) puts the host's copy right again.
    client->write(client->race, "weather", 9);
    // Each machine overwrites a field that belongs to the other.
    host->write(host->race, "lap1", 7);
    // A condition that is true at once makes each call a single pass: 40 passes are 0.8 s, longer
    // than one refresh interval.
    for (int i = 0; i < 40; ++i) pumpUntil([] { return true; });
    EXPECT_EQ(host->read(host->race, "weather"), 3);
    EXPECT_EQ(client->read(client->race, "lap1"), 2);
    EXPECT_EQ(host->read(host->race, "lap1"), 2);
}

} // namespace
