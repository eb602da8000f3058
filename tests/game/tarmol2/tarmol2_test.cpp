#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/baseinit.h"
#include "base/resource/fileshader.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2backgroundgeometry.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2gravescript.h"
#include "game/tarmol2/hud/tarmol2hudlabels.h"
#include "base/text/text.h"
#include "implementation/base/icursor.h"
#include "implementation/base/iobject.h"
#include "base/level/level.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "base/defaultmenuscripts/defaultmenuscripts.h"
#include "base/menu/menu.h"
#include "game/tarmol2/menu/tarmol2menuachievementspagescript.h"
#include "game/tarmol2/menu/tarmol2menumainmenupagescript.h"
#include "game/tarmol2/menu/tarmol2menumappagescript.h"
#include "game/tarmol2/menu/tarmol2menuoptionspagescript.h"
#include "game/tarmol2/menu/tarmol2menuterritorybuttonscript.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
#include "implementation/kernel/iinput.h"
#include "game/tarmol2/profile/tarmol2profile.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/win32/filemanager.h"
#include "main/gameapplication.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "script/scriptsystem.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/sampledatagamefixture.h"
#include "window/windowinit.h"

TEST(Tarmol2LevelTables, PathsFindTheirTerritoryAndCastle)
{
    struct tCase {
        const char* path;
        bool found;
        uint8_t territory, castle;
    };
    const tCase cases[] = {
        {"levels/green/12/green_level_12.klf", true, 0, 0},
        {"levels/green_blt/12/green_level_12.klf", true, 0, 0}, // a "_blt" folder reads as its plain name
        {"levels/green/10/green_level_10.klf", true, 7, 1},
        // From the command line: "./" before it, or the data folder's full path.
        {"./levels/orc/02/orc_level_02.klf", true, 12, 0},
        {"/home/player/korvane/data/levels/orc/02/orc_level_02.klf", true, 12, 0},
        {"/work/levels/data/levels/dark/09/dark_level_09.klf", true, 16, 0},
        {"levels/orc/10/orc_level_10.klf", true, 14, 2},
        {"levels/dark/09/dark_level_09.klf", true, 16, 0},
        {"levels/classic/3/level03_1.klf", true, 17, 0},
        {"levels/classic/12/level12.klf", true, 31, 0},
        {"levels/green/tutorial/tutorial.klf", true, TARMOL2_TUTORIAL, 0},
        {"levels/green/99/nowhere.klf", false, 0, 0},  // plays as territory 0, castle 0
        {"LEVELS/GREEN/12/green_level_12.klf", false, 0, 0}, // compared case-sensitively
    };
    for (const tCase& c : cases) {
        LogScope log;
        uint8_t territory = 99, castle = 99;
        EXPECT_EQ(cTarmol2::findCurrentTerritoryAndCastle(c.path, &territory, &castle), c.found) << c.path;
        EXPECT_EQ(territory, c.territory) << c.path;
        EXPECT_EQ(castle, c.castle) << c.path;
        EXPECT_FALSE(log->contains("ASSERT")) << c.path;
        EXPECT_EQ(log->contains("is in no territory"), !c.found) << c.path;
    }
    EXPECT_EQ(cTarmol2::landOf(8), cTarmol2::LAND_ORC);
    EXPECT_EQ(cTarmol2::landOf(16), cTarmol2::LAND_DARK);
    EXPECT_EQ(cTarmol2::landOf(9), cTarmol2::LAND_GREEN);
    EXPECT_EQ(cTarmol2::landOf(TARMOL2_TUTORIAL), cTarmol2::LAND_GREEN);
    EXPECT_EQ(cTarmol2::landOf(200), cTarmol2::LAND_NONE);
}

TEST(Tarmol2TerrainAlias, BltLevelsShowTheirLandsTerrainUnderTheirOwnName)
{
    struct tCase {
        const char* path;
        uint8_t territory;
        const char* name;    // null: no alias
        const char* terrain;
        bool asserts;
    };
    const std::string longPath = "levels/green_blt/" + std::string(130, 'x') + ".klf";
    const tCase cases[] = {
        {"levels/green_blt/12/green_level_12.klf", 0, "/levels/green_blt/12/green_level_12_rgb", "/terrain_green", false},
        {"levels/orc_blt/01/orc_level_01.klf", 8, "/levels/orc_blt/01/orc_level_01_rgb", "/terrain_orc", false},
        {"levels/dark_blt/09/dark_level_09.klf", 16, "/levels/dark_blt/09/dark_level_09_rgb", "/terrain_dark", false},
        {"levels/green/12/green_level_12.klf", 0, nullptr, nullptr, false}, // not a "_blt" folder
        {"levels/green_blt/12/green_level_12.klf", 200, nullptr, nullptr, true}, // a territory of no land
        {longPath.c_str(), 0, nullptr, nullptr, false}, // too long for the name: none rather than a cut one
    };
    for (const tCase& c : cases) {
        LogScope log;
        char name[128] = "unchanged";
        const char* terrain = "unchanged";
        EXPECT_EQ(cTarmol2::terrainAliasFor(c.path, c.territory, name, sizeof(name), &terrain), c.name != nullptr)
            << c.path;
        if (c.name) {
            EXPECT_STREQ(name, c.name);
            EXPECT_STREQ(terrain, c.terrain);
        } else {
            EXPECT_EQ(terrain, nullptr) << c.path;
        }
        EXPECT_EQ(log->contains("ASSERT FAILED"), c.asserts) << c.path;
    }
}

