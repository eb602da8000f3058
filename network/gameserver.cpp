/*
 * Runs the LAN side of a game, as host or as client. A host announces its game by broadcast,
 * accepts streams, gives out user ids and sends its packages by stream; a client listens for
 * announcements, connects to a host and learns its id and the connection's markers from the host's
 * welcome. resolve drives it all, one pass a call: discovery, accepting, then timeout, receiving
 * and sending for each user. Packages wait in a queue per user until sendQueued, and received user
 * data waits in one common queue for getPackage. A user record can be deleted in the middle of a
 * step, so the steps report whether it still exists.
 */
#include "network/gameserver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kerneltimer.h"
#include "kernel/win32/sockets.h"
#include "platform/net/sockets.h"
#include "platform/os/bytecodec.h"
#include "platform/os/clock.h"

// Messages carry a verbosity mark: they are logged only when the server's
// verbosity reaches it.
#define LAN_LOG(mark, method, ...)                                              \
    do {                                                                        \
        if (verbosity >= (mark)) KLOG_WRN(MODULE_NETWORK, method, __VA_ARGS__); \
    } while (0)

namespace {

// Starts each announcement, with the game's name right behind it.
const char DISCOVERY_PREFIX[] = "Korvane broadcast message! ";
constexpr uint32_t DISCOVERY_PREFIX_LENGTH = sizeof(DISCOVERY_PREFIX) - 1; // 27
// The part a receiver compares: the prefix without its blank.
constexpr uint32_t DISCOVERY_MATCH_LENGTH = DISCOVERY_PREFIX_LENGTH - 1;
// Bounds the time one peer can take in a pass; what is left unread waits in the socket for the
// next one.
constexpr int32_t MAX_READS_PER_PASS = 100;
// Bytes a slow peer may owe us before further packages to it are dropped.
constexpr size_t MAX_STREAM_BACKLOG = 256 * 1024;
// Received user data nobody has collected yet.
constexpr size_t MAX_RECEIVED_PACKAGES = 4096;
// The slot at index i stands for id i + 1.
constexpr uint32_t MAX_USER_ID_SLOTS = 254; // ids 1..254; 255 means none
// How long a host keeps the record of a peer whose stream closed, for the
// same machine to come back to it.
constexpr float RECONNECT_GRACE_SECONDS = 3.0f;
// Given in place of a host address, this text means the discovery socket: connectToHost opens it
// and disconnectByAddress closes it.
const char BROADCAST_TEXT[] = "255.255.255.255";

// Lets a ping carry the clock as 32 plain bits; bitsFloat is the way back when the pong returns.
uint32_t floatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The dotted text of an address in network byte order.
std::string addressText(uint32_t address)
{
    // In network order the first byte in memory is the first number of the text, whatever the
    // machine's byte order. 16 characters hold the longest address and its zero.
    const auto* b = reinterpret_cast<const uint8_t*>(&address);
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

// Expands to the four arguments of a "%d.%d.%d.%d". It takes the address of its argument, so that
// must be a variable, not a computed value.
#define ADDRESS_BYTES(a)                                                                                    \
    int32_t(reinterpret_cast<const uint8_t*>(&(a))[0]), int32_t(reinterpret_cast<const uint8_t*>(&(a))[1]), \
        int32_t(reinterpret_cast<const uint8_t*>(&(a))[2]), int32_t(reinterpret_cast<const uint8_t*>(&(a))[3])

// Lays out the marker at 0, the type at 4 and the size at 8; the bytes between stay zero. The size
// counts header and payload but not the trailer, which sendQueued adds when the package leaves.
std::vector<uint8_t> makePackage(uint8_t type, const void* payload, uint32_t size)
{
    std::vector<uint8_t> bytes(LAN_HEADER_SIZE + size, 0);
    storeLE32(bytes.data(), LAN_FIRST_MARKER);
    bytes[4] = type;
    storeLE32(bytes.data() + 8, LAN_HEADER_SIZE + size);
    if (size) std::memcpy(bytes.data() + LAN_HEADER_SIZE, payload, size);
    return bytes;
}

// The smallest size a package of each type must declare to carry its payload.
uint32_t minimumSize(uint8_t type)
{
    // handlePackage reads 4 payload bytes of a ping or pong, 12 of a welcome and 2 of a kick; each
    // figure here is that plus 12.
    switch (type) {
    case LAN_PACKAGE_PING:
    case LAN_PACKAGE_PONG:
        return 16;
    case LAN_PACKAGE_WELCOME:
        return 24;
    case LAN_PACKAGE_KICK:
        return 14;
    default:
        return LAN_HEADER_SIZE;
    }
}

// Script fields are written only where the environment has them: a list
// with fewer rows than the server's is filled as far as it goes.
bool writeInt(IScriptEnvironment* env, const char* name, int32_t value)
{
    return env && env->hasParameter(name) && env->writeField(name, value, "cGameServer::writeInt");
}

bool readInt(IScriptEnvironment* env, const char* name, int32_t& value)
{
    return env && env->hasParameter(name) && env->readField(name, &value, "cGameServer::readInt");
}

// Unlike writeInt this needs an environment, so callers check it first. The field is cleared
// whole, and a name that is too long is cut to leave the last byte zero: a field of 16 keeps 15
// characters.
void writeName(IScriptEnvironment* env, const char* name, const char* text)
{
    void* p = env->getParameter(name);
    uint32_t size = std::min<uint32_t>(env->getParameterSize(name), LAN_SERVER_NAME_FIELD);
    if (!p || size == 0) return;
    std::memset(p, 0, size);
    if (text) std::memcpy(p, text, std::min<size_t>(std::strlen(text), size - 1));
}

// Appends one entry to a user list: the count field names the index, the
// id (and the reason, where given) go into that row, the count grows.
void recordUser(IScriptEnvironment* env, const char* countName, const char* idFormat, uint8_t id,
                const char* reasonFormat = nullptr, uint8_t reason = 0)
{
    // Without an environment or a count field nothing is recorded. With a count of 2 and id 5,
    // "connectedUser2" becomes 5 and the count 3; the count is written last, after the row it
    // covers.
    int32_t index = 0;
    if (!readInt(env, countName, index) || index < 0) return;
    char field[64];
    std::snprintf(field, sizeof field, idFormat, index);
    writeInt(env, field, id);
    if (reasonFormat) {
        std::snprintf(field, sizeof field, reasonFormat, index);
        writeInt(env, field, reason);
    }
    writeInt(env, countName, index + 1);
}

} // namespace

cGameServer::cGameServer()
{
    classId = ClassID::GAME_SERVER;
    // May be null; frameTime and clock then answer 0.
    timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER);
}

// Closes sockets and frees the users without sending a kick or writing to the script lists;
// stopLanGame is the way to do both.
cGameServer::~cGameServer()
{
    closeOwnSocket(broadcastSocket, "cGameServer::~cGameServer", "Broadcast socket close failed<%d>!");
    closeOwnSocket(listenSocket, "cGameServer::~cGameServer", "Listen socket close failed<%d>!");
    closeOwnSocket(gameUdpSocket, "cGameServer::~cGameServer", "Listen socket close failed<%d>!");
    for (tLanUser* user : users) {
        if (user->tcpSocket >= 0) closeSocket(user->tcpSocket);
        if (user->udpSocket >= 0) closeSocket(user->udpSocket);
        delete user;
    }
    delete[] hostedName;
}

