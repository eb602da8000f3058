/*
 * Steps the cut scene script over a HUD record with two labels and checks the camera cuts, the
 * white flash, the trophy texts, the ambient sound and the way a key ends the scene. The script
 * keeps its state in the record s, which lives in the environment, so the tests start the scene by
 * setting s->running and then call step() with 0.1 second on the timer. A key reaches the record
 * through the input component and is acted on in the following step.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescriptinputcomponent.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/hud/brevoldtrackhudloader.h"
#include "game/brevoldtrack/race/brevoldtrackpause.h"
#include "game/brevoldtrack/effectfixture.h"

using namespace effecttest;

namespace {

using tScript = cBrevoldTrackCutSceneScript;
using tLabel = cBrevoldTrackHudLoader::tLabel;

// A cut scene over a HUD with its two labels; its cameras are not in any
// container, so every pass cuts to the next one.
class BrevoldTrackCutScene : public EffectFixture {
protected:
    BrevoldTrackCutScene()
    {
        setKernelService(ClassID::SOUND, &sound);
        labels[0].name = "pressanykey";
        labels[1].name = "trophy_time";
        hudEnvironment = recordEnvironment("cBrevoldTrackHudScriptNativeStruct");
        auto* hud = static_cast<cBrevoldTrackHudScriptNativeStruct*>(
            hudEnvironment->getParameter("cBrevoldTrackHudScriptNativeStruct"));
        // The HUD record points at the fixture's own array, so whatever the script writes can be
        // read straight from labels.
        hud->labels = labels;
        hud->nLabel = 2;
        environment = script().createEnvironment();
        s = cBrevoldTrackCutSceneScriptNativeStruct::of(environment);
        s->hudEnvironment = hudEnvironment;
        s->pauseNode = &pause;
        std::strcpy(s->ambientSoundName, "amb_cityday");
        std::strcpy(s->bronzeTrophyText, "Bronze time: 1:10:00");
        std::strcpy(s->silverTrophyText, "Silver time: 1:05:00");
        std::strcpy(s->goldTrophyText, "Gold time: 1:00:00");
        timer.step = 0.1f;
    }
    ~BrevoldTrackCutScene() override
    {
        // exit() needs the record, so it runs before the environment that holds it is destroyed.
        script().exit(environment);
        script().destroyEnvironment(environment);
    }
    void cameras(uint32_t n)
    {
        s->nCamera = n;
        s->cameraNames = static_cast<char**>(std::calloc(n, sizeof(char*)));
        for (uint32_t i = 0; i < n; ++i) s->cameraNames[i] = strdup(("cut" + std::to_string(i)).c_str());
    }
    tScript& script() { return *static_cast<tScript*>(resource.getScript()); }
    void step() { script().step(environment); }
    float flash() const { return tScript::flashStrength(s); }

    racetest::cRecordingSound sound;
    cBrevoldTrackPause pause;
    tLabel labels[2];
    IScriptEnvironment* hudEnvironment = nullptr;
    cBrevoldTrackCutSceneScriptResource resource;
    IScriptEnvironment* environment = nullptr;
    tBrevoldTrackCutSceneRecord* s = nullptr;
};

TEST_F(BrevoldTrackCutScene, EachCutFlashesAndShowsTheTrophyTimesInTurn)
{
    cameras(2);
    script().init(environment);
    EXPECT_EQ(labels[0].visible, 0);
    EXPECT_EQ(labels[1].visible, 0);
    pause.setRequest(1);
    s->running = 1;
    step();
    EXPECT_EQ(labels[0].value, tScript::PRESS_ANY_KEY);
    EXPECT_EQ(labels[0].visible, 1);
    EXPECT_EQ(labels[1].value, "Bronze time: 1:10:00");
    EXPECT_FLOAT_EQ(flash(), 1.0f); // the cut
    std::vector<std::string> shown;
    // The texts repeat every three cuts whatever the number of cameras: with two cameras, the
    // fourth cut is back at bronze.
    for (int i = 0; i < 3; ++i) {
        step();
        shown.push_back(labels[1].value);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Silver time: 1:05:00", "Gold time: 1:00:00", "Bronze time: 1:10:00"}));
    EXPECT_EQ(sound.instances.size(), 1u);
    EXPECT_EQ(sound.instances[0]->cue, "amb_cityday");
    EXPECT_EQ(sound.instances[0]->plays, 1);

    // Any key ends it: the flash covers the switch and the race goes on.
    s->inputComponent->handleKeyevent(28, 1);
    // The event only stores the code; the scene keeps running until the next step reads it and
    // sets it back to 0.
    EXPECT_EQ(s->keyPressed, 28);
    step();
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(s->keyPressed, 0);
    EXPECT_EQ(pause.getRequest(), 0);
    EXPECT_EQ(labels[1].value, "");
    EXPECT_FLOAT_EQ(flash(), 1.0f);
    step(); // the stop: a flash of 1 takes this pass as 0.01 s
    EXPECT_NEAR(flash(), 0.98f, 1e-5f);
    EXPECT_EQ(labels[0].visible, 0);
    // The flash fades by 2 per second: 0.01 s took off 0.02, and each pass of 0.1 s takes off 0.2.
    // From 0.98 it goes to 0.78, 0.58, 0.38 and 0.18, and the fifth pass is clamped at 0.
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(flash(), 0.0f);
    step();
    EXPECT_EQ(s->lastRunning, 0); // the flash is gone: the plane leaves the view
}

TEST_F(BrevoldTrackCutScene, WithoutCamerasTheStartIsUndoneAtOnce)
{
    script().init(environment);
    pause.setRequest(1);
    s->running = 1;
    step();
    EXPECT_EQ(s->running, 0);
    EXPECT_EQ(pause.getRequest(), 0);
    // Here the pass counts with its full 0.1 s: 1 - 2 x 0.1 = 0.8.
    EXPECT_NEAR(flash(), 0.8f, 1e-5f); // set to 1, then this pass's fade
    EXPECT_EQ(s->runTime, 20.0f);
}

TEST_F(BrevoldTrackCutScene, ARaceWithoutTrophyTimesShowsNone)
{
    // A terminator in the first character empties each text; the cuts still happen, but there is
    // nothing to show.
    s->bronzeTrophyText[0] = s->silverTrophyText[0] = s->goldTrophyText[0] = '\0';
    cameras(1);
    script().init(environment);
    s->running = 1;
    for (int i = 0; i < 4; ++i) {
        step();
        EXPECT_EQ(labels[1].value, "");
    }
}

TEST_F(BrevoldTrackCutScene, TheInputComponentTakesAnyKeyAndAnyJoystickInput)
{
    cBrevoldTrackCutSceneScriptInputComponent input;
    int32_t pressed = 0;
    input.setTarget(&pressed);
    ASSERT_EQ(input.getNKeymap(), 2);
    EXPECT_EQ(input.getKeymapCode(0), 255);
    EXPECT_EQ(input.getKeymapCode(1), 299);
    input.handleKeyevent(uint16_t(4 * 4096 + 30), 2); // held: ignored
    EXPECT_EQ(pressed, 0);
    // The modifier sits above the low 12 bits, and the combined value 4 x 4096 + 30 = 16414 must
    // reach the target unchanged.
    input.handleKeyevent(uint16_t(4 * 4096 + 30), 1); // Shift+A
    EXPECT_EQ(pressed, 4 * 4096 + 30);
}

} // namespace
