/*
 * Frames messages into packets for a byte stream and takes them apart again. Outgoing packets wait
 * in a send queue that sendNext writes out piece by piece; incoming bytes are collected until a
 * packet is complete, then queued under its client id until that client fetches it. Nothing here
 * reads from the socket: the bytes are handed in through addStreamBytes or addReceivedData.
 */
#include "network/connection.h"

#include <algorithm>
#include <cstring>

#include "implementation/kernel/log.h"
#include "platform/net/sockets.h"
#include "platform/os/bytecodec.h"

namespace {

uint16_t readLength(const uint8_t* bytes)
{
    return loadLE16(bytes);
}

} // namespace

// `offset` is left alone, because it belongs to the first unfinished chunk, which moves to the
// front. With 5 chunks and 3 done, 2 remain and the new one becomes the third.
void tSendQueue::push(std::vector<uint8_t> chunk)
{
    if (sent > 0) {
        chunks.erase(chunks.begin(), chunks.begin() + sent);
        sent = 0;
    }
    chunks.push_back(std::move(chunk));
}

// At most one write a call. If the socket takes 60 bytes of a 100-byte chunk, `offset` becomes 60
// and the next call offers the other 40. An empty queue counts as success.
bool tSendQueue::sendNext(int32_t socket)
{
    if (!hasUnsent()) return true;
    const std::vector<uint8_t>& chunk = chunks[sent];
    long written = platform::netSend(socket, chunk.data() + offset, chunk.size() - offset);
    if (written < 0) {
        // A failed send loses this chunk only; the connection stays.
        ++sent;
        offset = 0;
        return false;
    }
    offset += uint32_t(written);
    if (offset >= chunk.size()) {
        ++sent;
        offset = 0;
    }
    return true;
}

cConnection::cConnection()
{
    classId = ClassID::NETWORK_CONNECTION;
    receiveQueue.reserve(10);
}

cConnection::~cConnection() = default;

// The largest payload is 65532 bytes, 65535 less the 3 of the header. Size 0 queues a bare header;
// a null pointer with a size is ignored without a message.
void cConnection::sendData(uint8_t client, const void* data, uint16_t size)
{
    KASSERT(MODULE_NETWORK, "cConnection::sendData", client != CLIENT_HTTP);
    // The length field counts the header too, so a payload near 64 KiB has no
    // length that fits.
    if (size > 0xFFFF - PACKET_HEADER_SIZE) {
        KLOG_ERR(MODULE_NETWORK, "cConnection::sendData", "Packet too large! %d", int32_t(size));
        return;
    }
    if (size > 0 && !data) return;
    uint16_t total = uint16_t(size + PACKET_HEADER_SIZE);
    std::vector<uint8_t> packet(total);
    storeLE16(packet.data(), total);
    packet[2] = client;
    if (size) std::memcpy(packet.data() + PACKET_HEADER_SIZE, data, size);
    sendQueue.push(std::move(packet));
}

uint8_t cConnection::getReceiveQueueSize(uint8_t client)
{
    return uint8_t(std::count_if(receiveQueue.begin(), receiveQueue.end(),
                                 [client](const tEntry& e) { return e.client == client; }));
}

// 0 stands for an empty payload as well as for no packet; getReceiveQueueSize tells the two apart.
uint16_t cConnection::getReceiveQueueElementSize(uint8_t client)
{
    for (const tEntry& e : receiveQueue)
        if (e.client == client) return uint16_t(e.payload.size());
    return 0;
}

// Takes the oldest packet of this client and leaves those of others in place. The buffer must hold
// getReceiveQueueElementSize bytes; a null buffer discards the packet.
void cConnection::receiveData(uint8_t client, void* buffer)
{
    for (auto it = receiveQueue.begin(); it != receiveQueue.end(); ++it) {
        if (it->client != client) continue;
        if (buffer && !it->payload.empty()) std::memcpy(buffer, it->payload.data(), it->payload.size());
        receiveQueue.erase(it);
        return;
    }
}

// Bytes beyond the length field are ignored: a length of 7 gives a payload of 4, however many
// bytes follow.
bool cConnection::addReceivedData(const uint8_t* packet, uint32_t available)
{
    if (!packet || available < PACKET_HEADER_SIZE) {
        KLOG_ERR(MODULE_NETWORK, "cConnection::addReceivedData", "Invalid packet! %d bytes", int32_t(available));
        return false;
    }
    uint16_t length = readLength(packet);
    if (length < PACKET_HEADER_SIZE || length > available) {
        KLOG_ERR(MODULE_NETWORK, "cConnection::addReceivedData", "Invalid packet length! %d of %d bytes",
                 int32_t(length), int32_t(available));
        return false;
    }
    size_t receiveQueueSize = receiveQueue.size();
    KASSERT(MODULE_NETWORK, "cConnection::addReceivedData", receiveQueueSize < 255);
    // A full queue takes nothing more: the packet is dropped.
    if (receiveQueueSize >= MAX_RECEIVE_QUEUE) return false;
    uint8_t clientId = packet[2];
    KASSERT(MODULE_NETWORK, "cConnection::addReceivedData", clientId != CLIENT_HTTP);
    receiveQueue.push_back({clientId, std::vector<uint8_t>(packet + PACKET_HEADER_SIZE, packet + length)});
    return true;
}

// Bytes may arrive cut anywhere. For 05 00 01 AA BB, the first two give a length of 5, the other
// three complete the packet, and client 1 gets AA BB.
bool cConnection::addStreamBytes(const uint8_t* bytes, uint32_t count)
{
    while (count > 0) {
        // The length field may itself arrive in two reads.
        if (partial.size() < 2) {
            uint32_t take = std::min<uint32_t>(count, uint32_t(2 - partial.size()));
            partial.insert(partial.end(), bytes, bytes + take);
            bytes += take;
            count -= take;
            if (partial.size() < 2) return true;
            expected = readLength(partial.data());
            if (expected < PACKET_HEADER_SIZE) {
                KLOG_ERR(MODULE_NETWORK, "cConnection::addStreamBytes", "Invalid packet length! %d",
                         int32_t(expected));
                partial.clear();
                expected = 0;
                return false;
            }
            partial.reserve(expected);
        }
        uint32_t take = std::min<uint32_t>(count, uint32_t(expected - partial.size()));
        partial.insert(partial.end(), bytes, bytes + take);
        bytes += take;
        count -= take;
        if (partial.size() == expected) {
            // The result is ignored on purpose of framing: a packet refused by a full queue is
            // lost, but the next one still starts at the right byte.
            addReceivedData(partial.data(), uint32_t(partial.size()));
            partial.clear();
            expected = 0;
        }
    }
    return true;
}

cBase* createConnection()
{
    return new cConnection();
}
