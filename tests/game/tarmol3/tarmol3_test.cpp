#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/baseinit.h"
#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "game/common/tarmolcamera.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol3/tarmol3.h"
#include "game/tarmol3/tarmol3catapultscript.h"
#include "game/tarmol3/tarmol3dragonscript.h"
#include "game/tarmol3/tarmol3gamescript.h"
#include "game/tarmol3/tarmol3giantscript.h"
#include "game/tarmol3/tarmol3monstersprite.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "game/tarmol3/tarmol3towerscript.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/userfolder.h"
#include "kernel/win32/filemanager.h"
#include "main/gameapplication.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "script/scriptsystem.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/sampledatagamefixture.h"
#include "window/windowinit.h"

namespace {

using tGame = cTarmol3GameScriptNativeStruct;
using tPlayer = cTarmol3PlayerControlScriptNativeStruct;
namespace mon = tarmol3monster;

template <typename Record>
Record* recordOf(IScriptComponent* component, const char* name)
{
    return component ? static_cast<Record*>(component->getEnvironment()->getParameter(name)) : nullptr;
}

template <typename Record>
Record* firstOf(cTarmol3& game, const char* script, const char* record)
{
    auto* level = dynamic_cast<cLevel*>(game.getLevel());
    return level && level->getNScriptComponent(script) ? recordOf<Record>(level->getScriptComponent(script, 0), record)
                                                       : nullptr;
}

} // namespace

TEST(Tarmol3LevelPath, TheLoadLevelWordNamesTheLevel)
{
    const std::string longWord(300, 'a');
    struct tCase {
        std::string commandLine;
        const char* path;
    };
    const tCase CASES[] = {
        {"korvane -loadLevel levels/a.klf", "levels/a.klf"},
        {"korvane -loadLevel \"levels/q.klf\" -dbg", "levels/q.klf"},
        {"korvane", "levels/tarmol3/level0.klf"},
        {"korvane -loadLevel ", ""},           // no word: the empty path, never an unwritten buffer
        {"korvane -loadLevel " + longWord, ""}, // too long to take
        {"korvane -loadLevel \"", ""},
    };
    for (const tCase& c : CASES) {
        char path[cTarmol3::LEVEL_PATH_SIZE];
        std::memset(path, 'x', sizeof(path));
        cTarmol3::readLevelPath(c.commandLine.c_str(), path, sizeof(path));
        EXPECT_STREQ(path, c.path) << c.commandLine;
    }
}

TEST(Tarmol3Monsters, HeadingsFallIntoCompassSectorsAndTimeIntoPieces)
{
    const std::pair<float, uint8_t> HEADINGS[] = {
        {0.0f, 0},       {0.3926991f, 0}, {0.4f, 7},  {1.5707964f, 6}, {3.1415927f, 4},
        {4.712389f, 2},  {5.9f, 0},       {-0.1f, mon::NO_DIRECTION}, {NAN, mon::NO_DIRECTION}};
    for (const auto& [rot, direction] : HEADINGS) EXPECT_EQ(mon::compassOf(rot), direction) << rot;
    float pieces[8];
    ASSERT_EQ(mon::splitFrameTime(0.5f, pieces, 8), 3u);
    EXPECT_FLOAT_EQ(pieces[0], 0.2f);
    EXPECT_FLOAT_EQ(pieces[1], 0.2f);
    EXPECT_NEAR(pieces[2], 0.1f, 1e-6f);
}

class Tarmol3OnSampleData : public SampleDataGameFixture {
protected:
    Tarmol3OnSampleData() : SampleDataGameFixture(6) {}
    void SetUp() override
    {
        SampleDataGameFixture::SetUp();
        krvSrand(7);
    }
    void start(cTarmol3& game, const char* commandLine = "korvane -loadLevel levels/tarmol3/level0.klf")
    {
        game.init(commandLine, application->getPerspective(), application->getView());
        run(2); // the scripts' init
        rules = recordOf<tGame>(game.getLevelScriptComponent(), cTarmol3GameScript::RECORD_NAME);
        player = recordOf<tPlayer>(game.getPlayerControlScriptComponent(), cTarmol3PlayerControlScript::RECORD_NAME);
    }
    // Holds one key (the record's field, which the input would write) for a number of passes.
    void hold(float tPlayer::*key, uint32_t passes)
    {
        for (uint32_t i = 0; i < passes; ++i) {
            player->*key = 1.0f;
            run(1);
        }
    }

