#pragma once
#include <cstdint>

// The socket helpers of the network code. Each logs its steps in the kernel
// module and answers with a plain result; nothing here keeps state.
constexpr int32_t SOCKET_INVALID = -1;
constexpr uint32_t INADDR_NONE_ADDRESS = 0xFFFFFFFFu;

// An IPv4 address in network byte order and a port in host order.
struct tSocketAddress {
    uint32_t address;
    uint16_t port;
};

int32_t initSocket();
// A non-blocking IPv4 socket, TCP or UDP, with reuse-address set; -1 on failure.
int32_t createSocket(bool tcp);
// Null gives the any-address 0; a dotted text is converted without a lookup;
// other names are resolved. A failed lookup gives all bits set and, so that it
// can be told from the valid 255.255.255.255, a false `resolved`.
uint32_t getInetAddress(const char* host, bool* resolved = nullptr);
bool socketConnect(const tSocketAddress& address, int32_t socket);
// Waits at most 10 seconds for a connect under way.
bool checkSocketConnectionState(int32_t socket);
bool socketListen(const tSocketAddress& address, int32_t socket, bool listen);
int32_t closeSocket(int32_t socket);
