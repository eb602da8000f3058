#pragma once
#include <cstdint>

class cBase;

// What the race-state classes of base/ use of the LAN game server. Base does
// not link the network library, so the network init installs these calls and
// clears them at shutdown; `server` is the LAN game server object.
struct tLanGameServerLink {
    bool (*isHosting)(cBase* server);
    uint8_t (*getUserId)(cBase* server);
    bool (*isUserConnected)(cBase* server, uint8_t userId);
    bool (*hasPackage)(cBase* server);
    uint32_t (*getPackageSize)(cBase* server);
    // Copies the oldest received user data out and drops it from the queue.
    void (*getPackage)(cBase* server, void* buffer);
    // The user id of the peer the oldest received user data came from.
    uint8_t (*getPackageUserId)(cBase* server);
    void (*sendToAll)(cBase* server, const void* data, uint32_t size, uint8_t mode);
};

// Null while no network is up.
const tLanGameServerLink* getLanGameServerLink();
void setLanGameServerLink(const tLanGameServerLink* link);