    tGame* rules = nullptr;
    tPlayer* player = nullptr;
};

TEST_F(Tarmol3OnSampleData, ALevelStartsWithItsFieldPlayerAndServicesAndStopsAgain)
{
    LogScope log;
    {
        cTarmol3 game;
        EXPECT_EQ(tarmol3, &game);
        start(game);
        ASSERT_NE(game.getLevel(), nullptr) << log->all();
        ASSERT_NE(rules, nullptr);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(getKernelFactory(ClassID::CAPTURE_AREA), createCaptureArea);
        EXPECT_EQ(rules->gameAreaMin[0], 138);
        EXPECT_EQ(rules->gameAreaMin[1], 21);
        EXPECT_EQ(rules->gameAreaMax[0], 1261);
        EXPECT_EQ(rules->gameAreaMax[1], 780);
        EXPECT_EQ(rules->whiteFlashTexture, game.getWhiteFlashTexture());
        EXPECT_EQ(rules->playerControlScriptEnvironment, game.getPlayerControlScriptComponent()->getEnvironment());
        EXPECT_EQ(rules->nCastlePixels, 34600u);
        EXPECT_EQ(rules->nLevelPixels, 1123u * 759u - 34600u);
        EXPECT_EQ(rules->nCapturableEntities, 5u); // a catapult, two towers, a dragon, a giant
        EXPECT_FLOAT_EQ(rules->levelTime, 120.0f); // the level's property
        EXPECT_EQ(player->life, 1u);
        EXPECT_FLOAT_EQ(player->initPosition[0], 420.0f);
        EXPECT_FLOAT_EQ(player->initPosition[1], 21.0f);
        EXPECT_FLOAT_EQ(player->objectPos[0], 420.0f);
        EXPECT_EQ(player->gameScriptEnvironment, game.getLevelScriptComponent()->getEnvironment());
        EXPECT_NE(player->destinationCursorObj, nullptr);
        game.shutdown();
        EXPECT_EQ(getKernelFactory(ClassID::CAPTURE_AREA), nullptr);
        EXPECT_EQ(game.getLevel(), nullptr);
    }
    EXPECT_EQ(tarmol3, nullptr);
    EXPECT_EQ(log->count("ASSERT"), 0u) << log->all();
    EXPECT_EQ(log->count("ERR"), 0u) << log->all();
}

