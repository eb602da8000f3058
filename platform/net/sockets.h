#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// The socket calls the engine's socket helpers stand on. Addresses are IPv4
// in network byte order, ports in host order.
int32_t netLastError();
int32_t netSocket(bool tcp);
bool netSetReuseAddress(int32_t socket);
bool netSetNonBlocking(int32_t socket);
// Lets a datagram socket send to a broadcast address.
bool netSetBroadcast(int32_t socket);
// A dotted address ("127.0.0.1") without a name lookup.
bool netParseDotted(const char* text, uint32_t& address);
// The first IPv4 address of a name.
bool netResolve(const char* host, uint32_t& address);
// 0 when connected at once; -1 otherwise (for a non-blocking socket usually
// "still under way").
int32_t netConnect(int32_t socket, uint32_t address, uint16_t port);
// 1 connected, 0 still connecting after the time-out, -1 failed. A socket
// that turns writable counts as connected only when its pending error is 0.
int32_t netWaitConnected(int32_t socket, int32_t timeoutMs);
// Connects and waits at most the time-out: 1 connected, 0 still connecting,
// -1 refused or failed (also when the connect failed at once).
int32_t netConnectWait(int32_t socket, uint32_t address, uint16_t port, int32_t timeoutMs);
bool netBind(int32_t socket, uint32_t address, uint16_t port);
bool netListen(int32_t socket, int32_t backlog);
int32_t netClose(int32_t socket);
// The port a bound socket got (for tests that bind to port 0).
uint16_t netBoundPort(int32_t socket);

} // namespace platform

namespace platform {

// One socket of a readiness query: the three wants go in, the three answers
// come out. A zero time-out never waits.
struct tNetPollEntry {
    int32_t socket;
    bool wantRead, wantWrite, wantError;
    bool readable, writable, failed;
};
// The number of entries with an answer, -1 on failure.
int32_t netPoll(tNetPollEntry* entries, int32_t count, int32_t timeoutMs);
// A non-blocking accepted socket and its peer's address, or -1.
int32_t netAccept(int32_t socket, uint32_t& peerAddress);
// Bytes read; 0 when the peer closed; -1 on failure; -2 when nothing is there yet.
long netRecv(int32_t socket, void* buffer, size_t length);
// One datagram and its sender's address; the same results as netRecv.
long netRecvFrom(int32_t socket, void* buffer, size_t length, uint32_t& fromAddress);
// The same with the sender's port (host order).
long netRecvFrom(int32_t socket, void* buffer, size_t length, uint32_t& fromAddress, uint16_t& fromPort);
// Bytes taken; 0 when the socket would block; -1 on failure. Never raises SIGPIPE.
long netSend(int32_t socket, const void* bytes, size_t length);
long netSendTo(int32_t socket, const void* bytes, size_t length, uint32_t address, uint16_t port);

} // namespace platform