TEST(Tarmol2LoadLevelSwitch, TheWordAfterTheSwitchLosesItsQuotesAndBadWordsAreRefused)
{
    struct tCase {
        const char* commandLine;
        const char* expected; // null: refused
    };
    const tCase cases[] = {
        {"korvane -loadLevel \"levels/green/01/green_level_01.klf\"", "levels/green/01/green_level_01.klf"},
        {"korvane -loadLevel levels/a.klf -dbg", "levels/a.klf"},
        {"korvane -loadLevel \"x\"", "x"},
        {"korvane -loadLevel ", nullptr},  // no word: nothing is read past the text
        {"korvane -loadLevel \"", nullptr}, // a lone quote would copy a negative length
        {"korvane -loadLevel \"\"", nullptr},
        {"korvane", nullptr},
    };
    for (const tCase& c : cases) {
        LogScope log;
        char out[256];
        std::memset(out, 'q', sizeof(out));
        const bool ok = cTarmol2::readLoadLevelArgument(c.commandLine, out, sizeof(out));
        EXPECT_EQ(ok, c.expected != nullptr) << c.commandLine;
        EXPECT_STREQ(out, c.expected ? c.expected : "") << c.commandLine;
    }
    // A word longer than 255 characters is cut there, not overrun.
    const std::string longLine = "-loadLevel " + std::string(400, 'a');
    char out[300];
    EXPECT_TRUE(cTarmol2::readLoadLevelArgument(longLine.c_str(), out, sizeof(out)));
    EXPECT_EQ(std::strlen(out), 255u);
    char small[8];
    LogScope log;
    EXPECT_FALSE(cTarmol2::readLoadLevelArgument("-loadLevel levels/long.klf", small, sizeof(small)));
}

TEST(Tarmol2PlayerStart, MarkersMoveOntoTheEdgeOfTheGameArea)
{
    struct tCase {
        float x, y, outX, outY;
        bool onEdge;
    };
    const tCase cases[] = {
        {600.4f, 772.0f, 600.0f, 96.0f, true},  // inside the x range: always the bottom edge (y up)
        {28.0f, 500.0f, 28.0f, 500.0f, true},   // already on the left edge
        {500.5f, 300.5f, 501.0f, 96.0f, true},  // rounded, halves away from zero
        {1100.0f, 50.0f, 1100.0f, 96.0f, true}, // below the field
        {10.0f, 500.0f, 28.0f, 500.0f, true},   // left of the field: onto the left edge
        {10.0f, 10.0f, 10.0f, 10.0f, false},    // outside both ranges: refused
    };
    for (const tCase& c : cases) {
        float x = c.x, y = c.y;
        EXPECT_EQ(cTarmol2::placePlayerOnEdge(&x, &y), c.onEdge) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(x, c.outX);
        EXPECT_FLOAT_EQ(y, c.outY);
    }
}

TEST(Tarmol2Game, WithoutAGameTheStaticAnswersAreFalse)
{
    ASSERT_EQ(tarmol2, nullptr);
    EXPECT_FALSE(cTarmol2::isZombieMode());
    EXPECT_FALSE(cTarmol2::isGreemlandConquered());
    EXPECT_FALSE(cTarmol2::isDebugMode());
}

// Live objects, leaving out the shaders: the shader manager keeps what it
// compiled until the base services go.
uint32_t liveObjectsButShaders()
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < getLiveObjectCount(); ++i)
        if (!dynamic_cast<cFileShader*>(getLiveObject(i))) ++n;
    return n;
}

cTarmol2MenuScriptNativeStruct* menuOf(cTarmol2& game)
{
    IScriptComponent* menu = game.getMenuScriptComponent();
    return menu ? static_cast<cTarmol2MenuScriptNativeStruct*>(
                      menu->getEnvironment()->getParameter(cTarmol2MenuScript::RECORD_NAME))
                : nullptr;
}

// The whole game on the sample data, in process: a level starts, runs on a
// fixed clock, and everything it made goes again at shutdown.
class Tarmol2GameOnSampleData : public SampleDataGameFixture {
protected:
    Tarmol2GameOnSampleData() : SampleDataGameFixture(5) {}
    // A key pressed and released on the menu, a pass each, as the input service hands them on.
    void press(cTarmol2& game, uint16_t key, uint16_t modifiers = 0)
    {
        cMenu* menu = game.getMenuPages();
        ASSERT_NE(menu, nullptr);
        menu->handleKeyevent(uint16_t(key | (modifiers << 12)), KEY_PRESSED);
        run(1);
        menu->handleKeyevent(uint16_t(key | (modifiers << 12)), KEY_RELEASED);
        run(1);
    }
    // The menu's page shown, by its id.
    static std::string pageOf(cTarmol2& game)
    {
        cMenu* menu = game.getMenuPages();
        cMenu::tPage* page = menu ? menu->getCurrentPage() : nullptr;
        const char* id = page ? page->node->getPropertyString("id") : nullptr;
        return id ? id : "";
    }
    // A new player names a profile on the profile page the first menu shows.
    void createProfileByKeys(cTarmol2& game)
    {
        run(6);
        ASSERT_EQ(pageOf(game), "profiles");
        for (uint16_t key : {30, 49, 49, 30}) press(game, key); // "anna"
        press(game, 28);
        ASSERT_NE(game.getProfile(), nullptr);
        ASSERT_EQ(game.getProfile()->getNumPlayers(), 1u);
    }
};

