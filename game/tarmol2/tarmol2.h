#pragma once
#include <cstdint>
#include <string>

#include "kernel/game.h"

class ITexture;
class cCursor;
class cMaterialManager;
class cMenu;
class cTarmolCamera;
class ICursor;
class IDisplay;
class IMaterial;
class ILevel;
class IObject;
class IRenderTarget;
class IScriptComponent;
class IScriptEnvironment;
class ITarmol2Profile;

constexpr uint8_t TARMOL2_NUM_TERRITORIES = 17;
constexpr uint8_t TARMOL2_MAX_CASTLES = 3;
constexpr uint8_t TARMOL2_CLASSICS_START = 17;
constexpr uint8_t TARMOL2_NUM_CLASSICS = 15;
constexpr uint8_t TARMOL2_TUTORIAL = 254;

// The second castle game: owns what lives while the game runs (render
// target, display, camera, profiles) and the objects of the level in play.
class cTarmol2 : public cGame {
public:
    static constexpr uint16_t WIDTH = 1280;
    static constexpr uint16_t HEIGHT = 800;
    static constexpr uint16_t GAME_AREA_MIN[2] = {28, 96};
    static constexpr uint16_t GAME_AREA_MAX[2] = {1252, 772};

    static const char* const levelFileNamesWithPath[TARMOL2_NUM_TERRITORIES][TARMOL2_MAX_CASTLES];
    static const char* const classicLevelFileNamesWithPath[TARMOL2_NUM_CLASSICS];
    static constexpr const char* TUTORIAL_LEVEL = "levels/green/tutorial/tutorial.klf";

    cTarmol2();
    ~cTarmol2() override;
    cTarmol2(const cTarmol2&) = delete;
    cTarmol2& operator=(const cTarmol2&) = delete;

    void print() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override;
    ICamera* getCamera() override;

    ICursor* getCursor() const override { return cursor; }
    ILevel* getLevel() const override { return level; }
    IRenderTarget* getRenderTarget() const override { return mainRenderTarget; }

    void initGame(const char* levelPath);
    void killGame();

    // After a finished level: the next castle, the map, or the final screens.
    static void gameContinueCB();
    // The tutorial's demonstration objects, placed at the level's "dragonPos" and "catapultPos".
    static void popTutorialDragon();
    static void popTutorialCatapult();
    // Sets the byte flag of that name in the level rules (not in the tutorial).
    static void activateInGameCheat(const char* flagName);
    // Developer keys: the player is protected for 2 s; the whole campaign is
    // completed in the active profile (not while a level runs).
    static void setInvulnerability();
    static void unlockEverything();
    // The zombie mode: the main menu's cheat words ask for it ("LJNPWRY" is
    // the typed word's argument; the letters need the unlocking achievement),
    // the menu sequence "switchZombieMode" toggles it.
    static void activateZombieMode(const char* argument);
    static void switchZombieModeCB();
    static void registerZombieModeCheats(cMenu* menu);
    // The menu flow script's "switchZombieMode" (2 while the switch is
    // pending, then 1) and "showZombieModeUnlocked"; 0 for other names.
    static int32_t zombieModeMenuCall(struct cTarmol2MenuScriptNativeStruct* menu, const char* function);
    // The pictures with text that are drawn in the game's language, and the
    // material changes that draw them so in a language other than "eng".
    static bool isLocalisedObject(const char* name);
    static void localiseObjects(cMaterialManager* materials, const char* language);
    // What a zombie screen's pictures are named in that mode and language; false when it does not fit.
    static bool zombieScreenAlias(const char* screen, const char* language, bool zombieOn, char* out,
                                  uint32_t outSize);
    // The score sums of the boards of the mode, group by group, Easy to Impossible.
    struct tLeaderboardScore {
        char name[24];
        uint32_t score;
    };
    static uint32_t leaderboardScores(ITarmol2Profile* profile, bool zombie, tLeaderboardScore* out,
                                      uint32_t capacity);
    // Uploads the sums of the current mode to the online service's boards.
    static void submitLeaderboardScores();
    // Runs a menu sequence at the start of the next pass ("initMainMenu",
    // "retryAndContinue", "backToMapFromGame", "retryLevel", "backToMainMenu",
    // "showFinalWin", "showTeaserEnd"); false for an unknown name.
    bool runMenuSequence(const char* name);
    // Whether the main menu waits for the player (no level runs).
    bool isInMenu() const { return inMenu; }
    IScriptComponent* getMenuScriptComponent() const { return menuScriptComponent; }
    IScriptComponent* getAchievementScriptComponent() const { return achievementScriptComponent; }
    IScriptComponent* getHudScriptComponent() const { return hudScriptComponent; }
    IScriptComponent* getTutorialScriptComponent() const { return tutorialScriptComponent; }
    // Starts the level the menu has chosen, as Enter on the main menu does.
    void startChosenLevel();
    // Builds the menu pages (when the menu flow starts the menu) and binds the
    // game's objects into them; unloadMenuPages takes them down for a level.
    static void initMenuObjects(cTarmol2* game);
    static void unloadMenuPages();
    // The menu manager while the game runs its menu pages, else null.
    cMenu* getMenuPages() const { return menuPages; }
    // A save that failed is told to the player in a message box over the
    // menu page on screen, once the menu runs (the menu's script asks each pass).
    void showPendingSaveFailure();
    // Its OK: back to the page it covered.
    void closeSaveFailure();

