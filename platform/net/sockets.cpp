#include "platform/net/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

sockaddr_in makeAddress(uint32_t address, uint16_t port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = address;
    in.sin_port = htons(port);
    return in;
}

} // namespace

int32_t netLastError()
{
    return errno;
}

int32_t netSocket(bool tcp)
{
    return ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

bool netSetReuseAddress(int32_t socket)
{
    int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

bool netSetNonBlocking(int32_t socket)
{
    int flags = ::fcntl(socket, F_GETFL, 0);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool netParseDotted(const char* text, uint32_t& address)
{
    in_addr parsed{};
    if (!text || ::inet_pton(AF_INET, text, &parsed) != 1) return false;
    address = parsed.s_addr;
    return true;
}

bool netResolve(const char* host, uint32_t& address)
{
    if (!host) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return true;
}

int32_t netConnect(int32_t socket, uint32_t address, uint16_t port)
{
    sockaddr_in in = makeAddress(address, port);
    return ::connect(socket, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0 ? 0 : -1;
}

int32_t netWaitConnected(int32_t socket, int32_t timeoutMs)
{
    pollfd fd{socket, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&fd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
    if (ready < 0) return -1;
    int pending = 0;
    socklen_t length = sizeof pending;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0 || pending != 0) {
        if (pending) errno = pending;
        return -1;
    }
    return (fd.revents & POLLOUT) ? 1 : -1;
}

bool netBind(int32_t socket, uint32_t address, uint16_t port)
{
    sockaddr_in in = makeAddress(address, port);
    return ::bind(socket, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0;
}

bool netListen(int32_t socket, int32_t backlog)
{
    return ::listen(socket, backlog) == 0;
}

int32_t netClose(int32_t socket)
{
    return ::close(socket);
}

uint16_t netBoundPort(int32_t socket)
{
    sockaddr_in in{};
    socklen_t length = sizeof in;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
    return ntohs(in.sin_port);
}

} // namespace platform
