// The defended sample levels played in process on a fixed clock: every tower,
// gate and creature loads and acts, a line is lost to a creature, and the
// level is won by keys on another run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "base/baseinit.h"
#include "base/level/level.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/creatures/tarmol2bloodbatscript.h"
#include "game/tarmol2/creatures/tarmol2dragonblackscript.h"
#include "game/tarmol2/creatures/tarmol2dragongreenscript.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/objects/tarmol2gatescript.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "game/tarmol2/creatures/tarmol2patrolscript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/tarmol2/objects/tarmol2towerscript.h"
#include "game/tarmol2/creatures/tarmol2zombiescript.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/win32/filemanager.h"
#include "main/gameapplication.h"
#include "script/scriptsystem.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/sampledatagamefixture.h"
#include "window/windowinit.h"

namespace {

// init gets a whole command line and opens the level named after -loadLevel itself, which is why
// the tests can ask for getLevel straight afterwards.
constexpr const char* GREEN = "korvane -loadLevel levels/green_blt/13/green_level_13.klf";
constexpr const char* ORC = "korvane -loadLevel levels/orc_blt/01/orc_level_01.klf";

// Adds access to the records of a running game, by script name for placed objects and through the
// game's own components for player and rules. The records belong to the script environments, so
// the tests read them only before game.shutdown().
class Tarmol2DefendedLevel : public SampleDataGameFixture {
protected:
    Tarmol2DefendedLevel() : SampleDataGameFixture(5) {}
    // Gives null when there is no level or no such component, so the tests assert on the result
    // first. The cast is unchecked: Record has to be the type that the record name stands for.
    template <typename Record>
    Record* recordOf(cTarmol2& game, const char* script, const char* record, uint32_t index = 0)
    {
        auto* level = dynamic_cast<cLevel*>(game.getLevel());
        IScriptComponent* component = level ? level->getScriptComponent(script, index) : nullptr;
        return component ? static_cast<Record*>(component->getEnvironment()->getParameter(record)) : nullptr;
    }
    cTarmol2PlayerControlScriptNativeStruct* playerOf(cTarmol2& game)
    {
        // Nothing is checked on the way to the record, so a test asserts that the level was loaded
        // before it calls this.
        return static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(
                cTarmol2PlayerControlScript::RECORD_NAME));
    }
    cTarmol2GameScriptNativeStruct* rulesOf(cTarmol2& game)
    {
        // Needs a loaded level, just as playerOf does.
        return static_cast<cTarmol2GameScriptNativeStruct*>(
            game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
    }
    // Keys are written each pass while held, as the input component does.
    void hold(cTarmol2PlayerControlScriptNativeStruct* player, float cTarmol2PlayerControlScriptNativeStruct::*key,
              uint32_t passes, bool untilOnEdge = false)
    {
        for (uint32_t i = 0; i < passes; ++i) {
            // key is a pointer to a member, so the same loop can hold any of the player's
            // direction keys.
            player->*key = 1.0f;
            run(1);
            // isCapturing falls to 0 when the line closes on an edge, and stopping there keeps the
            // key from leading the player on. The test comes after a pass, so a line must already
            // be under way. If the edge is not reached the loop just runs out, and the caller has
            // to check isCapturing.
            if (untilOnEdge && !player->isCapturing) return;
        }
    }

};

TEST_F(Tarmol2DefendedLevel, EveryDefenderLoadsAndActs)
{
    LogScope log;
    cTarmol2 game;
    game.init(GREEN, application->getPerspective(), application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    // A fixed seed makes the creatures' random choices repeat, so the positions checked below do
    // not change from run to run.
    krvSrand(3);
    // Records start out zeroed; these passes let the scripts find their objects and fill them in
    // before anything is read.
    run(2);
    auto* rules = rulesOf(game);
    EXPECT_EQ(rules->currTerritory, 1);
    EXPECT_EQ(rules->numActiveTowers, 1u);
    EXPECT_EQ(rules->nZombies, 1u);
    auto* tower =
        recordOf<cTarmol2TowerScriptNativeStruct>(game, "tarmol2TowerScript", cTarmol2TowerScript::RECORD_NAME);
    auto* gate = recordOf<cTarmol2GateScriptNativeStruct>(game, "tarmol2GateScript", cTarmol2GateScript::RECORD_NAME);
    auto* bat = recordOf<cTarmol2BloodBatScriptNativeStruct>(game, "tarmol2BloodBatScript",
                                                             cTarmol2BloodBatScript::RECORD_NAME);
    auto* patrol =
        recordOf<cTarmol2PatrolScriptNativeStruct>(game, "tarmol2PatrolScript", cTarmol2PatrolScript::RECORD_NAME);
    auto* zombie =
        recordOf<cTarmol2ZombieScriptNativeStruct>(game, "tarmol2ZombieScript", cTarmol2ZombieScript::RECORD_NAME);
    auto* green = recordOf<cTarmol2DragonGreenScriptNativeStruct>(game, "tarmol2DragonGreenScript",
                                                                  cTarmol2DragonGreenScript::RECORD_NAME);
    // The bone dragon's record is viewed through the green dragon's type. Only the pointer is
    // tested here; reading members through it would need both records to have the same layout.
    auto* bone = recordOf<cTarmol2DragonGreenScriptNativeStruct>(game, "tarmol2DragonBoneScript",
                                                                 "cTarmol2DragonBoneScriptNativeStruct");
    ASSERT_TRUE(tower && gate && bat && patrol && zombie && green && bone) << log->all();
    // Placed where the level file puts them.
    EXPECT_FLOAT_EQ(tower->initPosition[0], 480.0f);
    EXPECT_FLOAT_EQ(tower->initPosition[2], 40.0f);
    // The settings files were read: Easy halves the speeds.
    EXPECT_FLOAT_EQ(bat->speed, 50.0f);
    EXPECT_FLOAT_EQ(zombie->rotationSpeed, 1.0f);
    EXPECT_FLOAT_EQ(tower->bulletSpeed, 30.0f);
    // The gate found its key and its model's size: 128 x 80 blocks 70 x 14.
    EXPECT_NE(gate->triggerObj, nullptr);
    EXPECT_FLOAT_EQ(gate->triggerPosition[0], 600.0f);
    ASSERT_NE(gate->gateBoundaries, nullptr);
    // Half of 70 is 35 and half of 14 is 7, so 265 + 35 and 457 - 7 put the gate's middle at (300,
    // 450), the point the blocked step in the winning test leads to.
    EXPECT_FLOAT_EQ(gate->gateBoundaries[0].x, 265.0f);
    EXPECT_FLOAT_EQ(gate->gateBoundaries[2].y, 457.0f);
    EXPECT_NE(patrol->nextWaypoint, nullptr);
    // Copied by value, because the scripts update the records in place during the passes that
    // follow.
    const float zombieX = zombie->objectPos[0], zombieY = zombie->objectPos[1];
    const float greenX = green->objectPos[0];
    run(100);
    // The bat is on the edge, the others have moved.
    EXPECT_FLOAT_EQ(bat->objectPos[0], 28.0f);
    EXPECT_GT(bat->objectPos[1], 96.0f + 40.0f);
    // The distances in x and y are added up, so the check holds whichever way the zombie walked.
    EXPECT_GT(std::abs(zombie->objectPos[0] - zombieX) + std::abs(zombie->objectPos[1] - zombieY), 10.0f);
    EXPECT_NE(green->objectPos[0], greenX);
    EXPECT_GT(patrol->objectPos[0], 830.0f);
    game.shutdown();
    // The log is read after shutdown, so complaints made while the level is taken down count as
    // well.
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
    EXPECT_FALSE(log->contains("not found")) << log->all();
    EXPECT_FALSE(log->contains("Failed")) << log->all();
}

// A line straight up from the start runs into the zombie waiting there.
TEST_F(Tarmol2DefendedLevel, ALineDrawnIntoTheZombieCostsALife)
{
    LogScope log;
    cTarmol2 game;
    game.init(GREEN, application->getPerspective(), application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    krvSrand(3);
    run(2);
    auto* player = playerOf(game);
    const uint32_t lives = player->life;
    // The loop ends in the pass where the zombie is hit; 700 is only a limit in case the line
    // never meets it, and the check below tells the two apart.
    for (uint32_t i = 0; i < 700 && !player->collidedWithEnemy; ++i) {
        player->keyUp = 1.0f;
        run(1);
    }
    EXPECT_EQ(player->collidedWithEnemy, 1);
    EXPECT_TRUE(log->contains("Zombie hit the player")) << log->all();
    // The collision flag is read at once, but the lost life and the return to the edge only after
    // 150 more passes, which leave the player script time to finish what the hit began.
    run(150);
    EXPECT_EQ(player->life, lives - 1);
    EXPECT_EQ(player->isCapturing, 0);
    EXPECT_FLOAT_EQ(player->alignedPos[1], 96.0f); // back where the line began
    game.shutdown();
}

// One capture round the corner by the start takes the flag, the tower and the
// gate's key: the gate opens and the level is won.
TEST_F(Tarmol2DefendedLevel, OneCaptureTakesFlagTowerAndKeyTheGateOpensAndTheLevelIsWon)
{
    LogScope log;
    cTarmol2 game;
    game.init(GREEN, application->getPerspective(), application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    krvSrand(3);
    run(2);
    auto* rules = rulesOf(game);
    auto* player = playerOf(game);
    auto* tower =
        recordOf<cTarmol2TowerScriptNativeStruct>(game, "tarmol2TowerScript", cTarmol2TowerScript::RECORD_NAME);
    auto* gate = recordOf<cTarmol2GateScriptNativeStruct>(game, "tarmol2GateScript", cTarmol2GateScript::RECORD_NAME);
    auto* hud = static_cast<cTarmol2HudScriptNativeStruct*>(
        game.getHudScriptComponent()->getEnvironment()->getParameter(cTarmol2HudScript::RECORD_NAME));
    ASSERT_TRUE(tower && gate && hud);
    // Movers ask the gate through the script system; closed, it blocks a step into it.
    auto* level = dynamic_cast<cLevel*>(game.getLevel());
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    IScriptComponent* gateComponent = level->getScriptComponent("tarmol2GateScript", 0);
    // The step goes from y 430 to 450. The gate blocks 14 around 450, so from 443, and a mover of
    // radius 13 touches it from 443 - 13 = 430 onwards: this step starts at the limit and ends in
    // the middle.
    const char* intoGate = "300.0, 430.0, 300.0, 450.0, isMoved=1, radius=13.0";
    EXPECT_EQ(scripts->callFunction(gateComponent, "isGateInTheWay", intoGate), 1);
    // Up, left and down again closes a loop round the corner. The lengths go with the seed: with
    // others the line could miss the tower or the key, or meet a creature, which the check for 5
    // lives would show.
    hold(player, &cTarmol2PlayerControlScriptNativeStruct::keyUp, 100);
    hold(player, &cTarmol2PlayerControlScriptNativeStruct::keyLeft, 200);
    hold(player, &cTarmol2PlayerControlScriptNativeStruct::keyDown, 200, true);
    EXPECT_EQ(player->isCapturing, 0);
    EXPECT_EQ(player->life, 5u) << log->all();
    EXPECT_EQ(tower->active, 0);
    EXPECT_EQ(rules->numActiveTowers, 0u);
    EXPECT_EQ(rules->numRemainingLevelFlags, 0u);
    EXPECT_EQ(gate->isGateClosed, 1); // the key is still on its way
    // The wait has a limit, so a key that never arrives makes the next check fail instead of
    // hanging the test.
    for (uint32_t i = 0; i < 300 && gate->isGateClosed; ++i) run(1);
    EXPECT_EQ(gate->isGateClosed, 0);
    // The same question now gets -1, a real answer of no; 0 is what a script returns for a
    // function it does not know, as the registration test checks.
    EXPECT_EQ(scripts->callFunction(gateComponent, "isGateInTheWay", intoGate), -1);
    // The win dialog is waited for separately, since it does not have to appear in the pass that
    // opens the gate.
    for (uint32_t i = 0; i < 600 && hud->dialogType != cTarmol2HudScriptNativeStruct::DIALOG_WIN; ++i) run(1);
    EXPECT_EQ(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_WIN);
    game.shutdown();
    // The win's clearing of the field asks every capturable object for a
    // one-byte "active"; a gate has none, and that check is all that is logged.
    EXPECT_EQ(log->count("ASSERT"), log->count("ASSERT env->getParameterSize(\"active\") == sizeof(int8_t)"))
        << log->all();
}

TEST_F(Tarmol2DefendedLevel, TheOrcLevelsTowerGateAndDragonsLoad)
{
    LogScope log;
    cTarmol2 game;
    game.init(ORC, application->getPerspective(), application->getView());
    ASSERT_NE(game.getLevel(), nullptr) << log->all();
    run(2);
    auto* tower =
        recordOf<cTarmol2TowerScriptNativeStruct>(game, "tarmol2TowerScript", cTarmol2TowerScript::RECORD_NAME);
    auto* gate = recordOf<cTarmol2GateScriptNativeStruct>(game, "tarmol2GateScript", cTarmol2GateScript::RECORD_NAME);
    auto* black = recordOf<cTarmol2DragonBlackScriptNativeStruct>(game, "tarmol2DragonBlackScript",
                                                                  cTarmol2DragonBlackScript::RECORD_NAME);
    ASSERT_TRUE(tower && gate && black) << log->all();
    // The flag tells this tower from the one in the green level, whose script and record are the
    // same; isOrcGate below does so for the gate.
    EXPECT_TRUE(tower->isOrcTower);
    EXPECT_NE(tower->bulletObject, nullptr);
    EXPECT_EQ(gate->isOrcGate, 1);
    EXPECT_NE(gate->flagObjects[0], nullptr);
    EXPECT_NE(gate->flagObjects[1], nullptr);
    for (IObject* fireball : black->fireballObjects) EXPECT_NE(fireball, nullptr);
    // The first volley comes after three seconds.
    run(310);
    // Either sign of a volley is enough, a fireball in flight or a timer above 2, so the test does
    // not depend on the exact pass in which the dragon shoots.
    EXPECT_TRUE(black->fireballActive[0] || black->fireballActive[1] || black->fireballActive[2] ||
                black->shootingTimer > 2.0f);
    game.shutdown();
    // No ASSERT is allowed at all here: the level is not won, so the clearing of the field that
    // makes the gate log one does not take place.
    EXPECT_FALSE(log->contains("ASSERT")) << log->all();
    EXPECT_FALSE(log->contains("not found")) << log->all();
}

} // namespace
