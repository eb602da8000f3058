/*
 * Wraps the platform's socket calls, logging each step and reducing the results to plain values. A
 * client calls createSocket, getInetAddress and socketConnect, then checkSocketConnectionState
 * while the connect is under way; a server calls createSocket and then socketListen. The socket
 * number is what ties the calls together, and its holder ends with closeSocket unless a failing
 * call has already closed it.
 */
#include "kernel/win32/sockets.h"

#include "implementation/kernel/log.h"
#include "platform/net/sockets.h"

int32_t initSocket()
{
    // POSIX sockets need no start-up; a failure code would be logged here.
    int32_t result = 0;
    if (result != 0) KLOG_ERR(MODULE_KERNEL, "initSocket", "Socket initialization error: %d", result);
    return result;
}

int32_t createSocket(bool tcp)
{
    int32_t s = platform::netSocket(tcp);
    // Only negative numbers mean failure; 0 is a valid descriptor.
    if (s < 0) {
        KLOG_ERR(MODULE_KERNEL, "createSocket", "Invalid Socket! Error: %d", platform::netLastError());
        return SOCKET_INVALID;
    }
    KLOG_DBG(MODULE_KERNEL, "createSocket", DBG_0, "Socket created: %d!", s);
    if (!platform::netSetReuseAddress(s)) {
        KLOG_ERR(MODULE_KERNEL, "createSocket", "Setting socket option: reuse address failed! Error: %d",
                 platform::netLastError());
        platform::netClose(s); // the caller only sees -1, so nobody else could close it
        return SOCKET_INVALID;
    }
    // Unlike the reuse-address step, a failure here is only logged and the socket is still
    // returned.
    if (!platform::netSetNonBlocking(s))
        KLOG_ERR(MODULE_KERNEL, "createSocket", "ioctlsocket Error: %d", platform::netLastError());
    return s;
}

uint32_t getInetAddress(const char* host, bool* resolved)
{
    // Set to true up front, so the null and dotted paths need not touch it; only a failed lookup
    // clears it.
    if (resolved) *resolved = true;
    if (!host) return 0;
    uint32_t address = 0;
    if (platform::netParseDotted(host, address)) return address;
    if (!platform::netResolve(host, address)) {
        KLOG_ERR(MODULE_KERNEL, "getInetAddress", "Error resolving: %s", host);
        if (resolved) *resolved = false;
        return INADDR_NONE_ADDRESS;
    }
    KLOG_DBG(MODULE_KERNEL, "getInetAddress", DBG_1, "%s resolved to %d", host, int32_t(address));
    return address;
}

bool socketConnect(const tSocketAddress& address, int32_t socket)
{
    // False does not have to mean failure: a non-blocking connect normally returns before the
    // handshake ends, and checkSocketConnectionState then tells how it went.
    if (platform::netConnect(socket, address.address, address.port) != 0) {
        KLOG_DBG(MODULE_KERNEL, "socketConnect", DBG_1, "Immediately not connected!");
        return false;
    }
    KLOG_DBG(MODULE_KERNEL, "socketConnect", DBG_1, "Immediately connected!");
    return true;
}

bool checkSocketConnectionState(int32_t socket)
{
    // The wait is in milliseconds and holds up the calling thread. Above 0 is connected, 0 is
    // still pending, below 0 is an error; the last two both return false.
    int32_t state = platform::netWaitConnected(socket, 10000);
    if (state > 0) {
        KLOG_DBG(MODULE_KERNEL, "checkSocketConnectionState", DBG_1, "Connected!");
        return true;
    }
    if (state == 0) KLOG_DBG(MODULE_KERNEL, "checkSocketConnectionState", DBG_1, "Connecting...");
    return false;
}

bool socketListen(const tSocketAddress& address, int32_t socket, bool listen)
{
    if (!platform::netBind(socket, address.address, address.port)) {
        KLOG_ERR(MODULE_KERNEL, "socketListen", "Failed to bind socket! Error: %d", platform::netLastError());
        // The error is logged before the close, which could overwrite it. After a false result the
        // socket is already closed, and the caller must not close it again, because the number may
        // by then belong to another socket.
        closeSocket(socket);
        return false;
    }
    // With `listen` false the socket is only bound, which is all a UDP receiver needs. The 16 is
    // the backlog of connections waiting to be accepted.
    if (listen && !platform::netListen(socket, 16)) {
        KLOG_ERR(MODULE_KERNEL, "socketListen", "Failed to listen socket! Error: %d", platform::netLastError());
        closeSocket(socket);
        return false;
    }
    return true;
}

int32_t closeSocket(int32_t socket)
{
    KLOG_DBG(MODULE_KERNEL, "closeSocket", DBG_1, "Socket closed: %d", socket);
    return platform::netClose(socket);
}