float cGameServer::frameTime() const
{
    return timer ? timer->getDeltaSeconds() : 0.0f;
}

float cGameServer::clock() const
{
    return timer ? timer->getTimeSeconds() : 0.0f;
}

// Blocks the calling thread. It gives a kick just handed to the socket time to leave before the
// socket is closed.
void cGameServer::waitForKick() const
{
    platform::sleepMilliseconds(settings.kickWaitMs);
}

// The handle is forgotten even when closing fails, so no later call tries the same number again. A
// socket that is already closed counts as success. `failure` must take one integer, the error
// code.
bool cGameServer::closeOwnSocket(int32_t& socket, const char* method, const char* failure)
{
    if (socket < 0) return true;
    bool closed = platform::netClose(socket) == 0;
    if (!closed) LAN_LOG(1, method, failure, platform::netLastError());
    socket = -1;
    return closed;
}

// Makes a stream socket, a datagram socket or both; a null pointer leaves that kind out.
// LISTEN_MODE binds them to the game's ports, PEER_MODE connects them to `peer`. The results are
// written only when everything succeeded, and on failure whatever was opened is closed again, so
// the caller has nothing to clean up.
bool cGameServer::createSockets(uint32_t peer, tSocketMode mode, int32_t* tcpSocket, int32_t* udpSocket)
{
    const char* method = "cGameServer::createSockets";
    int32_t tcp = -1;
    if (tcpSocket) {
        tcp = platform::netSocket(true);
        if (tcp < 0) {
            LAN_LOG(1, method, "Failed to create socket \"%d.%d.%d.%d\" <%d>", ADDRESS_BYTES(peer),
                    platform::netLastError());
            return false;
        }
        platform::netSetNonBlocking(tcp);
        if (mode == LISTEN_MODE) {
            // A restarted host must get its port back while old connections linger.
            platform::netSetReuseAddress(tcp);
            const char* failure = nullptr;
            if (!platform::netBind(tcp, 0, settings.gamePort))
                failure = "Listen socket bind failed<%d>!";
            else if (!platform::netListen(tcp, 16))
                failure = "Listen socket listen failed<%d>!";
            if (failure) {
                LAN_LOG(1, method, failure, platform::netLastError());
                closeOwnSocket(tcp, method, "Listen socket close failed<%d>!");
                return false;
            }
            // Port 0 lets the system choose; the choice is stored so that later uses of the
            // setting name the real port.
            if (settings.gamePort == 0) settings.gamePort = platform::netBoundPort(tcp);
        } else {
            bool bound = settings.localAddress == 0 || platform::netBind(tcp, settings.localAddress, 0);
            if (!bound ||
                platform::netConnectWait(tcp, peer, settings.gamePort, int32_t(settings.connectWaitMs)) != 1) {
                // Read before the close, which may overwrite the last error.
                int32_t error = platform::netLastError();
                if (platform::netClose(tcp) != 0)
                    LAN_LOG(1, method, "Close socket failed \"%d.%d.%d.%d\" <%d>", ADDRESS_BYTES(peer),
                            platform::netLastError());
                LAN_LOG(1, method, "Failed connect to \"%d.%d.%d.%d\" <%d>", ADDRESS_BYTES(peer), error);
                return false;
            }
        }
    }
    int32_t udp = -1;
    if (udpSocket) {
        udp = platform::netSocket(false);
        if (udp < 0) {
            LAN_LOG(1, method, "Failed to create socket \"%d.%d.%d.%d\" <%d>", ADDRESS_BYTES(peer),
                    platform::netLastError());
            if (tcp >= 0) platform::netClose(tcp);
            return false;
        }
        platform::netSetNonBlocking(udp);
        if (mode == LISTEN_MODE) {
            if (!platform::netBind(udp, 0, settings.datagramPort)) {
                LAN_LOG(1, method, "Listen socket bind failed<%d>!", platform::netLastError());
                platform::netClose(udp);
                if (tcp >= 0) platform::netClose(tcp);
                return false;
            }
            if (settings.datagramPort == 0) settings.datagramPort = platform::netBoundPort(udp);
        } else {
            // Connecting a datagram socket sends nothing; it fixes the peer, so that sendQueued
            // can send without naming an address.
            bool bound = settings.localAddress == 0 || platform::netBind(udp, settings.localAddress, 0);
            if (!bound || platform::netConnect(udp, peer, settings.datagramPort) != 0) {
                int32_t error = platform::netLastError();
                platform::netClose(udp);
                if (tcp >= 0) platform::netClose(tcp);
                LAN_LOG(1, method, "Failed connect to \"%d.%d.%d.%d\" <%d>", ADDRESS_BYTES(peer), error);
                return false;
            }
        }
    }
    // From here on the caller owns the sockets.
    if (tcpSocket) *tcpSocket = tcp;
    if (udpSocket) *udpSocket = udp;
    return true;
}

// The zero fill ends the name and wipes what a longer earlier name left behind. The array is sent
// whole, so this must run again whenever the name changes.
void cGameServer::writeDiscoveryMessage()
{
    discoveryMessage.fill(0);
    std::memcpy(discoveryMessage.data(), DISCOVERY_PREFIX, DISCOVERY_PREFIX_LENGTH);
    if (hostedName)
        std::memcpy(discoveryMessage.data() + DISCOVERY_PREFIX_LENGTH, hostedName,
                    std::min<size_t>(std::strlen(hostedName), LAN_MAX_GAME_NAME));
}

void cGameServer::hostLanGame(const char* gameName)
{
    delete[] hostedName;
    // The name must leave room for the prefix and the zero in one message.
    std::string name(gameName ? gameName : "");
    if (name.size() > LAN_MAX_GAME_NAME) name.resize(LAN_MAX_GAME_NAME);
    hostedName = duplicateString(name.c_str());
    writeDiscoveryMessage();
    // Set before any peer can be accepted, because addUser gives out ids only while hosting. The
    // host itself is user 0; the slots start at id 1.
    hosting = 1;
    ownUserId = 0;
    createLanServer();
}

// The broadcast socket and the pair of game sockets are set up independently: if one part fails
// the other still stands. A part that is already open is left alone.
void cGameServer::createLanServer()
{
    const char* method = "cGameServer::createLanServer";
    if (broadcastSocket >= 0) {
        LAN_LOG(2, method, "Broadcast socket already created!");
    } else {
        int32_t s = platform::netSocket(false);
        if (s < 0) {
            LAN_LOG(1, method, "Broadcast socket create failed: <%d>!", platform::netLastError());
        } else if (!platform::netSetBroadcast(s)) {
            LAN_LOG(1, method, "Broadcast socket setsockopt failed: <%d>!", platform::netLastError());
            platform::netClose(s);
        } else {
            platform::netSetNonBlocking(s);
            broadcastSocket = s;
            broadcastTimer = 0.0f;
        }
    }
    // Address 0 is only a placeholder here, since LISTEN_MODE uses it for nothing but messages.
    if (listenSocket < 0 && gameUdpSocket < 0) {
        if (createSockets(0, LISTEN_MODE, &listenSocket, &gameUdpSocket))
            LAN_LOG(2, method, "Lan server successfully created!");
        else
            listenSocket = gameUdpSocket = -1;
    } else {
        LAN_LOG(2, method, "Listen socket already created!");
    }
}

