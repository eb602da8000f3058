#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "implementation/kernel/base.h"

class cConnection;
class cNetwork;

constexpr uint16_t RACE_CONTROL_PORT = 9010;

// Names on the wire are UTF-8; inside the game they are one-byte codes where
// code 127 + i stands for entry i of a fixed table of accented letters.
std::string raceControlTextToCodes(const char* utf8);
std::string raceControlCodesToText(const char* codes);

// Connects the racing game to a race-control station, which starts, stops and
// restarts races, names the players, sends a leaderboard and collects results.
class cVyrantRemoteClient : public cBase {
public:
    static constexpr uint8_t MAX_LEADERBOARD_ROWS = 9;
    // Longest text either conversion produces (characters in, bytes out).
    static constexpr size_t MAX_TEXT = 127;
    static constexpr size_t MAX_LEADERBOARD_NAME = 63;

    cVyrantRemoteClient();
    ~cVyrantRemoteClient() override;
    void print() override {}

    virtual int32_t connect(const char* host);
    virtual uint8_t isStarted() { return startFlag; }
    virtual uint8_t getRestart();
    virtual uint8_t isPanic() { return panicFlag; }
    virtual uint8_t getFinish();
    virtual void step();
    virtual const char* getPlayerName(uint8_t index);
    virtual void setPlayerName(const char* name);
    virtual void addResult(const char* text, float value);
    virtual uint8_t getLeaderboardCount() { return leaderboardCount; }
    virtual const char* getLeaderboardName(uint8_t row);
    virtual int32_t getLeaderboardPosition(uint8_t row);
    virtual float getLeaderboardTime(uint8_t row);
    virtual int32_t getPlayerRow() { return playerRow; }
    virtual void sendReady();

    int32_t getUid() const { return uid; }

private:
    struct tResult {
        std::string text; // in character-set codes
        float value;
    };
    struct tRow {
        bool hasName = false;
        std::string name;
        int32_t position = 0;
        float time = 0.0f;
    };

    // The connection while the socket service still holds it, else null.
    cConnection* liveConnection();
    void handleMessage(const char* text);
    void addLeaderboardRow(const char* utf8);
    void sendText(cConnection* c, const std::string& text);

    cConnection* connection = nullptr;
    std::string playerName[2];
    uint8_t startFlag = 0;
    uint8_t panicFlag = 0;
    uint8_t restartFlag = 0;
    uint8_t finishFlag = 0;
    std::vector<tResult> pendingResults;
    uint8_t leaderboardCount = 0;
    uint8_t readySent = 0;
    tRow leaderboard[MAX_LEADERBOARD_ROWS];
    int32_t playerRow = 0;
    int32_t uid = -1;
};

cBase* createRemoteClient();