TEST_F(Tarmol3OnSampleData, AMissingLevelLogsOneErrorAndShutsDown)
{
    LogScope log;
    cTarmol3 game;
    start(game, "korvane -loadLevel levels/none.klf");
    EXPECT_EQ(game.getLevel(), nullptr);
    EXPECT_EQ(log->count("Level load failed from <levels/none.klf>"), 1u) << log->all();
    run(5);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, PropertiesAreSetByTextAndBadOnesRefused)
{
    LogScope log;
    cTarmol3 game;
    start(game);
    ASSERT_NE(rules, nullptr);
    IScriptEnvironment* environment = game.getLevelScriptComponent()->getEnvironment();
    struct tCase {
        const char* text;
        int32_t answer;
        const char* logged;
    };
    const tCase CASES[] = {
        {"levelTime 30", 1, nullptr},
        {"noSuchThing 1", -1, "Parameter not found with name <noSuchThing>"},
        {"captureArea 5", -1, "The parameter type of <captureArea> is not supported"},
        {"levelTime", -1, nullptr}, // no value: nothing changes
    };
    for (const tCase& c : CASES) {
        EXPECT_EQ(cTarmol3GameScript::setProperty(environment, c.text), c.answer) << c.text;
        if (c.logged) {
            EXPECT_EQ(log->count(c.logged), 1u) << log->all();
        }
    }
    EXPECT_FLOAT_EQ(rules->levelTime, 30.0f);
    EXPECT_EQ(cTarmol3GameScript::setProperty(environment, "backgroundMaterial sets/meadow"), 1);
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    IMaterial* mapped = materials->getMaterial("background_mask", -1.0f);
    ASSERT_NE(mapped, nullptr);
    EXPECT_STREQ(materials->getEntryName(mapped), "sets/meadow_mask");
    materials->releaseMaterial(mapped);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, TheRightKeyWalksTheEdgeInStepsOfFourPixels)
{
    cTarmol3 game;
    start(game);
    ASSERT_NE(player, nullptr);
    const float startX = player->posX;
    for (int i = 0; i < 100; ++i) {
        hold(&tPlayer::keyRight, 1);
        ASSERT_EQ(std::fmod(player->objectPos[0] - 420.0f, 4.0f), 0.0f);
        ASSERT_LE(std::fabs(player->objectPos[0] - player->posX), 4.0f);
        ASSERT_FLOAT_EQ(player->objectPos[1], 21.0f);
    }
    EXPECT_NEAR(player->posX - startX, 110.0f, 2.0f);
    EXPECT_EQ(player->isCapturing, 0);
    // Back left, then off the edge upwards: a capture line starts at once.
    hold(&tPlayer::keyUp, 10);
    EXPECT_EQ(player->isCapturing, 1);
    EXPECT_EQ(player->capturingLinePointArray.count, 1u);
    // Reversing moves the end back along the line without a corner.
    hold(&tPlayer::keyDown, 3);
    EXPECT_EQ(player->capturingLinePointArray.count, 1u);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, ALineAroundTheCastleCapturesItsPixelsAndWins)
{
    LogScope log;
    cTarmol3 game;
    start(game);
    ASSERT_NE(player, nullptr);
    auto* catapult = firstOf<cTarmol3CatapultScriptNativeStruct>(game, cTarmol3CatapultScript::SCRIPT_NAME,
                                                                 cTarmol3CatapultScript::RECORD_NAME);
    ASSERT_NE(catapult, nullptr);
    // Up from (420, 21) past the castle's top at 200, then left to the edge
    // at 138; four times the walking speed keeps the test short.
    player->speed = 440.0f;
    hold(&tPlayer::keyUp, 50);
    ASSERT_EQ(player->isCapturing, 1);
    EXPECT_GT(player->objectPos[1], 200.0f);
    for (int i = 0; i < 120 && !rules->paused; ++i) hold(&tPlayer::keyLeft, 1);
    ASSERT_EQ(rules->paused, 1) << log->all();
    EXPECT_EQ(rules->nCapturedCastlePixels, rules->nCastlePixels);
    // The corner is about 282 x 200 pixels, the castle's 34600 among them.
    EXPECT_GT(rules->nCapturedLevelPixels, 15000u);
    EXPECT_LT(rules->nCapturedLevelPixels, 45000u);
    EXPECT_EQ(log->count("Level won"), 1u);
    // The corner holds the catapult: it picked the nearer tower (330, 650).
    EXPECT_EQ(catapult->state, cTarmol3CatapultScriptNativeStruct::AIMING);
    auto* tower = static_cast<cTarmol3TowerScriptNativeStruct*>(
        catapult->targetEnvironment ? catapult->targetEnvironment->getParameter(cTarmol3TowerScript::RECORD_NAME)
                                    : nullptr);
    ASSERT_NE(tower, nullptr);
    EXPECT_FLOAT_EQ(tower->initPosition[0], 330.0f);
    EXPECT_EQ(tower->isTargeted, 1);
    // The edge now runs round the captured corner.
    EXPECT_GT(rules->captureArea->getNLevelEdgePoint(), 5u);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, TheClockRunsOutAndTheLevelIsLost)
{
    LogScope log;
    cTarmol3 game;
    start(game, "korvane -loadLevel levels/tarmol3/level1.klf");
    ASSERT_NE(rules, nullptr);
    EXPECT_FLOAT_EQ(rules->levelTime, 6.0f);
    // Below 20 seconds the countdown flash runs between 0 and 0.5.
    run(30);
    EXPECT_GT(rules->timeFlashTime, 0.0f);
    EXPECT_LE(rules->timeFlashTime, 0.5f);
    rules->levelTimeRemaining = 0.015f;
    run(1);
    EXPECT_EQ(rules->paused, 0);
    run(1);
    EXPECT_EQ(rules->paused, 1);
    EXPECT_FLOAT_EQ(rules->levelTimeRemaining, 0.0f);
    EXPECT_EQ(log->count("Level lost"), 1u) << log->all();
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, MonstersBounceOffTheEdgeAndStopWhenCaptured)
{
    cTarmol3 game;
    start(game);
    auto* giant = firstOf<cTarmol3GiantScriptNativeStruct>(game, cTarmol3GiantScript::SCRIPT_NAME,
                                                           cTarmol3GiantScript::RECORD_NAME);
    auto* dragon = firstOf<cTarmol3DragonScriptNativeStruct>(game, cTarmol3DragonScript::SCRIPT_NAME,
                                                             cTarmol3DragonScript::RECORD_NAME);
    ASSERT_NE(giant, nullptr);
    ASSERT_NE(dragon, nullptr);
    EXPECT_EQ(giant->nAnimations, 16);
    // Two passes in: the first attack comes 10 to 20 seconds after the start.
    EXPECT_GE(giant->attackTimer, 9.9f);
    EXPECT_LE(giant->attackTimer, 20.0f);
    // A heading lasts 2 to 4 seconds.
    giant->objPos[0] = 700.0f;
    giant->objPos[1] = 400.0f;
    giant->walkTimer = 0.001f;
    cTarmol3GiantScript::walk(giant, 0.01f);
    EXPECT_GE(giant->walkTimer, 2.0f);
    EXPECT_LE(giant->walkTimer, 4.0f);
    EXPECT_EQ(dragon->homingEnabled, 1);

    // Heading straight at the left edge from 10 pixels off it: it turns by
    // 90 to 269 degrees and stays where it is.
    giant->objPos[0] = 148.0f;
    giant->objPos[1] = 400.0f;
    giant->rot = 3.1415927f / 2.0f; // west
    giant->walkTimer = 5.0f;
    cTarmol3GiantScript::walk(giant, 0.1f);
    EXPECT_FLOAT_EQ(giant->objPos[0], 148.0f);
    float turned = giant->rot - 3.1415927f / 2.0f;
    if (turned < 0.0f) turned += 2.0f * 3.1415927f;
    EXPECT_GE(turned, 3.1415927f / 2.0f - 1e-4f);
    EXPECT_LE(turned, 269.0f * 3.1415927f / 180.0f + 1e-4f);

    // Without a line the dragon circles at 20 degrees a second.
    dragon->objPos[0] = 700.0f;
    dragon->objPos[1] = 400.0f;
    dragon->rot = 1.0f;
    dragon->isMovingClockwise = 1;
    cTarmol3DragonScript::fly(dragon, 0.5f);
    EXPECT_NEAR(dragon->rot, 1.0f + 0.5f * 0.34906584f, 1e-4f);
    // While a line is drawn it turns towards the player at 70 degrees a
    // second: heading north (rot 0) with the player to the east, it turns east.
    player->isCapturing = 1;
    player->objectPos[0] = 1000.0f;
    player->objectPos[1] = 400.0f;
    dragon->objPos[0] = 700.0f;
    dragon->objPos[1] = 400.0f;
    dragon->rot = 0.1f;
    cTarmol3DragonScript::fly(dragon, 0.05f);
    EXPECT_NEAR(dragon->rot, 0.1f - 0.05f * 1.2217305f, 1e-4f);
    player->isCapturing = 0;

    // A capture of the piece round the giant stops it for good.
    const Vector4 piece[4] = {Vector4(138, 300, 60, 0), Vector4(300, 300, 60, 0), Vector4(300, 500, 60, 0),
                              Vector4(138, 500, 60, 0)};
    auto* area = dynamic_cast<cTarmolCaptureArea*>(rules->captureArea);
    ASSERT_NE(area, nullptr);
    area->capture(piece, 4);
    ASSERT_GT(area->getCapturedArea(), 0.0f);
    cScriptSystem* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    auto* level = dynamic_cast<cLevel*>(game.getLevel());
    EXPECT_EQ(scripts->callFunction(level->getScriptComponent(cTarmol3GiantScript::SCRIPT_NAME, 0),
                                    "handlePlayerCapture", nullptr),
              1);
    EXPECT_EQ(giant->active, 0);
    const float x = giant->objPos[0], y = giant->objPos[1];
    run(50);
    EXPECT_FLOAT_EQ(giant->objPos[0], x);
    EXPECT_FLOAT_EQ(giant->objPos[1], y);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, TheLineMayNotCrossItselfAndTheEdgeEndsAtItsCorners)
{
    cTarmol3 game;
    start(game);
    ASSERT_NE(player, nullptr);
    player->speed = 440.0f;
    // Left along the bottom edge: the corner at (138, 21) stops the player,
    // since going on would leave the field.
    cTarmol3PlayerControlScript::placePlayer(player, Vector4(150, 21, 60, 0));
    hold(&tPlayer::keyLeft, 20);
    EXPECT_FLOAT_EQ(player->objectPos[0], 138.0f);
    EXPECT_EQ(player->isCapturing, 0);

    // A hook off the edge: up, right, down, then left back across its first
    // leg, which the line may not cross.
    cTarmol3PlayerControlScript::placePlayer(player, Vector4(420, 21, 60, 0));
    hold(&tPlayer::keyUp, 10);
    hold(&tPlayer::keyRight, 10);
    hold(&tPlayer::keyDown, 4);
    ASSERT_EQ(player->isCapturing, 1);
    EXPECT_EQ(player->capturingLinePointArray.count, 3u);
    hold(&tPlayer::keyLeft, 30);
    EXPECT_GT(player->objectPos[0], 420.0f);
    EXPECT_EQ(player->isCapturing, 1);
    EXPECT_EQ(player->playerCapturedState, PLAYER_CAPTURE_WALKING);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, AClickWalksTheShorterWayRoundTheEdge)
{
    cTarmol3 game;
    start(game);
    ASSERT_NE(player, nullptr);
    struct tCase {
        Vector4 click;
        Vector4 corner, target;
    };
    // From (420, 21) on the bottom edge: near the right edge the way runs
    // forward by the bottom right corner, near the left edge's top backward
    // by the bottom left one.
    const tCase CASES[] = {
        {Vector4(1200, 700, 0, 0), Vector4(1261, 21, 60, 0), Vector4(1261, 700, 60, 0)},
        {Vector4(150, 700, 0, 0), Vector4(138, 21, 60, 0), Vector4(138, 700, 60, 0)},
    };
    const auto* path = static_cast<const Vector4*>(player->pathPointArray.data);
    for (const tCase& c : CASES) {
        cTarmol3PlayerControlScript::planClickWalk(player, c.click);
        ASSERT_EQ(player->pathPointArray.count, 2u) << c.click.x;
        EXPECT_EQ(player->currPathPoint, 0u);
        EXPECT_FLOAT_EQ(path[0].x, c.corner.x);
        EXPECT_FLOAT_EQ(path[0].y, c.corner.y);
        EXPECT_FLOAT_EQ(path[1].x, c.target.x);
        EXPECT_FLOAT_EQ(path[1].y, c.target.y);
    }
    // Walked at four times the speed (still 4-pixel steps), the second way
    // ends within 4 pixels of its target.
    player->speed = 440.0f;
    run(240);
    EXPECT_EQ(player->pathPointArray.count, 0u);
    EXPECT_FLOAT_EQ(player->objectPos[0], 138.0f);
    EXPECT_NEAR(player->objectPos[1], 700.0f, 4.0f);
    EXPECT_EQ(player->isCapturing, 0);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, TowersShootOnlyAtALineAndCatapultsShootTowers)
{
    cTarmol3 game;
    start(game);
    auto* level = dynamic_cast<cLevel*>(game.getLevel());
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->getNScriptComponent(cTarmol3TowerScript::SCRIPT_NAME), 2u);
    auto* tower = recordOf<cTarmol3TowerScriptNativeStruct>(
        level->getScriptComponent(cTarmol3TowerScript::SCRIPT_NAME, 0), cTarmol3TowerScript::RECORD_NAME);
    ASSERT_NE(tower, nullptr);
    EXPECT_FLOAT_EQ(tower->initPosition[0], 1050.0f);
    rules->paused = 1; // the scripts' own steps stand still; the test steps the tower

    // No line: a timer about to run out is drawn again, and nothing is fired.
    tower->shootingTimer = 0.1f;
    cTarmol3TowerScript::stepTower(tower, 0.01f);
    rules->paused = 0;
    cTarmol3TowerScript::stepTower(tower, 0.01f);
    EXPECT_EQ(tower->bulletObject, nullptr);
    // While a line is drawn it fires at the player.
    player->isCapturing = 1;
    tower->shootingTimer = 0.005f;
    cTarmol3TowerScript::stepTower(tower, 0.01f);
    ASSERT_NE(tower->bulletObject, nullptr);
    EXPECT_GE(tower->shootingTimer, 0.0f);
    const float dx = player->objectPos[0] - 1050.0f, dy = player->objectPos[1] - 300.0f;
    EXPECT_NEAR(std::cos(tower->bulletRot), dx / std::sqrt(dx * dx + dy * dy), 1e-4f);
    // The bullet is gone once it comes within 4 pixels of the edge.
    tower->bulletPos[0] = 1255.0f;
    tower->bulletPos[1] = 300.0f;
    tower->bulletRot = 0.0f;
    cTarmol3TowerScript::stepTower(tower, 0.01f);
    EXPECT_EQ(tower->bulletObject, nullptr);
    player->isCapturing = 0;

    // A catapult with a tower 200 pixels straight ahead fires in its first
    // aiming step; the bullet arrives after one second.
    auto* catapult = firstOf<cTarmol3CatapultScriptNativeStruct>(game, cTarmol3CatapultScript::SCRIPT_NAME,
                                                                 cTarmol3CatapultScript::RECORD_NAME);
    ASSERT_NE(catapult, nullptr);
    tower->initPosition[0] = catapult->initPosition[0];
    tower->initPosition[1] = catapult->initPosition[1] + 200.0f;
    catapult->objRot = 0.0f;
    catapult->state = cTarmol3CatapultScriptNativeStruct::AIMING;
    catapult->targetEnvironment = level->getScriptComponent(cTarmol3TowerScript::SCRIPT_NAME, 0)->getEnvironment();
    cTarmol3CatapultScript::stepCatapult(catapult, 0.01f);
    ASSERT_EQ(catapult->state, cTarmol3CatapultScriptNativeStruct::BULLET_FLYING);
    EXPECT_NE(catapult->bulletObject, nullptr);
    for (int i = 0; i < 99; ++i) cTarmol3CatapultScript::stepCatapult(catapult, 0.01f);
    EXPECT_EQ(tower->active, 1);
    cTarmol3CatapultScript::stepCatapult(catapult, 0.011f);
    cTarmol3CatapultScript::stepCatapult(catapult, 0.01f);
    EXPECT_EQ(tower->active, 0);
    EXPECT_EQ(catapult->state, cTarmol3CatapultScriptNativeStruct::DONE);
    EXPECT_EQ(catapult->bulletObject, nullptr);
    cTarmol3TowerScript::stepTower(tower, 0.01f);
    EXPECT_EQ(tower->lastActive, 0); // hidden on its next step
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, AtAnInnerCornerThePlayerWaitsBeforeItLeavesTheEdge)
{
    cTarmol3 game;
    start(game);
    ASSERT_NE(player, nullptr);
    // Capture a piece off the left side: the edge then turns at (300, 300).
    const Vector4 piece[4] = {Vector4(138, 300, 60, 0), Vector4(300, 300, 60, 0), Vector4(300, 500, 60, 0),
                              Vector4(138, 500, 60, 0)};
    rules->captureArea->capture(piece, 4);
    ASSERT_GT(rules->captureArea->getCapturedArea(), 0.0f);
    cTarmol3PlayerControlScript::placePlayer(player, Vector4(200, 300, 60, 0));
    uint32_t waited = 0;
    for (int i = 0; i < 150 && !player->isCapturing; ++i) {
        hold(&tPlayer::keyRight, 1);
        if (player->objectPos[0] == 300.0f && !player->isCapturing) ++waited;
    }
    ASSERT_EQ(player->isCapturing, 1);
    // 0.15 s at 100 passes a second, after the passes in which the walk
    // gathers its next 4-pixel step.
    EXPECT_GE(waited, 15u);
    EXPECT_LE(waited, 22u);
    const auto* line = static_cast<const Vector4*>(player->capturingLinePointArray.data);
    EXPECT_FLOAT_EQ(line[0].x, 300.0f);
    EXPECT_FLOAT_EQ(line[0].y, 300.0f);
    game.shutdown();
}