// Hosting is cleared before the users are dropped, so closeConnections does not renumber the
// remaining ones each time.
void cGameServer::stopLanGame()
{
    hosting = 0;
    ownUserId = LAN_NO_USER_ID;
    killLanServer();
    delete[] hostedName;
    hostedName = nullptr;
}

void cGameServer::killLanServer()
{
    const char* method = "cGameServer::killLanServer";
    closeOwnSocket(broadcastSocket, method, "Socket close failed<%d>!");
    closeOwnSocket(listenSocket, method, "Socket close failed<%d>!");
    closeOwnSocket(gameUdpSocket, method, "Socket close failed<%d>!");
    // Ends because the front user matches its own address, so at least one record goes in each
    // round. The slots are cleared after the last user has gone.
    while (!users.empty())
        dropByAddress(addressText(users.front()->address).c_str(), LAN_REASON_DISCONNECTED, LAN_REASON_DISCONNECTED);
    userIdSlots.clear();
}

// A lower limit sends nobody away; it only counts when the next peer asks to join.
void cGameServer::setMaxNumPlayers(uint8_t n)
{
    if (n != LAN_CLOSE_LOBBY) {
        maxPlayers = n;
        return;
    }
    // Closing the lobby stops the accepting only; the race goes on over the
    // players' streams.
    closeOwnSocket(listenSocket, "cGameServer::setMaxNumPlayers", "Socket close failed<%d>!");
}

// Sets the number of reserved ids to n instead of adding to it. Old reservations become free
// first, the table grows until n slots are free, then the lowest n are marked. With slots used,
// reserved, free and n = 2, the last two end up reserved and nothing is added. With all 254 slots
// made, fewer than n may be reserved.
void cGameServer::reserveUserIds(uint8_t n)
{
    uint32_t nFree = 0;
    for (tUserIdSlot& slot : userIdSlots) {
        if (slot.reserved) slot = {1, 0};
        if (slot.free) ++nFree;
    }
    while (nFree < n && userIdSlots.size() < MAX_USER_ID_SLOTS) {
        userIdSlots.push_back({1, 0});
        ++nFree;
    }
    uint32_t marked = 0;
    for (tUserIdSlot& slot : userIdSlots) {
        if (marked >= n) break;
        if (!slot.free) continue;
        // The pair is free, reserved: {1, 0} is free, {0, 1} reserved and {0, 0} in use.
        slot = {0, 1};
        ++marked;
    }
}

// Returns an index, one below the id, or -1 when each slot is in use.
int32_t cGameServer::lowestFreeOrReservedSlot() const
{
    for (size_t i = 0; i < userIdSlots.size(); ++i)
        if (userIdSlots[i].free || userIdSlots[i].reserved) return int32_t(i);
    return -1;
}

bool cGameServer::canAssignUserId() const
{
    return lowestFreeOrReservedSlot() >= 0 || userIdSlots.size() < MAX_USER_ID_SLOTS;
}

// Takes the lowest available id and reports it in the connected list. The table may grow here
// without a limit check, so canAssignUserId must have said yes.
uint8_t cGameServer::assignUserId()
{
    int32_t slot = lowestFreeOrReservedSlot();
    if (slot < 0) {
        userIdSlots.push_back({1, 0});
        slot = int32_t(userIdSlots.size() - 1);
    }
    // Both values are read before the slot is overwritten. With slots used, reserved, reserved,
    // the new user gets id 2 and the count is still 2, so reserveUserIds(2) keeps the third slot
    // and adds a fourth.
    bool wasReserved = userIdSlots[size_t(slot)].reserved != 0;
    uint8_t reservedBefore = uint8_t(
        std::count_if(userIdSlots.begin(), userIdSlots.end(), [](const tUserIdSlot& s) { return s.reserved != 0; }));
    userIdSlots[size_t(slot)] = {0, 0};
    uint8_t id = uint8_t(slot + 1);
    recordUser(connectedUsers, "nConnectedUsers", "connectedUser%d", id);
    if (wasReserved) reserveUserIds(reservedBefore);
    return id;
}

// The list owns the record and its sockets from here on. On a client the id stays unset until the
// welcome brings it.
cGameServer::tLanUser* cGameServer::addUser(int32_t tcpSocket, int32_t udpSocket, uint32_t address)
{
    auto* user = new tLanUser();
    user->tcpSocket = tcpSocket;
    user->udpSocket = udpSocket;
    user->address = address;
    users.push_back(user);
    // assignUserId also writes the script's connected list, so a host reports a user as soon as
    // the record exists.
    if (hosting) user->userId = assignUserId();
    return user;
}

// Compares pointers without following them, so it can be asked about a record that has been
// deleted.
bool cGameServer::hasUser(const tLanUser* user) const
{
    return std::find(users.begin(), users.end(), user) != users.end();
}

// Moves the last user into the gap, so the order and the indices change. It closes no sockets:
// closeConnections comes first, or they stay open. An unknown user is ignored.
void cGameServer::removeUser(tLanUser* user)
{
    auto it = std::find(users.begin(), users.end(), user);
    if (it == users.end()) return;
    *it = users.back();
    users.pop_back();
    delete user;
}

// The broadcast address only opens the socket that hears announcements; any other text is taken as
// a host to join. True means the connection exists, whether new or made earlier.
bool cGameServer::connectToHost(const char* host)
{
    const char* method = "cGameServer::connectToHost";
    if (!host) return false;
    if (std::strcmp(host, BROADCAST_TEXT) == 0) {
        // The host's sender and the client's listener share this one socket, so a running host
        // cannot start listening as well.
        if (broadcastSocket >= 0) {
            LAN_LOG(2, method, "Broadcast socket already created!");
            return false;
        }
        int32_t s = platform::netSocket(false);
        if (s < 0) {
            LAN_LOG(2, method, "Failed to create broadcast socket! <%d>", platform::netLastError());
            return false;
        }
        platform::netSetReuseAddress(s);
        platform::netSetNonBlocking(s);
        if (!platform::netBind(s, 0, settings.discoveryPort)) {
            LAN_LOG(1, method, "Broadcast socket bind failed! <%d>", platform::netLastError());
            if (platform::netClose(s) != 0)
                LAN_LOG(1, method, "Broadcast socket close failed! <%d>", platform::netLastError());
            return false;
        }
        if (settings.discoveryPort == 0) settings.discoveryPort = platform::netBoundPort(s);
        broadcastSocket = s;
        broadcastTimer = 0.0f;
    } else {
        uint32_t address = 0;
        // Dotted text is converted directly; the name lookup runs only for text that is no
        // address.
        if (!platform::netParseDotted(host, address) && !platform::netResolve(host, address)) {
            LAN_LOG(1, method, "Get host by name failed <%s>", host);
            return false;
        }
        // One connection for each address: users are found and dropped by address elsewhere, so a
        // second record would be hit along with the first.
        for (tLanUser* user : users) {
            if (user->address != address) continue;
            LAN_LOG(2, method, "Connection exist <%d.%d.%d.%d>", ADDRESS_BYTES(address));
            return true;
        }
        int32_t tcp = -1, udp = -1;
        if (!createSockets(address, PEER_MODE, &tcp, &udp)) return false;
        addUser(tcp, udp, address);
    }
    LAN_LOG(2, method, "Successfully connected to: <%s>", host);
    return true;
}

// Needs an entry in the list of discovered games. When two share a name, the first one is joined.
bool cGameServer::connectToServer(const char* gameName)
{
    for (const tLanServerEntry& entry : servers)
        if (gameName && entry.name == gameName) return connectToHost(entry.address.c_str());
    LAN_LOG(1, "cGameServer::connectToServer", "Failed to connect to <%s>", gameName ? gameName : "");
    return false;
}