TEST_F(Tarmol2GameOnSampleData, ALevelStartsRunsAndTearsDownToTheBaseline)
{
    LogScope log;
    {
        cTarmol2 game;
        EXPECT_EQ(tarmol2, &game);
        // The script and struct registrations made here last for the process;
        // everything init makes goes again at shutdown.
        const uint32_t baseline = liveObjectsButShaders();
        // Shutdown before the first init only clears, and init still works after it.
        game.shutdown();
        game.init("korvane -loadLevel levels/green/12/green_level_12.klf", application->getPerspective(),
                  application->getView());
        ASSERT_NE(game.getLevel(), nullptr) << log->all();
        EXPECT_NE(game.getHudLevel(), nullptr);
        EXPECT_NE(game.getRenderTarget(), nullptr);
        EXPECT_NE(game.getCamera(), nullptr);
        EXPECT_EQ(getKernelFactory(ClassID::CAPTURE_AREA), createCaptureArea);
        ASSERT_NE(game.getLevelScriptComponent(), nullptr);
        ASSERT_NE(game.getPlayerControlScriptComponent(), nullptr);

        auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
            game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
        auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(
                cTarmol2PlayerControlScript::RECORD_NAME));
        ASSERT_NE(rules, nullptr);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(rules->currTerritory, 0);
        EXPECT_EQ(rules->currCastle, 0);
        EXPECT_EQ(rules->gameAreaMin[0], 28);
        EXPECT_EQ(rules->gameAreaMax[1], 772);
        EXPECT_EQ(rules->isGlobalFadeInFinished, 1); // -loadLevel skips the fade-in
        EXPECT_EQ(rules->level, game.getLevel());
        EXPECT_EQ(rules->hudLevel, game.getHudLevel());
        EXPECT_EQ(rules->playerControlScriptEnvironment, game.getPlayerControlScriptComponent()->getEnvironment());
        EXPECT_EQ(player->gameScriptEnvironment, game.getLevelScriptComponent()->getEnvironment());
        // The pointer, with its material.
        ASSERT_NE(game.getCursor(), nullptr);
        EXPECT_NE(game.getCursor()->getMaterial(), nullptr);
        EXPECT_FLOAT_EQ(player->initPosition[0], 640.0f);
        EXPECT_FLOAT_EQ(player->initPosition[1], 96.0f);
        EXPECT_FLOAT_EQ(player->initPosition[2], 60.0f);
        EXPECT_TRUE(player->collisionWithLineEnabled);

        run(20);
        // The rules took the field as the level edge once they ran.
        EXPECT_NE(rules->captureArea, nullptr);
        EXPECT_GT(rules->totalLevelAreaSize, 1224.0f * 676.0f - 1.0f);
        // The HUD level's achievement banner; a countdown text a power-up slot.
        EXPECT_NE(rules->achievementUnlockedObjects[0], nullptr);
        EXPECT_NE(rules->achievementUnlockedObjects[1], nullptr);
        EXPECT_NE(rules->achievementUnlockedText, nullptr);
        for (IObject* icon : rules->achievementUnlockedIcons) EXPECT_NE(icon, nullptr);
        for (cText* countdown : rules->powerupTimeLeftText) EXPECT_NE(countdown, nullptr);

        game.killGame();
        EXPECT_EQ(game.getLevel(), nullptr);
        EXPECT_EQ(game.getLevelScriptComponent(), nullptr);
        // A second level set-up on the same game object works as the first.
        game.initGame("levels/green/12/green_level_12.klf");
        EXPECT_NE(game.getPlayerControlScriptComponent(), nullptr);
        run(5);
        game.shutdown();
        EXPECT_EQ(getKernelFactory(ClassID::CAPTURE_AREA), nullptr);
        EXPECT_EQ(game.getCursor(), nullptr);
        EXPECT_EQ(liveObjectsButShaders(), baseline);
    }
    EXPECT_EQ(tarmol2, nullptr);
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
    EXPECT_FALSE(log->contains("Failed")) << log->all();
    EXPECT_FALSE(log->contains("not found")) << log->all();
}

// Start-up reads the layout's shaders again and frames the
// window; a defended "_blt" castle shows its land's terrain under its own
// material name until the level goes.
TEST_F(Tarmol2GameOnSampleData, StartUpMakesItsShadersAndFrameAndABltLevelShowsItsTerrain)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane -loadLevel levels/green_blt/13/green_level_13.klf", application->getPerspective(),
              application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER);
    ASSERT_NE(shaders, nullptr);
    // Each keeps the kind it draws in.
    for (const auto& [name, kind] : {std::pair<const char*, uint32_t>{"flat", 6u}, {"simple", 3u}, {"lomrat", 3u}}) {
        IShader* shader = shaders->getShader(name);
        ASSERT_NE(shader, nullptr) << name;
        EXPECT_EQ(shader->getRenderState(), kind) << name;
    }
    uint32_t size = 0;
    char* lomrat = shaders->readShaderFile("lomrat.shader", &size);
    EXPECT_NE(lomrat, nullptr) << "the Lomrat's shader source";
    delete[] lomrat;
    ASSERT_NE(game.getTopTexture(), nullptr);

    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    ASSERT_NE(materials, nullptr);
    const char* const ALIAS = "/levels/green_blt/13/green_level_13_rgb";
    EXPECT_STREQ(game.getTerrainAlias(), ALIAS);
    IMaterial* terrain = materials->getMaterial("/terrain_green", -1.0f);
    IMaterial* shown = materials->getMaterial(ALIAS, -1.0f);
    EXPECT_EQ(shown, terrain);
    materials->releaseMaterial(shown);
    game.killGame();
    EXPECT_STREQ(game.getTerrainAlias(), "");
    IMaterial* after = materials->getMaterial(ALIAS, -1.0f);
    EXPECT_NE(after, terrain) << "the alias outlived its level";
    materials->releaseMaterial(after);
    materials->releaseMaterial(terrain);
    game.shutdown();
    EXPECT_EQ(game.getTopTexture(), nullptr);
}

