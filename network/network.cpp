/*
 * Runs listeners, framed connections and HTTP connections from one polling pass, resolve. A
 * listener pairs a TCP and a UDP socket on one address and carries the servers registered there,
 * so bind has to come before registerServer. Accepted peers and outgoing connections end up in the
 * same lists, where resolve reads and writes them. Closing goes through closeIn, which tells the
 * listener's servers before the object is deleted; only the destructor skips that. All reads share
 * one receive buffer, so each chunk is handed on before the next read.
 */
#include "network/network.h"

#include <algorithm>
#include <cstring>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/dependencygraph.h"
#include "kernel/win32/sockets.h"
#include "network/networkserver.h"
#include "platform/net/sockets.h"

namespace {

bool sameHost(const char* a, const char* b)
{
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// The caller owns the copy and frees it with delete[], as the cNetwork destructor does for a
// listener's host.
char* copyText(const char* text)
{
    if (!text) return nullptr;
    size_t length = std::strlen(text) + 1;
    char* copy = new char[length];
    std::memcpy(copy, text, length);
    return copy;
}

// The address for bind and connect; false when the host cannot be resolved.
bool makeAddress(const char* host, uint16_t port, tSocketAddress& address)
{
    bool resolved = true;
    address.address = getInetAddress(host, &resolved);
    address.port = port;
    return resolved;
}

// Readiness sets as a select would keep them: each holds at most 64 sockets,
// and a socket that does not fit is left out of that set for the pass.
class cReadySets {
public:
    // Returns the index that readable, writable and failed take, or -1 when no wanted set had
    // room. Callers in resolve always ask for read and error, so both sets are full after 64
    // sockets; the 65th gets an entry only if it also wants to write and the write set has room.
    int32_t add(int32_t socket, bool read, bool write, bool error)
    {
        platform::tNetPollEntry e{socket, false, false, false, false, false, false};
        // The && keeps take from running for a set that is not wanted, so such a set loses no
        // place.
        e.wantRead = read && take(nRead);
        e.wantWrite = write && take(nWrite);
        e.wantError = error && take(nError);
        if (!e.wantRead && !e.wantWrite && !e.wantError) return -1;
        entries.push_back(e);
        return int32_t(entries.size() - 1);
    }
    bool empty() const { return entries.empty(); }
    int32_t poll() { return platform::netPoll(entries.data(), int32_t(entries.size()), 0); }
    // An index of -1 answers false here and in the two below, so the listener loop need not check
    // for a socket that was left out.
    bool readable(int32_t i) const { return i >= 0 && entries[size_t(i)].readable; }
    bool writable(int32_t i) const { return i >= 0 && entries[size_t(i)].writable; }
    bool failed(int32_t i) const { return i >= 0 && entries[size_t(i)].failed; }

private:
    static bool take(int32_t& count)
    {
        if (count >= cNetwork::MAX_SET_SOCKETS) return false;
        ++count;
        return true;
    }
    std::vector<platform::tNetPollEntry> entries;
    int32_t nRead = 0, nWrite = 0, nError = 0;
};

} // namespace

cNetwork::cNetwork()
{
    classId = ClassID::NETWORK;
    initSocket();
    receiveBuffer = new uint8_t[RECEIVE_BUFFER_SIZE];
}

cNetwork::~cNetwork()
{
    // Closed directly and not through closeConnection, which would erase from the very list this
    // loop walks. No server is told.
    for (cConnection* c : connections) {
        if (c->socket >= 0) closeSocket(c->socket);
        delete c;
    }
    for (cHttpConnection* c : httpConnections) {
        if (c->socket >= 0) closeSocket(c->socket);
        delete c;
    }
    for (tListener* l : listeners) {
        closeSocket(l->tcpSocket);
        closeSocket(l->udpSocket);
        delete[] l->host;
        delete l;
    }
    delete[] receiveBuffer;
}

// Puts this service after the timer node and each server after this service. Only servers
// registered by now are linked, since registerServer adds no link itself.
void cNetwork::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    auto* timerNode = kernelService<IDependencyNode>(ClassID::KERNEL_TIMER_NODE);
    if (timerNode) graph->addLink(timerNode, this, uint8_t(value), 0);
    for (tListener* l : listeners)
        for (INetworkServer* server : l->servers) graph->addLink(this, server, uint8_t(value), 0);
}

