/*
 * Passes log text from the logging threads to a TCP connection through a ring buffer. Writers take
 * turns under a lock and advance only the write position; one sender thread advances only the read
 * position. Equal positions mean an empty ring, so one byte always stays free.
 */
#include "kernel/daemonlog.h"

#include <chrono>
#include <cstring>

#include "platform/net/tcp.h"
#include "platform/os/clock.h"

namespace {
constexpr uint32_t SENDER_IDLE_MS = 10;
constexpr uint32_t WRITER_WAIT_MS = 1;
// Time given to the sender to drain what was logged before the logger goes.
constexpr int FLUSH_LIMIT_MS = 500;
} // namespace

cDaemonLog::cDaemonLog(uint16_t port) : buffer(new char[CAPACITY]), socket(platform::connectLoopbackTcp(port))
{
    connected.store(socket != platform::INVALID_SOCKET_HANDLE);
    // Started last, because the loop uses the buffer, the socket and the connected flag at once.
    sender = std::thread([this] { senderLoop(); });
}

cDaemonLog::~cDaemonLog()
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FLUSH_LIMIT_MS);
    while (connected.load() && unread() > 0 && std::chrono::steady_clock::now() < deadline)
        platform::sleepMilliseconds(1);
    // The thread must have ended before its socket and buffer go away.
    stopFlag.store(true);
    if (sender.joinable()) sender.join();
    platform::closeSocket(socket);
    delete[] buffer;
}

uint32_t cDaemonLog::unread() const
{
    uint32_t w = writePosition.load(std::memory_order_acquire);
    uint32_t r = readPosition.load(std::memory_order_acquire);
    // When the writer has wrapped, the gap is taken off the capacity: w = 100 and r = 1048476
    // leave 200 unread bytes.
    return w >= r ? w - r : CAPACITY - (r - w);
}

void cDaemonLog::beginLine(uint32_t)
{
    writerLock.lock();
}

void cDaemonLog::endLine(uint32_t)
{
    writerLock.unlock();
}

void cDaemonLog::writePiece(const char* text, uint32_t length)
{
    append(text, length);
}

void cDaemonLog::append(const char* bytes, uint32_t length)
{
    // Without a listening daemon the text is dropped rather than blocking the game.
    if (!connected.load() || length >= CAPACITY) return;
    // Waits until more than length bytes are free. Filling the ring completely would make both
    // positions equal and the text would look already sent.
    while (CAPACITY - unread() <= length) {
        if (!connected.load() || stopFlag.load()) return;
        platform::sleepMilliseconds(WRITER_WAIT_MS);
    }
    uint32_t w = writePosition.load(std::memory_order_relaxed);
    // Text that reaches the end continues at the start: 10 bytes at position 1048570 are split
    // into 6 and 4.
    uint32_t first = length < CAPACITY - w ? length : CAPACITY - w;
    std::memcpy(buffer + w, bytes, first);
    std::memcpy(buffer, bytes + first, length - first);
    // Publish only after the bytes are in place.
    writePosition.store((w + length) % CAPACITY, std::memory_order_release);
}

// Repeats partial sends until the stretch is out. A full socket is waited for, unless the logger
// is stopping.
bool cDaemonLog::sendStretch(const char* bytes, uint32_t length)
{
    uint32_t done = 0;
    while (done < length) {
        long sent = platform::sendSome(socket, bytes + done, length - done);
        if (sent < 0) return false;
        if (sent == 0) {
            if (stopFlag.load()) return false;
            platform::waitWritable(socket, int(SENDER_IDLE_MS));
            continue;
        }
        done += uint32_t(sent);
    }
    return true;
}

void cDaemonLog::senderLoop()
{
    while (!stopFlag.load()) {
        if (!connected.load()) {
            platform::sleepMilliseconds(SENDER_IDLE_MS);
            continue;
        }
        uint32_t w = writePosition.load(std::memory_order_acquire);
        uint32_t r = readPosition.load(std::memory_order_relaxed);
        if (w == r) {
            platform::sleepMilliseconds(SENDER_IDLE_MS);
            continue;
        }
        bool ok = true;
        if (w > r) {
            ok = sendStretch(buffer + r, w - r);
        } else {
            ok = sendStretch(buffer + r, CAPACITY - r) && sendStretch(buffer, w);
        }
        // A broken connection drops what is left; the writer stops buffering.
        if (!ok) connected.store(false);
        // Moved only after sending, so writers cannot overwrite bytes that are still being read.
        readPosition.store(w, std::memory_order_release);
    }
}
