#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/base/ionlinegameorganizer.h"
#include "implementation/base/nodestate.h"

struct tLanGameServerLink;
struct tLanPackage;

// Keeps the lobby's script fields equal on every machine of a LAN game: each
// pass a client sends its own fields and a relaying host all of them.
class cOnlineGameOrganizer : public tNodeState<IOnlineGameOrganizer> {
public:
    struct tOrganizerEntry {
        std::string name; // without the user-id tag
        void* ptr;
        uint32_t size;
        uint32_t userId;
    };

    cOnlineGameOrganizer();
    ~cOnlineGameOrganizer() override;
    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    void enableRelay() override { relay = 1; }
    void disableRelay() override { relay = 0; }
    void start() override;
    void stop() override;
    void registerScriptEnvironment(IScriptEnvironment* environment, const char* name) override;
    void unregisterScriptEnvironment(IScriptEnvironment* environment, const char* name) override;

    // The LAN game server this machine plays through; by default the kernel
    // context's. Tests run several machines in one process.
    void setLanGameServer(cBase* server) { net = server; }

    uint32_t getNEntry() const { return uint32_t(entries.size()); }
    const tOrganizerEntry& getEntry(uint32_t i) const { return entries[i]; }

private:
    const tLanGameServerLink* serverLink();
    void readMessage(const tLanPackage& package, uint8_t ownUserId, bool hosting, const tLanGameServerLink* link);

    std::vector<uint8_t> outgoing;
    std::vector<tOrganizerEntry> entries;
    uint8_t relay = 0;
    uint8_t checkedMode = 0;
    uint8_t enabled = 0;
    uint32_t messageTag = 0xFAB00001u;
    cBase* net = nullptr;
};

cBase* createOnlineGameOrganizer();
