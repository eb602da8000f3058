/*
 * Thin wrappers over the POSIX socket calls for IPv4, which turn system results into small return
 * codes and leave the cause in errno. Addresses pass through unchanged in network byte order,
 * while ports are converted at this boundary. A connect on a non-blocking socket may finish later,
 * so its outcome is collected by polling for writability and then reading the socket's pending
 * error. Transfers separate "try again" from real failure: receiving reports it as -2, because 0
 * already has a meaning there, and sending reports it as 0 bytes taken.
 */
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

// The address is stored as given and only the port is swapped: port 80 (0x0050) goes into memory
// as the bytes 00 50. The braces zero the padding too.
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
    // Read this straight after the call that failed, on the same thread, since a later library
    // call may overwrite errno.
    return errno;
}

int32_t netSocket(bool tcp)
{
    // Close-on-exec keeps the descriptor out of programs this process starts.
    return ::socket(AF_INET, (tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
}

bool netSetReuseAddress(int32_t socket)
{
    int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

bool netSetNonBlocking(int32_t socket)
{
    // The present flags are read first because F_SETFL replaces the whole set; writing O_NONBLOCK
    // alone would drop the others.
    int flags = ::fcntl(socket, F_GETFL, 0);
    return flags >= 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool netSetBroadcast(int32_t socket)
{
    int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool netParseDotted(const char* text, uint32_t& address)
{
    in_addr parsed{};
    // inet_pton wants all four decimal parts, so "127.1" is refused. On failure the caller's
    // address keeps its old value.
    if (!text || ::inet_pton(AF_INET, text, &parsed) != 1) return false;
    address = parsed.s_addr;
    return true;
}

bool netResolve(const char* host, uint32_t& address)
{
    if (!host) return false;
    addrinfo hints{};
    // Restricting the lookup to AF_INET is what makes the cast to sockaddr_in below valid.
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
        // A signal can interrupt the wait without saying anything about the connection, so EINTR
        // polls again instead of counting as a failure.
        ready = ::poll(&fd, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
    if (ready < 0) return -1;
    int pending = 0;
    socklen_t length = sizeof pending;
    // A refused connection also wakes the poll, so readiness alone proves nothing. Reading
    // SO_ERROR fetches the stored error and clears it, so it is copied to errno, where
    // netLastError can still find it, for example as ECONNREFUSED.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0 || pending != 0) {
        if (pending) errno = pending;
        return -1;
    }
    return (fd.revents & POLLOUT) ? 1 : -1;
}

int32_t netConnectWait(int32_t socket, uint32_t address, uint16_t port, int32_t timeoutMs)
{
    sockaddr_in in = makeAddress(address, port);
    if (::connect(socket, reinterpret_cast<sockaddr*>(&in), sizeof in) == 0) return 1;
    // Both codes mean the handshake goes on in the background: EINPROGRESS on a non-blocking
    // socket, EINTR when a signal broke off a blocking connect. Calling connect again would not be
    // the way to wait for it; polling is.
    if (errno != EINPROGRESS && errno != EINTR) return -1;
    return netWaitConnected(socket, timeoutMs);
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
    // Port 0 is never a usable bound port, so it doubles as the failure result.
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
    return ntohs(in.sin_port);
}

int32_t netPoll(tNetPollEntry* entries, int32_t count, int32_t timeoutMs)
{
    if (count <= 0) return 0;
    pollfd* fds = new pollfd[size_t(count)];
    for (int32_t i = 0; i < count; ++i) {
        tNetPollEntry& e = entries[i];
        // The answers are cleared before polling, so after a time-out or a failure none remains
        // from an earlier query.
        e.readable = e.writable = e.failed = false;
        fds[i].fd = e.socket;
        // An entry that wants only errors gets an empty event mask, which still works: poll
        // reports POLLERR, POLLHUP and POLLNVAL whether requested or not.
        fds[i].events = short((e.wantRead ? POLLIN : 0) | (e.wantWrite ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    int ready;
    do {
        ready = ::poll(fds, nfds_t(count), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0) {
        for (int32_t i = 0; i < count; ++i) {
            tNetPollEntry& e = entries[i];
            short r = fds[i].revents;
            // A hang-up reads as end of stream, so it counts as readable.
            e.readable = e.wantRead && (r & (POLLIN | POLLHUP));
            e.writable = e.wantWrite && (r & POLLOUT);
            e.failed = e.wantError && (r & (POLLERR | POLLNVAL));
        }
    }
    delete[] fds;
    return ready;
}

int32_t netAccept(int32_t socket, uint32_t& peerAddress)
{
    sockaddr_in in{};
    socklen_t length = sizeof in;
    // The flags are set here because on Linux an accepted socket does not inherit O_NONBLOCK from
    // its listener. With a non-blocking listener, -1 also covers "nobody is waiting", which errno
    // tells apart.
    int s = ::accept4(socket, reinterpret_cast<sockaddr*>(&in), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0) return -1;
    peerAddress = in.sin_addr.s_addr;
    return s;
}

namespace {

// Must run before anything else can change errno. An interrupted call counts as "nothing yet", so
// the caller simply tries again later.
long readResult(ssize_t got)
{
    if (got >= 0) return long(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return -2;
    return -1;
}

} // namespace

long netRecv(int32_t socket, void* buffer, size_t length)
{
    return readResult(::recv(socket, buffer, length, 0));
}

long netRecvFrom(int32_t socket, void* buffer, size_t length, uint32_t& fromAddress)
{
    sockaddr_in in{};
    socklen_t inLength = sizeof in;
    ssize_t got = ::recvfrom(socket, buffer, length, 0, reinterpret_cast<sockaddr*>(&in), &inLength);
    // The sender is stored only for a datagram that arrived, and an empty one counts: it returns 0
    // with a valid address.
    if (got >= 0) fromAddress = in.sin_addr.s_addr;
    return readResult(got);
}

long netRecvFrom(int32_t socket, void* buffer, size_t length, uint32_t& fromAddress, uint16_t& fromPort)
{
    sockaddr_in in{};
    socklen_t inLength = sizeof in;
    ssize_t got = ::recvfrom(socket, buffer, length, 0, reinterpret_cast<sockaddr*>(&in), &inLength);
    if (got >= 0) {
        fromAddress = in.sin_addr.s_addr;
        fromPort = ntohs(in.sin_port);
    }
    return readResult(got);
}

long netSend(int32_t socket, const void* bytes, size_t length)
{
    ssize_t sent = ::send(socket, bytes, length, MSG_NOSIGNAL);
    // Fewer bytes than length may be taken, so the caller keeps the rest and sends it later.
    if (sent >= 0) return long(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

long netSendTo(int32_t socket, const void* bytes, size_t length, uint32_t address, uint16_t port)
{
    sockaddr_in in = makeAddress(address, port);
    ssize_t sent = ::sendto(socket, bytes, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&in), sizeof in);
    if (sent >= 0) return long(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    return -1;
}

} // namespace platform