void cNetwork::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    auto* timerNode = kernelService<IDependencyNode>(ClassID::KERNEL_TIMER_NODE);
    if (timerNode) graph->removeLink(timerNode, this);
    for (tListener* l : listeners)
        for (INetworkServer* server : l->servers) graph->removeLink(this, server);
}

// Succeeds only when both the TCP and the UDP socket listen; on every failure no listener is
// added.
bool cNetwork::bind(const char* host, uint16_t port)
{
    if (host)
        KLOG_DBG(MODULE_NETWORK, "cNetwork::bind", DBG_1, "Binding %s:%d", host, int32_t(port));
    else
        KLOG_DBG(MODULE_NETWORK, "cNetwork::bind", DBG_1, "Binding 0.0.0.0:%d", int32_t(port));
    tSocketAddress address{};
    if (!makeAddress(host, port, address)) return false;
    int32_t tcp = createSocket(true);
    int32_t udp = createSocket(false);
    // Either socket may have been made without the other: with tcp 5 and udp -1, only 5 is closed.
    if (tcp < 0 || udp < 0) {
        if (tcp >= 0) closeSocket(tcp);
        if (udp >= 0) closeSocket(udp);
        return false;
    }
    // socketListen closes the socket it fails on; the other one is ours to close.
    if (!socketListen(address, tcp, true)) {
        closeSocket(udp);
        return false;
    }
    if (!socketListen(address, udp, false)) {
        closeSocket(tcp);
        return false;
    }
    auto* listener = new tListener();
    listener->host = copyText(host);
    listener->port = port;
    listener->tcpSocket = tcp;
    listener->udpSocket = udp;
    // The position in this list becomes the listenerIndex of accepted connections, so reordering
    // or erasing listeners would make closeIn tell the wrong servers.
    listeners.push_back(listener);
    return true;
}

void cNetwork::unbind(const char* host, uint16_t port)
{
    if (host)
        KLOG_DBG(MODULE_NETWORK, "cNetwork::unbind", DBG_1, "Unbinding %s:%d", host, int32_t(port));
    else
        KLOG_DBG(MODULE_NETWORK, "cNetwork::unbind", DBG_1, "Unbinding 0.0.0.0:%d", int32_t(port));
}

// Needs an earlier bind with the same host and port; the first match takes the server. The
// listener keeps the bare pointer, so a server has to unregister before it is destroyed, as
// cMasterServer does in its destructor.
bool cNetwork::registerServer(const char* host, uint16_t port, INetworkServer* server)
{
    for (tListener* l : listeners) {
        if (l->port != port || !sameHost(l->host, host)) continue;
        l->servers.push_back(server);
        return true;
    }
    if (host)
        KLOG_ERR(MODULE_NETWORK, "cNetwork::registerServer", "binded listener not found for %s:%d", host,
                 int32_t(port));
    else
        KLOG_ERR(MODULE_NETWORK, "cNetwork::registerServer", "binded listener not found for 0.0.0.0:%d",
                 int32_t(port));
    return false;
}

// A server that goes away must not hear of later connections.
bool cNetwork::unregisterServer(INetworkServer* server)
{
    bool found = false;
    // A server may be on several listeners, so the search goes on after a hit. One entry per
    // listener is removed.
    for (tListener* l : listeners) {
        auto it = std::find(l->servers.begin(), l->servers.end(), server);
        if (it == l->servers.end()) continue;
        l->servers.erase(it);
        found = true;
    }
    return found;
}

// Compares addresses and never reads through the pointer, so a holder can ask about a connection
// that has since been deleted.
bool cNetwork::hasConnection(const IConnection* connection) const
{
    if (!connection) return false;
    return std::find(connections.begin(), connections.end(), connection) != connections.end() ||
           std::find(httpConnections.begin(), httpConnections.end(), connection) != httpConnections.end();
}

cConnection* cNetwork::initConnection(const char* host, uint16_t port, int32_t mode)
{
    tSocketAddress address{};
    if (!makeAddress(host, port, address)) return nullptr;
    // Modes 2 (TCP) and 3 (UDP) go on; 0 and 1 get the logged refusal below, while 4 or -1 return
    // null without a log line.
    if (mode > CONNECTION_MODE_UDP || mode < 0) return nullptr;
    if (mode < CONNECTION_MODE_TCP) {
        KLOG_ERR(MODULE_NETWORK, "cNetwork::initConnection", "Unimplemented connection mode!");
        return nullptr;
    }
    int32_t s = createSocket(mode == CONNECTION_MODE_TCP);
    if (s < 0) return nullptr;
    auto* connection = new cConnection();
    connection->socket = s;
    // A false result is not taken as failure yet: the connection waits as CONNECTING until resolve
    // settles it.
    connection->state = socketConnect(address, s) ? CONNECTION_CONNECTED : CONNECTION_CONNECTING;
    connections.push_back(connection);
    return connection;
}

