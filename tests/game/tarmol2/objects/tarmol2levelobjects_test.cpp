/*
 * Plays one level of the sample data from load to win, with the whole game running in the test
 * process. Simulated key presses draw a capturing line, the capture sets off the catapult, and its
 * stone brings down the last tower, which opens the win dialog. The test follows this through the
 * live script records of the rules, the player, the HUD and the level objects. The log is captured
 * throughout and searched for unexpected faults once the game is gone.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include "base/baseinit.h"
#include "base/resource/fileshader.h"
#include "game/common/tarmolcapturearea.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2backgroundgeometry.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "game/tarmol2/menu/tarmol2menuscript.h"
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
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/sampledatagamefixture.h"
#include "window/windowinit.h"
#include "game/tarmol2/objects/tarmol2ballistascript.h"
#include "game/tarmol2/objects/tarmol2batcavescript.h"
#include "game/tarmol2/objects/tarmol2catapultscript.h"
#include "game/tarmol2/objects/tarmol2gatedarkscript.h"
#include "game/tarmol2/objects/tarmol2levelobjects.h"
#include "game/tarmol2/objects/tarmol2lomratscript.h"
#include "game/tarmol2/objects/tarmol2magicorbscript.h"
#include "game/tarmol2/objects/tarmol2towerdarkscript.h"
#include "base/level/level.h"
#include "implementation/kernel/helpers.h"
#include "script/scriptsystem.h"
#include <vector>

namespace {

// The castle game in process on the sample level of the level objects, on a
// fixed 10 ms clock.
class Tarmol2LevelObjectsOnSampleData : public SampleDataGameFixture {
protected:
    Tarmol2LevelObjectsOnSampleData() : SampleDataGameFixture(5) {}
    void SetUp() override
    {
        SampleDataGameFixture::SetUp();
        // A fixed seed makes the random draws repeat from run to run. It is set after the base
        // set-up, so draws made there cannot shift the sequence.
        krvSrand(7);
    }
    // Gives the live record inside the component's environment, not a snapshot, so a pointer
    // fetched once shows later changes. Null comes back for a null level or a missing component.
    // The cast from the untyped parameter is unchecked: Record has to be the type stored under
    // that name.
    template <typename Record>
    static Record* recordOf(cLevel* level, const char* script, const char* name, uint32_t index = 0)
    {
        IScriptComponent* c = level ? level->getScriptComponent(script, index) : nullptr;
        return c ? static_cast<Record*>(c->getEnvironment()->getParameter(name)) : nullptr;
    }
};

// Log lines that report a fault, leaving out what this level brings by
// design: the scripts of the creatures that the gate and the cave make (they
// come with the creatures), the level's place outside the game's level
// tables, and the win sequence's check on objects that keep no "active".
std::vector<std::string> faults(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        // A last line without a newline runs to the end of the log; start then lands one past the
        // size and ends the loop.
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        // One match here excuses the whole line, even if it also holds a fault marker. The
        // assertion exemption is narrow: the line must begin with "ASSERT FAILED" and name that
        // one source file, so assertions from elsewhere still count.
        const bool expected =
            line.find("tarmol2GateOpeningScript") != std::string::npos ||
            line.find("tarmol2BloodBatScript") != std::string::npos ||
            (line.find("ASSERT FAILED") == 0 && line.find(" game/tarmol2/tarmol2.cpp:") != std::string::npos) ||
            line.find("getParameterSize(\"active\")") != std::string::npos;
        // "ERR" counts only at the start of a line, the other markers anywhere in it.
        if (!expected && (line.find("ASSERT") != std::string::npos || line.find("ERR") == 0 ||
                          line.find("not found") != std::string::npos || line.find("Failed") != std::string::npos))
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST_F(Tarmol2LevelObjectsOnSampleData, EveryObjectLoadsAndTheCatapultsShotWinsTheLevel)
{
    // Declared outside the game's block, so that it also catches what the game logs while shutting
    // down and being destroyed.
    LogScope log;
    {
        cTarmol2 game;
        game.init("korvane -loadLevel levels/sample/castle_objects.klf", application->getPerspective(),
                  application->getView());
        auto* level = dynamic_cast<cLevel*>(game.getLevel());
        ASSERT_NE(level, nullptr) << log->all();
        run(3);
        const std::pair<const char*, uint32_t> counts[] = {
            {cTarmol2TowerDarkScript::SCRIPT_NAME, 1}, {cTarmol2BallistaScript::SCRIPT_NAME, 1},
            {cTarmol2CatapultScript::SCRIPT_NAME, 1},  {cTarmol2LomratScript::SCRIPT_NAME, 3}, // with its replicas
            {cTarmol2MagicOrbScript::SCRIPT_NAME, 1},  {cTarmol2GateDarkScript::SCRIPT_NAME, 1},
            {cTarmol2BatcaveScript::SCRIPT_NAME, 1},
        };
        for (const auto& [script, n] : counts) EXPECT_EQ(level->getNScriptComponent(script), n) << script;
        auto* rules = static_cast<cTarmol2GameScriptNativeStruct*>(
            game.getLevelScriptComponent()->getEnvironment()->getParameter(cTarmol2GameScript::RECORD_NAME));
        auto* player = static_cast<cTarmol2PlayerControlScriptNativeStruct*>(
            game.getPlayerControlScriptComponent()->getEnvironment()->getParameter(
                cTarmol2PlayerControlScript::RECORD_NAME));
        auto* hud = static_cast<cTarmol2HudScriptNativeStruct*>(
            game.getHudScriptComponent()->getEnvironment()->getParameter(cTarmol2HudScript::RECORD_NAME));
        // The records are read without further checks from here on, so a missing one must end the
        // test.
        ASSERT_TRUE(rules && player && hud);
        EXPECT_EQ(rules->numActiveTowers, 1u);
        EXPECT_GE(rules->nCapturableEntityScriptComponents, 7u);
        auto* tower = recordOf<cTarmol2TowerDarkScriptNativeStruct>(level, cTarmol2TowerDarkScript::SCRIPT_NAME,
                                                                    cTarmol2TowerDarkScript::RECORD_NAME);
        auto* catapult = recordOf<cTarmol2CatapultScriptNativeStruct>(level, cTarmol2CatapultScript::SCRIPT_NAME,
                                                                      cTarmol2CatapultScript::RECORD_NAME);
        auto* gate = recordOf<cTarmol2GateDarkScriptNativeStruct>(level, cTarmol2GateDarkScript::SCRIPT_NAME,
                                                                  cTarmol2GateDarkScript::RECORD_NAME);
        auto* cave = recordOf<cTarmol2BatcaveScriptNativeStruct>(level, cTarmol2BatcaveScript::SCRIPT_NAME,
                                                                 cTarmol2BatcaveScript::RECORD_NAME);
        ASSERT_TRUE(tower && catapult && gate && cave);
        // The starting point for the end of the test, where the same field has to read 0.
        EXPECT_EQ(tower->active, 1);
        EXPECT_NE(tower->bulletObject, nullptr);
        EXPECT_NE(gate->triggerObj, nullptr); // its key "key.000"
        EXPECT_EQ(gate->isGateClosed, 1);
        EXPECT_EQ(cave->directionId, 2);
        // The gate stands in the way of a move through it.
        IScriptComponent* gateComponent = level->getScriptComponent(cTarmol2GateDarkScript::SCRIPT_NAME, 0);
        auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
        // The move is passed as text: straight along y from 560 to 600 at x 700.
        EXPECT_EQ(scripts->callFunction(gateComponent, "isGateInTheWay", "700, 560, 700, 600, isMoved=1"), 1);

        // A line off the edge round the flag and the catapult's trigger.
        auto hold = [&](float cTarmol2PlayerControlScriptNativeStruct::*key, uint32_t passes) {
            for (uint32_t i = 0; i < passes; ++i) {
                player->*key = 1.0f;
                run(1);
            }
        };
        // Three sides of the outline; the level's edge closes it. Down gets 20 passes more than
        // up, so at equal speed the line is back at its starting height before the presses run
        // out.
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyUp, 40);
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyLeft, 70);
        hold(&cTarmol2PlayerControlScriptNativeStruct::keyDown, 60);
        EXPECT_EQ(player->isCapturing, 0);
        // Together with the ended capture this shows that the line closed round the flag, and did
        // not merely break off.
        EXPECT_EQ(rules->numRemainingLevelFlags, 0u);
        // Only leaving the waiting state is checked, as the catapult may already be in any later
        // one.
        EXPECT_NE(catapult->state, cTarmol2CatapultScriptNativeStruct::STATE_WAITING);
        EXPECT_EQ(rules->catapultsUsed, true);
        // The tower still stands, so the level goes on until the stone arrives.
        EXPECT_NE(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_WIN);
        // Stops at the win or after 1500 passes, which is 15 seconds on the 10 ms clock. If the
        // stone never arrives, the checks below fail instead of the test hanging.
        for (uint32_t i = 0; i < 1500 && hud->dialogType != cTarmol2HudScriptNativeStruct::DIALOG_WIN; ++i) run(1);
        EXPECT_EQ(tower->active, 0);
        EXPECT_EQ(catapult->state, cTarmol2CatapultScriptNativeStruct::STATE_DONE);
        EXPECT_EQ(rules->numActiveTowers, 0u);
        EXPECT_EQ(hud->dialogType, cTarmol2HudScriptNativeStruct::DIALOG_WIN) << log->all();
        // The record pointers belong to the running game and must not be used after this.
        game.shutdown();
    }
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // offending lines.
    EXPECT_EQ(faults(log->all()), std::vector<std::string>{}) << log->all();
}
