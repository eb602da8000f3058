#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/base/itransmitter.h"
#include "implementation/base/nodestate.h"

class cCarRacingGamePrediction;
class IIntermediateRender;
class IIntermediateLineObject;
struct tLanGameServerLink;
struct tLanPackage;
struct tByteReader;

// Item kinds of a transmitter message; every item opens with 0xAD, kind, 0xDA.
enum : uint8_t {
    TRANSMITTER_ITEM_KEEP_ALIVE = 0x11,
    TRANSMITTER_ITEM_CONTROL_SYNC = 0x44,
    TRANSMITTER_ITEM_CAR_STATE = 0xAA,
    TRANSMITTER_ITEM_UPDATE_RECORD = 0xFF,
};
constexpr uint8_t TRANSMITTER_ITEM_OPEN = 0xAD;
constexpr uint8_t TRANSMITTER_ITEM_CLOSE = 0xDA;
constexpr uint32_t TRANSMITTER_CAR_STATE_SIZE = 112;
constexpr uint32_t TRANSMITTER_CONTACT_SIZE = 80;
constexpr uint32_t TRANSMITTER_SYNC_NAME_SIZE = 128;
// A relayed car state carries at most this many contacts.
constexpr uint8_t TRANSMITTER_MAX_RELAYED_CONTACTS = 4;

// Keeps a networked race the same on every machine: registered script fields
// travel as update records when they change (and every 0.5 s), the cars of
// this machine as car states. The host relays the car states it receives, so
// clients only talk to the host.
class cCarRacingGameTransmitter : public tNodeState<ITransmitter> {
public:
    enum tRole : int32_t { ROLE_LOCAL = 0, ROLE_REMOTE = 1, ROLE_UNKNOWN = 2 };

    struct tTransmitterEntry {
        float resendTimer;
        std::string name; // without the user-id tag
        void* ptr;
        std::vector<uint8_t> shadow; // the value as last sent
        uint32_t size;
        uint32_t userId;
    };

    struct tTransmitterObject {
        float worldMatrix[16]; // rows; kept current by the object's transform
        std::string name;
        uint32_t counter;
        uint8_t userId;
        uint8_t predictionIndex; // 255: none
        int32_t role;
        uint8_t inContact;
        IObject* object;
    };

    cCarRacingGameTransmitter();
    ~cCarRacingGameTransmitter() override;
    void print() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    bool start() override;
    bool stop() override;
    void registerObject(const char* name, IObject* object, uint8_t flag, uint8_t userId) override;
    void unregisterObject(IObject* object) override;
    void registerScriptEnvironment(IScriptEnvironment* environment, const char* name) override;
    void unregisterScriptEnvironment(IScriptEnvironment* environment, const char* name) override;

    // The LAN game server this machine plays through; by default the kernel
    // context's. Tests run several machines in one process.
    void setLanGameServer(cBase* server) { net = server; }
    void setPrediction(cCarRacingGamePrediction* p) { prediction = p; }

    uint32_t getNEntry() const { return uint32_t(entries.size()); }
    const tTransmitterEntry& getEntry(uint32_t i) const { return entries[i]; }
    uint8_t getNObject() const { return nObject; }
    const tTransmitterObject* getObject(uint8_t i) const { return i < nObject ? objects[i] : nullptr; }
    bool isEnabled() const { return enabled != 0; }
    bool isControlsSynced() const { return controlsSynced != 0; }
    bool isSyncRequested() const { return syncRequest != 0; }

private:
    const tLanGameServerLink* serverLink();
    void beginItem(uint8_t kind);
    void readMessage(const tLanPackage& package, uint8_t ownUserId, bool hosting);
    bool readControlSync(tByteReader& reader, uint8_t sender, uint8_t ownUserId, bool hosting);
    bool readCarState(tByteReader& reader, uint8_t sender, uint8_t ownUserId, bool hosting);
    bool readUpdateRecordItem(tByteReader& reader, uint8_t sender, uint8_t ownUserId, bool hosting);
    void queueControlSync();
    void queueCarStates();
    void queueUpdateRecords(uint8_t ownUserId, bool hosting);
    float frameTime() const;

    std::vector<tTransmitterEntry> entries;
    uint8_t enabled = 0;
    uint8_t nObject = 0;
    uint8_t syncRequest = 1;
    uint8_t debugDrawing = 0;
    uint8_t checkedMode = 0;
    uint8_t controlsSynced = 0;
    cBase* net = nullptr;
    tTransmitterObject** objects = nullptr;
    cCarRacingGamePrediction* prediction = nullptr;
    IIntermediateRender* debugRender = nullptr;
    IIntermediateRender* debugContactRender = nullptr;
    IIntermediateLineObject* debugLines = nullptr;
    IIntermediateLineObject* debugContactLines = nullptr;
    std::vector<uint8_t> outgoing;
    uint32_t messageTag = 0xFAB00002u;
    float keepAliveTimer = 0.0f;
};

cBase* createTransmitter();
