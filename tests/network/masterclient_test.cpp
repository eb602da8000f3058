/*
 * Checks the login exchange between master client and master server over loopback connections, and
 * the registration of the network classes with the kernel. The client tests hold the listener's
 * end of the link themselves, compare the raw bytes and send the answers; the server tests let a
 * real client talk to a cMasterServer. The fixture's station lists the connections that were added
 * and removed, independently of the server under test. A listener must exist before a client
 * connects or a server registers, and nothing arrives until the network is turned, hence the
 * pumping between steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "network/buildtoolclient.h"
#include "network/masterclient.h"
#include "network/masterserver.h"
#include "network/natcheckclient.h"
#include "network/natcheckserver.h"
#include "network/networkinit.h"
#include "network/slaveserver.h"
#include "network/vyrantremoteclient.h"
#include "stationfixture.h"

namespace {

// Builds the expected bytes: "LOG", then a length byte before each field. The length is cast to
// one char, so fields longer than 255 bytes cannot be expressed.
std::string loginMessage(const std::string& name, const std::string& password)
{
    return "LOG" + std::string(1, char(name.size())) + name + std::string(1, char(password.size())) + password;
}

// Starts with a connected client; server is the listener's end of the same link, through which a
// test reads requests and sends answers.
class MasterClientTest : public StationFixture {
protected:
    void SetUp() override
    {
        listenOn(MASTER_PORT);
        ASSERT_NE(client.connect(host.c_str()), 0);
        server = stationEnd();
        ASSERT_NE(server, nullptr);
        // A nonzero result from connect does not yet mean that the link is up, so the state is
        // pumped as well.
        ASSERT_TRUE(pumpUntil([this] { return client.getConnectionState() == CONNECTION_CONNECTED; }));
    }

    // Waits for exactly one queued message and takes it out, so that the next call can wait for
    // one again. The marker returned on a timeout matches no login message and makes the
    // comparison fail.
    std::string loginOnWire(const std::string& name, const std::string& password)
    {
        client.login(name.c_str(), password.c_str());
        if (!pumpUntil([this] { return server->getReceiveQueueSize(CLIENT_MASTER) == 1; })) return "<nothing>";
        return take(server, CLIENT_MASTER);
    }

    // Needs a login in progress: the wait ends as soon as the state is no longer LOGIN_WAITING, so
    // with an older result still set it would return that at once. The text is sent without its
    // closing zero. On a timeout the returned state is still LOGIN_WAITING.
    int32_t answer(const char* text)
    {
        server->sendData(CLIENT_MASTER, text, uint16_t(std::strlen(text)));
        pumpUntil([this] { return client.getLoginState() != cMasterClient::LOGIN_WAITING; });
        return client.getLoginState();
    }

    cMasterClient client;
    IConnection* server = nullptr;
};

TEST_F(MasterClientTest, LoginMessageCarriesLengthPrefixedFields)
{
    std::string wire = loginOnWire("ab", "pwd");
    // 3 for "LOG", 1 + 2 for the name and 1 + 3 for the password.
    EXPECT_EQ(wire.size(), 10u);
    EXPECT_EQ(wire, loginMessage("ab", "pwd"));
    EXPECT_EQ(client.getLoginState(), cMasterClient::LOGIN_WAITING);
    EXPECT_TRUE(log->contains("Logging in ab"));
    EXPECT_FALSE(log->contains("pwd"));

    // The longest fields each length byte can count.
    std::string name(255, 'n'), password(255, 'p');
    // Each length byte is at its maximum of 255, which gives 3 + 256 + 256 = 515 bytes.
    EXPECT_EQ(loginOnWire(name, password), loginMessage(name, password));
}

TEST_F(MasterClientTest, OverlongFieldsAreRefusedWithoutSending)
{
    // 256 is the first length that one byte cannot hold; cut to a byte it would read as 0.
    client.login(std::string(256, 'n').c_str(), "pwd");
    EXPECT_EQ(client.getLoginState(), cMasterClient::LOGIN_FAILED);
    EXPECT_TRUE(log->contains("accountName too long"));

    std::string secret(256, 's');
    client.login("ab", secret.c_str());
    EXPECT_EQ(client.getLoginState(), cMasterClient::LOGIN_FAILED);
    EXPECT_TRUE(log->contains("password too long"));
    // Three letters are needed here, since the word "password" in the refusal message already
    // contains "ss".
    EXPECT_FALSE(log->contains("sss")); // the password stays out of the log

    // Gives a message sent by mistake time to arrive; without these turns the queue would be empty
    // either way.
    for (int i = 0; i < 20; ++i) network->resolve();
    EXPECT_EQ(server->getReceiveQueueSize(CLIENT_MASTER), 0);
}

TEST_F(MasterClientTest, AnswersSetTheLoginState)
{
    loginOnWire("ab", "pwd");
    EXPECT_EQ(answer("LOGOk"), cMasterClient::LOGIN_OK);
    EXPECT_TRUE(log->contains("Login successful!"));

    // A new login sets the state back to waiting, so the second result cannot be the first one
    // read again.
    loginOnWire("ab", "pwd");
    EXPECT_EQ(answer("LOGErr"), cMasterClient::LOGIN_FAILED);

    // Anything else is a protocol fault; the state stays as it was.
    loginOnWire("ab", "pwd");
    server->sendData(CLIENT_MASTER, "LOGMaybe", 8);
    int32_t state = -1;
    // The comma expression asks for the state before it looks at the log, so the value kept is the
    // one from the turn in which the fault was found.
    ASSERT_TRUE(pumpUntil([&] { return (state = client.getLoginState()), log->contains("ASSERT FAILED"); }));
    EXPECT_EQ(state, cMasterClient::LOGIN_WAITING);
}

TEST_F(MasterClientTest, DisconnectAndAPeerThatLeavesBothEndTheLink)
{
    client.disconnect();
    // Without a link the client reports CONNECTION_ACCEPTED, so this value must not be read as a
    // usable connection.
    EXPECT_EQ(client.getConnectionState(), CONNECTION_ACCEPTED); // 2: no connection
    client.disconnect(); // nothing left to close: nothing happens
    EXPECT_FALSE(log->contains("Invalid connection!"));

    // The service closes a link whose peer went away; the client must notice
    // instead of reading a connection that no longer exists.
    ASSERT_NE(client.connect(host.c_str()), 0);
    ASSERT_TRUE(pumpUntil([this] { return station.added.size() == 2; }));
    ASSERT_TRUE(pumpUntil([this] { return client.getConnectionState() == CONNECTION_CONNECTED; }));
    // Index 0 is the link made in SetUp; index 1 is the station's end of the new one.
    network->closeConnection(station.added[1]);
    ASSERT_TRUE(pumpUntil([this] { return client.getConnectionState() == CONNECTION_ACCEPTED; }));
    // With the link gone, the login fails at once instead of waiting for an answer.
    client.login("ab", "pwd");
    EXPECT_EQ(client.getLoginState(), cMasterClient::LOGIN_FAILED);
    EXPECT_TRUE(log->contains("Not connected!"));
}

TEST_F(MasterClientTest, ASecondConnectClosesTheFirstLink)
{
    ASSERT_NE(client.connect(host.c_str()), 0);
    // The new link must arrive and the old one must go; both are awaited before the lists are
    // read.
    ASSERT_TRUE(pumpUntil([this] { return station.added.size() == 2 && !station.removed.empty(); }));
    // Compares the pointer alone, as the connection behind it has been removed.
    EXPECT_EQ(station.removed[0], server);
    ASSERT_TRUE(pumpUntil([this] { return client.getConnectionState() == CONNECTION_CONNECTED; }));
}

TEST(MasterClient, WithoutServiceOrConnection)
{
    LogScope log;
    cMasterClient client;
    // A fresh client starts in the failed state, so LOGIN_FAILED does not prove that a login was
    // tried.
    EXPECT_EQ(client.getLoginState(), cMasterClient::LOGIN_FAILED);
    EXPECT_EQ(client.getConnectionState(), CONNECTION_ACCEPTED);
    EXPECT_EQ(client.connect("127.0.0.1"), 0); // no kernel context, no service
    client.login("ab", "pwd");
    EXPECT_EQ(client.getLoginState(), cMasterClient::LOGIN_FAILED);
}

// Provides the listener alone; each test creates its own servers and clients.
class MasterServerTest : public StationFixture {
protected:
    void SetUp() override { listenOn(MASTER_PORT); }
};

TEST_F(MasterServerTest, RegistersOnlyOnABoundListener)
{
    cMasterServer master;
    // No listener is bound to this port, so registration is refused. The failure is not final: the
    // same object registers below with the listener's own address.
    EXPECT_FALSE(master.registerServer(host.c_str(), 9011));
    EXPECT_EQ(master.getState(), cNetworkServer::STATE_REGISTRATION_FAILED);
    EXPECT_TRUE(log->contains("binded listener not found"));

    EXPECT_TRUE(master.registerServer(host.c_str(), port));
    EXPECT_EQ(master.getState(), cNetworkServer::STATE_REGISTERED);
    master.unregister();
    EXPECT_EQ(master.getState(), cNetworkServer::STATE_UNREGISTERED);

    // Once unregistered, the listener no longer hands it connections.
    cMasterClient client;
    client.connect(host.c_str());
    // The station sees the connection, which proves that it arrived; an empty list at the master
    // then means that it was not handed over.
    ASSERT_TRUE(pumpUntil([this] { return !station.added.empty(); }));
    EXPECT_TRUE(master.getConnections().empty());
}

TEST_F(MasterServerTest, LogsTheTextsItReceivesButNoPassword)
{
    // The factory returns an object that the test owns and deletes further down.
    auto* master = static_cast<cMasterServer*>(createMasterServer());
    ASSERT_TRUE(master->registerServer(host.c_str(), port));
    cMasterClient client;
    client.connect(host.c_str());
    ASSERT_TRUE(pumpUntil([&] { return master->getConnections().size() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return client.getConnectionState() == CONNECTION_CONNECTED; }));

    IConnection* link = master->getConnections()[0];
    client.login("racer", "hunter2");
    // The message has to be in the queue before the single resolve below, which would otherwise
    // find nothing to log.
    ASSERT_TRUE(pumpUntil([&] { return link->getReceiveQueueSize(CLIENT_MASTER) == 1; }));
    master->resolve();
    EXPECT_TRUE(log->contains("Received:LOG racer"));
    EXPECT_FALSE(log->contains("hunter2"));
    EXPECT_EQ(link->getReceiveQueueSize(CLIENT_MASTER), 0);

    // A text without its zero is read with one added; a message that only
    // looks like a login is logged as it came.
    cConnection* raw = network->initConnection(host.c_str(), port, CONNECTION_MODE_TCP);
    ASSERT_NE(raw, nullptr);
    raw->sendData(CLIENT_MASTER, "hello", 5);
    // The length byte promises 5 characters but 2 follow, so this is no valid login: 3 + 1 + 2 = 6
    // bytes. The literal is split because "ab" would otherwise be read as further hex digits of
    // the escape.
    raw->sendData(CLIENT_MASTER, "LOG\x05" "ab", 6);
    ASSERT_TRUE(pumpUntil([&] { return master->getConnections().size() == 2; }));
    IConnection* rawLink = master->getConnections()[1];
    ASSERT_TRUE(pumpUntil([&] { return rawLink->getReceiveQueueSize(CLIENT_MASTER) == 2; }));
    // Two messages are waiting, and resolve is called once for each, in the order they were sent.
    master->resolve();
    EXPECT_TRUE(log->contains("Received:hello"));
    master->resolve();
    EXPECT_TRUE(log->contains("Received:LOG\x05" "ab"));

    delete master; // leaves the listener, so later connections do not reach it
    cMasterClient second;
    second.connect(host.c_str());
    // The third connection, after the first client and the raw one. It still reaches the station
    // although the master is gone.
    ASSERT_TRUE(pumpUntil([this] { return station.added.size() == 3; }));
}

TEST_F(MasterServerTest, ForgetsConnectionsThatClose)
{
    cMasterServer master;
    ASSERT_TRUE(master.registerServer(host.c_str(), port));
    cMasterClient client;
    client.connect(host.c_str());
    ASSERT_TRUE(pumpUntil([&] { return master.getConnections().size() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return client.getConnectionState() == CONNECTION_CONNECTED; }));

    // The client leaves with a message still unread at the server.
    client.login("racer", "pw");
    // This turn comes before the disconnect so that the login can leave the client while the link
    // still exists.
    network->resolve();
    client.disconnect();
    ASSERT_TRUE(pumpUntil([&] { return master.getConnections().empty(); }));
    EXPECT_FALSE(log->contains("unimplemented"));
    // With its last connection gone, the server must still resolve cleanly over an empty list.
    EXPECT_TRUE(master.resolve());
}

TEST(NetworkServers, SlaveAndNatCheckServersOnlyReport)
{
    LogScope log;
    cSlaveServer slave;
    cNatCheckServer natCheck;
    cNetworkServer* servers[] = {&slave, &natCheck};
    for (cNetworkServer* s : servers) {
        // These two servers refuse the registration and yet report STATE_REGISTERED, before and
        // after unregister. Their state therefore says nothing about success; the return value
        // does.
        EXPECT_FALSE(s->registerServer("127.0.0.1", 9010));
        EXPECT_EQ(s->getState(), cNetworkServer::STATE_REGISTERED);
        s->unregister();
        EXPECT_EQ(s->getState(), cNetworkServer::STATE_REGISTERED);
        s->resolve();
        // Null is accepted because these calls do no more than log.
        s->addConnection(nullptr);
        s->removeConnection(nullptr);
    }
    // Two names and three operations give six expected messages, from "cSlaveServer::resolve" to
    // "cNatCheckServer::removeConnection".
    for (const char* name : {"cSlaveServer", "cNatCheckServer"})
        for (const char* op : {"resolve", "addConnection", "removeConnection"})
            EXPECT_TRUE(log->contains(std::string(name) + "::" + op + " unimplemented!")) << name << op;
}

TEST(NetworkInit, RegistersTheClientsAndServers)
{
    createKernelContext();
    initNetwork();
    // Plain numbers pair with the class each must create, so a shifted id fails here even if the
    // names still agree among themselves.
    const struct {
        int32_t id;
        ClassID made;
    } factories[] = {
        {78, ClassID::NETWORK_MASTERCLIENT},   {79, ClassID::NETWORK_MASTERSERVER},
        {80, ClassID::NETWORK_SLAVESERVER},    {81, ClassID::NETWORK_NATCHECKSERVER},
        {82, ClassID::NETWORK_NATCHECKCLIENT}, {88, ClassID::NETWORK_BUILDTOOLCLIENT},
    };
    for (const auto& row : factories) {
        cBase* object = getKernelObject(row.id);
        ASSERT_NE(object, nullptr) << row.id;
        EXPECT_EQ(object->classId, row.made);
        // Objects made by id belong to the caller and are released one by one, unlike the service
        // fetched below, which stays registered.
        releaseKernelObject(object);
    }
    cBase* remote = getKernelService(ClassIDs::REMOTE_CLIENT);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->classId, ClassIDs::REMOTE_CLIENT);

    cBuildToolClient buildTool;
    // The reserved calls answer false or 0 on clients that have no connection.
    EXPECT_FALSE(buildTool.reservedRequest(1, 2, 3, 4));
    cNatCheckClient natCheck;
    EXPECT_FALSE(natCheck.reservedRequestA(1));
    EXPECT_EQ(natCheck.reservedQueryB(), 0);

    shutdownNetwork();
    // The race-control client stays for code that still holds it.
    EXPECT_EQ(getKernelService(ClassIDs::REMOTE_CLIENT), remote);
    // Both classes outlast shutdownNetwork and are unregistered by hand while the context still
    // exists.
    unregisterKernelClass(ClassIDs::REMOTE_CLIENT);
    unregisterKernelClass(ClassIDs::HTTP_CLIENT);
    destroyKernelContext();
}

} // namespace
