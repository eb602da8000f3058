/*
 * Runs the HUD's dialogs against a fake level that remembers which objects are shown. A test fills
 * the HUD record, opens a dialog and then steps it pass by pass with keys or mouse values; the
 * results are the shown objects, the record's state and the answers sent to the callback. Further
 * tests check the star thresholds, the capture indicator's clock and the record's member table as
 * plain functions. The last group gives the monster dialog a model with a skeleton and checks when
 * its animation starts and ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/object/objecttreecomponent.h"
#include "base/scene/bone.h"
#include "base/scene/skinanim.h"
#include "game/tarmol2/hud/tarmol2huddialogs.h"
#include "game/tarmol2/hud/tarmol2hudscript.h"
#include "implementation/base/ilevel.h"
#include "render/rendercomponent.h"
#include "implementation/script/inativestruct.h"
#include "kernel/dependencygraph.h"
#include "support/logcapture.h"
#include "game/tarmol2/tarmol2defenderfixture.h"

using namespace tarmol2hud;
using tHudRecord = cTarmol2HudScriptNativeStruct;

namespace {

// The HUD level as the dialogs use it: named objects in groups, shown or hidden.
class cFakeHudLevel : public ILevel {
public:
    void print() override {}
    void echo() override {}
    // The last call for an object decides, so the map holds the picture as the player would see
    // it.
    void hideObject(IObject* object, int32_t) override { shown[object] = false; }
    void showObject(IObject* object, int32_t) override { shown[object] = true; }
    // No model is ever made here, so a test that needs a monster has to put it into the HUD record
    // itself.
    IObject* createInstance(int32_t, const char*, IObject*) override { return nullptr; }
    // Nothing is destroyed, which lets a test still look at a monster after the dialog has let go
    // of it.
    void releaseInstance(IObject*) override {}
    // Gives the position in the group list. The two methods below index with it unchecked, so
    // NO_GROUP must be sorted out before they are called.
    uint8_t getActiveGroupIndex(const char* name) override
    {
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].first == name) return uint8_t(i);
        return NO_GROUP;
    }
    uint32_t getNObjectInGroup(uint8_t group) override { return uint32_t(groups[group].second.size()); }
    IObject* getObjectFromGroup(uint8_t group, uint32_t index) override { return groups[group].second[index]; }
    bool getInstancePlacement(const char*, Vector4*, Matrix3*) override { return false; }
    IObject* getInstanceByName(const char* name) override
    {
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second;
    }

    std::map<std::string, IObject*> byName;
    std::vector<std::pair<std::string, std::vector<IObject*>>> groups;
    // Keyed by the object, not its name. An object nobody has shown or hidden yet reads as hidden.
    std::map<IObject*, bool> shown;
};

// The first name in a row is the group, the rest are its objects. A null ends a shorter row; the
// lose row fills all nine places and has none, so a loop must stop at nine as well.
const char* const GROUPS[][9] = {
    {"pause", "pause.return_to_game", "pause.return_to_game_highlighted", "pause.retry", "pause.retry_highlighted",
     "pause.back_to_map", "pause.back_to_map_highlighted", "pause.squirrelBlink", nullptr},
    {"confirm", "confirm.ok", "confirm.ok_highlighted", "confirm.back", "confirm.back_highlighted", nullptr},
    {"player_lose", "lose.retry", "lose.retry_highlighted", "lose.back_to_map", "lose.back_to_map_highlighted",
     "lose.quit_to_menu", "lose.quit_to_menu_highlighted", "lose.run_out_of_lives", "lose.run_out_of_time"},
    {"player_win", "win.continue", "win.continue_highlighted", "win.perfect", "playerWin.line", "star_0", "star_1",
     "star_2", nullptr},
    {"monster_description", "monsterDescription_OK", "monsterDescription_OK_highlighted",
     "monsterDescription_background", "monsterDescription_bloodBat", "monsterDescription_newMonster", nullptr},
};

// Global because the callback is a plain function and cannot reach the fixture; the fixture's
// constructor empties it for each test.
std::vector<cTarmol2HudScript::eAnswer> answers;
void record(cTarmol2HudScript::eAnswer answer) { answers.push_back(answer); }

class Tarmol2HudDialogs : public Tarmol2DefenderTest {
protected:
    Tarmol2HudDialogs()
    {
        // Only drawn objects belong to a dialog's picture.
        setKernelFactory(ClassID::RENDER_COMPONENT, createRenderComponent);
        for (const auto& group : GROUPS) {
            level.groups.push_back({group[0], {}});
            for (uint32_t i = 1; i < 9 && group[i]; ++i) {
                IObject* object = makeObject(group[i]);
                // Needs the factory registered above. Without a render component the object would
                // not count as part of the picture and its state would not be tracked as the tests
                // expect.
                object->setComponent(OBJECT_RENDER_COMPONENT, createKernelObject<IComponent>(ClassID::RENDER_COMPONENT));
                level.byName[group[i]] = object;
                level.groups.back().second.push_back(object);
            }
        }
        hud.gameScriptEnvironment = rulesEnvironment;
        hud.playerControlScriptEnvironment = playerEnvironment;
        hud.hudLevel = &level;
        // 255 stands for no input component, so the key values come from the tests alone.
        hud.inputComponentIndex = 255;
        // -1 means that no button is highlighted, now or in the pass before.
        hud.activeButtonIndex = hud.lastActiveButtonIndex = -1;
        player->inputComponentIndex = 255;
        player->life = 3;
        answers.clear();
        cTarmol2HudScript::setAnswerCallback(record);
    }
    // Takes the callback away again, so that no answer from a later test lands in the list.
    ~Tarmol2HudDialogs() override { cTarmol2HudScript::setAnswerCallback(nullptr); }

    // A dialog opened as the rules or the player open it, and set up.
    void open(uint8_t dialog)
    {
        // These three fields are what an opener sets. The pass that follows notices the change of
        // visible and sets the dialog up, so buttons and highlights are ready on return.
        hud.visible = 1;
        hud.dialogType = dialog;
        rules->paused = 1;
        pass();
    }
    // Plays one frame in the order mouse, dialog, button memory. It does nothing once the dialog
    // has closed, so further presses in a test have no effect.
    void pass(float dt = 0.1f)
    {
        if (hud.visible != 1) return;
        // The mouse is left out in the opening pass, when lastVisible does not match yet and the
        // buttons are not set up.
        if (hud.lastVisible == hud.visible) stepDialogMouse(&hud);
        stepDialog(&hud, dt);
        // Copied after the steps, so that the next pass can tell a new click from a button still
        // held.
        hud.lastMouseButton0 = hud.mouseButton0;
    }
    // The key reads 1 for a single pass, so one call is one press; left at 1 it would act again in
    // each later pass.
    void press(float tHudRecord::*key)
    {
        hud.*key = 1.0f;
        pass();
        hud.*key = 0.0f;
    }
    // A name missing from GROUPS throws here, so a misspelt name cannot pass as hidden.
    bool isShown(const char* name) { return level.shown[level.byName.at(name)]; }

    cFakeHudLevel level;
    tHudRecord hud{};
};

} // namespace

TEST_F(Tarmol2HudDialogs, EscapeLeavesThePauseAndTheNextPauseStartsOnItsFirstButton)
{
    open(tHudRecord::DIALOG_PAUSE);
    EXPECT_EQ(hud.nButtons, 3);
    EXPECT_EQ(hud.activeButtonIndex, 0);
    // Each button is a pair of objects, plain and highlighted, of which one at a time is shown.
    EXPECT_TRUE(isShown("pause.return_to_game_highlighted"));
    EXPECT_FALSE(isShown("pause.return_to_game"));
    EXPECT_TRUE(isShown("pause.retry"));
    EXPECT_FALSE(isShown("pause.retry_highlighted"));
    EXPECT_FALSE(isShown("pause.squirrelBlink"));
    press(&tHudRecord::keyDown);
    EXPECT_EQ(hud.activeButtonIndex, 1);
    EXPECT_TRUE(isShown("pause.retry_highlighted"));
    EXPECT_FALSE(isShown("pause.return_to_game_highlighted"));
    press(&tHudRecord::keyEsc);
    EXPECT_EQ(hud.visible, 0);
    EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_NONE);
    EXPECT_EQ(rules->paused, 0);
    EXPECT_EQ(player->waitForMouseButtonRelease, 1);
    EXPECT_FALSE(isShown("pause.retry"));
    open(tHudRecord::DIALOG_PAUSE);
    // Escape was pressed on the second button, and still the pause opens on the first: leaving the
    // pause does not keep the place.
    EXPECT_EQ(hud.activeButtonIndex, 0);
    // Up from the first button wraps round to the last.
    press(&tHudRecord::keyUp);
    // With three buttons, one up from 0 gives 2.
    EXPECT_EQ(hud.activeButtonIndex, 2);
    // Enter on "return to game" closes it as Escape does.
    press(&tHudRecord::keyDown);
    // Down has wrapped from 2 to 0, so Enter falls on "return to game".
    press(&tHudRecord::keyReturn);
    EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_NONE);
    EXPECT_EQ(rules->paused, 0);
    // Returning to the game is settled inside the HUD; the callback hears just of choices that
    // leave the level.
    EXPECT_TRUE(answers.empty());
}

TEST_F(Tarmol2HudDialogs, RetryAsksFirstAndBackReturnsToThePauseOnRetry)
{
    open(tHudRecord::DIALOG_PAUSE);
    press(&tHudRecord::keyRight);
    press(&tHudRecord::keyReturn);
    // The question runs at once, on its "back" button.
    EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_CONFIRM);
    // Index 1 is "back", so a second Enter by mistake does not throw the game away.
    EXPECT_EQ(hud.activeButtonIndex, 1);
    EXPECT_TRUE(isShown("confirm.back_highlighted"));
    EXPECT_FALSE(isShown("pause.retry"));
    press(&tHudRecord::keyReturn);
    EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_PAUSE);
    // Coming back from the question does restore the place, unlike a pause opened afresh.
    EXPECT_EQ(hud.activeButtonIndex, 1);
    EXPECT_TRUE(isShown("pause.retry_highlighted"));
    EXPECT_FALSE(isShown("confirm.back_highlighted"));
    // Escape in the question is "back" too.
    press(&tHudRecord::keyReturn);
    press(&tHudRecord::keyEsc);
    EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_PAUSE);
    EXPECT_TRUE(answers.empty());

    // OK on the question retries; from "back to map" it goes to the map.
    const struct {
        int8_t pauseButton;
        cTarmol2HudScript::eAnswer answer;
    } cases[] = {{1, cTarmol2HudScript::ANSWER_RETRY}, {2, cTarmol2HudScript::ANSWER_BACK_TO_MAP}};
    for (const auto& c : cases) {
        answers.clear();
        // Clears every leftover of the case before, so the pointers and the input index must be
        // set again before opening.
        hud = tHudRecord{};
        hud.gameScriptEnvironment = rulesEnvironment;
        hud.playerControlScriptEnvironment = playerEnvironment;
        hud.hudLevel = &level;
        hud.inputComponentIndex = 255;
        // The pause opens on this button. With 2, Enter asks about "back to map", Left goes from
        // "back" to OK, and the second Enter gives the answer.
        hud.lastActivePauseButtonIndex = c.pauseButton;
        open(tHudRecord::DIALOG_PAUSE);
        press(&tHudRecord::keyReturn);
        press(&tHudRecord::keyLeft);
        EXPECT_EQ(hud.activeButtonIndex, 0);
        press(&tHudRecord::keyReturn);
        EXPECT_EQ(hud.visible, 0);
        EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_NONE);
        EXPECT_EQ(hud.nButtons, 0);
        EXPECT_EQ(answers, std::vector<cTarmol2HudScript::eAnswer>{c.answer}) << int(c.pauseButton);
    }
}

TEST_F(Tarmol2HudDialogs, TheLoseDialogShowsWhyAndItsButtonsLeaveTheLevel)
{
    const struct {
        uint32_t life;
        // Keys to press before Enter, starting from the first button; none means retry.
        std::vector<float tHudRecord::*> keys;
        cTarmol2HudScript::eAnswer answer;
    } cases[] = {
        {0, {}, cTarmol2HudScript::ANSWER_RETRY},
        {2, {&tHudRecord::keyDown}, cTarmol2HudScript::ANSWER_BACK_TO_MAP},
        {0, {&tHudRecord::keyUp}, cTarmol2HudScript::ANSWER_BACK_TO_MENU}, // wraps round from the first
    };
    for (const auto& c : cases) {
        answers.clear();
        // The case before ended with the dialog closed; 0 here makes the next pass count as an
        // opening and set the dialog up again.
        hud.lastVisible = 0;
        // Must be set before opening, as the reason for losing is picked from the lives left.
        player->life = c.life;
        open(tHudRecord::DIALOG_LOSE);
        EXPECT_EQ(hud.activeButtonIndex, 0);
        // Out of lives, or lives left: the time ran out.
        EXPECT_EQ(isShown("lose.run_out_of_lives"), c.life == 0);
        EXPECT_EQ(isShown("lose.run_out_of_time"), c.life != 0);
        for (auto key : c.keys) press(key);
        press(&tHudRecord::keyReturn);
        EXPECT_EQ(hud.visible, 0);
        EXPECT_EQ(answers, std::vector<cTarmol2HudScript::eAnswer>{c.answer}) << c.life;
    }
}

TEST_F(Tarmol2HudDialogs, EnterDuringTheWinCountingShowsAllAndASecondEnterContinues)
{
    // The first three figures are the parts and the last is the total. A third figure above 0
    // brings up the "perfect" line.
    hud.stats[0] = 1200, hud.stats[1] = 800, hud.stats[2] = 2000, hud.stats[3] = 9000;
    open(tHudRecord::DIALOG_WIN);
    EXPECT_EQ(hud.nButtons, 1);
    // The continue button exists from the start but cannot be chosen while the figures are still
    // counting.
    EXPECT_EQ(hud.activeButtonIndex, -1);
    EXPECT_FALSE(isShown("win.continue"));
    EXPECT_FALSE(isShown("win.perfect"));
    EXPECT_FALSE(isShown("playerWin.line"));
    // With the opening pass this makes 0.6 s, not yet enough for the first stage to end.
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ(hud.winScreenDisplayState, 0);
    EXPECT_FALSE(isShown("playerWin.line"));
    press(&tHudRecord::keyReturn);
    // 3 is the finished state. The first Enter jumps there and gives no answer; it takes another
    // to leave.
    EXPECT_EQ(hud.winScreenDisplayState, 3);
    EXPECT_TRUE(isShown("playerWin.line"));
    EXPECT_TRUE(isShown("win.perfect"));
    EXPECT_TRUE(isShown("win.continue_highlighted"));
    EXPECT_FALSE(isShown("star_0")); // a campaign level
    EXPECT_TRUE(answers.empty());
    press(&tHudRecord::keyReturn);
    EXPECT_EQ(answers, std::vector<cTarmol2HudScript::eAnswer>{cTarmol2HudScript::ANSWER_CONTINUE});
    EXPECT_EQ(hud.visible, 0);
    EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_NONE);
}

TEST_F(Tarmol2HudDialogs, TheWinCountsByItselfAndAClassicLevelShowsItsStars)
{
    // Stars need a classic territory and allowStars. At difficulty 2 the total of 50000 is above
    // the third threshold of 48000.
    rules->currTerritory = 17;
    rules->difficulty = 2;
    hud.allowStars = true;
    hud.stats[3] = 50000;
    open(tHudRecord::DIALOG_WIN);
    // The limit of 200 passes, 20 s of game time, ends the loop should the counting stall; the
    // ASSERT below then reports it.
    int passes = 0;
    while (hud.winScreenDisplayState < 3 && passes < 200) pass(), ++passes;
    ASSERT_EQ(hud.winScreenDisplayState, 3);
    EXPECT_GT(passes, 40); // 2 s of descriptions, then at least 2 s of counting
    EXPECT_TRUE(isShown("star_0"));
    EXPECT_TRUE(isShown("star_1"));
    EXPECT_TRUE(isShown("star_2"));
    EXPECT_FALSE(isShown("win.perfect")); // no perfect bonus
    EXPECT_TRUE(isShown("win.continue_highlighted"));
    // A click on the continue button acts as Enter once the counting is done.
    hud.buttonBoundingBoxes[0][0] = -1.0f, hud.buttonBoundingBoxes[0][1] = -1.0f;
    // The box spans -1 to 1 on both axes, so it holds the mouse, which this test leaves at 0, 0.
    hud.buttonBoundingBoxes[0][2] = 1.0f, hud.buttonBoundingBoxes[0][3] = 1.0f;
    // One pass with the button up comes first, because a click is a change from up to down between
    // two passes.
    hud.mouseButton0 = 0.0f;
    pass();
    hud.mouseButton0 = 1.0f;
    pass();
    EXPECT_EQ(answers, std::vector<cTarmol2HudScript::eAnswer>{cTarmol2HudScript::ANSWER_CONTINUE});
}

TEST_F(Tarmol2HudDialogs, TheMouseHighlightsTheButtonUnderItAndAClickActsAtOnce)
{
    open(tHudRecord::DIALOG_LOSE);
    // The view is left out: mouse values are layout fractions.
    const float boxes[3][4] = {{0.1f, 0.1f, 0.2f, 0.2f}, {0.3f, 0.1f, 0.4f, 0.2f}, {0.5f, 0.1f, 0.6f, 0.2f}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) hud.buttonBoundingBoxes[i][k] = boxes[i][k] * (k % 2 ? 800.0f : 1280.0f);
    // The boxes above are in layout units of 1280 by 800, the mouse in fractions. 0.35, 0.15
    // becomes 448, 120, inside the second box of 384 to 512 by 80 to 160.
    auto moveTo = [&](float x, float y) {
        hud.mousePosX = x, hud.mousePosY = y;
        pass();
    };
    moveTo(0.35f, 0.15f);
    EXPECT_EQ(hud.activeButtonIndex, 1);
    EXPECT_TRUE(isShown("lose.back_to_map_highlighted"));
    EXPECT_FALSE(isShown("lose.retry_highlighted"));
    // Away from every button nothing is highlighted; the keys start again at the last one.
    moveTo(0.9f, 0.9f);
    // Unlike the keys, which keep one button chosen, the mouse can leave none highlighted.
    EXPECT_EQ(hud.activeButtonIndex, -1);
    EXPECT_FALSE(isShown("lose.back_to_map_highlighted"));
    // A held button from the game is no click; releasing and pressing beside the buttons does nothing.
    hud.mouseButton0 = 0.0f;
    pass();
    hud.mouseButton0 = 1.0f;
    // A real click, but with the mouse still at 0.9, 0.9 it meets no button.
    pass();
    EXPECT_TRUE(answers.empty());
    hud.mouseButton0 = 0.0f;
    pass();
    // A click on a button acts in that pass, as Enter on it.
    hud.mousePosX = 0.55f, hud.mousePosY = 0.15f, hud.mouseButton0 = 1.0f;
    // The mouse arrives and presses in the same pass. The third button is highlighted first and
    // then acted on, without a pass between.
    pass();
    EXPECT_EQ(answers, std::vector<cTarmol2HudScript::eAnswer>{cTarmol2HudScript::ANSWER_BACK_TO_MENU});
}

TEST_F(Tarmol2HudDialogs, TheMonsterDescriptionShowsItsPiecesAndEnterReturnsToTheGame)
{
    // Type 3 is the blood bat, whose picture is shown with the background and the title shared by
    // all monsters.
    hud.monsterType = 3;
    open(tHudRecord::DIALOG_MONSTER_DESCRIPTION);
    EXPECT_EQ(hud.activeButtonIndex, 0);
    EXPECT_TRUE(isShown("monsterDescription_background"));
    EXPECT_TRUE(isShown("monsterDescription_bloodBat"));
    EXPECT_TRUE(isShown("monsterDescription_newMonster"));
    press(&tHudRecord::keyReturn);
    EXPECT_EQ(hud.dialogType, tHudRecord::DIALOG_NONE);
    EXPECT_EQ(rules->paused, 0);
    EXPECT_FALSE(isShown("monsterDescription_bloodBat"));
    // A type beyond the table shows the background and the monster title alone.
    LogScope log;
    // Past the end of the table the failed check is logged and the dialog goes on, so it still
    // opens instead of reading a name that is not there.
    hud.monsterType = 18;
    open(tHudRecord::DIALOG_MONSTER_DESCRIPTION);
    EXPECT_TRUE(log->contains("ASSERT FAILED"));
    EXPECT_TRUE(isShown("monsterDescription_background"));
    EXPECT_TRUE(isShown("monsterDescription_newMonster"));
}

TEST(Tarmol2HudStars, ClassicTotalsEarnStarsByTheirThresholdsTimesTheDifficulty)
{
    // Reaching a threshold exactly is enough: 8500 earns a star and 8499 none. Territory 17 asks
    // for 8500 at difficulty 0 and twice that, 17000, at difficulty 2. The last rows check that
    // campaign territories and forfeited totals earn nothing, however high the figure.
    const struct {
        uint8_t territory, difficulty;
        uint32_t total;
        uint8_t stars;
    } cases[] = {
        {17, 2, 50000, 3},       // 17000, 34000, 48000 at difficulty 2
        {17, 2, 47999, 2},
        {17, 0, 8499, 0},
        {17, 0, 8500, 1},
        {18, 1, 31500, 2},       // 13500, 31500, 46500
        {31, 3, 255600, 3},      // 141000, 175500, 255600
        {0, 0, 50000, 0},        // campaign territories never show stars
        {16, 0, 50000, 0},
        {17, 0, tHudRecord::STAT_FORFEITED, 0}, // a cheater's total
    };
    for (const auto& c : cases)
        EXPECT_EQ(starsEarned(c.territory, c.difficulty, c.total), c.stars)
            << int(c.territory) << " " << int(c.difficulty) << " " << c.total;
}

TEST(Tarmol2HudCaptureIndicator, ItPulsesWhileCapturingAndFadesOutOtherwise)
{
    // The pop-in scale: 1.5 at once, settled after 0.5 s, NaN at rest.
    EXPECT_FLOAT_EQ(popScale(0.0f), 1.5f);
    // The scale falls evenly from 1.5 to 1 over 0.5 s, so half way it is 1.25.
    EXPECT_FLOAT_EQ(popScale(0.25f), 1.25f);
    EXPECT_FLOAT_EQ(popScale(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(popScale(NAN), 1.0f);
    // Brightness rises from 0 at -1.5 to its peak at 0.75 and falls to 0 again at 4.5. At both 0
    // and 1.5 it is 0.5, so the clock can wrap from one to the other without a jump in the light.
    const struct {
        float t, b;
    } brightness[] = {{-1.5f, 0.0f}, {0.0f, 0.5f}, {0.75f, 1.0f}, {1.5f, 0.5f}, {4.5f, 0.0f}, {NAN, 0.0f}};
    for (const auto& c : brightness) EXPECT_NEAR(captureIndicatorBrightness(c.t), c.b, 1e-5f) << c.t;

    // From rest it starts at 0 and runs round every 1.5 s.
    float t = -1.5f;
    t = stepCaptureIndicatorTimer(t, true, 0.1f);
    // The rest value jumps straight to 0 and the step's 0.1 s is not added, so the first visible
    // pass starts at half brightness.
    EXPECT_FLOAT_EQ(t, 0.0f);
    for (int i = 0; i < 14; ++i) t = stepCaptureIndicatorTimer(t, true, 0.1f);
    EXPECT_NEAR(t, 1.4f, 1e-4f);
    // Two more steps pass 1.5, so the clock has wrapped and lies just above 0.
    t = stepCaptureIndicatorTimer(stepCaptureIndicatorTimer(t, true, 0.1f), true, 0.1f);
    EXPECT_LT(t, 0.2f);
    // Stopping moves the clock out of sight, down below 0.75 and up above it.
    float low = 0.5f, high = 1.0f;
    // 20 steps make 2 s. The low clock needs 2.0 units to reach -1.5, the high one 3.5 to reach
    // 4.5, so upward it has to run faster than real time.
    for (int i = 0; i < 20; ++i) {
        low = stepCaptureIndicatorTimer(low, false, 0.1f);
        high = stepCaptureIndicatorTimer(high, false, 0.1f);
    }
    EXPECT_FLOAT_EQ(captureIndicatorBrightness(low), 0.0f);
    EXPECT_FLOAT_EQ(captureIndicatorBrightness(high), 0.0f);
    EXPECT_LE(low, -1.5f);
    EXPECT_GE(high, 4.5f);
}

TEST(Tarmol2HudRecord, ItsDescriptionListsEveryMemberInOrderOverTheWholeRecord)
{
    cTarmol2HudScriptNativeStructDescription description;
    std::vector<std::string> names;
    uint32_t covered = 0;
    for (uint32_t i = 0; i < description.getNMember(); ++i) {
        // Each member must start where the one before ended. A gap, an overlap or a member out of
        // order shows up here under its name.
        EXPECT_EQ(description.getMemberOffset(i), covered) << description.getMemberName(i);
        covered += description.getMemberSize(i);
        // Filler entries count toward the covered size but not toward the named members. The last
        // member, called plain "padding", has no @ and stays in the list.
        if (std::strncmp(description.getMemberName(i), "padding@", 8) != 0) names.push_back(description.getMemberName(i));
    }
    EXPECT_EQ(covered, description.getStructSize());
    // Stops the test on a wrong count, as the loop below indexes up to 53.
    ASSERT_EQ(names.size(), 54u);
    const struct {
        uint32_t index;
        const char* name;
    } spots[] = {{0, "gameScriptEnvironment"}, {6, "inputComponentIndex"}, {10, "scoreTextOriginalRotation"},
                 {13, "statTexts"},            {20, "buttonBoundingBoxes"}, {27, "monsterType"},
                 {31, "keyUp"},                {43, "lastMouseButton0"},    {46, "captureIndicatorObj"},
                 {51, "winScreenDisplayState"}, {53, "padding"}};
    for (const auto& spot : spots) EXPECT_EQ(names[spot.index], spot.name) << spot.index;
}

namespace {

// A description monster whose second part carries a skinned mesh of two bones.
class Tarmol2HudMonsterSkin : public Tarmol2HudDialogs {
protected:
    // Factories and the graph service are set before the objects that are created from them. The
    // skin is attached but bound to no skeleton yet, which is the state of a model still loading;
    // bind completes it.
    Tarmol2HudMonsterSkin()
    {
        setKernelFactory(ClassID::BONE, createBone);
        setKernelFactory(ClassID::SKINANIM_COMPONENT, createSkinAnimComponent);
        setKernelFactory(ClassID::OBJECT_TREE_COMPONENT, createObjectTreeComponent);
        setKernelService(ClassID::DEPENDENCY_GRAPH, &graph);
        monster = makeObject("monster");
        auto* tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
        monster->setComponent(OBJECT_TREE_COMPONENT, tree);
        // The parts belong to the monster.
        tree->addChild(createKernelObject<IObject>(ClassID::OBJECT));
        // The skin sits on the second child, so a search that looks at the model or its first part
        // alone does not find it.
        skinObject = createKernelObject<IObject>(ClassID::OBJECT);
        skinObject->setComponent(OBJECT_RENDER_COMPONENT, createKernelObject<IComponent>(ClassID::RENDER_COMPONENT));
        tree->addChild(skinObject);
        root = createKernelObject<cBone>(ClassID::BONE);
        root->setBoneIndex(0);
        skin = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
        skinObject->setComponent(OBJECT_SKINANIM_COMPONENT, skin);
    }
    ~Tarmol2HudMonsterSkin() override
    {
        // The skin lets go of the bones before they go.
        skin->remove(&graph);
        root->remove(&graph);
        // Detaching comes before the release, so the part no longer refers to the skin when the
        // monster and its parts go.
        skinObject->detachComponent(OBJECT_SKINANIM_COMPONENT);
        releaseKernelObject(skin);
        releaseKernelObject(root);
        // The graph is a member and goes after this body, so the service must stop pointing to it
        // here.
        setKernelService(ClassID::DEPENDENCY_GRAPH, nullptr);
    }
    // What the instance pool does for a model with a skeleton.
    void bind()
    {
        skin->setSkinObject(skinObject, root);
        // The order matters: the start plays the animation that was added first, which is "idle".
        skin->addAnimation("idle", 0.0f, 1.0f);
        skin->addAnimation("attack", 1.0f, 2.0f);
    }
    // Null while nothing plays, so a test has to check for that before comparing the name.
    const char* active()
    {
        uint8_t atEnd = 0;
        return skin->getActiveAnimation(&atEnd);
    }

    cDependencyGraph graph;
    IObject* monster = nullptr;
    IObject* skinObject = nullptr;
    cBone* root = nullptr;
    cSkinAnimComponent* skin = nullptr;
};

} // namespace

TEST_F(Tarmol2HudMonsterSkin, ASkinStartsOnceItsSkeletonIsBoundAndOnlyOnce)
{
    // The search goes from the model to its parts, and gives null for a model without a skin as
    // well as for no model.
    EXPECT_EQ(monsterSkinAnimation(monster), skin);
    EXPECT_EQ(monsterSkinAnimation(makeObject("plain")), nullptr);
    EXPECT_EQ(monsterSkinAnimation(nullptr), nullptr);
    // Not ready: nothing is bound yet.
    EXPECT_FALSE(startMonsterSkinAnimation(monster, &graph));
    EXPECT_FALSE(skin->isInserted());
    EXPECT_EQ(active(), nullptr);

    bind();
    // True tells that this call did the start. That puts both the skin and its root bone into the
    // graph and begins the first animation.
    EXPECT_TRUE(startMonsterSkinAnimation(monster, &graph));
    EXPECT_TRUE(skin->isInserted());
    EXPECT_TRUE(root->isInserted());
    ASSERT_NE(active(), nullptr);
    EXPECT_STREQ(active(), "idle");

    // Already playing: a later pass leaves the game's choice alone.
    skin->playAnimation("attack", 0.0f, 0);
    // A skin already in the graph is left as it is; restarting it would throw "attack" back to
    // "idle" in each pass.
    EXPECT_FALSE(startMonsterSkinAnimation(monster, &graph));
    EXPECT_STREQ(active(), "attack");
}

TEST_F(Tarmol2HudMonsterSkin, ASkinWithoutAnimationsIsOnlyPutIntoTheGraphAndItsOwnComponentComesFirst)
{
    skin->setSkinObject(skinObject, root);
    // Inserting counts as a start even with nothing to play, and the second call finds the skin in
    // the graph and returns false.
    EXPECT_TRUE(startMonsterSkinAnimation(monster, &graph));
    EXPECT_TRUE(skin->isInserted());
    EXPECT_EQ(active(), nullptr);
    EXPECT_FALSE(startMonsterSkinAnimation(monster, &graph));

    // A component on the model itself wins over its parts'.
    auto* own = createKernelObject<cSkinAnimComponent>(ClassID::SKINANIM_COMPONENT);
    monster->setComponent(OBJECT_SKINANIM_COMPONENT, own);
    EXPECT_EQ(monsterSkinAnimation(monster), own);
    // The model's own component is not bound, so nothing starts; the search does not fall back to
    // the skin of the part.
    EXPECT_FALSE(startMonsterSkinAnimation(monster, &graph));
}

TEST_F(Tarmol2HudMonsterSkin, TheDialogStartsTheSkinEachPassUntilItPlaysAndEnterTakesItOutOfTheGraph)
{
    hud.monsterType = 3;
    open(tHudRecord::DIALOG_MONSTER_DESCRIPTION);
    // Set by hand after opening, since the fake level creates no models.
    hud.monster = monster;
    // The skeleton is not bound yet, so this pass starts nothing, and the dialog tries again in
    // the next one.
    pass();
    EXPECT_FALSE(skin->isInserted());
    bind();
    pass();
    EXPECT_TRUE(skin->isInserted());
    EXPECT_STREQ(active(), "idle");
    press(&tHudRecord::keyReturn);
    // Closing drops the model from the record and takes its skin out of the graph, so that the
    // graph no longer updates a monster nobody sees.
    EXPECT_EQ(hud.monster, nullptr);
    EXPECT_FALSE(skin->isInserted());
}
