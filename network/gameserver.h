#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/base/nodestate.h"

class IScriptEnvironment;
class cWin32KernelTimer;

// Package types of the LAN game protocol.
enum : uint8_t {
    LAN_PACKAGE_PING = 0,
    LAN_PACKAGE_PONG = 1,
    LAN_PACKAGE_WELCOME = 2,
    LAN_PACKAGE_ACK = 3,
    LAN_PACKAGE_KICK = 4,
    LAN_PACKAGE_USER_DATA = 5,
};

// How a queued package travels.
enum : uint8_t {
    LAN_MODE_UDP = 0,
    LAN_MODE_TCP = 1,
};

// Why a user left, as the disconnected-users fields and kick packages carry it.
enum : uint8_t {
    LAN_REASON_DISCONNECTED = 0,
    LAN_REASON_SERVER_FULL = 1,
    LAN_REASON_KICKED = 2,
};

constexpr uint32_t LAN_FIRST_MARKER = 0x0ABCDEF0u;
constexpr uint32_t LAN_NO_MARKER = 0xFFFFFFFFu;
constexpr uint32_t LAN_HEADER_SIZE = 12;
constexpr uint32_t LAN_TRAILER_SIZE = 4;
// A package with its trailer must stay below this.
constexpr uint32_t LAN_RECEIVE_BUFFER_SIZE = 10240;
constexpr uint32_t LAN_DATAGRAM_SIZE = 1024;
constexpr uint32_t LAN_DISCOVERY_SIZE = 128;
constexpr uint32_t LAN_MAX_GAME_NAME = 100;
constexpr uint32_t LAN_MAX_DISCOVERED_NAME = 31;
constexpr uint32_t LAN_SERVER_NAME_FIELD = 32;
constexpr uint8_t LAN_NO_USER_ID = 255;
// Whatever the maximum says, no more connections than this are accepted.
constexpr uint8_t LAN_MAX_CONNECTIONS = 5;
constexpr uint8_t LAN_MAX_DISCOVERED_SERVERS = 250;
// setMaxNumPlayers with this value closes the lobby instead.
constexpr uint8_t LAN_CLOSE_LOBBY = 127;

// Where the server listens and announces. The defaults are the game's ports
// and the limited broadcast address. A port of 0 takes the one the system
// gives when the socket is bound, and the settings then show it: tests use
// that with a loopback broadcast address, and bind their clients to distinct
// loopback addresses so that one machine can play several peers.
struct tLanSettings {
    uint16_t gamePort = 27753;
    uint16_t datagramPort = 27754;
    uint16_t discoveryPort = 27752;
    uint32_t broadcastAddress = 0xFFFFFFFFu; // network byte order
    uint32_t localAddress = 0;               // outgoing sockets bind here; 0 = any
    uint32_t connectWaitMs = 1000;
    uint32_t kickWaitMs = 500;
};

// The transport of networked races on a local network: discovery broadcast,
// up to five TCP peers with user ids, framed packages with markers.
class cGameServer : public tNodeState<IDependencyNode> {
public:
    struct tQueuedPackage {
        uint8_t mode;
        std::vector<uint8_t> bytes; // header and payload; the trailer is added when sent
    };

    struct tLanUser {
        int32_t tcpSocket = -1;
        int32_t udpSocket = -1;
        uint32_t address = 0; // network byte order
        std::vector<tQueuedPackage> queue;
        uint32_t received = 0;
        uint32_t firstMarker = LAN_NO_MARKER;
        uint32_t lastMarker = LAN_NO_MARKER;
        std::array<uint8_t, LAN_RECEIVE_BUFFER_SIZE> buffer{};
        uint8_t userId = 0;
        float latency = 0.0f;
        float pingTimer = 3.0f;
        float timeoutTimer = 8.0f;
        // Stream bytes the socket has not taken yet; they go first next time.
        std::vector<uint8_t> tcpBacklog;
        // Bytes still to drop of an incoming package too large to accept.
        uint64_t skipBytes = 0;
    };

    struct tLanServerEntry {
        std::string name;
        std::string address;
        float remaining;
    };

    struct tUserIdSlot {
        uint8_t free;
        uint8_t reserved;
    };

    cGameServer();
    ~cGameServer() override;
    void print() override {}

    // The racing game links the server itself.
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    virtual void setMaxNumPlayers(uint8_t n);
    virtual void reserveUserIds(uint8_t n);
    virtual uint8_t getUserId() { return ownUserId; }
    virtual bool connectToHost(const char* host);
    virtual void disconnect(const char* gameName);
    virtual void disconnectAll();
    virtual void kickUser(uint8_t userId);
    virtual bool connectToServer(const char* gameName);
    virtual void disconnectByAddress(const char* address);
    virtual int32_t reservedQuery2() { return 0; }
    virtual void sendToAll(const void* data, uint32_t size, uint8_t mode);
    virtual void hostLanGame(const char* gameName);
    virtual void stopLanGame();
    virtual bool hasPackage() { return !receivedData.empty(); }
    virtual uint32_t getPackageSize();
    virtual void getPackage(void* buffer);
    virtual bool isHosting() { return hosting != 0; }
    virtual void setServerListTable(IScriptEnvironment* environment, uint8_t rows);
    virtual void setServerListPage(int32_t* page);
    virtual void setDisconnectedUsersEnvironment(IScriptEnvironment* environment) { disconnectedUsers = environment; }
    virtual void setConnectedUsersEnvironment(IScriptEnvironment* environment) { connectedUsers = environment; }
    virtual void setTimeoutUsersEnvironment(IScriptEnvironment* environment) { timeoutUsers = environment; }
    virtual void addServer(const char* gameName, uint32_t address);
    virtual bool isUserConnected(uint8_t userId);
    virtual void setRenumberUserIds(uint8_t flag) { renumber = flag; }
    virtual void reservedHookC() {}