// Works like initConnection in TCP mode, but the separate list makes resolve pass the bytes on as
// raw chunks instead of cutting them into packets.
cHttpConnection* cNetwork::openHttpConnection(const char* host, uint16_t port)
{
    tSocketAddress address{};
    if (!makeAddress(host, port, address)) return nullptr;
    int32_t s = createSocket(true);
    if (s < 0) return nullptr;
    auto* connection = new cHttpConnection();
    connection->socket = s;
    connection->state = socketConnect(address, s) ? CONNECTION_CONNECTED : CONNECTION_CONNECTING;
    httpConnections.push_back(connection);
    return connection;
}

// Returns false when the list does not hold the connection, which lets closeConnection try one
// list after the other. The object is deleted last, because removeConnection still receives a
// pointer to it.
template <typename T>
bool cNetwork::closeIn(std::vector<T*>& list, IConnection* connection)
{
    auto it = std::find(list.begin(), list.end(), connection);
    if (it == list.end()) return false;
    T* found = *it;
    closeSocket(found->socket);
    list.erase(it); // before the servers hear of it, so none can reach it twice
    // An index outside the list means there is no listener whose servers need telling.
    if (found->listenerIndex < listeners.size())
        for (INetworkServer* server : listeners[found->listenerIndex]->servers) server->removeConnection(found);
    delete found;
    return true;
}

// A connection found in neither list, null or one already closed, ends in the error and the
// assertion.
void cNetwork::closeConnection(IConnection* connection)
{
    if (closeIn(connections, connection)) return;
    if (closeIn(httpConnections, connection)) return;
    KLOG_ERR(MODULE_NETWORK, "cNetwork::closeConnection", "Invalid connection!");
    KASSERT_FAILED(MODULE_NETWORK, "cNetwork::closeConnection");
}

// May delete the connection, so the caller has to look it up again before touching it. One call
// takes at most 1024 bytes; a longer stream needs several passes.
void cNetwork::readConnection(cConnection* connection)
{
    long got = platform::netRecv(connection->socket, receiveBuffer, RECEIVE_BUFFER_SIZE);
    if (got == -2) return; // woke without data after all
    // Zero closes without a log line; a negative result other than -2 is logged first.
    if (got <= 0) {
        if (got < 0) KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Socket error! %d", connection->socket);
        closeConnection(connection);
        return;
    }
    // A length field below its own header leaves no way to find the next
    // packet: the stream is given up.
    if (!connection->addStreamBytes(receiveBuffer, uint32_t(got))) closeConnection(connection);
}

// Treats the read result as readConnection does, but the content of a chunk never leads to a close
// here.
void cNetwork::readHttpConnection(cHttpConnection* connection)
{
    long got = platform::netRecv(connection->socket, receiveBuffer, RECEIVE_BUFFER_SIZE);
    if (got == -2) return;
    if (got <= 0) {
        if (got < 0) KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Socket error! %d", connection->socket);
        closeConnection(connection);
        return;
    }
    connection->addReceivedChunk(receiveBuffer, uint32_t(got));
}