// The named host is told through a kick, then disconnectAll closes whatever connections remain,
// also when the name was not found.
void cGameServer::disconnect(const char* gameName)
{
    const tLanServerEntry* found = nullptr;
    for (const tLanServerEntry& entry : servers)
        if (gameName && entry.name == gameName) found = &entry;
    if (found)
        disconnectByAddress(std::string(found->address).c_str());
    else
        LAN_LOG(1, "cGameServer::disconnect", "Failed to disconnect from <%s>", gameName ? gameName : "");
    disconnectAll();
}

// Closes without a kick or a wait, so the peers notice only that the stream ends. User data not
// yet collected is thrown away.
void cGameServer::disconnectAll()
{
    // Each leaves the list before the next is closed, so a host renumbers
    // only the users still there.
    while (!users.empty()) {
        tLanUser* user = users.front();
        closeConnections(user);
        removeUser(user);
    }
    receivedData.clear();
    ownUserId = LAN_NO_USER_ID;
}

// The broadcast address stops the discovery socket and leaves the users connected.
void cGameServer::disconnectByAddress(const char* address)
{
    if (!address) return;
    if (std::strcmp(address, BROADCAST_TEXT) == 0) {
        closeOwnSocket(broadcastSocket, "cGameServer::disconnectByAddress", "Broadcast socket close failed<%d>!");
        return;
    }
    dropByAddress(address, LAN_REASON_DISCONNECTED, LAN_REASON_DISCONNECTED);
}

void cGameServer::kickUser(uint8_t userId)
{
    for (tLanUser* user : users) {
        if (user->userId != userId) continue;
        // The peer hears "kicked", while the script's list records an ordinary disconnect. The
        // return must follow at once, because dropUser has changed the list being walked.
        dropUser(user, LAN_REASON_KICKED, LAN_REASON_DISCONNECTED);
        return;
    }
}

void cGameServer::dropByAddress(const char* address, uint8_t kickReason, uint8_t recordedReason)
{
    // dropUser shortens and reorders `users`, so the loop walks a copy and asks hasUser before it
    // touches a record.
    std::vector<tLanUser*> snapshot = users;
    for (tLanUser* user : snapshot)
        if (hasUser(user) && addressText(user->address) == address) dropUser(user, kickReason, recordedReason);
}

// Says goodbye to a peer and deletes its record, so the pointer is dead for the caller afterwards.
// The two reasons are separate: one goes to the peer, the other into the script's list.
void cGameServer::dropUser(tLanUser* user, uint8_t kickReason, uint8_t recordedReason)
{
    // Packages still waiting are dropped, leaving the kick as the last thing this peer is sent.
    user->queue.clear();
    uint8_t payload[2] = {ownUserId, kickReason};
    queuePackage(user, LAN_MODE_TCP, LAN_PACKAGE_KICK, payload, sizeof payload);
    // Only the sending half of the step runs here, so that no package is
    // handled while a user is being taken out of the list.
    flushAll();
    waitForKick();
    closeConnections(user);
    // Must come before removeUser, which frees the record that holds the id.
    recordUser(disconnectedUsers, "nDisconnectedUsers", "disconnectedUser%d", user->userId, "user%dDisconnectReason",
               recordedReason);
    removeUser(user);
}

// Closes a user's sockets but leaves the record in the list for removeUser. On a host that
// renumbers, the ids above the leaver move down first. With users 1, 2, 3 and 4, when 2 leaves, 3
// becomes 2 and then 4 becomes 3. The scripts see each move as the old id leaving and the new one
// joining.
void cGameServer::closeConnections(tLanUser* user)
{
    if (hosting && renumber) {
        uint8_t id = user->userId;
        // An id of 0 or the "none" value has no slot; the check also keeps the index inside the
        // table.
        if (id >= 1 && id <= userIdSlots.size()) userIdSlots[id - 1u] = {1, 0};
        std::vector<tLanUser*> higher;
        for (tLanUser* other : users)
            if (other != user && other->userId > id) higher.push_back(other);
        // In ascending order, so that each takes the lowest hole below it.
        std::sort(higher.begin(), higher.end(),
                  [](const tLanUser* a, const tLanUser* b) { return a->userId < b->userId; });
        for (tLanUser* other : higher) {
            int32_t slot = lowestFreeOrReservedSlot();
            // Move only downwards: the lowest open slot may lie above this user, and then its id
            // stays.
            if (slot < 0 || slot + 1 >= other->userId) continue;
            uint8_t oldId = other->userId;
            // Freed before the next user is looked at, because this is the hole that one moves
            // into.
            if (oldId <= userIdSlots.size()) userIdSlots[oldId - 1u] = {1, 0};
            userIdSlots[size_t(slot)] = {0, 0};
            other->userId = uint8_t(slot + 1);
            recordUser(disconnectedUsers, "nDisconnectedUsers", "disconnectedUser%d", oldId, "user%dDisconnectReason",
                       LAN_REASON_DISCONNECTED);
            other->queue.clear();
            recordUser(connectedUsers, "nConnectedUsers", "connectedUser%d", other->userId);
            // The same welcome as on joining; it carries the new id, and the markers stay as they
            // are.
            sendWelcome(other);
        }
    }
    if (user->tcpSocket >= 0) closeSocket(user->tcpSocket);
    if (user->udpSocket >= 0) closeSocket(user->udpSocket);
    // Marks both as closed, so that later code does not close or use the same numbers again.
    user->tcpSocket = user->udpSocket = -1;
}

// Nothing is sent yet: the package leaves with the next sendQueued for this user.
void cGameServer::queuePackage(tLanUser* user, uint8_t mode, uint8_t type, const void* payload, uint32_t size)
{
    user->queue.push_back({mode, makePackage(type, payload, size)});
}

// `user` is a position in the list, not a user id; the two differ, and positions shift whenever a
// user is removed.
void cGameServer::addPackage(uint8_t user, uint8_t mode, std::vector<uint8_t> package)
{
    uint32_t nConnectedUsers = uint32_t(users.size());
    KASSERT(MODULE_NETWORK, "cGameServer::addPackage", user < nConnectedUsers);
    if (user >= nConnectedUsers) return;
    users[user]->queue.push_back({mode, std::move(package)});
}

void cGameServer::sendToAll(const void* data, uint32_t size, uint8_t mode)
{
    const char* method = "cGameServer::sendToAll";
    if (!data && size) return;
    // Any other value counts as stream mode.
    mode = mode == LAN_MODE_UDP ? LAN_MODE_UDP : LAN_MODE_TCP;
    // A package the receivers would refuse is not sent: on a stream it would
    // only cost them the bytes of the whole package.
    uint64_t wire = uint64_t(size) + LAN_HEADER_SIZE + LAN_TRAILER_SIZE;
    // The stream limit mirrors receiveStream, which refuses a package whose size with trailer
    // reaches the buffer size. The sum is made in 64 bits, so a huge size cannot wrap to a small
    // one.
    uint64_t limit = mode == LAN_MODE_UDP ? LAN_DATAGRAM_SIZE : LAN_RECEIVE_BUFFER_SIZE - 1;
    if (wire > limit) {
        KLOG_ERR(MODULE_NETWORK, method, "package of %u bytes is too large to send", size);
        return;
    }
    for (size_t i = 0; i < users.size(); ++i)
        addPackage(uint8_t(i), mode, makePackage(LAN_PACKAGE_USER_DATA, data, size));
}