// Each avatar the options page offers plays as its own model.
TEST_F(Tarmol2GameOnSampleData, EveryAvatarPlaysItsOwnModel)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane", application->getPerspective(), application->getView());
    createProfileByKeys(game);
    ASSERT_NE(game.getProfile(), nullptr) << log->all();
    for (uint8_t avatar = 1; avatar <= 4; ++avatar) {
        if (game.getLevel()) game.killGame();
        game.getProfile()->setAvatarId(avatar);
        game.initGame("levels/green/12/green_level_12.klf");
        ASSERT_NE(game.getPlayerControlScriptComponent(), nullptr) << log->all();
        auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(
                cTarmol2PlayerControlScript::RECORD_NAME));
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->avatarId, avatar);
        run(2);
    }
    game.shutdown();
    EXPECT_FALSE(log->contains("Failed")) << log->all();
}

TEST_F(Tarmol2GameOnSampleData, AMissingLevelIsReportedAndSetsNothingUp)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane -loadLevel levels/green/77/none.klf", application->getPerspective(), application->getView());
    EXPECT_TRUE(log->contains("Failed to load level file <levels/green/77/none.klf>")) << log->all();
    EXPECT_EQ(game.getLevel(), nullptr);
    EXPECT_EQ(game.getHudLevel(), nullptr);
    EXPECT_EQ(game.getLevelScriptComponent(), nullptr);
    run(3);
    game.shutdown();
}

// The real flow on the sample data: the main menu starts the first territory,
// keys draw a line round the level's one flag and its tower, the capture wins the level,
// Enter on the win dialog goes back to the menu, and the profile file in the
// user folder holds the conquered territory.
TEST_F(Tarmol2GameOnSampleData, ALevelPlayedByKeysIsWonAndTheProfileFileRecordsIt)
{
    LogScope log;
    {
        cTarmol2 game;
        game.init("korvane", application->getPerspective(), application->getView());
        createProfileByKeys(game);
        ASSERT_TRUE(game.isInMenu()) << log->all();
        EXPECT_EQ(game.getLevel(), nullptr);
        game.startChosenLevel();
        run(2);
        ASSERT_NE(game.getLevel(), nullptr) << log->all();
        auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
            game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
        auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(
                cTarmol2PlayerControlScript::RECORD_NAME));
        auto* hud = static_cast<cTarmol2HudScriptNativeStruct*>(
            game.getHudScriptComponent()->getEnvironment()->getParameter(cTarmol2HudScript::RECORD_NAME));
        ASSERT_TRUE(rules && player && hud);
        EXPECT_EQ(rules->currTerritory, 0);
        EXPECT_EQ(rules->nLevelFlag, 1u);
        // The land not captured yet is drawn over the whole field: two triangles.
        ASSERT_NE(rules->backgroundObjects[0], nullptr);
        ASSERT_NE(rules->backgroundGeometries[0], nullptr);
        EXPECT_EQ(rules->backgroundGeometries[0]->getNVertex(), 6u);
        EXPECT_EQ(player->life, 5u);
        EXPECT_FLOAT_EQ(player->alignedPos[0], 640.0f);
        EXPECT_FLOAT_EQ(player->alignedPos[1], 96.0f);

        // Keys are written each pass while held, as the input component does.
        auto hold = [&](float cTarmol2PlayerControlScriptNativeStruct::*key, uint32_t passes) {
            for (uint32_t i = 0; i < passes; ++i) {
                player->*key = 1.0f;
                run(1);
            }
        };
        // Wide enough round the flag and the tower beside it to keep clear of the tower.
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyUp, 100);
        EXPECT_EQ(player->isCapturing, 1);
        EXPECT_GT(player->alignedPos[1], 130.0f);
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyLeft, 120);
        EXPECT_EQ(player->capturingLinePointArray.count, 2u); // the start and one corner
        EXPECT_LT(player->alignedPos[0], 580.0f);
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyDown, 130);
        EXPECT_EQ(player->isCapturing, 0);
        EXPECT_FLOAT_EQ(player->alignedPos[1], 96.0f); // closed on the edge
        EXPECT_GT(rules->capturedLevelAreaSize, 2000.0f);
        EXPECT_LT(rules->capturedLevelAreaSize, 0.1f * rules->totalLevelAreaSize);
        EXPECT_EQ(rules->numRemainingLevelFlags, 0u);
        EXPECT_GT(player->score, 0u);

        // The win runs its capture of the rest, then the win dialog waits.
        for (uint32_t i = 0; i < 600 && hud->dialogType != cTarmol2HudScriptNativeStruct::DIALOG_WIN; ++i) run(1);
        ASSERT_EQ(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_WIN)
            << "win state " << int(rules->playerWinPostCaptureState) << ", sparkle timer " << rules->magicPowderTimer;
        // The rest of the field was captured with the win: no land is left uncovered.
        EXPECT_EQ(rules->backgroundGeometries[0]->getNVertex(), 0u);
        run(2);
        hud->keyReturn = 1.0f; // the dialog's own Enter: the whole count at once
        run(2);
        hud->keyReturn = 1.0f; // and on
        run(8);
        EXPECT_TRUE(game.isInMenu()) << log->all();
        EXPECT_EQ(game.getLevel(), nullptr);
        ASSERT_NE(game.getProfile(), nullptr);
        EXPECT_TRUE(game.getProfile()->getTerritoryCompleted(0, ITarmol2Profile::ACTIVE_DIFFICULTY));
        // Back on the map with the cursor on the next territory.
        EXPECT_EQ(pageOf(game), "map");
        auto* map = static_cast<cTarmol2MenuMapPageScriptNativeStruct*>(
            game.getMenuPages()->findScriptComponentById("map")->getEnvironment()->getParameter(
                cTarmol2MenuMapPageScript::RECORD_NAME));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->territoryId, 1);
        game.shutdown();
    }
    // The game's own user folder, under the documents folder.
    EXPECT_NE(std::string(getUserFolder()).find(documentsFolder.folder().path() + "/Korvane/Tarmol2/"), std::string::npos);
    cTarmol2Profile reread;
    reread.load("profiles.dat");
    EXPECT_EQ(reread.getNumPlayers(), 1u);
    EXPECT_TRUE(reread.getTerritoryCompleted(0, ITarmol2Profile::ACTIVE_DIFFICULTY));
    EXPECT_FALSE(reread.getTerritoryCompleted(1, ITarmol2Profile::ACTIVE_DIFFICULTY));
    EXPECT_GT(reread.getLevelBestScore(0, 0, ITarmol2Profile::ACTIVE_DIFFICULTY), 0u);
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// The casual classic level: no lives are lost for good, and its flags win it
// whatever towers stand.
TEST_F(Tarmol2GameOnSampleData, TheCasualLevelKeepsItsLastLifeAndIsWonDespiteTowers)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane -loadLevel levels/classic/2/level02_1.klf", application->getPerspective(),
              application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    run(3);
    auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
        game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
    auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
        game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(cTarmol2PlayerControlScript::RECORD_NAME));
    auto* hud = static_cast<cTarmol2HudScriptNativeStruct*>(
        game.getHudScriptComponent()->getEnvironment()->getParameter(cTarmol2HudScript::RECORD_NAME));
    ASSERT_TRUE(rules && player && hud);
    EXPECT_NE(game.getLevelScriptComponent()->getEnvironment()->getParameter("cTarmol2GameScriptCasualNativeStruct"),
              nullptr);
    EXPECT_EQ(rules->currTerritory, 18);
    EXPECT_FALSE(player->collisionWithLineEnabled);
    EXPECT_TRUE(hud->allowStars);
    player->life = 0;
    run(1);
    EXPECT_EQ(player->life, 1u);
    EXPECT_NE(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_LOSE);
    rules->numActiveTowers = 3;
    rules->numRemainingLevelFlags = 0;
    run(1);
    EXPECT_NE(rules->playerWinPostCaptureState, cTarmol2GameScriptNativeStruct::POSTCAPTURE_PLAYING);
    game.shutdown();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// The typed cheat words reach the level rules through the game; the rules
