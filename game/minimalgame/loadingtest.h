#pragma once
#include <cstdint>

#include "game/common/setupledger.h"
#include "kernel/game.h"

class ICameraFree;
class ILevel;
class IRenderTarget;

// Loads the level "levels/level0.klf" step by step in the scheduler passes,
// with the third castle game's scripts and a free camera to look at it.
class cLoadingTest : public cGame {
public:
    static constexpr const char* LEVEL_FILE = "levels/level0.klf";
    static constexpr const char* GIANT_SCRIPT = "cTarmol3GiantScript";
    static constexpr const char* GIANT_STRUCT = "cTarmol3GiantScriptNativeStruct";
    // The giants' settings, under the data root wherever the game is installed.
    static constexpr const char* GIANT_INI = "ini/monster/giant.ini";
    static constexpr uint32_t INI_FILE_NAME_SIZE = 64;

    cLoadingTest() = default;
    ~cLoadingTest() override;
    cLoadingTest(const cLoadingTest&) = delete;
    cLoadingTest& operator=(const cLoadingTest&) = delete;

    void print() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override {}
    ICamera* getCamera() override;

    ILevel* getLevel() const { return level; }
    bool isLevelLoaded() const { return levelLoaded; }
    // The level-load completion: the giants of the level get their settings file.
    static void loadingTestLevelLoaded(ILevel* level, void* game);

private:
    void createCamera(IRenderTarget* viewTarget);
    void registerTarmol3Scripts();

    cSetupLedger ledger;
    ICameraFree* freeCamera = nullptr;
    ILevel* level = nullptr;
    bool levelLoaded = false;
};

// The view's render target the loading test draws into, or null.
extern IRenderTarget* loadingTestRenderTarget;
