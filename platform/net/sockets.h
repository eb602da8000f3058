#pragma once
#include <cstdint>

namespace platform {

// The socket calls the engine's socket helpers stand on. Addresses are IPv4
// in network byte order, ports in host order.
int32_t netLastError();
int32_t netSocket(bool tcp);
bool netSetReuseAddress(int32_t socket);
bool netSetNonBlocking(int32_t socket);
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
bool netBind(int32_t socket, uint32_t address, uint16_t port);
bool netListen(int32_t socket, int32_t backlog);
int32_t netClose(int32_t socket);
// The port a bound socket got (for tests that bind to port 0).
uint16_t netBoundPort(int32_t socket);

} // namespace platform
