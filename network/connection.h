#pragma once
#include <cstdint>
#include <vector>

#include "implementation/kernel/base.h"

// Client ids of the connection packets.
constexpr uint8_t CLIENT_MASTER = 1;
constexpr uint8_t CLIENT_RACE_CONTROL = 2;
constexpr uint8_t CLIENT_HTTP = 4;

enum : int32_t {
    CONNECTION_FAILED = 1,
    CONNECTION_ACCEPTED = 2,
    CONNECTION_CONNECTING = 5,
    CONNECTION_CONNECTED = 6,
};

constexpr uint16_t NO_LISTENER = 0xFFFF;
// The 3-byte header: 16-bit total length, then the client id.
constexpr uint16_t PACKET_HEADER_SIZE = 3;
constexpr uint8_t MAX_RECEIVE_QUEUE = 255;

// What owners of a connection see, framed or raw.
class IConnection : public cBase {
public:
    virtual int32_t getState() = 0;
    virtual float reservedFloatQuery() { return -1.0f; }
    virtual void sendData(uint8_t client, const void* data, uint16_t size) = 0;
    virtual uint8_t getReceiveQueueSize(uint8_t client) = 0;
    virtual uint16_t getReceiveQueueElementSize(uint8_t client) = 0;
    virtual void receiveData(uint8_t client, void* buffer) = 0;
};

// The send queue both kinds share: whole chunks in order, written one per
// pass; a chunk the socket took only in part is finished before the next.
struct tSendQueue {
    std::vector<std::vector<uint8_t>> chunks;
    uint16_t sent = 0;   // chunks at the front that are done
    uint32_t offset = 0; // bytes of the next chunk already written

    bool hasUnsent() const { return sent < chunks.size(); }
    // Drops the chunks that are done, then appends.
    void push(std::vector<uint8_t> chunk);
    // Writes (the rest of) the next chunk; false on a send error, which drops it.
    bool sendNext(int32_t socket);
};

// A framed connection: every chunk on the wire is one connection packet.
class cConnection : public IConnection {
public:
    struct tEntry {
        uint8_t client;
        std::vector<uint8_t> payload;
    };

    cConnection();
    ~cConnection() override;
    void print() override {}

    int32_t getState() override { return state; }
    void sendData(uint8_t client, const void* data, uint16_t size) override;
    uint8_t getReceiveQueueSize(uint8_t client) override;
    uint16_t getReceiveQueueElementSize(uint8_t client) override;
    void receiveData(uint8_t client, void* buffer) override;

    // Queues one packet of `available` bytes; its length field must fit them.
    // False when it is not a valid packet or the queue is full.
    bool addReceivedData(const uint8_t* packet, uint32_t available);
    // Cuts stream bytes into packets; false when the stream cannot be a
    // packet stream any more (a length below the header).
    bool addStreamBytes(const uint8_t* bytes, uint32_t count);

    int32_t state = CONNECTION_CONNECTING;
    uint32_t peerAddress = 0;
    int32_t socket = -1;
    tSendQueue sendQueue;
    uint16_t listenerIndex = NO_LISTENER;

private:
    std::vector<uint8_t> partial; // the packet being assembled, header included
    uint16_t expected = 0;        // its length once the length field is complete
    std::vector<tEntry> receiveQueue;
};

cBase* createConnection();
