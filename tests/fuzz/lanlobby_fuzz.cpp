// The hosting racing lobby facing its players: the input's messages ("@@"
// between them, at most four) arrive at the lobby's game organizer as the
// user data of one player (the first byte's low bits: user 1 to 4), and the
// lobby then takes a pass, as the menu runs it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "base/onlinegameorganizer.h"
#include "fuzz/support/fuzzworld.h"
#include "game/brevoldtrack/lan/brevoldtracklobby.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/network/langameserverlink.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "network/gameserver.h"
#include "platform/net/sockets.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"

namespace {

// The organizer's view of the network: the input's packages in, nothing out.
class cFuzzLanServer : public cBase {
public:
    void print() override {}
    void echo() override {}
    // Pairs of sender id and payload. The link calls below look only at the front entry, and the
    // copying call also takes it off the queue.
    std::deque<std::pair<uint8_t, std::vector<uint8_t>>> received;

    static const tLanGameServerLink* link()
    {
        // The entries are matched to the table's members by position, so their order must follow
        // tLanGameServerLink. The table is static, so the returned pointer stays valid for as long
        // as the program runs.
        static const tLanGameServerLink calls = {
            [](cBase*) { return true; },
            [](cBase*) { return uint8_t(0); },
            [](cBase*, uint8_t id) { return id < 5; },
            [](cBase* s) { return !self(s)->received.empty(); },
            [](cBase* s) { return uint32_t(self(s)->received.front().second.size()); },
            [](cBase* s, void* buffer) {
                auto& bytes = self(s)->received.front().second;
                // An empty vector may have a null data pointer, which memcpy must not be given
                // even for zero bytes. An empty message is still taken off the queue.
                if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
                // This comes after the copy because bytes refers into the front entry, which the
                // pop destroys.
                self(s)->received.pop_front();
            },
            [](cBase* s) { return self(s)->received.empty() ? uint8_t(255) : self(s)->received.front().first; },
            [](cBase*, const void*, uint32_t, uint8_t) {},
        };
        return &calls;
    }

private:
    // The cast holds only for objects of this class, so the organizer must be given a
    // cFuzzLanServer as its server, as setUp does.
    static cFuzzLanServer* self(cBase* s) { return static_cast<cFuzzLanServer*>(s); }
};

// What the lobby asks of its menu: nothing shown.
struct cQuietMenu : IBrevoldTrackLobbyMenu {
    void setActivePage(const char*) override {}
    // Together with the next answer this tells the lobby that a load sequence was started and is
    // already over.
    bool runLoadSequence(const char*) override { return true; }
    bool isLoadSequenceRunning(const char*) override { return false; }
    void showMessage(const char*, const char*) override {}
    void setPointDisabled(const char*, bool) override {}
    void setObjectVisible(const char*, bool) override {}
    void playSound(const char*) override {}
    const char* getProfileName() override { return "Host"; }
};

struct tWorld {
    cWin32KernelTimer timer;
    cNativeStructContainer container;
    cGameServer server;
    cFuzzLanServer net;
    cOnlineGameOrganizer organizer;
    cQuietMenu menu;
    cBrevoldTrackLobby lobby;
    IScriptEnvironment* environment = nullptr;
    cBrevoldTrackMenuScriptNativeStruct* record = nullptr;
};

tWorld* setUp()
{
    cFuzzWorld::get();
    auto* world = new tWorld();
    setKernelService(ClassID::KERNEL_TIMER, &world->timer);
    // Fifty frames a second make a frame of 0.02 seconds, the step the lobby is given for each
    // message.
    world->timer.setFixedFrameRate(50.0f);
    world->timer.update();
    setLanGameServerLink(cFuzzLanServer::link());
    static const tKernelClassRow rows[] = {
        {ClassID::SCRIPT_ENVIRONMENT, tRegistration::FACTORY, createScriptEnvironment}};
    registerKernelClasses(rows);
    setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &world->container);
    registerBrevoldTrackScriptData();
    tLanSettings settings;
    // With port zero the system picks a free port, so processes running side by side do not clash
    // over a fixed one.
    settings.gamePort = settings.datagramPort = settings.discoveryPort = 0;
    uint32_t broadcast = 0;
    // This is the broadcast address of the loopback network, so what the lobby's server announces
    // stays on this machine.
    platform::netParseDotted("127.255.255.255", broadcast);
    settings.broadcastAddress = broadcast;
    settings.kickWaitMs = 1;
    world->server.setSettings(settings);
    world->organizer.setLanGameServer(&world->net);
    world->environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    world->environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cBrevoldTrackMenuScript::RECORD_NAME);
    world->record = cBrevoldTrackMenuScript::getRecord(world->environment);
    // Clears the whole record first; the fields that start from something other than zero are set
    // after it and would be lost if the order were swapped.
    std::memset(static_cast<void*>(world->record), 0, sizeof(*world->record));
    world->record->serverToConnectIP = world->record->serverToConnectPort = 0xFFFFFFFFu;
    world->record->lobbyState = 4;
    world->record->loadedCarID = -1;
    world->lobby.setRecord(world->record);
    world->lobby.setMenu(&world->menu);
    world->lobby.setServices(&world->server, &world->organizer);
    world->lobby.setEnvironment(world->environment);
    // Comes last, once the lobby has its record, menu, services and environment.
    world->lobby.hostGame();
    return world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the later ones, so the lobby goes on hosting from one
    // input to the next.
    static tWorld* world = setUp();
    if (size < 1) return 0;
    // The remainder is 0 to 3, so the sender is 1 to 4 and passes the link's id check: a first
    // byte of 7 gives 3 and so user 4. User 0 is never the sender.
    const uint8_t sender = uint8_t(1 + data[0] % 4);
    const tFuzzParts parts = splitFuzzInput(data + 1, size - 1, "@@", 4);
    for (int part = 0; part < 4; ++part) {
        if (!parts.data[part]) continue;
        world->net.received.push_back(
            {sender, std::vector<uint8_t>(parts.data[part], parts.data[part] + parts.size[part])});
        world->organizer.resolve();
        // Whatever the organizer left unread is dropped, so the next message is at the front when
        // its turn comes.
        world->net.received.clear();
        world->lobby.stepLobby(0.02f);
    }
    return 0;
}
