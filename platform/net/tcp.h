#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

constexpr int INVALID_SOCKET_HANDLE = -1;

// A blocking TCP connect to 127.0.0.1:port; the socket is then made
// non-blocking. INVALID_SOCKET_HANDLE when nobody listens.
int connectLoopbackTcp(uint16_t port);

// Sends what the socket takes now: the byte count, 0 when it would block,
// -1 when the connection is gone. Never raises SIGPIPE.
long sendSome(int socket, const void* bytes, size_t length);

// Waits until the socket can take more bytes or the time-out passes.
bool waitWritable(int socket, int timeoutMs);

void closeSocket(int socket);

} // namespace platform