// The size of the oldest package, which getPackage will copy. Ask for this and for
// getPackageUserId first, because getPackage removes the entry.
uint32_t cGameServer::getPackageSize()
{
    uint32_t packageQueueLength = uint32_t(receivedData.size());
    KASSERT(MODULE_NETWORK, "cGameServer::getPackageSize", packageQueueLength != 0);
    if (packageQueueLength == 0) return 0;
    return uint32_t(receivedData.front().payload.size());
}

// The buffer must hold getPackageSize bytes; a null buffer discards the package.
void cGameServer::getPackage(void* buffer)
{
    uint32_t packageQueueLength = uint32_t(receivedData.size());
    KASSERT(MODULE_NETWORK, "cGameServer::getPackage", packageQueueLength != 0);
    if (packageQueueLength == 0) return;
    const std::vector<uint8_t>& payload = receivedData.front().payload;
    if (buffer && !payload.empty()) std::memcpy(buffer, payload.data(), payload.size());
    receivedData.erase(receivedData.begin());
}

uint8_t cGameServer::getPackageUserId() const
{
    return receivedData.empty() ? LAN_NO_USER_ID : uint8_t(receivedData.front().userId);
}

// Looks at the records, not at the sockets: on a host, a peer whose stream has closed still counts
// while it may come back.
bool cGameServer::isUserConnected(uint8_t userId)
{
    return std::any_of(users.begin(), users.end(), [userId](const tLanUser* u) { return u->userId == userId; });
}

// Gives a peer its id and the markers for its packages. Markers are made only when one is missing,
// so a repeated welcome keeps them. The loop draws again if the random number happens to be the
// "no marker" value.
void cGameServer::sendWelcome(tLanUser* user)
{
    while (user->firstMarker == LAN_NO_MARKER || user->lastMarker == LAN_NO_MARKER) {
        user->firstMarker = LAN_FIRST_MARKER;
        user->lastMarker = uint32_t(krvRand());
        if (verbosity >= 2) {
            KLOG_DBG(MODULE_NETWORK, "cGameServer::sendWelcome", DBG_0, "generated ffb:%d", int32_t(user->firstMarker));
            KLOG_DBG(MODULE_NETWORK, "cGameServer::sendWelcome", DBG_0, "generated lfb:%d", int32_t(user->lastMarker));
        }
    }
    uint8_t payload[12] = {};
    storeLE32(payload, user->firstMarker);
    storeLE32(payload + 4, user->lastMarker);
    // First the receiver's id, then the sender's; handlePackage on the other side stores them in
    // that order.
    payload[8] = user->userId;
    payload[9] = ownUserId;
    queuePackage(user, LAN_MODE_TCP, LAN_PACKAGE_WELCOME, payload, sizeof payload);
}

// Accepts at most one peer a pass, without waiting. A peer is matched by address: a known machine
// gets its old record and id back if its stream is gone, a new one needs a free place.
void cGameServer::processListenSocket()
{
    const char* method = "cGameServer::processListenSocket";
    if (listenSocket < 0 || gameUdpSocket < 0) return;
    // A record whose stream is gone may still be taken back by its machine.
    if (users.size() >= LAN_MAX_CONNECTIONS &&
        std::none_of(users.begin(), users.end(), [](const tLanUser* u) { return u->tcpSocket < 0; }))
        return;
    platform::tNetPollEntry entry{listenSocket, true, false, false, false, false, false};
    int32_t ready = platform::netPoll(&entry, 1, 0);
    if (ready < 0) {
        LAN_LOG(1, method, "Listen socket seelect returned -1 <%d>", platform::netLastError());
        return;
    }
    if (!entry.readable) return;
    uint32_t peer = 0;
    int32_t s = platform::netAccept(listenSocket, peer);
    if (s < 0) {
        LAN_LOG(1, method, "Listen socket accept failed<%d>!", platform::netLastError());
        return;
    }
    for (tLanUser* user : users) {
        if (user->address != peer) continue;
        // One record a machine: while its stream is open, a second one could
        // only take the player's place.
        if (user->tcpSocket >= 0) {
            LAN_LOG(1, method, "second connection from <%d.%d.%d.%d> refused", ADDRESS_BYTES(peer));
            turnAway(s);
            return;
        }
        // A reconnect: the record stays, its stream starts over.
        user->queue.clear();
        // Forces sendWelcome to make new markers, so datagrams from before the break no longer
        // match on the client.
        user->firstMarker = user->lastMarker = LAN_NO_MARKER;
        user->latency = 0.0f;
        user->pingTimer = 3.0f;
        // closeStream had cut this to 3 seconds or less; without the reset the returning peer
        // would soon be removed as lost.
        user->timeoutTimer = 8.0f;
        user->received = 0;
        user->skipBytes = 0;
        user->tcpBacklog.clear();
        int32_t udp = -1;
        // The old datagram socket is replaced only when a new one could be made.
        if (createSockets(peer, PEER_MODE, nullptr, &udp)) {
            if (user->udpSocket >= 0) closeSocket(user->udpSocket);
            user->udpSocket = udp;
        }
        if (user->tcpSocket >= 0) closeSocket(user->tcpSocket);
        user->tcpSocket = s;
        sendWelcome(user);
        return;
    }
    // Three separate limits: the players the game wants, the connections the server can hold, and
    // the ids left to give.
    if (users.size() < maxPlayers && users.size() < LAN_MAX_CONNECTIONS && canAssignUserId()) {
        int32_t udp = -1;
        // Having no datagram socket is no reason to refuse, because a host sends by stream anyway.
        if (!createSockets(peer, PEER_MODE, nullptr, &udp)) udp = -1;
        tLanUser* user = addUser(s, udp, peer);
        LAN_LOG(2, method, "Client \"%d.%d.%d.%d\" successfully connected!", ADDRESS_BYTES(peer));
        sendWelcome(user);
        return;
    }
    turnAway(s);
}

// There is no user record and so no queue: the package is built with its trailer and sent
// directly. The wait holds up the whole pass before the socket is closed.
void cGameServer::turnAway(int32_t s)
{
    // The rejected peer has no last marker yet; its trailer only draws a warning.
    uint8_t payload[2] = {0, LAN_REASON_SERVER_FULL};
    std::vector<uint8_t> kick = makePackage(LAN_PACKAGE_KICK, payload, sizeof payload);
    kick.resize(kick.size() + LAN_TRAILER_SIZE);
    storeLE32(kick.data() + kick.size() - LAN_TRAILER_SIZE, LAN_NO_MARKER);
    platform::netSend(s, kick.data(), kick.size());
    waitForKick();
    closeSocket(s);
}