// mark the player a cheater and win the map.
TEST_F(Tarmol2GameOnSampleData, TheWinTheMapCheatWinsTheLevelAsACheater)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane -loadLevel levels/green/12/green_level_12.klf", application->getPerspective(),
              application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    run(2);
    auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
        game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
    auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
        game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(cTarmol2PlayerControlScript::RECORD_NAME));
    cTarmol2::activateInGameCheat("noSuchFlag"); // names no byte of the rules: nothing
    cTarmol2::activateInGameCheat("cheatWinTheMap");
    EXPECT_EQ(rules->cheatWinTheMap, 1);
    run(1);
    EXPECT_EQ(rules->cheatWinTheMap, 0);
    EXPECT_EQ(rules->isCheater, 1);
    EXPECT_NE(rules->playerWinPostCaptureState, cTarmol2GameScriptNativeStruct::POSTCAPTURE_PLAYING);
    cTarmol2::setInvulnerability();
    EXPECT_FLOAT_EQ(player->playerInvulnerableAfterDieTime, 2.0f);
    game.shutdown();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// The monster description shows its model in the level and takes it away
// again; a cheater's win dialog shows "CHEATED" for the perfect bonus and the total.
TEST_F(Tarmol2GameOnSampleData, TheHudDialogsShowAMonsterModelAndACheatersWin)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane -loadLevel levels/green/12/green_level_12.klf", application->getPerspective(),
              application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    run(2);
    auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
        game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
    auto* hud = static_cast<cTarmol2HudScriptNativeStruct*>(
        game.getHudScriptComponent()->getEnvironment()->getParameter(cTarmol2HudScript::RECORD_NAME));
    ASSERT_TRUE(rules && hud);
    // Every description with a figure finds its model in the sample data: the
    // dragons, the bat, the ancient tower, the Lomrat, the ballista, the orb,
    // the bat cave and the ogre.
    for (int32_t type : {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13}) {
        hud->monsterType = type;
        rules->paused = 1;
        hud->visible = 1;
        hud->dialogType = cTarmol2HudScriptNativeStruct::DIALOG_MONSTER_DESCRIPTION;
        run(2);
        ASSERT_NE(hud->monster, nullptr) << "type " << type << "\n" << log->all();
        EXPECT_FALSE(log->contains("Failed to load geometry")) << "type " << type << "\n" << log->all();
        EXPECT_EQ(hud->nButtons, 1);
        hud->keyReturn = 1.0f;
        run(2);
        EXPECT_EQ(hud->monster, nullptr);
        EXPECT_EQ(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_NONE);
        EXPECT_EQ(rules->paused, 0);
    }

    cTarmol2::activateInGameCheat("cheatWinTheMap");
    for (uint32_t i = 0; i < 600 && hud->dialogType != cTarmol2HudScriptNativeStruct::DIALOG_WIN; ++i) run(1);
    ASSERT_EQ(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_WIN);
    run(2);
    hud->keyReturn = 1.0f;
    run(1);
    EXPECT_EQ(hud->winScreenDisplayState, 3);
    ASSERT_TRUE(hud->statTexts[2][1] && hud->statTexts[3][1]);
    EXPECT_STREQ(hud->statTexts[2][1]->getText(), "CHEATED");
    EXPECT_STREQ(hud->statTexts[3][1]->getText(), "CHEATED");
    EXPECT_STREQ(hud->statTexts[3][0]->getText(), "TOTAL SCORE:");
    game.shutdown();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// A click sends the avatar along the edge to the point nearest to it; a key ends the walk.
