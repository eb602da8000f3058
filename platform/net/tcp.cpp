/*
 * Client side of a local TCP connection: connect, send in pieces, wait for room when a send
 * returns 0, then close.
 */
#include "platform/net/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int connectLoopbackTcp(uint16_t port)
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return INVALID_SOCKET_HANDLE;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connecting while the socket still blocks gives a final yes or no here, with no pending state
    // for the caller to follow up.
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(s);
        return INVALID_SOCKET_HANDLE;
    }
    int flags = ::fcntl(s, F_GETFL, 0);
    ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
    return s;
}

long sendSome(int socket, const void* bytes, size_t length)
{
    ssize_t sent = ::send(socket, bytes, length, MSG_NOSIGNAL);
    if (sent >= 0) return long(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

bool waitWritable(int socket, int timeoutMs)
{
    pollfd entry{socket, POLLOUT, 0};
    // A time-out, a failed poll and an error without POLLOUT all give false.
    return ::poll(&entry, 1, timeoutMs) > 0 && (entry.revents & POLLOUT);
}

void closeSocket(int socket)
{
    // Accepts INVALID_SOCKET_HANDLE, so a failed connect needs no special case.
    if (socket >= 0) ::close(socket);
}

} // namespace platform