// Acts once every 0.6 seconds: a host sends its announcement, a client reads at most one.
void cGameServer::processBroadcastSocket()
{
    if (broadcastSocket < 0) return;
    broadcastTimer += frameTime();
    if (broadcastTimer < 0.6f) return;
    broadcastTimer = 0.0f;
    const char* method = "cGameServer::processBroadcastSocket";
    if (hosting) {
        long sent = platform::netSendTo(broadcastSocket, discoveryMessage.data(), discoveryMessage.size(),
                                        settings.broadcastAddress, settings.discoveryPort);
        if (sent < 0) LAN_LOG(1, method, "broadcast message send failed <%g>!", double(platform::netLastError()));
        return;
    }
    platform::tNetPollEntry entry{broadcastSocket, true, false, false, false, false, false};
    if (platform::netPoll(&entry, 1, 0) <= 0 || !entry.readable) return;
    uint32_t from = 0;
    long got = platform::netRecvFrom(broadcastSocket, discoveryBuffer.data(), discoveryBuffer.size(), from);
    if (got < 0) return;
    discoveryLength = uint32_t(got);
    // An announcement has one fixed size, so anything else on this port is ignored.
    if (discoveryLength != LAN_DISCOVERY_SIZE) return;
    // Ends the text for the log line below; the buffer has to be at least one byte longer than a
    // message.
    discoveryBuffer[LAN_DISCOVERY_SIZE] = 0;
    LAN_LOG(2, method, "Broadcast message recieved <%s>", reinterpret_cast<const char*>(discoveryBuffer.data()));
    if (std::memcmp(discoveryBuffer.data(), DISCOVERY_PREFIX, DISCOVERY_MATCH_LENGTH) != 0) return;
    // The comparison covers 26 characters and the name starts after 27, so the blank between them
    // is skipped without being checked.
    const char* name = reinterpret_cast<const char*>(discoveryBuffer.data() + DISCOVERY_PREFIX_LENGTH);
    addOrRefreshServer(addressText(from), std::string(name, strnlen(name, LAN_MAX_DISCOVERED_NAME)));
}

void cGameServer::addServer(const char* gameName, uint32_t address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", int32_t(address >> 24 & 0xFF), int32_t(address >> 16 & 0xFF),
                  int32_t(address >> 8 & 0xFF), int32_t(address & 0xFF));
    addOrRefreshServer(text, gameName ? gameName : "");
}

// An address is listed once. Hearing it again only renews its time, 8.6 seconds or about fourteen
// announcements; a full list takes no new entry.
void cGameServer::addOrRefreshServer(const std::string& address, const std::string& name)
{
    for (tLanServerEntry& entry : servers) {
        if (entry.address != address) continue;
        entry.remaining = 8.6f;
        return;
    }
    if (servers.size() >= LAN_MAX_DISCOVERED_SERVERS) return;
    servers.push_back({name, address, 9.2f});
    refreshServerList();
}

void cGameServer::ageServers(float delta)
{
    if (servers.empty()) return;
    size_t before = servers.size();
    // After a long stall nobody could have answered: every entry gets the
    // same short grace.
    if (delta > 2.0f)
        for (tLanServerEntry& entry : servers) entry.remaining = 2.4f;
    for (tLanServerEntry& entry : servers) entry.remaining -= delta;
    servers.erase(
        std::remove_if(servers.begin(), servers.end(), [](const tLanServerEntry& e) { return e.remaining < 0.0f; }),
        servers.end());
    // The table shows names and a count but no times, so it needs rewriting only when an entry has
    // gone.
    if (servers.size() != before) refreshServerList();
}

// Passing null detaches the table and forgets the games found so far. A new table has its count
// and names cleared, then refreshServerList fills it from the list.
void cGameServer::setServerListTable(IScriptEnvironment* environment, uint8_t rows)
{
    serverList = environment;
    serverListRows = rows;
    if (!environment) {
        servers.clear();
    } else {
        writeInt(environment, "nMultiplayerServer", 0);
        char field[32];
        for (uint32_t r = 0; r < rows; ++r) {
            std::snprintf(field, sizeof field, "server%u_Name", r);
            writeName(environment, field, nullptr);
        }
    }
    refreshServerList();
}

// The caller's page is corrected in place, by one step a call. With 4 rows and 6 servers, page 2
// would begin at 8, past the end, so it becomes 1.
void cGameServer::setServerListPage(int32_t* page)
{
    if (!page) return;
    if (*page != 0 && int64_t(serverListRows) * *page > int64_t(servers.size())) --*page;
    serverListPage = *page;
    refreshServerList();
}

// Row r shows the server at rows times page plus r: with 4 rows, page 1 begins at the fifth
// server. Rows without a server are blanked, or an old name would stay visible.
void cGameServer::refreshServerList()
{
    if (!serverList) return;
    int32_t filled = 0;
    char field[32];
    for (uint32_t r = 0; r < serverListRows; ++r) {
        uint8_t index = uint8_t(uint8_t(serverListRows * serverListPage) + r);
        std::snprintf(field, sizeof field, "server%u_Name", r);
        if (index < servers.size()) {
            writeName(serverList, field, servers[index].name.c_str());
            ++filled;
        } else {
            writeName(serverList, field, nullptr);
        }
    }
    // The number of rows filled on this page, not of all servers known.
    writeInt(serverList, "nMultiplayerServer", filled);
}

// Runs a user's two clocks. False means the record has been deleted and must not be touched again.
bool cGameServer::stepUserTimeout(tLanUser* user)
{
    float delta = frameTime();
    // A stall (loading, a debugger) is nobody's fault: the peers get their
    // full time again.
    if (delta > 2.0f) {
        user->timeoutTimer = 8.0f;
        delta = 0.01f;
    }
    user->pingTimer -= delta;
    user->timeoutTimer -= delta;
    // Recorded before closeConnections, which clears the very socket this test looks at and may
    // hand the id to another user.
    if (user->timeoutTimer < 0.0f) {
        // A peer that closed its stream left; one that went quiet timed out.
        if (user->tcpSocket < 0)
            recordUser(disconnectedUsers, "nDisconnectedUsers", "disconnectedUser%d", user->userId,
                       "user%dDisconnectReason", LAN_REASON_DISCONNECTED);
        else
            recordUser(timeoutUsers, "nTimeoutUsers", "timeoutUser%d", user->userId);
        closeConnections(user);
        LAN_LOG(1, "cGameServer::stepUserTimeout", "<%d.%d.%d.%d> timeout", ADDRESS_BYTES(user->address));
        removeUser(user);
        return false;
    }
    // The ping carries the sending time and the pong brings it back. At one every 3 seconds, a
    // peer gets two chances to answer within its 8.
    if (user->pingTimer < 0.0f) {
        uint8_t payload[4];
        storeLE32(payload, floatBits(clock()));
        queuePackage(user, LAN_MODE_TCP, LAN_PACKAGE_PING, payload, sizeof payload);
        user->pingTimer = 3.0f;
    }
    return true;
}

// What a lost stream means depends on the side. A client deletes the record and returns false; a
// host keeps it for a reconnect and returns true.
bool cGameServer::streamGone(tLanUser* user, const char* what)
{
    LAN_LOG(1, "cGameServer::streamGone", "<%d.%d.%d.%d> %s", ADDRESS_BYTES(user->address), what);
    if (!hosting) {
        // A client's only peer is its host: without the stream there is no game.
        closeConnections(user);
        recordUser(disconnectedUsers, "nDisconnectedUsers", "disconnectedUser%d", user->userId,
                   "user%dDisconnectReason", LAN_REASON_DISCONNECTED);
        removeUser(user);
        return false;
    }
    closeStream(user);
    return true;
}

// Ends the stream but keeps the record, its id and its datagram socket. What was half received or
// half sent is dropped, because a new stream starts at a package boundary.
void cGameServer::closeStream(tLanUser* user)
{
    if (user->tcpSocket >= 0) closeSocket(user->tcpSocket);
    user->tcpSocket = -1;
    user->tcpBacklog.clear();
    user->queue.clear();
    user->received = 0;
    user->skipBytes = 0;
    // Only ever shortens the time: 7 seconds become 3, while 1.2 stay 1.2.
    user->timeoutTimer = std::min(user->timeoutTimer, RECONNECT_GRACE_SECONDS);
}

