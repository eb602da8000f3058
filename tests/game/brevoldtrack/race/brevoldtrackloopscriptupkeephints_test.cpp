// The player's help lines: the speed-match hint while drafting (in ten races
// at most, and no more once the key has been used), the drafter warning, and
// the reset hint for a car that stands against a barrier.
#include <gtest/gtest.h>

#include <string>

#include "base/object/object.h"
#include "game/brevoldtrack/upkeepfixture.h"
#include "implementation/kernel/iinput.h"

using upkeeptest::UpkeepFixture;

namespace {

constexpr uint16_t SPACE = 57;
constexpr uint16_t KEY_R = 19;

std::string keyName(uint16_t code)
{
    const char* name = IInput::getKeyName(code);
    return name ? name : "";
}

} // namespace

class BrevoldTrackRaceHints : public UpkeepFixture {};

TEST_F(BrevoldTrackRaceHints, SpeedMatchAndDrafterHints)
{
    ASSERT_FALSE(keyName(SPACE).empty());
    const std::string speedMatch = "Hold '" + keyName(SPACE) + "' to use speed match!";
    const struct tRow {
        const char* name;
        float draftScore, key, drafting;
        int32_t printed;
        const char* before;
        uint8_t hintsGiven;
        const char* shown;
        int32_t printedAfter;
        uint8_t hintsAfter;
    } rows[] = {
        {"drafting without the key", 5.0f, 0.0f, 0.0f, 0, "", 0, speedMatch.c_str(), 0, 1},
        {"not drafting", 0.0f, 0.0f, 0.0f, 0, "", 0, "", 0, 0},
        {"key held", 5.0f, 1.0f, 0.0f, 0, "", 0, "", 1, 0},
        {"key used before in this race", 5.0f, 0.0f, 0.0f, 1, "", 0, "", 1, 0},
        {"another text is up", 5.0f, 0.0f, 0.0f, 0, "Lap 2", 0, "Lap 2", 0, 0},
        {"ten races had it", 5.0f, 0.0f, 0.0f, 0, "", 10, "", 0, 10},
        {"a car drafts behind", 0.0f, 0.0f, 0.6f, 0, "", 0, "Drafter behind!", 0, 0},
        {"drafted at the threshold", 0.0f, 0.0f, 0.5f, 0, "", 0, "", 0, 0},
        {"speed match comes first", 5.0f, 0.0f, 1.0f, 0, "", 0, speedMatch.c_str(), 0, 1},
    };
    for (const tRow& row : rows) {
        SCOPED_TRACE(row.name);
        cBrevoldTrackProfile fresh;
        for (uint8_t i = 0; i < row.hintsGiven; ++i) fresh.increaseSpeedMatchHintCount();
        race->profile = &fresh;
        tCar* car = addCar(0, false);
        car->speedMatchKeyCode = SPACE;
        car->keySpeedMatch = row.key;
        car->speedMatchHelpPrinted = row.printed;
        car->draftingActive = row.drafting;
        scoring(car)->tmpDraftScore = row.draftScore;
        setInfoText(row.before);
        loop.updateHints(environment);
        EXPECT_EQ(infoText(), row.shown);
        EXPECT_EQ(car->speedMatchHelpPrinted, row.printedAfter);
        EXPECT_EQ(fresh.getSpeedMatchHintCount(), row.hintsAfter);
        race->profile = &profile;
    }
}

TEST_F(BrevoldTrackRaceHints, ResetHintAfterASecondAgainstTheBarrierUntilTheCarMovesOn)
{
    profile.setControlKey(8, KEY_R);
    tCar* car = addCar(0, false);
    cObject barrier, pole;
    barrier.setObjectName("coll_side.003");
    pole.setObjectName("pole.001");
    IObject* contacts[1] = {};
    car->contactObjects = contacts;
    car->nContactObjets = 1;
    car->nAllocatedContactObjects = 1;
    const std::string hint = "Press '" + keyName(KEY_R) + "' to reset your car!";
    timer.step = 0.3f;
    const struct tRow {
        IObject* contact;
        float velocity;
        int32_t status;
        float timer;
    } rows[] = {
        {&barrier, 0.5f, 0, 0.3f},
        {&barrier, 0.5f, 0, 0.6f},
        {&pole, 0.5f, 0, 0.6f},     // another object: the stop does not count
        {&barrier, 2.0f, 0, 0.6f},  // rolling along the barrier
        {&barrier, 0.2f, 0, 0.9f},  // short stops add up
        {&barrier, 0.2f, 1, 1.2f},  // over a second: the hint
        {&barrier, 0.2f, 1, 1.2f},
        {nullptr, 1.0f, 1, 1.2f},   // free but not yet faster than 1
        {nullptr, 1.5f, 2, 1.2f},   // driving again: never asked again
    };
    int i = 0;
    for (const tRow& row : rows) {
        SCOPED_TRACE(i++);
        contacts[0] = row.contact;
        car->velocity = row.velocity;
        setInfoText("");
        loop.checkPlayerCarStucked(environment);
        EXPECT_EQ(race->carResetTextShowedStatus, row.status);
        EXPECT_FLOAT_EQ(race->showCarResetTextTimer, row.timer);
        EXPECT_EQ(infoText(), row.status == 1 ? hint : "");
    }
    // No menu record was given, as in a race started without the menu: the
    // hint needs none and its lack is not reported.
    EXPECT_FALSE(log->contains("menuScriptEnvironment")) << log->all();
}

TEST_F(BrevoldTrackRaceHints, TheHintCountHoldsAtItsTopSoTheHintsNeverStartOver)
{
    // Every network race adds twenty to the count.
    for (int race = 0; race < 13; ++race)
        for (int i = 0; i < 20; ++i) profile.increaseSpeedMatchHintCount();
    EXPECT_EQ(profile.getSpeedMatchHintCount(), 255);
    tCar* car = addCar(0, false);
    scoring(car)->tmpDraftScore = 5.0f;
    setInfoText("");
    loop.updateHints(environment);
    EXPECT_EQ(infoText(), "");
}