// Gathers the sockets, polls once, then serves listeners before connections. The connections to
// serve are collected before any accept, so a newly accepted one is first read in the next pass.
// Returns true on every path, even after a poll error.
bool cNetwork::resolve()
{
    valid = 1;
    cReadySets sets;

    std::vector<int32_t> tcpEntry, udpEntry;
    // Listeners go in first and so get their places before connections do. Each takes two of the
    // 64 read places: one listener leaves 62. Entry i belongs to listeners[i].
    for (tListener* l : listeners) {
        tcpEntry.push_back(sets.add(l->tcpSocket, true, false, true));
        udpEntry.push_back(sets.add(l->udpSocket, true, false, true));
    }

    // A connect under way is settled first and joins the next pass.
    auto settle = [](auto* c) {
        // Zero changes nothing, so the connect is tried again in the next pass.
        int32_t state = platform::netWaitConnected(c->socket, 10000);
        if (state > 0)
            c->state = CONNECTION_CONNECTED;
        else if (state < 0)
            c->state = CONNECTION_FAILED;
    };
    std::vector<std::pair<cConnection*, int32_t>> polled;
    for (cConnection* c : connections) {
        // Relies on the order of the state values: anything below CONNECTION_ACCEPTED is not
        // polled.
        if (c->state < CONNECTION_ACCEPTED) continue;
        if (c->state == CONNECTION_CONNECTING) {
            settle(c);
            continue;
        }
        // Writing is asked for only with data queued; an idle socket is nearly always writable and
        // would make almost every poll report something ready.
        polled.emplace_back(c, sets.add(c->socket, true, c->sendQueue.hasUnsent(), true));
    }
    std::vector<std::pair<cHttpConnection*, int32_t>> polledHttp;
    for (cHttpConnection* c : httpConnections) {
        if (c->state < CONNECTION_ACCEPTED) continue;
        if (c->state == CONNECTION_CONNECTING) {
            settle(c);
            continue;
        }
        polledHttp.emplace_back(c, sets.add(c->socket, true, c->sendQueue.hasUnsent(), true));
    }

    if (sets.empty()) return true;
    int32_t ready = sets.poll();
    if (ready < 0) {
        KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Select error!");
        return true;
    }
    if (ready == 0) return true;

    for (size_t i = 0; i < listeners.size(); ++i) {
        tListener* l = listeners[i];
        if (sets.readable(tcpEntry[i])) {
            uint32_t peer = 0;
            // One peer per listener is accepted in a pass; others wait in the backlog.
            int32_t s = platform::netAccept(l->tcpSocket, peer);
            if (s < 0) {
                KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Accept error from %d!", l->tcpSocket);
            } else {
                auto* c = new cConnection();
                c->listenerIndex = uint16_t(i);
                c->socket = s;
                c->peerAddress = peer;
                c->state = CONNECTION_ACCEPTED;
                // Listed before the servers hear of it, so hasConnection already answers true
                // inside their addConnection.
                connections.push_back(c);
                for (INetworkServer* server : l->servers) server->addConnection(c);
            }
        }
        if (sets.readable(udpEntry[i])) {
            uint32_t from = 0;
            long got = platform::netRecvFrom(l->udpSocket, receiveBuffer, RECEIVE_BUFFER_SIZE, from);
            if (got > 0) {
                // The sender is matched by address, and the first connection with it takes the
                // datagram. One from an unknown address is dropped.
                auto it = std::find_if(connections.begin(), connections.end(),
                                       [from](const cConnection* c) { return c->peerAddress == from; });
                // One datagram is one packet; its length must lie within it.
                if (it != connections.end()) (*it)->addReceivedData(receiveBuffer, uint32_t(got));
            }
        }
        if (sets.failed(tcpEntry[i]))
            KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "TCP socket error! %d", l->tcpSocket);
        if (sets.failed(udpEntry[i]))
            KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "UDP socket error! %d", l->udpSocket);
    }

    // A read can close its connection, and a server called meanwhile may close others, so each
    // collected pointer is looked up again before it is used.
    auto stillOpen = [](auto& list, auto* c) { return std::find(list.begin(), list.end(), c) != list.end(); };
    for (auto& [c, entry] : polled) {
        if (entry < 0 || !stillOpen(connections, c)) continue;
        int32_t socket = c->socket;
        bool failed = sets.failed(entry);
        if (sets.readable(entry)) {
            readConnection(c);
            // The read may have deleted c; going on would touch freed memory.
            if (!stillOpen(connections, c)) continue;
        }
        // A failed send is logged and leaves the connection open.
        if (sets.writable(entry) && !c->sendQueue.sendNext(c->socket))
            KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Send error! %d", socket);
        if (failed) KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Socket error! %d", socket);
    }
    // The same steps again, checked against the HTTP list.
    for (auto& [c, entry] : polledHttp) {
        if (entry < 0 || !stillOpen(httpConnections, c)) continue;
        int32_t socket = c->socket;
        bool failed = sets.failed(entry);
        if (sets.readable(entry)) {
            readHttpConnection(c);
            if (!stillOpen(httpConnections, c)) continue;
        }
        if (sets.writable(entry) && !c->sendQueue.sendNext(c->socket))
            KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Send error! %d", socket);
        if (failed) KLOG_ERR(MODULE_NETWORK, "cNetwork::resolve", "Socket error! %d", socket);
    }
    return true;
}

cBase* createNetwork()
{
    return new cNetwork();
}