// Reads one package at a time, first the header, then as much as its size field says. It never
// asks for bytes beyond the current package, so the buffer needs no shifting. A package cut off
// midway stays in the buffer, with `received` as its fill level, for the next pass. False means
// the user has been deleted.
bool cGameServer::receiveStream(tLanUser* user)
{
    const char* method = "cGameServer::receiveStream";
    for (int32_t reads = 0; reads < MAX_READS_PER_PASS && user->tcpSocket >= 0; ++reads) {
        platform::tNetPollEntry entry{user->tcpSocket, true, false, true, false, false, false};
        if (platform::netPoll(&entry, 1, 0) < 0) {
            user->timeoutTimer = 8.0f;
            return true;
        }
        if (!entry.readable) return true;
        // The rest of a refused package is read into a scratch buffer and thrown away, which
        // brings the stream to the next header.
        if (user->skipBytes > 0) {
            uint8_t scratch[LAN_DATAGRAM_SIZE];
            long got = platform::netRecv(user->tcpSocket, scratch,
                                         size_t(std::min<uint64_t>(sizeof scratch, user->skipBytes)));
            if (got == 0 || got == -1)
                return streamGone(user, got == 0 ? "closed its connection" : "connection failed");
            // 0 is an orderly close and -1 a failure; other negative results mean there is nothing
            // to read now.
            if (got < 0) return true;
            user->timeoutTimer = 8.0f;
            user->skipBytes -= uint64_t(got);
            continue;
        }
        uint32_t want;
        if (user->received < LAN_HEADER_SIZE) {
            want = LAN_HEADER_SIZE - user->received;
        } else {
            // A stream that lost its framing is not read any more; the peer times out.
            uint32_t size = loadLE32(user->buffer.data() + 8);
            if (loadLE32(user->buffer.data()) != LAN_FIRST_MARKER || size < LAN_HEADER_SIZE) return true;
            // In 64 bits, since a size near the 32-bit limit would wrap to a small total and pass
            // the check below.
            uint64_t total = uint64_t(size) + LAN_TRAILER_SIZE;
            if (total >= LAN_RECEIVE_BUFFER_SIZE) {
                LAN_LOG(1, method, "package of %llu bytes from <%d.%d.%d.%d> refused", (unsigned long long)total,
                        ADDRESS_BYTES(user->address));
                // The header has been read already, so only the remainder has to be skipped.
                user->skipBytes = total - user->received;
                user->received = 0;
                continue;
            }
            want = uint32_t(total) - user->received;
        }
        long got = platform::netRecv(user->tcpSocket, user->buffer.data() + user->received, want);
        if (got == 0 || got == -1) return streamGone(user, got == 0 ? "closed its connection" : "connection failed");
        if (got < 0) return true;
        user->timeoutTimer = 8.0f;
        user->received += uint32_t(got);
        if (user->received < LAN_HEADER_SIZE) continue;
        uint32_t size = loadLE32(user->buffer.data() + 8);
        if (loadLE32(user->buffer.data()) != LAN_FIRST_MARKER || size < LAN_HEADER_SIZE) {
            if (user->received == LAN_HEADER_SIZE)
                LAN_LOG(1, method, "broken package header from <%d.%d.%d.%d>", ADDRESS_BYTES(user->address));
            return true;
        }
        // Complete only with the trailer, which the size field does not count.
        if (user->received == uint64_t(size) + LAN_TRAILER_SIZE) {
            uint32_t total = user->received;
            // Reset before the call, because handlePackage may delete the user and its buffer.
            user->received = 0;
            if (handlePackage(user, user->buffer.data(), total) == USER_GONE) return false;
        }
    }
    return true;
}

// The length is tested first, so the reads that follow stay inside the datagram. Its declared size
// plus trailer must equal the bytes received, as handlePackage expects. Before the welcome there
// is no last marker and nothing is accepted. A datagram that is ignored returns true, because the
// user is still there.
bool cGameServer::handleDatagram(tLanUser* user, const uint8_t* bytes, uint32_t count)
{
    // A datagram's sender address proves nothing: it carries user data only,
    // and only with both markers of the connection the stream set up. What
    // ends, renames or keeps a connection alive comes by the stream alone.
    if (count < LAN_HEADER_SIZE + LAN_TRAILER_SIZE || loadLE32(bytes) != LAN_FIRST_MARKER ||
        uint64_t(loadLE32(bytes + 8)) + LAN_TRAILER_SIZE != count || bytes[4] != LAN_PACKAGE_USER_DATA ||
        user->lastMarker == LAN_NO_MARKER || loadLE32(bytes + count - LAN_TRAILER_SIZE) != user->lastMarker) {
        LAN_LOG(1, "cGameServer::handleDatagram", "datagram of %u bytes from <%d.%d.%d.%d> ignored", count,
                ADDRESS_BYTES(user->address));
        return true;
    }
    return handlePackage(user, bytes, count) != USER_GONE;
}

bool cGameServer::receiveDatagrams(tLanUser* user)
{
    // A host reads no datagrams: its peers all speak by stream.
    if (hosting) return true;
    // The same limit as for the stream; each read takes one whole datagram.
    for (int32_t reads = 0; reads < MAX_READS_PER_PASS && user->udpSocket >= 0; ++reads) {
        platform::tNetPollEntry entry{user->udpSocket, true, false, true, false, false, false};
        if (platform::netPoll(&entry, 1, 0) <= 0 || !entry.readable) return true;
        uint8_t datagram[LAN_DATAGRAM_SIZE];
        uint32_t from = 0;
        uint16_t port = 0;
        long got = platform::netRecvFrom(user->udpSocket, datagram, sizeof datagram, from, port);
        if (got <= 0) return true;
        if (!handleDatagram(user, datagram, uint32_t(got))) return false;
    }
    return true;
}