    IScriptComponent* getLevelScriptComponent() const { return levelScriptComponent; }
    IScriptComponent* getPlayerControlScriptComponent() const { return playerControlScriptComponent; }
    ILevel* getHudLevel() const { return hudLevel; }
    ITarmol2Profile* getProfile() const { return profile; }
    IDisplay* getTopDisplay() const { return topDisplay; }
    ITexture* getTopTexture() const { return topTexture; }
    static constexpr const char* TOP_TEXTURE = "/Common/toptexture/top_texture.ktf";
    static constexpr const char* TOP_TEXTURE_ZOMBIE = "/Common/toptexture/top_texture_zombie.ktf";

    static bool isZombieMode();
    static bool isDebugMode();
    static bool isGreemlandConquered();

    // Territory and castle of a level path; false (and 0, 0) for a path in no table.
    static bool findCurrentTerritoryAndCastle(const char* levelPath, uint8_t* territory, uint8_t* castle);
    // The level path after "-loadLevel " in a command line, without its
    // quotes; false when the switch has no word behind it.
    static bool readLoadLevelArgument(const char* commandLine, char* out, uint32_t outSize);
    // Where the player starts on the edge of the game area for a marker at (x, y).
    static bool placePlayerOnEdge(float* x, float* y);

    enum eLand : uint8_t { LAND_GREEN, LAND_ORC, LAND_DARK, LAND_NONE };
    static eLand landOf(uint8_t territory);
    // For a level in a "_blt/" folder: the material its terrain is named by
    // ("/<path>" with ".klf" on made "_rgb") and the land's terrain shown in
    // its place. False for other levels, a territory of no land, or a name
    // too long.
    static bool terrainAliasFor(const char* levelPath, uint8_t territory, char* name, uint32_t nameSize,
                                const char** terrain);
    const char* getTerrainAlias() const { return terrainAlias; }

private:
    void registerScripts();
    void registerNativeStructs();
    void initProfiles(bool loadLevel);
    void initLocalization();
    void initCursor();
    void killCursor();
    // The layout's picture in the window under the top texture of that name.
    void createTopDisplay(const char* textureName);
    void destroyTopDisplay();
    void registerHotkeys();
    void unregisterHotkeys();
    void initPlayerObjectAndScript();
    void initHudScript();
    void killHudScript();
    void initTutorialScript();
    void killTutorialScript();
    void initMenuScript();
    // The game's three fonts, loaded once at start-up.
    void initFontManager();
    void killMenuScript();
    void initAchievementScript();
    void killAchievementScript();
    void initGameObjectsAndSounds(uint8_t territory);
    void initMenuPages();
    void killMenuPages();
    bool runMenuPageSequence(const char* name);
    void showMainMenu();
    void skipFadeIn();
    void chooseNextTerritory();
    static void runPendingSequence(uint32_t remaining, void* self);

    cTarmolCamera* camera = nullptr;
    IRenderTarget* windowRenderTarget = nullptr;
    IRenderTarget* mainRenderTarget = nullptr;
    IDisplay* topDisplay = nullptr;
    ITexture* topTexture = nullptr;
    ICursor* cursor = nullptr;
    IMaterial* cursorMaterial = nullptr;
    IScriptComponent* levelScriptComponent = nullptr;
    IScriptComponent* playerControlScriptComponent = nullptr;
    IScriptComponent* hudScriptComponent = nullptr;
    IScriptComponent* tutorialScriptComponent = nullptr; // the tutorial level only
    IScriptComponent* menuScriptComponent = nullptr;
    // Runs as long as the game; each level outside the tutorial restarts it.
    IScriptComponent* achievementScriptComponent = nullptr;
    cMenu* menuPages = nullptr;
    std::string pendingSaveFailure;
    std::string pageUnderSaveFailure;
    IObject* playerObject = nullptr;
    ITarmol2Profile* profile = nullptr;
    ILevel* level = nullptr;
    ILevel* hudLevel = nullptr;
    uint8_t previouslyPlayedMusicId = 0;
    uint8_t zombieMode = 0;
    uint8_t debugMode = 0;
    // The material alias the running level installed; empty when none.
    char terrainAlias[128] = {};
    bool hotkeysRegistered = false;
    bool inMenu = false;
    // The sequence the next pass runs; empty for none.
    char pendingSequence[32] = {};
    struct tTaskHandleTag* pendingTask = nullptr;
};

// The running castle game, or null.
extern cTarmol2* tarmol2;