TEST_F(Tarmol2GameOnSampleData, AClickWalksThePlayerAlongTheEdge)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane -loadLevel levels/green/12/green_level_12.klf", application->getPerspective(),
              application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    run(2);
    auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
        game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(cTarmol2PlayerControlScript::RECORD_NAME));
    // The window's mouse reaches the record through the input service every
    // pass; the click's own step is asked directly.
    // Outside the field both ways nothing of the edge is near: no walk.
    player->mouseX = 20.0f;
    player->mouseY = 20.0f;
    cTarmol2PlayerControlScript::planPathToMouse(player);
    EXPECT_EQ(player->pathPointArray.count, 0u);
    // Inside the field, near its top left: round the left corner to the top.
    player->mouseX = 200.0f;
    player->mouseY = 200.0f;
    cTarmol2PlayerControlScript::planPathToMouse(player);
    ASSERT_GT(player->pathPointArray.count, 0u) << log->all();
    EXPECT_LT(player->currPathPoint, player->pathPointArray.count);
    const auto* path = static_cast<const Vector4*>(player->pathPointArray.data);
    const Vector4 end = path[player->pathPointArray.count - 1];
    EXPECT_FLOAT_EQ(path[0].x, 28.0f);
    EXPECT_FLOAT_EQ(end.y, 772.0f);
    for (int i = 0; i < 2000 && player->currPathPoint < player->pathPointArray.count; ++i) run(1);
    EXPECT_EQ(player->isCapturing, 0);
    // It stops short of the last point rather than step over it: within two grid steps.
    EXPECT_NEAR(player->alignedPos[0], end.x, 8.0f);
    EXPECT_NEAR(player->alignedPos[1], end.y, 8.0f);
    game.shutdown();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// The whole menu by keys: a new player names a profile, goes from the main
// menu (past the tutorial question and the story) to the map, starts the first
// territory there, wins it, and finds it conquered on the map; the high-score
// table lists the result and the options stay set after a restart.
TEST_F(Tarmol2GameOnSampleData, TheMenuLeadsANewPlayerToTheMapIntoALevelAndBack)
{
    LogScope log;
    auto recordOf = [](cTarmol2& game, const char* id, const char* record) {
        IScriptComponent* component = game.getMenuPages()->findScriptComponentById(id);
        return component ? component->getEnvironment()->getParameter(record) : nullptr;
    };
    {
        cTarmol2 game;
        game.init("korvane", application->getPerspective(), application->getView());
        createProfileByKeys(game);
        EXPECT_STREQ(game.getProfile()->getName(0), "anna");
        press(game, 28); // the OK item: on to the profile settings
        EXPECT_EQ(pageOf(game), "profile_settings");
        press(game, 28);
        ASSERT_EQ(pageOf(game), "main_menu");
        auto* mainMenu = static_cast<cTarmol2MenuMainMenuPageScriptNativeStruct*>(
            recordOf(game, "main_menu", cTarmol2MenuMainMenuPageScript::RECORD_NAME));
        ASSERT_NE(mainMenu, nullptr);
        EXPECT_STREQ(mainMenu->playername, "anna");
        EXPECT_STREQ(mainMenu->gender, "Sir");
        press(game, 28); // play: a new profile is asked about the tutorial
        ASSERT_EQ(pageOf(game), "messageBoxSelectTutorial");
        press(game, 28); // no
        run(3);
        EXPECT_EQ(game.getProfile()->getTutorialState(), 1);
        ASSERT_EQ(pageOf(game), "story"); // nothing conquered yet: the story first
        press(game, 28);
        ASSERT_EQ(pageOf(game), "castle"); // then the ruined castle, rebuilt part by part
        for (int i = 0; i < 8; ++i) press(game, 57);
        EXPECT_EQ(pageOf(game), "castle");
        press(game, 28);
        ASSERT_EQ(pageOf(game), "map");
        auto* map = static_cast<cTarmol2MenuMapPageScriptNativeStruct*>(
            recordOf(game, "map", cTarmol2MenuMapPageScript::RECORD_NAME));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->territoryId, 0);
        press(game, 205); // right: territory 1 is still locked
        EXPECT_EQ(map->territoryId, 0);
        press(game, 28);
        run(6);
        ASSERT_NE(game.getLevel(), nullptr) << log->all();
        EXPECT_FALSE(game.isInMenu());

        auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
            game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
        auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(
                cTarmol2PlayerControlScript::RECORD_NAME));
        auto* hud = static_cast<cTarmol2HudScriptNativeStruct*>(
            game.getHudScriptComponent()->getEnvironment()->getParameter(cTarmol2HudScript::RECORD_NAME));
        ASSERT_TRUE(rules && player && hud);
        EXPECT_EQ(rules->currTerritory, 0);
        EXPECT_EQ(rules->isGlobalFadeInFinished, 1);
        auto hold = [&](float cTarmol2PlayerControlScriptNativeStruct::*key, uint32_t passes) {
            for (uint32_t i = 0; i < passes; ++i) {
                player->*key = 1.0f;
                run(1);
            }
        };
        // The first territory opens with the description of its monster; Enter closes it.
        for (uint32_t i = 0; i < 300 && hud->dialogType != cTarmol2HudScriptNativeStruct::DIALOG_MONSTER_DESCRIPTION; ++i)
            run(1);
        ASSERT_EQ(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_MONSTER_DESCRIPTION);
        run(2);
        hud->keyReturn = 1.0f;
        run(3);
        // Wide enough round the flag and the tower beside it to keep clear of the tower.
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyUp, 100);
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyLeft, 120);
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyDown, 130);
        for (uint32_t i = 0; i < 600 && hud->dialogType != cTarmol2HudScriptNativeStruct::DIALOG_WIN; ++i) run(1);
        ASSERT_EQ(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_WIN);
        run(2);
        hud->keyReturn = 1.0f; // the whole count at once
        run(2);
        hud->keyReturn = 1.0f;
        run(8);
        ASSERT_TRUE(game.isInMenu()) << log->all();
        ASSERT_EQ(pageOf(game), "map");
        map = static_cast<cTarmol2MenuMapPageScriptNativeStruct*>(
            recordOf(game, "map", cTarmol2MenuMapPageScript::RECORD_NAME));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->territoryId, 1); // the cursor waits on the territory it opened
        // The first conquest announces its power-up and plays the conquering animation.
        EXPECT_EQ(map->powerupId, 5);
        auto* territory0 = static_cast<cTarmol2MenuTerritoryButtonScriptNativeStruct*>(
            recordOf(game, "territory0", cTarmol2MenuTerritoryButtonScript::RECORD_NAME));
        ASSERT_NE(territory0, nullptr);
        EXPECT_EQ(territory0->showConqueringAnimation, 1);
        EXPECT_GT(territory0->fadeInTimer, 0.0f);
        run(200);
        EXPECT_EQ(territory0->fadeInTimer, 0.0f);

        press(game, 1); // back to the main menu
        ASSERT_EQ(pageOf(game), "main_menu");
        game.getMenuPages()->runCommand("setPage", "highscores");
        IScriptEnvironment* scores = game.getMenuPages()->findScriptComponentById("highscores")->getEnvironment();
        EXPECT_STREQ(static_cast<const char*>(scores->getParameter("highScore0Name")), "anna");
        EXPECT_GT(*static_cast<const int32_t*>(scores->getParameter("highScore0Score")), 0);
        EXPECT_STREQ(static_cast<const char*>(scores->getParameter("highScore1Name")), "Anonymous");
        press(game, 28);
        ASSERT_EQ(pageOf(game), "main_menu");
        game.getMenuPages()->runCommand("setPage", "achievements");
        auto* achievements = static_cast<cTarmol2MenuAchievementsPageScriptNativeStruct*>(
            recordOf(game, "achievements", cTarmol2MenuAchievementsPageScript::RECORD_NAME));
        ASSERT_NE(achievements, nullptr);
        EXPECT_EQ(achievements->pageId, 0);
        press(game, 28);
        game.getMenuPages()->runCommand("setPage", "options");
        EXPECT_EQ(game.getProfile()->getMusicVolume(), 60);
        press(game, 203); // music down by ten
        EXPECT_EQ(game.getProfile()->getMusicVolume(), 50);
        press(game, 1);
        EXPECT_EQ(pageOf(game), "main_menu");
        game.shutdown();
    }
    {
        cTarmol2 again;
        again.init("korvane", application->getPerspective(), application->getView());
        run(6);
        ASSERT_NE(again.getMenuPages(), nullptr);
        EXPECT_EQ(pageOf(again), "main_menu"); // the profile is there: no name entry
        again.getMenuPages()->runCommand("setPage", "options");
        auto* options = static_cast<cTarmol2MenuOptionsPageScriptNativeStruct*>(
            recordOf(again, "options", cTarmol2MenuOptionsPageScript::RECORD_NAME));
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->musicVol, 50u);
        again.shutdown();
    }
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
    EXPECT_FALSE(log->contains("not found")) << log->all();
}

