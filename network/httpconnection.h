#pragma once
#include <cstdint>
#include <vector>

#include "network/connection.h"

// A raw TCP connection for HTTP: chunks are the bytes as they come.
class cHttpConnection : public IConnection {
public:
    cHttpConnection();
    ~cHttpConnection() override;
    void print() override {}

    int32_t getState() override { return state; }
    void sendData(uint8_t client, const void* data, uint16_t size) override;
    uint8_t getReceiveQueueSize(uint8_t client) override;
    uint16_t getReceiveQueueElementSize(uint8_t client) override;
    void receiveData(uint8_t client, void* buffer) override;

    bool addReceivedChunk(const uint8_t* bytes, uint32_t count);

    int32_t state = CONNECTION_CONNECTING;
    int32_t socket = -1;
    tSendQueue sendQueue;
    uint16_t listenerIndex = NO_LISTENER;
    // Set to null when the connection is deleted, so that an owner keeping the
    // pointer across passes sees that the service closed it.
    cHttpConnection** watch = nullptr;

private:
    std::vector<std::vector<uint8_t>> receiveQueue;
};
