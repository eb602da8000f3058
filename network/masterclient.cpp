/*
 * Logs in to a master server over one TCP connection borrowed from the socket service. The order
 * is connect, login, then repeated getLoginState calls, which take the answer from the receive
 * queue. The service may close the connection at any time, so the methods fetch the pointer
 * through liveConnection, which drops it once the service no longer knows it.
 */
#include "network/masterclient.h"

#include <cstring>
#include <vector>

#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "network/network.h"

namespace {

cNetwork* socketService()
{
    return kernelService<cNetwork>(ClassID::NETWORK);
}

} // namespace

cMasterClient::cMasterClient()
{
    classId = ClassID::NETWORK_MASTERCLIENT;
}

// The connection belongs to the socket service, which closes what is left.
cMasterClient::~cMasterClient() = default;

cConnection* cMasterClient::liveConnection()
{
    cNetwork* network = socketService();
    if (connection && (!network || !network->hasConnection(connection))) connection = nullptr;
    return connection;
}

int32_t cMasterClient::connect(const char* host)
{
    cNetwork* network = socketService();
    if (!network) {
        KLOG_ERR(MODULE_NETWORK, "cMasterClient::connect", "No socket service!");
        return 0;
    }
    // A second connect replaces the first link instead of leaving it open.
    if (liveConnection()) network->closeConnection(connection);
    connection = network->initConnection(host, MASTER_PORT, CONNECTION_MODE_TCP);
    // Returns 0 when no connection could be made.
    return connection ? connection->getState() : 0;
}

void cMasterClient::disconnect()
{
    if (!liveConnection()) return;
    // A live connection implies that the service exists, so its pointer needs no check here.
    socketService()->closeConnection(connection);
    connection = nullptr;
}

int32_t cMasterClient::getConnectionState()
{
    cConnection* c = liveConnection();
    return c ? c->getState() : CONNECTION_ACCEPTED;
}

void cMasterClient::login(const char* accountName, const char* password)
{
    // Set first, so that each early return below leaves the login failed.
    loginState = LOGIN_FAILED;
    if (!accountName) accountName = "";
    if (!password) password = "";
    size_t n = std::strlen(accountName);
    size_t m = std::strlen(password);
    // Each length travels in a single byte before its text.
    if (n > MAX_LOGIN_FIELD) {
        KLOG_ERR(MODULE_NETWORK, "cMasterClient::login", "accountName too long %s", accountName);
        return;
    }
    if (m > MAX_LOGIN_FIELD) {
        KLOG_ERR(MODULE_NETWORK, "cMasterClient::login", "password too long");
        return;
    }
    cConnection* c = liveConnection();
    if (!c) {
        KLOG_ERR(MODULE_NETWORK, "cMasterClient::login", "Not connected!");
        return;
    }
    KLOG_DBG(MODULE_NETWORK, "cMasterClient::login", DBG_0, "Logging in %s", accountName);
    std::vector<uint8_t> message;
    // "bob" with "pw" gives LOG, 3, bob, 2, pw: 3 + 1 + 3 + 1 + 2 = 10 bytes, which is n + m + 5.
    message.reserve(n + m + 5);
    message.insert(message.end(), {'L', 'O', 'G', uint8_t(n)});
    message.insert(message.end(), accountName, accountName + n);
    message.push_back(uint8_t(m));
    message.insert(message.end(), password, password + m);
    c->sendData(CLIENT_MASTER, message.data(), uint16_t(message.size()));
    loginState = LOGIN_WAITING;
}

int32_t cMasterClient::getLoginState()
{
    cConnection* c = liveConnection();
    // Without a waiting answer the last known state stands. Each call takes at most one answer.
    if (!c || c->getReceiveQueueSize(CLIENT_MASTER) == 0) return loginState;
    // The extra zero byte ends the text for strcmp, whatever the server sent.
    std::vector<char> answer(size_t(c->getReceiveQueueElementSize(CLIENT_MASTER)) + 1, '\0');
    c->receiveData(CLIENT_MASTER, answer.data());
    if (std::strcmp(answer.data(), "LOGOk") == 0) {
        loginState = LOGIN_OK;
        KLOG_DBG(MODULE_NETWORK, "cMasterClient::getLoginState", DBG_0, "Login successful!");
    } else if (std::strcmp(answer.data(), "LOGErr") == 0) {
        loginState = LOGIN_FAILED;
    } else {
        // An unknown answer is consumed but leaves the state unchanged.
        KASSERT_FAILED(MODULE_NETWORK, "cMasterClient::getLoginState");
    }
    return loginState;
}

cBase* createMasterClient()
{
    return new cMasterClient();
}