// A completed territory of two castles asks which castle to play again; its
// third castle is not offered, and the choice starts that castle's level.
TEST_F(Tarmol2GameOnSampleData, ACompletedTerritoryOfTwoCastlesOffersItsCastlesOnTheMap)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane", application->getPerspective(), application->getView());
    createProfileByKeys(game);
    for (uint8_t t : {0, 1, 2, 3, 4, 5, 6, 7}) game.getProfile()->setTerritoryCompleted(t);
    game.getProfile()->setTutorialState(1);
    cMenu* menu = game.getMenuPages();
    menu->runCommand("setPage", "map");
    run(2);
    ASSERT_EQ(pageOf(game), "map");
    auto* map = static_cast<cTarmol2MenuMapPageScriptNativeStruct*>(
        menu->findScriptComponentById("map")->getEnvironment()->getParameter(cTarmol2MenuMapPageScript::RECORD_NAME));
    EXPECT_EQ(map->territoryId, 9); // the first one open and left to conquer
    IScriptComponent* territory7 = menu->findScriptComponentById("territory7");
    ASSERT_NE(territory7, nullptr);
    kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)->callFunction(territory7, "alignMouseToTerritory", "7");
    EXPECT_EQ(map->territoryId, 7);
    press(game, 28);
    ASSERT_EQ(pageOf(game), "castleSelect");
    cMenu::tPage* page = menu->getCurrentPage();
    IScriptEnvironment* third = nullptr;
    for (uint8_t i = 0; i < page->nItem; ++i)
        if (std::strcmp(page->items[i].node->getPropertyString("id"), "castleSelect_item2") == 0)
            third = page->items[i].script->getEnvironment();
    ASSERT_NE(third, nullptr);
    auto* button = static_cast<tDefaultButtonScriptRecord*>(third->getParameter("cDefaultButtonScriptNativeStruct"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->enabled, 0); // two castles: no third
    // The page stands beside the territory, where the cursor is: the second castle by its id.
    menu->runCommand("setActiveItem", "castleSelect_item1");
    press(game, 28);
    run(6);
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
        game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
    EXPECT_EQ(rules->currTerritory, 7);
    EXPECT_EQ(rules->currCastle, 1);
    game.shutdown();
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
}

