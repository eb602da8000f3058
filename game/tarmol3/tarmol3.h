#pragma once
#include <cstdint>

#include "kernel/game.h"

class cTarmolCamera;
class cTarmolPixelTexture;
class ICursor;
class ILevel;
class IMaterial;
class IRenderTarget;
class IScriptComponent;

// The third castle game: brings the screen, the services and one level up
// and down; the rules live in its scripts, which it registers.
class cTarmol3 : public cGame {
public:
    static constexpr uint16_t WIDTH = 1280;
    static constexpr uint16_t HEIGHT = 800;
    static constexpr uint16_t GAME_AREA_MIN[2] = {138, 21};
    static constexpr uint16_t GAME_AREA_MAX[2] = {1261, 780};
    static constexpr const char* DEFAULT_LEVEL = "levels/tarmol3/level0.klf";
    static constexpr uint32_t LEVEL_PATH_SIZE = 256;

    cTarmol3();
    ~cTarmol3() override;
    cTarmol3(const cTarmol3&) = delete;
    cTarmol3& operator=(const cTarmol3&) = delete;

    void print() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override;
    ICamera* getCamera() override;

    ICursor* getCursor() const override { return cursor; }
    ILevel* getLevel() const override { return level; }
    IRenderTarget* getRenderTarget() const override { return renderTarget; }

    void initGame(const char* levelPath);
    void killGame();

    IScriptComponent* getLevelScriptComponent() const { return levelScriptComponent; }
    IScriptComponent* getPlayerControlScriptComponent() const { return playerControlScriptComponent; }
    cTarmolPixelTexture* getWhiteFlashTexture() const { return whiteFlashTexture; }

    // The level path of a command line: the word behind "-loadLevel " without
    // its quotes, "levels/level0.klf" without the switch, and the empty path
    // for a switch with no word or a word of 256 characters or more.
    static void readLevelPath(const char* commandLine, char* out, uint32_t outSize);
    static void registerScripts();
    static void registerNativeStructs();

private:
    void initPlayerObjectAndScript();
    void createCamera();
    void destroyCamera();

    ILevel* level = nullptr;
    cTarmolCamera* camera = nullptr;
    IRenderTarget* renderTarget = nullptr;
    ICursor* cursor = nullptr;
    IMaterial* cursorMaterial = nullptr;
    IMaterial* whiteFlashMaterial = nullptr;
    cTarmolPixelTexture* whiteFlashTexture = nullptr;
    IScriptComponent* levelScriptComponent = nullptr;
    IScriptComponent* playerControlScriptComponent = nullptr;
    bool menuInserted = false;
    bool inputLinked = false;
};

// The running third castle game, or null.
extern cTarmol3* tarmol3;
