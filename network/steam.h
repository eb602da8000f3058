#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"

// The games' one entry to an online platform: achievements, leaderboards,
// lobbies, the server announcement, the player's name, the store page and the
// overlay. No platform is attached, so every call does nothing and calls with
// a result give the fixed answers the games are written against. Unnamed
// operations keep their place in the table as reserved ones.
class cSteam : public tNodeState<IDependencyNode> {
public:
    // What getState answers while no platform is attached.
    static constexpr int32_t STATE_NO_PLATFORM = 3;

    cSteam();

    void print() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override
    {
        valid = 1;
        return true;
    }

    virtual int32_t getState() { return STATE_NO_PLATFORM; } // 15
    virtual void reserved16() {}
    virtual void reserved17() {}
    virtual void reserved18() {}
    virtual void reserved19(int32_t) {}
    virtual void reserved20() {} // 20
    virtual int32_t reserved21(int32_t, int32_t) { return 0; }
    virtual uint64_t reserved22() { return 0; }
    virtual void reserved23(int32_t) {}
    virtual void setAchievement(const char*) {}
    virtual bool reserved25(int32_t) { return false; } // 25
    virtual void indicateAchievementProgress(const char*, uint32_t, uint32_t) {}
    virtual void reserved27(int32_t, int32_t) {}
    virtual void reserved28(int32_t, int32_t) {}
    virtual int32_t reserved29(int32_t, int32_t) { return 0; }
    virtual float reserved30(int32_t, int32_t) { return 0.0f; } // 30
    virtual void reserved31() {}
    virtual void reserved32(int32_t, int32_t) {}
    virtual void reserved33() {}
    virtual void reserved34() {}
    virtual void reserved35() {} // 35
    virtual void reserved36() {}
    virtual void announceServer(const char*, const char*, uint16_t, uint16_t, uint16_t, uint16_t) {}
    virtual void reserved38(int32_t, int32_t) {}
    virtual void reserved39(int32_t, int32_t) {}
    virtual void reserved40(int32_t) {} // 40
    virtual void reserved41(int32_t, int32_t) {}
    virtual void reserved42(int32_t, int32_t, int32_t, int32_t) {}
    virtual void reserved43(int32_t, int32_t, int32_t, int32_t) {}
    virtual bool reserved44() { return false; }
    virtual void* reserved45() { return nullptr; } // 45
    virtual void* reserved46(int32_t) { return nullptr; }
    virtual void setLobbyValue(const char*, const char*) {}
    virtual void sendChatLine(int32_t, const char*, int32_t) {}
    virtual void reserved49() {}
    virtual void reserved50() {} // 50
    virtual void reserved51(int32_t) {}
    virtual void reserved52(int32_t, int32_t, int32_t, int32_t) {}
    virtual void uploadLeaderboardScore(const char*, int32_t, int32_t, int32_t) {}
    virtual void reserved54(int32_t, int32_t) {}
    virtual int32_t reserved55(int32_t, int32_t) { return 0; } // 55
    virtual bool reserved56(int32_t, int32_t, int32_t) { return false; }
    virtual void reserved57(int32_t, int32_t, int32_t) {}
    virtual bool isOverlayAvailable() { return false; }
    virtual void openStorePage(uint32_t) {}
    virtual void reserved60() {} // 60
    virtual void reserved61() {}
    virtual const char* getPlayerName() { return nullptr; }
};

cBase* createSteam();
