#pragma once
#include <cstddef>
#include <cstdint>

#include "implementation/kernel/base.h"

class cConnection;
class cNetwork;

constexpr uint16_t MASTER_PORT = 9010;

// Logs an account in at a master server over a framed connection.
class cMasterClient : public cBase {
public:
    enum : int32_t {
        LOGIN_WAITING = 0,
        LOGIN_FAILED = 1,
        LOGIN_OK = 2,
    };
    // The longest account name and password the login message can carry.
    static constexpr size_t MAX_LOGIN_FIELD = 255;

    cMasterClient();
    ~cMasterClient() override;
    void print() override {}

    virtual int32_t connect(const char* host);
    virtual void disconnect();
    virtual int32_t getConnectionState();
    virtual void login(const char* accountName, const char* password);
    virtual int32_t reservedQuery(int32_t value) { return (void)value, 0; }
    virtual int32_t getLoginState();

private:
    // The connection while the socket service still holds it, else null.
    cConnection* liveConnection();

    // Nobody is logged in before the first login.
    int32_t loginState = LOGIN_FAILED;
    cConnection* connection = nullptr;
};

cBase* createMasterClient();