// The word typed on the main menu switches the zombie mode on; the first
// level then loads its graves, which send out zombies, and a capture that
// reaches a grave cleanses it. A letter key alone does nothing without the
// achievement that unlocks the mode.
TEST_F(Tarmol2GameOnSampleData, TheTypedWordStartsTheZombieModeAndItsGravesWakeAndAreCleansed)
{
    LogScope log;
    cTarmol2 game;
    game.init("korvane", application->getPerspective(), application->getView());
    createProfileByKeys(game);
    press(game, 28);
    press(game, 28);
    ASSERT_EQ(pageOf(game), "main_menu");
    press(game, 44); // Z: not unlocked yet
    run(2);
    EXPECT_FALSE(cTarmol2::isZombieMode());
    auto scanCode = [](char c) -> uint16_t {
        static const char* const rows[3] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        static const uint16_t starts[3] = {16, 30, 44};
        for (int r = 0; r < 3; ++r)
            if (const char* at = std::strchr(rows[r], c)) return uint16_t(starts[r] + (at - rows[r]));
        return 0;
    };
    cMenu* menu = game.getMenuPages();
    for (const char* c = "PURPLEOTTERSDANCING"; *c; ++c) {
        menu->handleKeyevent(scanCode(*c), KEY_PRESSED);
        menu->handleKeyevent(scanCode(*c), KEY_RELEASED);
    }
    run(2);
    ASSERT_TRUE(cTarmol2::isZombieMode()) << log->all();
    EXPECT_TRUE(log->contains("Screen /Windows/hud shows /Windows/hud_zombie"));

    game.initGame("levels/green/12/green_level_12.klf");
    ASSERT_NE(game.getLevel(), nullptr);
    ILevel* level = game.getLevel();
    auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
        game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
    ASSERT_NE(rules, nullptr);
    rules->isGlobalFadeInFinished = 1;
    auto* castle = dynamic_cast<cLevel*>(level);
    ASSERT_NE(castle, nullptr);
    ASSERT_EQ(castle->getNScriptComponent("tarmol2GraveScript"), 3u);
    run(3);
    auto graveOf = [&](uint32_t i) {
        return static_cast<cTarmol2GraveScriptNativeStruct*>(
            castle->getScriptComponent("tarmol2GraveScript", i)->getEnvironment()->getParameter(
                cTarmol2GraveScript::RECORD_NAME));
    };
    // The grave on the left border has moved away from it.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(cTarmol2GraveScript::nearBorder(graveOf(i)->pos[0], graveOf(i)->pos[1], graveOf(i)->radius,
                                                     rules->gameAreaMin, rules->gameAreaMax))
            << i;
    // The HUD counts time up in the zombie mode and shows no towers.
    auto* hud = static_cast<cTarmol2HudScriptNativeStruct*>(
        game.getHudScriptComponent()->getEnvironment()->getParameter(cTarmol2HudScript::RECORD_NAME));
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->hudTexts[tarmol2hud::TEXT_LEVEL], nullptr);
    EXPECT_STREQ(hud->hudTexts[tarmol2hud::TEXT_LEVEL]->getText(), "1");
    EXPECT_STREQ(hud->hudTexts[tarmol2hud::TEXT_TOWERS]->getText(), "");
    EXPECT_STREQ(hud->hudTexts[tarmol2hud::TEXT_FLAGS]->getText(), "1");
    EXPECT_STREQ(hud->hudTexts[tarmol2hud::TEXT_TIME]->getText(), "00:00");
    // The grave near the start lies in the corner a short line takes, drawn
    // before the first zombie is out.
    auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
        game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(
            cTarmol2PlayerControlScript::RECORD_NAME));
    ASSERT_NE(player, nullptr);
    auto hold = [&](float cTarmol2PlayerControlScriptNativeStruct::*key, uint32_t passes) {
        for (uint32_t i = 0; i < passes; ++i) {
            rules->paused = 0;
            player->*key = 1.0f;
            run(1);
        }
    };
    hold(&cTarmol2PlayerControlScriptNativeStruct::keyUp, 40);
    hold(&cTarmol2PlayerControlScriptNativeStruct::keyLeft, 70);
    hold(&cTarmol2PlayerControlScriptNativeStruct::keyDown, 60);
    run(5);
    EXPECT_FALSE(graveOf(0)->tainted) << log->all();
    EXPECT_TRUE(graveOf(1)->tainted);
    EXPECT_TRUE(log->contains("Grave cleansed at 600, 115"));
    EXPECT_STREQ(hud->hudTexts[tarmol2hud::TEXT_TIME]->getText(), "00:01");
    EXPECT_NE(std::string(hud->hudTexts[tarmol2hud::TEXT_SCORE]->getText()), "0");
    // The sample graves sleep 2 to 4 s and flash 1.5 s: a zombie is out within 6 s
    // from each grave still tainted.
    const uint32_t before = castle->getNScriptComponent("tarmol2ZombieScript");
    for (uint32_t i = 0; i < 700 && castle->getNScriptComponent("tarmol2ZombieScript") == before; ++i) {
        rules->paused = 0;
        run(1);
    }
    EXPECT_GT(castle->getNScriptComponent("tarmol2ZombieScript"), before) << log->all();
    EXPECT_TRUE(log->contains("A zombie leaves the grave"));
    EXPECT_FALSE(log->contains("A zombie leaves the grave at 600, 115"));

    game.killGame();
    game.shutdown();
    EXPECT_FALSE(log->contains("No free place")) << log->all();
}
