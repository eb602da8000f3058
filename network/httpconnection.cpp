/*
 * Keeps the two byte queues between a user of a raw TCP connection and the code that serves its
 * socket. Outgoing data is copied into sendQueue; incoming chunks enter through addReceivedChunk
 * and leave oldest first. A reader asks for the queue size, then the size of the front chunk, then
 * calls receiveData.
 */
#include "network/httpconnection.h"

#include <cstring>

#include "implementation/kernel/log.h"

cHttpConnection::cHttpConnection()
{
    classId = ClassID::NETWORK_CONNECTION;
    receiveQueue.reserve(10);
}

cHttpConnection::~cHttpConnection()
{
    if (watch) *watch = nullptr;
}

void cHttpConnection::sendData(uint8_t client, const void* data, uint16_t size)
{
    KASSERT(MODULE_NETWORK, "cHttpConnection::sendData", client == CLIENT_HTTP);
    if (size > 0 && !data) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    sendQueue.push(std::vector<uint8_t>(bytes, bytes + size));
}

uint8_t cHttpConnection::getReceiveQueueSize(uint8_t client)
{
    KASSERT(MODULE_NETWORK, "cHttpConnection::getReceiveQueueSize", client == CLIENT_HTTP);
    // The count is returned in 8 bits, which is why addReceivedChunk asserts fewer than 255
    // waiting chunks.
    return uint8_t(receiveQueue.size());
}

uint16_t cHttpConnection::getReceiveQueueElementSize(uint8_t client)
{
    KASSERT(MODULE_NETWORK, "cHttpConnection::getReceiveQueueElementSize", client == CLIENT_HTTP);
    return receiveQueue.empty() ? 0 : uint16_t(receiveQueue.front().size());
}

void cHttpConnection::receiveData(uint8_t client, void* buffer)
{
    KASSERT(MODULE_NETWORK, "cHttpConnection::receiveData", client == CLIENT_HTTP);
    if (receiveQueue.empty()) return;
    // The buffer must hold the whole front chunk. A null buffer discards it.
    if (buffer && !receiveQueue.front().empty())
        std::memcpy(buffer, receiveQueue.front().data(), receiveQueue.front().size());
    receiveQueue.erase(receiveQueue.begin());
}

bool cHttpConnection::addReceivedChunk(const uint8_t* bytes, uint32_t count)
{
    size_t receiveQueueSize = receiveQueue.size();
    KASSERT(MODULE_NETWORK, "cHttpConnection::addReceivedChunk", receiveQueueSize < 255);
    // On false nothing was stored.
    if (receiveQueueSize >= MAX_RECEIVE_QUEUE || !bytes || count == 0) return false;
    receiveQueue.emplace_back(bytes, bytes + count);
    return true;
}
