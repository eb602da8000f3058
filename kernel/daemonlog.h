#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "implementation/kernel/log.h"

// Streams the log lines over TCP to a log daemon on this machine. The game only
// copies into a ring buffer; a sender thread drains it to the socket.
class cDaemonLog : public ILog {
public:
    static constexpr uint16_t PORT = 12568;
    static constexpr uint32_t CAPACITY = 1024 * 1024;

    explicit cDaemonLog(uint16_t port = PORT);
    ~cDaemonLog() override;

    bool isConnected() const { return connected.load(); }

protected:
    void beginLine(uint32_t level) override;
    void writePiece(const char* text, uint32_t length) override;
    void endLine(uint32_t level) override;

private:
    void append(const char* bytes, uint32_t length);
    uint32_t unread() const;
    bool sendStretch(const char* bytes, uint32_t length);
    void senderLoop();

    char* buffer;
    std::atomic<uint32_t> writePosition{0};
    std::atomic<uint32_t> readPosition{0};
    std::atomic<bool> stopFlag{false};
    std::atomic<bool> connected{false};
    int socket;
    std::thread sender;
    // The ring has one writing side: lines of several threads take turns.
    std::mutex writerLock;
};