// Expects a whole package whose length, trailer included, the caller has checked against its size
// field. After USER_GONE the record and a package held in its buffer are freed.
cGameServer::tHandled cGameServer::handlePackage(tLanUser* user, const uint8_t* package, uint32_t total)
{
    const char* method = "cGameServer::handlePackage";
    uint8_t type = package[4];
    uint32_t size = total - LAN_TRAILER_SIZE;
    uint32_t trailer = loadLE32(package + size);
    // A welcome brings the markers, so it cannot be checked against them. For the others a
    // mismatch is logged and the package is still handled.
    if (type != LAN_PACKAGE_WELCOME) {
        uint32_t first = loadLE32(package);
        if (first != user->firstMarker)
            LAN_LOG(1, method, "ffb does not match <%d> <%d>", int32_t(first), int32_t(user->firstMarker));
        if (trailer != user->lastMarker)
            LAN_LOG(1, method, "lfb does not match <%d> <%d>", int32_t(trailer), int32_t(user->lastMarker));
    }
    // Keeps the payload reads below inside the package; one that is too short is dropped and the
    // connection goes on.
    if (size < minimumSize(type)) {
        LAN_LOG(1, method, "package of type %d is too short <%u>", int32_t(type), size);
        return HANDLED;
    }
    const uint8_t* payload = package + LAN_HEADER_SIZE;
    uint32_t nPayload = size - LAN_HEADER_SIZE;
    switch (type) {
    case LAN_PACKAGE_PING:
        // Sends the 4 bytes back untouched: they are the other side's clock and mean nothing here.
        queuePackage(user, LAN_MODE_TCP, LAN_PACKAGE_PONG, payload, 4);
        break;
    case LAN_PACKAGE_PONG:
        // The full round trip on the local clock: sent at 10.00 and back at 10.05 gives 0.05.
        user->latency = clock() - bitsFloat(loadLE32(payload));
        user->timeoutTimer = 8.0f;
        break;
    case LAN_PACKAGE_WELCOME:
        // Ids and markers are the host's to give; a host takes none from its clients.
        if (hosting) {
            LAN_LOG(1, method, "welcome from client <%d.%d.%d.%d> ignored", ADDRESS_BYTES(user->address));
            break;
        }
        // This also runs when the host renumbers, so the own id can change during a game.
        user->firstMarker = loadLE32(payload);
        user->lastMarker = loadLE32(payload + 4);
        ownUserId = payload[8];
        user->userId = payload[9];
        LAN_LOG(2, method, "Welcome recieved \"%d.%d.%d.%d\" ffb: <%d> lfb: <%d> UserID: <%d>",
                ADDRESS_BYTES(user->address), int32_t(user->firstMarker), int32_t(user->lastMarker),
                int32_t(ownUserId));
        // The trailer is added on sending, so this answer already carries the marker just
        // received.
        queuePackage(user, LAN_MODE_TCP, LAN_PACKAGE_ACK, nullptr, 0);
        break;
    case LAN_PACKAGE_ACK:
        LAN_LOG(2, method, "Welcome recivied recieved \"%d.%d.%d.%d\"", ADDRESS_BYTES(user->address));
        break;
    case LAN_PACKAGE_KICK: {
        uint8_t sender = payload[0];
        uint8_t reason = payload[1];
        // The first byte is the id the sender has for itself, so it is looked up among the users
        // known here.
        auto it = std::find_if(users.begin(), users.end(), [sender](const tLanUser* u) { return u->userId == sender; });
        if (it == users.end()) break;
        // A peer may end only its own connection.
        if (*it != user) {
            LAN_LOG(1, method, "kick of user %d from <%d.%d.%d.%d> ignored", int32_t(sender),
                    ADDRESS_BYTES(user->address));
            break;
        }
        // Reasons other than "full" and "kicked" are recorded as a plain disconnect, so the script
        // meets only these three.
        uint8_t recorded = uint8_t(LAN_REASON_DISCONNECTED);
        if (reason == LAN_REASON_SERVER_FULL || reason == LAN_REASON_KICKED) recorded = reason;
        dropUser(user, LAN_REASON_DISCONNECTED, recorded);
        return USER_GONE;
    }
    case LAN_PACKAGE_USER_DATA:
        if (receivedData.size() >= MAX_RECEIVED_PACKAGES) {
            LAN_LOG(1, method, "userData from <%d.%d.%d.%d> dropped: queue full", ADDRESS_BYTES(user->address));
            break;
        }
        // The id is stored as it is now, since renumbering may change it before the package is
        // collected. The payload is copied because the buffer is used again for the next package.
        receivedData.push_back({user->userId, std::vector<uint8_t>(payload, payload + nPayload)});
        LAN_LOG(2, method, "userData recieved <%d> Queue length <%d>", int32_t(nPayload), int32_t(receivedData.size()));
        break;
    default:
        break;
    }
    return HANDLED;
}

// Moves the queue to the wire in two steps: stream packages join the backlog, then the backlog
// goes out as far as the socket takes it. No user is removed here, so flushAll can walk the list
// while calling it.
void cGameServer::sendQueued(tLanUser* user)
{
    const char* method = "cGameServer::sendQueued";
    for (const tQueuedPackage& package : user->queue) {
        std::vector<uint8_t> bytes = package.bytes;
        storeLE32(bytes.data(), LAN_FIRST_MARKER);
        bytes.resize(bytes.size() + LAN_TRAILER_SIZE);
        // Taken from the record now, not when the package was queued, so a marker that changed in
        // between is used.
        storeLE32(bytes.data() + bytes.size() - LAN_TRAILER_SIZE, user->lastMarker);
        // A host takes no datagrams and so knows no datagram address it could
        // trust for a peer: what it sends goes by the stream.
        if (package.mode == LAN_MODE_TCP || hosting) {
            // Without a stream the package is lost; the queue is cleared below all the same.
            if (user->tcpSocket < 0) continue;
            // Dropped whole or not at all: part of a package would put the receiver out of step
            // for the rest of the stream.
            if (user->tcpBacklog.size() + bytes.size() > MAX_STREAM_BACKLOG) {
                LAN_LOG(1, method, "<%d.%d.%d.%d> does not read: package dropped", ADDRESS_BYTES(user->address));
                continue;
            }
            user->tcpBacklog.insert(user->tcpBacklog.end(), bytes.begin(), bytes.end());
        } else if (user->udpSocket >= 0) {
            // The result is not looked at, as a datagram may be lost on the way in any case.
            platform::netSend(user->udpSocket, bytes.data(), bytes.size());
        }
    }
    user->queue.clear();
    if (user->tcpBacklog.empty() || user->tcpSocket < 0) return;
    platform::tNetPollEntry entry{user->tcpSocket, false, true, false, false, false, false};
    if (platform::netPoll(&entry, 1, 0) <= 0 || !entry.writable) return;
    // What the socket does not take now stays in order for the next pass.
    size_t sent = 0;
    while (sent < user->tcpBacklog.size()) {
        long n = platform::netSend(user->tcpSocket, user->tcpBacklog.data() + sent, user->tcpBacklog.size() - sent);
        if (n < 0) {
            // Once: the stream is closed here, and nothing more is sent to it.
            LAN_LOG(1, method, "send to <%d.%d.%d.%d> failed <%d>", ADDRESS_BYTES(user->address),
                    platform::netLastError());
            closeStream(user);
            return;
        }
        // The socket is full for now. If it took 3000 of 5000 bytes, the other 2000 stay at the
        // front, ahead of later packages.
        if (n == 0) break;
        sent += size_t(n);
    }
    user->tcpBacklog.erase(user->tcpBacklog.begin(), user->tcpBacklog.begin() + long(sent));
}

void cGameServer::flushAll()
{
    for (tLanUser* user : users) sendQueued(user);
}

// Each receiving or timing step may delete the user, hence the returns. Sending comes last, so a
// pong or acknowledgement queued while receiving leaves in the same pass.
void cGameServer::stepUser(tLanUser* user)
{
    if (!stepUserTimeout(user)) return;
    if (!receiveStream(user)) return;
    if (!receiveDatagrams(user)) return;
    sendQueued(user);
}

// Peers are accepted before the copy is taken, so a new one gets its welcome in the same pass. The
// copy and hasUser are needed because stepping one user can remove it from the list.
bool cGameServer::resolve()
{
    processBroadcastSocket();
    processListenSocket();
    std::vector<tLanUser*> snapshot = users;
    for (tLanUser* user : snapshot)
        if (hasUser(user)) stepUser(user);
    // Comes after the broadcast step, so a host heard in this pass has its time renewed before the
    // ageing.
    ageServers(frameTime());
    valid = 1;
    return true;
}

// The caller receives the new server as a cBase and owns it.
cBase* createGameServer()
{
    return new cGameServer();
}
