/*
 * Drives the game window script with key and mouse events and checks which button is active, which
 * callback ran and which labels show. The fixture fills a HUD record by hand, places an object for
 * each label and configures the window on that HUD. Events go to the input component's bindings
 * and take effect in the script step that follows. The callbacks are plain functions, so they
 * reach the running test's vector through a file-level pointer that SetUp aims before the window
 * is configured.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscript.h"
#include "game/brevoldtrack/hud/brevoldtrackgamewindowscriptinputcomponent.h"
#include "game/brevoldtrack/hud/brevoldtrackhudscript.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/racefakes.h"
#include "game/brevoldtrack/menufakes.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

using tLoader = cBrevoldTrackHudLoader;
using tWindow = cBrevoldTrackGameWindowScriptNativeStruct;

// Clip space is world space: a HUD point (x, y) lands at (x/2 + 0.5, 0.5 - y/2).
using cIdentityCamera = menufakes::cPlacedCamera;

// The places of the window's labels, by exact name.
class cPlaceLevel : public ILevel {
public:
    void print() override {}
    void echo() override {}
    void hideObject(IObject* o, int32_t) override { hidden.push_back(o); }
    void showObject(IObject*, int32_t) override {}
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    void releaseInstance(IObject*) override {}
    // Uses find instead of operator[], which would insert a null entry for an unknown name and
    // leave it for the destructor to release.
    IObject* getInstanceByName(const char* name) override
    {
        auto it = places.find(name);
        return it == places.end() ? nullptr : it->second;
    }
    // The map holds the object until the destructor releases it. Place each name once: a second
    // call would overwrite the pointer to the first object.
    void place(const char* name, float x, float y)
    {
        auto* o = createKernelObject<cObject>(ClassID::OBJECT);
        o->setObjectName(name);
        o->getTransform()->setPosition(Vector4(x, y, 0, 1));
        places[name] = o;
    }
    ~cPlaceLevel() override
    {
        for (auto& entry : places) releaseKernelObject(entry.second);
    }
    std::map<std::string, IObject*> places;
    std::vector<IObject*> hidden;
};

std::vector<std::string>* calls = nullptr;
void onFirst(void*)
{
    calls->push_back("first");
}
void onSecond(void*)
{
    calls->push_back("second");
}
void onThird(void*)
{
    calls->push_back("third");
}

class BrevoldTrackGameWindow : public testing::Test {
protected:
    void SetUp() override
    {
        racetest::startRaceScriptKernel(container);
        calls = &called;

        hudEnvironment = hudScript.createEnvironment();
        hud = cBrevoldTrackHudScript::getRecord(hudEnvironment);
        // Every code gets an object ID and the same 0.1 size, so a text's width is simply 0.1
        // times its length.
        for (uint32_t c = 0; c < tLoader::NUM_CODES; ++c) {
            set.characterObjectIDs[c] = 1;
            set.characterWidths[c] = 0.1f;
            set.characterHeights[c] = 0.1f;
            set.characterOffsets[c] = 0.0f;
        }
        // Three buttons stacked at y = 0.5, 0, -0.5, each "AB" 0.2 wide.
        const char* names[] = {"pause_resume", "pause_restart", "pause_quit", "pause_pause"};
        const float ys[] = {0.5f, 0.0f, -0.5f, 0.8f};
        for (int i = 0; i < 4; ++i) {
            tLoader::tLabel label;
            label.name = names[i];
            label.value = "AB";
            label.align = tLoader::ALIGN_MIDDLE;
            labels.push_back(label);
            level.place(names[i], 0.0f, ys[i]);
        }
        // Taken after the loop, because push_back may move the array while it grows.
        hud->labels = labels.data();
        hud->nLabel = int32_t(labels.size());
        hud->characterSets = &set;
        hud->nCharacterSet = 1;
        hud->level = &level;

        environment = script.createEnvironment();
        window = cBrevoldTrackGameWindowScript::getRecord(environment);
        window->groupIdx = 255;
        window->hudEnvironment = hudEnvironment;
        window->camera = &camera;
        window->level = &level;
        const char* buttons[] = {"pause_resume", "pause_restart", "pause_quit"};
        const tGameWindowCallback callbacks[] = {onFirst, onSecond, onThird};
        const char* further[] = {"pause_pause"};
        // The array order gives the button numbers used below: 0 is pause_resume, 1 pause_restart,
        // 2 pause_quit. The further label belongs to the window without being one of its buttons.
        cBrevoldTrackGameWindowScript::configure(window, buttons, callbacks, nullptr, 3, further, 1);
        log->clear();
        script.init(environment);
        component = static_cast<cBrevoldTrackGameWindowScriptInputComponent*>(window->inputComponent);
    }
    void TearDown() override
    {
        // The window record points at the HUD environment, so the window exits and is destroyed
        // while that one still exists.
        script.exit(environment);
        script.destroyEnvironment(environment);
        hudScript.destroyEnvironment(hudEnvironment);
        racetest::stopRaceScriptKernel();
        delete container;
    }
    // One key press as the input service delivers it: the binding of its code, then the step.
    void press(uint16_t code)
    {
        // Event 1 is the press and 4 the release. The step runs between them, so it sees the key
        // go down, and the next press starts from a released key.
        for (uint16_t b = 0; b < component->getNKeymap(); ++b)
            if (component->getKeymapCode(b) == code) component->handleKeyevent(b, 1);
        script.step(environment);
        for (uint16_t b = 0; b < component->getNKeymap(); ++b)
            if (component->getKeymapCode(b) == code) component->handleKeyevent(b, 4);
    }
    void mouse(float x, float y, float button)
    {
        // Position and button are all delivered before the one step, so a click is judged at the
        // new point. x and y run from 0 to 1 with y downwards: the label at world y 0.5 lies at
        // 0.5 - 0.5/2 = 0.25.
        for (uint16_t b = 0; b < component->getNKeymap(); ++b) {
            const uint16_t code = component->getKeymapCode(b);
            if (code == 240) component->handleMouseevent(b, x);
            if (code == 241) component->handleMouseevent(b, y);
            if (code == 243) component->handleMouseevent(b, button);
        }
        script.step(environment);
    }
    void open()
    {
        window->visible = 1;
        script.step(environment);
    }

    LogScope log;
    cNativeStructContainer* container = new cNativeStructContainer();
    cBrevoldTrackHudScript hudScript;
    IScriptEnvironment* hudEnvironment = nullptr;
    cBrevoldTrackHudScriptNativeStruct* hud = nullptr;
    tLoader::tCharacterSet set;
    std::vector<tLoader::tLabel> labels;
    cPlaceLevel level;
    cIdentityCamera camera;
    cBrevoldTrackGameWindowScript script;
    IScriptEnvironment* environment = nullptr;
    tWindow* window = nullptr;
    cBrevoldTrackGameWindowScriptInputComponent* component = nullptr;
    std::vector<std::string> called;
};

TEST_F(BrevoldTrackGameWindow, StartsHiddenAndOpensOnItsFirstButton)
{
    EXPECT_EQ(window->buttonLabelIndices[0], 0);
    EXPECT_EQ(window->labelIndices[0], 3);
    for (const tLoader::tLabel& label : labels) EXPECT_EQ(label.visible, 0) << label.name;
    open();
    for (const tLoader::tLabel& label : labels) EXPECT_EQ(label.visible, 1) << label.name;
    EXPECT_TRUE(log->contains("Game window activeButton: pause_resume"));
    // Code 28 confirms the active button: its callback runs and the window closes itself in the
    // same step.
    press(28);
    EXPECT_EQ(called, std::vector<std::string>{"first"});
    EXPECT_EQ(window->visible, 0);
    script.step(environment);
    EXPECT_EQ(labels[0].visible, 0);
}

TEST_F(BrevoldTrackGameWindow, ArrowsWrapAroundAndEscapeChoosesItsButton)
{
    open();
    press(200); // up from the first wraps to the last
    EXPECT_EQ(window->activeButtonId, 2);
    press(208); // down from the last wraps to the first
    EXPECT_EQ(window->activeButtonId, 0);
    press(456); // the pad's right is down too
    EXPECT_EQ(window->activeButtonId, 1);
    // Code 1 jumps straight to the button set here and runs its callback; in this case it goes
    // from 1 to 2.
    window->escActiveButtonId = 2;
    press(1);
    EXPECT_EQ(called, std::vector<std::string>{"third"});
    EXPECT_EQ(window->activeButtonId, 2);
}

TEST_F(BrevoldTrackGameWindow, AClientSkipsTheQuitSlotAndItsLabel)
{
    window->restartDisabled = 1;
    // The loop script swaps the names; the skipped slot is the one named "pause_quit".
    open();
    EXPECT_EQ(labels[2].visible, 0);
    // With slot 2 left out the arrows cycle over 0 and 1, so down goes 0, 1, 0 and up from 0 lands
    // on 1, not on 2.
    press(208);
    EXPECT_EQ(window->activeButtonId, 1);
    press(208);
    EXPECT_EQ(window->activeButtonId, 0);
    press(200);
    EXPECT_EQ(window->activeButtonId, 1);
}

TEST_F(BrevoldTrackGameWindow, TheMouseHoversAndClicksButOnlyAfterARelease)
{
    window->renderTarget = nullptr; // the point is taken over a unit target
    // The button counts as already down when the window opens, so the first sample below may hover
    // but not click; a sample with the button up is needed first.
    window->mouseButton0 = 1.0f;
    open();
    // The second button's text spans u 0.45-0.55 and v 0.475-0.525.
    mouse(0.5f, 0.5f, 1.0f);
    EXPECT_EQ(window->activeButtonId, 1);
    EXPECT_TRUE(called.empty()); // held since the window opened
    mouse(0.5f, 0.5f, 0.0f);
    mouse(0.9f, 0.5f, 1.0f); // outside every button
    EXPECT_TRUE(called.empty());
    mouse(0.9f, 0.5f, 0.0f);
    mouse(0.5f, 0.25f, 0.0f); // over the first button
    EXPECT_EQ(window->activeButtonId, 0);
    mouse(0.5f, 0.25f, 1.0f);
    EXPECT_EQ(called, std::vector<std::string>{"first"});
}

TEST_F(BrevoldTrackGameWindow, HitAreasFollowTheAlignment)
{
    float normals[4][3], constants[4];
    for (int32_t align : {tLoader::ALIGN_LEFT, tLoader::ALIGN_RIGHT, tLoader::ALIGN_MIDDLE}) {
        // Label 1 sits at world (0, 0), which is (0.5, 0.5) on the target. Its text is 0.2 by 0.1
        // in world units, so 0.1 by 0.05 here. Left alignment runs it from 0.5 to 0.6 with centre
        // 0.55, right alignment from 0.4 to 0.5 with centre 0.45. The samples lie 0.001 on either
        // side of the half sizes 0.05 and 0.025.
        labels[1].align = align;
        ASSERT_TRUE(computeLabelHitArea(hudEnvironment, 1, &camera, normals, constants));
        // isInside reads the borders from the window record, so the new area has to replace the
        // one stored for button 1.
        std::memcpy(window->borderNormals[1], normals, sizeof(normals));
        std::memcpy(window->borderPointDotNormal[1], constants, sizeof(constants));
        const float centre = align == tLoader::ALIGN_LEFT ? 0.55f : align == tLoader::ALIGN_RIGHT ? 0.45f : 0.5f;
        EXPECT_TRUE(cBrevoldTrackGameWindowScript::isInside(window, 1, centre, 0.5f)) << align;
        EXPECT_TRUE(cBrevoldTrackGameWindowScript::isInside(window, 1, centre + 0.049f, 0.524f)) << align;
        EXPECT_FALSE(cBrevoldTrackGameWindowScript::isInside(window, 1, centre + 0.051f, 0.5f)) << align;
        EXPECT_FALSE(cBrevoldTrackGameWindowScript::isInside(window, 1, centre, 0.526f)) << align;
    }
}

} // namespace