TEST_F(Tarmol3OnSampleData, ADeathSendsThePlayerBackAndItsLastLifeLosesTheLevel)
{
    LogScope log;
    cTarmol3 game;
    start(game);
    ASSERT_NE(player, nullptr);
    hold(&tPlayer::keyUp, 20);
    ASSERT_EQ(player->isCapturing, 1);
    player->life = 2;
    player->collidedWithEnemy = 1;
    run(70); // sixteen frames of 0.04 s
    EXPECT_EQ(player->collidedWithEnemy, 0);
    EXPECT_EQ(player->life, 1u);
    EXPECT_EQ(rules->playerHasLostALife, 1);
    EXPECT_FLOAT_EQ(player->objectPos[0], 420.0f);
    EXPECT_FLOAT_EQ(player->objectPos[1], 21.0f);
    EXPECT_EQ(player->isCapturing, 0);
    EXPECT_GT(player->playerInvulnerableAfterDieTime, 1.0f);
    EXPECT_LE(player->playerInvulnerableAfterDieTime, 2.0f);
    EXPECT_EQ(rules->paused, 0);
    player->collidedWithEnemy = 1;
    run(70);
    EXPECT_EQ(player->life, 0u);
    EXPECT_EQ(rules->paused, 1);
    EXPECT_EQ(log->count("Level lost"), 1u);
    game.shutdown();
}