    // The user id of the peer the oldest received user data came from (255
    // when none is waiting), so that readers accept a value only from the
    // user that owns it.
    uint8_t getPackageUserId() const;

    void setSettings(const tLanSettings& settings) { this->settings = settings; }
    const tLanSettings& getSettings() const { return settings; }
    uint8_t getMaxNumPlayers() const { return maxPlayers; }
    uint8_t getNUsers() const { return uint8_t(users.size()); }
    const tLanUser* getUser(uint8_t index) const { return index < users.size() ? users[index] : nullptr; }
    const std::vector<tLanServerEntry>& getDiscoveredServers() const { return servers; }
    const std::vector<tUserIdSlot>& getUserIdSlots() const { return userIdSlots; }

private:
    enum tSocketMode { LISTEN_MODE, PEER_MODE };
    enum tHandled { HANDLED, USER_GONE };

    bool createSockets(uint32_t peer, tSocketMode mode, int32_t* tcpSocket, int32_t* udpSocket);
    void createLanServer();
    void killLanServer();
    void processListenSocket();
    void processBroadcastSocket();
    void stepUser(tLanUser* user);
    bool stepUserTimeout(tLanUser* user);
    bool receiveStream(tLanUser* user);
    // The peer's stream closed or failed; false when the user is gone with it.
    bool streamGone(tLanUser* user, const char* what);
    void closeStream(tLanUser* user);
    void turnAway(int32_t socket);
    bool receiveDatagrams(tLanUser* user);
    bool handleDatagram(tLanUser* user, const uint8_t* bytes, uint32_t count);
    tHandled handlePackage(tLanUser* user, const uint8_t* package, uint32_t total);
    void sendQueued(tLanUser* user);
    void flushAll();
    void sendWelcome(tLanUser* user);
    void closeConnections(tLanUser* user);
    void dropUser(tLanUser* user, uint8_t kickReason, uint8_t recordedReason);
    void dropByAddress(const char* address, uint8_t kickReason, uint8_t recordedReason);
    tLanUser* addUser(int32_t tcpSocket, int32_t udpSocket, uint32_t address);
    void removeUser(tLanUser* user);
    bool hasUser(const tLanUser* user) const;
    void addPackage(uint8_t user, uint8_t mode, std::vector<uint8_t> package);
    void queuePackage(tLanUser* user, uint8_t mode, uint8_t type, const void* payload, uint32_t size);
    bool canAssignUserId() const;
    uint8_t assignUserId();
    int32_t lowestFreeOrReservedSlot() const;
    void addOrRefreshServer(const std::string& address, const std::string& name);
    void ageServers(float delta);
    void refreshServerList();
    void writeDiscoveryMessage();
    float frameTime() const;
    float clock() const;
    void waitForKick() const;
    bool closeOwnSocket(int32_t& socket, const char* method, const char* failure);

    struct tReceivedData {
        uint32_t userId;
        std::vector<uint8_t> payload;
    };

    tLanSettings settings;
    int32_t broadcastSocket = -1;
    // One byte more than a discovery message, so that a longer datagram shows.
    std::array<uint8_t, LAN_DISCOVERY_SIZE + 1> discoveryBuffer{};
    uint32_t discoveryLength = 0;
    float broadcastTimer = 0.0f;
    int32_t gameUdpSocket = -1;
    int32_t listenSocket = -1;
    std::vector<tLanUser*> users;
    IScriptEnvironment* serverList = nullptr;
    IScriptEnvironment* disconnectedUsers = nullptr;
    IScriptEnvironment* connectedUsers = nullptr;
    IScriptEnvironment* timeoutUsers = nullptr;
    std::vector<tLanServerEntry> servers;
    cWin32KernelTimer* timer = nullptr;
    std::vector<tReceivedData> receivedData;
    int32_t serverListPage = 0;
    std::vector<tUserIdSlot> userIdSlots;
    uint8_t ownUserId = LAN_NO_USER_ID;
    uint8_t maxPlayers = LAN_MAX_CONNECTIONS;
    uint8_t hosting = 0;
    uint8_t renumber = 1;
    uint8_t serverListRows = 0;
    int32_t verbosity = 1;
    char* hostedName = nullptr;
    std::array<uint8_t, LAN_DISCOVERY_SIZE> discoveryMessage{};
};

cBase* createGameServer();
