// Moving texts, combos, the achievement banner and the danger indicators of
// the level rules, on a real level and the fixed 20 ms clock.
#include <cmath>
#include <string>
#include <vector>

#include "base/text/text.h"
#include "game/tarmol2/rules/tarmol2danger.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"
#include "game/tarmol2/hud/tarmol2movingtexts.h"
#include "game/tarmol2/objects/tarmol2objectkit.h"

using namespace levelobjecttest;

namespace {

const char* const LABELS[] = {"textComboBonus2x",      "textComboBonus3x",     "textComboBonus4x",
                              "textComboBonus5x",      "textPowerupCaptured",  "textCatapultCaptured",
                              "textDragonCaptured",    "textTurretDestroyed",  "textTurretCaptured",
                              "textLomratCaptured",    "textBloodbatCaptured", "textBallistaCaptured",
                              "textBallistaDestroyed", "textBatcaveCaptured",  "textGateKeyCaptured",
                              "textMagicOrbDestroyed", "textOgreCaptured"};

class Tarmol2MovingTexts : public LevelObjects {
protected:
    void SetUp() override
    {
        LevelObjects::SetUp();
        for (const char* label : LABELS)
            write(std::string("objects/Common/texts/") + label + ".kmf", squareModel(nullptr));
        for (const char* score : {"textComboScore", "textCaptureScore"})
            write(std::string("objects/Common/texts/") + score + ".kmf", animatedModel(nullptr, 32));
        ASSERT_NE(load(""), nullptr);
        rules->movingTextDestination[0] = 640.0f;
        rules->movingTextDestination[1] = 40.0f;
        script.createMovingTexts(rules);
    }
    void TearDown() override
    {
        script.releaseMovingTexts(rules);
        LevelObjects::TearDown();
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) script.stepMovingTexts(rules);
    }
    std::vector<int32_t> liveTypes() const
    {
        return std::vector<int32_t>(rules->movingTextTypes, rules->movingTextTypes + rules->nMovingTexts);
    }
    Vector4 labelAt(int32_t i) const { return tarmol2WorldPosition(rules->movingTextObjs[i]); }
    Vector4 scoreAt(int32_t i) const { return tarmol2WorldPosition(rules->movingTextScoreObjs[i]); }

    cTarmol2GameScript script;
};

} // namespace

TEST(Tarmol2MovingTextFrames, EachTypeShowsItsPointsAtTheDifficulty)
{
    const struct {
        int32_t type;
        uint8_t difficulty;
        uint16_t frame;
    } cases[] = {
        {4, 0, 0},  {4, 3, 3},                                                   // 1000 points
        {5, 1, 5},  {7, 0, 4},   {12, 2, 6}, {14, 0, 4}, {17, 3, 7},             // 500
        {10, 0, 8}, {15, 2, 10},                                                 // 1000 and 2000
        {9, 1, 21},                                                              // 4000
        {0, 0, 0},  {1, 0, 1},   {2, 0, 8},  {3, 0, 9},  {0, 3, 6},  {3, 3, 15}, // combo levels
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarmol2ScoreFrame(c.type, c.difficulty), c.frame) << c.type << " at " << int(c.difficulty);
}

TEST_F(Tarmol2MovingTexts, LabelTextsInARowClimbTheComboLevelsAndPayTheirBonus)
{
    const uint32_t instances = level->getNInstance();
    // Each gain a pass after the last: combo level 0 starts with the second.
    const struct {
        uint32_t bonus;
        std::vector<int32_t> live;
    } gains[] = {
        {0, {7}},
        {1000, {7, 7, 0}},
        {1500, {7, 7, 7, 1}},
        {2000, {7, 7, 7, 7, 2}},
        {2500, {7, 7, 7, 7, 7, 3}},
        {0, {7, 7, 7, 7, 7, 3, 7}}, // no combo while the level-3 text lives
    };
    for (const auto& g : gains) {
        const uint32_t before = p->score;
        script.startMovingText(rules, 7, 300.0f, 400.0f, nullptr);
        EXPECT_EQ(p->score - before, g.bonus);
        steps(1); // the combo text the new one replaced ends here
        EXPECT_EQ(liveTypes(), g.live);
    }
    // Free texts never count towards a combo.
    script.releaseMovingTexts(rules);
    script.startMovingText(rules, 4, 300.0f, 400.0f, nullptr);
    script.startMovingText(rules, 18, 300.0f, 400.0f, "+10");
    EXPECT_EQ(liveTypes(), (std::vector<int32_t>{4, 18}));
    // Every label and score number is gone with its text.
    steps(150);
    EXPECT_EQ(rules->nMovingTexts, 0);
    EXPECT_EQ(level->getNInstance(), instances);
}

TEST_F(Tarmol2MovingTexts, LabelsAreKeptOnTheFieldAndFlyToTheScore)
{
    const struct {
        int32_t type;
        float x, y;
        float startX, startY, below;
    } cases[] = {
        {7, 50.0f, 900.0f, 100.0f, 787.5f, 25.0f},    // clamped into the field
        {16, NAN, NAN, 100.0f, 172.5f, 25.0f},        // no position at all
        {2, 1300.0f, 100.0f, 1180.0f, 172.5f, 40.0f}, // a combo text
    };
    for (const auto& c : cases) {
        script.releaseMovingTexts(rules);
        script.startMovingText(rules, c.type, c.x, c.y, nullptr);
        ASSERT_EQ(rules->nMovingTexts, 1) << c.type;
        EXPECT_FLOAT_EQ(labelAt(0).x, c.startX);
        EXPECT_FLOAT_EQ(labelAt(0).y, c.startY);
        EXPECT_FLOAT_EQ(scoreAt(0).y, c.startY - c.below);
        steps(10); // 0.2 s at 110 units a second
        const bool combo = c.type <= 3;
        EXPECT_NEAR(labelAt(0).x, combo ? c.startX : c.startX + 22.0f, 1e-3) << c.type;
        EXPECT_NEAR(labelAt(0).y, combo ? c.startY + 22.0f : c.startY - 22.0f, 1e-3) << c.type;
        EXPECT_NEAR(scoreAt(0).y, labelAt(0).y - c.below, 1e-3) << c.type;
    }
    // Near the score the text stops there, not beyond it.
    script.releaseMovingTexts(rules);
    script.startMovingText(rules, 8, 641.5f, 172.5f, nullptr);
    rules->movingTextDestination[1] = 172.0f;
    steps(5);
    EXPECT_NEAR(labelAt(0).x, 640.0f, 1e-3);
    EXPECT_NEAR(labelAt(0).y, 172.5f, 1e-3); // within a unit: no move
    // The sunflower shows its number alone; unknown types show nothing.
    script.releaseMovingTexts(rules);
    script.startMovingText(rules, 17, 300.0f, 300.0f, nullptr);
    script.startMovingText(rules, 19, 300.0f, 300.0f, nullptr);
    script.startMovingText(rules, -1, 300.0f, 300.0f, nullptr);
    ASSERT_EQ(rules->nMovingTexts, 1);
    EXPECT_EQ(rules->movingTextObjs[0], nullptr);
    EXPECT_NE(rules->movingTextScoreObjs[0], nullptr);
    EXPECT_FLOAT_EQ(tarmol2UvOf(rules->movingTextScoreObjs[0])->getTime(), 1.0f); // frame 4, a quarter second each
}

TEST_F(Tarmol2MovingTexts, FreeTextsShareFourSlotsAndAFifthTakesTheOldest)
{
    // Not clamped: a free text may stand below the field's lowest label row.
    script.startMovingText(rules, 18, 50.0f, 100.0f, "+1");
    EXPECT_FLOAT_EQ(rules->movingTextCustomTextPositions[0][0], 50.0f);
    EXPECT_FLOAT_EQ(rules->movingTextCustomTextPositions[0][1], 100.0f);
    EXPECT_FLOAT_EQ(rules->movingTextCustomTextPositions[0][2], 18.5f);
    steps(25); // 0.5 s
    for (const char* text : {"+2", "+3", "+4"}) script.startMovingText(rules, 18, 300.0f, 300.0f, text);
    EXPECT_EQ(rules->movingTextCustomTextsMask, 0xFu);
    steps(25); // 1.0 s
    script.startMovingText(rules, 18, 900.0f, 500.0f, "+5");
    ASSERT_EQ(rules->nMovingTexts, 4);
    EXPECT_EQ(rules->movingTextCustomTextIndices[0], 0); // the first entry shows the fifth text
    EXPECT_FLOAT_EQ(rules->movingTextTimers[0], 1.4f);
    EXPECT_FLOAT_EQ(rules->movingTextCustomTextPositions[0][0], 900.0f);
    // At 2 s the three others have ended; the reused one lives 1.4 s from its new text.
    steps(50);
    EXPECT_EQ(rules->nMovingTexts, 1);
    EXPECT_EQ(rules->movingTextCustomTextsMask, 1u);
    steps(21);
    EXPECT_EQ(rules->nMovingTexts, 0);
    EXPECT_EQ(rules->movingTextCustomTextsMask, 0u);
    // Without its text a free text is refused.
    LogScope log;
    script.startMovingText(rules, 18, 1.0f, 1.0f, nullptr);
    EXPECT_EQ(rules->nMovingTexts, 0);
    EXPECT_TRUE(log->contains("customText != NULL")) << log->all();
}

TEST_F(Tarmol2MovingTexts, QueuedAchievementsShowOneAfterAnotherForFiveSecondsEach)
{
    cText name;
    rules->hudLevel = level;
    rules->achievementUnlockedObjects[0] = tarmol2Duplicate(level, "/Common/texts/textComboScore.kmf", "bck");
    rules->achievementUnlockedObjects[1] = tarmol2Duplicate(level, "/Common/texts/textComboScore.kmf", "title");
    rules->achievementUnlockedIcons[3] = tarmol2Duplicate(level, "/Common/texts/textComboScore.kmf", "achi03");
    rules->achievementUnlockedIcons[5] = tarmol2Duplicate(level, "/Common/texts/textComboScore.kmf", "achi05");
    rules->achievementUnlockedText = &name;
    rules->showAchievementTimeLeft = 5.0f;
    auto* queue = static_cast<uint8_t*>(std::calloc(NUM_TARMOL2_ACHIEVEMENTS, 1));
    rules->unlockedAchievementQueue = IScript::tArray{queue, 3, NUM_TARMOL2_ACHIEVEMENTS, 1, 0};
    queue[0] = 3, queue[1] = 7, queue[2] = 5; // 7 has no icon: it leaves at once
    const struct {
        int passes;
        const char* shown;
        uint32_t queued;
    } timeline[] = {
        {1, "achiName3", 3},
        {240, "achiName3", 3},
        {20, "achiName5", 1}, // after five seconds; the one without an icon was dropped on the way
        {250, "", 0},
    };
    for (const auto& t : timeline) {
        for (int i = 0; i < t.passes; ++i) script.stepAchivemetUnlocked(rules);
        EXPECT_STREQ(name.getText(), t.shown) << t.passes;
        EXPECT_EQ(rules->unlockedAchievementQueue.count, t.queued) << t.passes;
    }
    EXPECT_FLOAT_EQ(rules->showAchievementTimeLeft, 5.0f);
    rules->achievementUnlockedText = nullptr;
    std::free(queue);
    rules->unlockedAchievementQueue = IScript::tArray{};
}

TEST(Tarmol2DangerIndicators, IndicatorsStandOnTheViewEdgeTowardsTheObject)
{
    // A 1280 x 800 view centred at (640, 400).
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 640, 400, -10, 1};
    float projection[16] = {2.0f / 1280.0f, 0, 0, 0, 0, 2.0f / 800.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float centre[2], half[2];
    ASSERT_TRUE(tarmol2VisibleRectangle(view, projection, centre, half));
    EXPECT_FLOAT_EQ(half[0], 640.0f);
    EXPECT_FLOAT_EQ(half[1], 400.0f);
    const float pi = 3.14159265f;
    const struct {
        float x, y;
        bool offScreen;
        float atX, atY, angle;
    } cases[] = {
        {700, 500, false, 700, 507, std::atan2(100.0f, 60.0f) - pi / 2},      // in sight: where it is, hidden
        {2560, 400, true, 1280, 407, -pi / 2},                                // right: on the right edge
        {640, -1600, true, 640, 7, -pi},                                      // far below
        {2560, 1600, true, 1280, 807, std::atan2(1200.0f, 1920.0f) - pi / 2}, // towards a corner
    };
    for (const auto& c : cases) {
        const tTarmol2Indicator placed = tarmol2PlaceIndicator(centre, half, c.x, c.y);
        EXPECT_EQ(placed.offScreen, c.offScreen) << c.x << ", " << c.y;
        EXPECT_NEAR(placed.x, c.atX, 1e-3) << c.x << ", " << c.y;
        EXPECT_NEAR(placed.y, c.atY, 1e-3) << c.x << ", " << c.y;
        EXPECT_NEAR(placed.angle, c.angle, 1e-4) << c.x << ", " << c.y;
    }
    // A camera without a projection gives no rectangle.
    float flat[16] = {};
    EXPECT_FALSE(tarmol2VisibleRectangle(view, flat, centre, half));
    EXPECT_FALSE(tarmol2VisibleRectangle(nullptr, projection, centre, half));
}

// A timed effect shows its last three seconds beside its slot, one digit a
// second; a waiting power-up and a fresh effect show none.
TEST_F(Tarmol2MovingTexts, AnExpiringEffectCountsItsLastSecondsDown)
{
    cText digits;
    rules->paused = 0;
    rules->powerupTimeLeftText[1] = &digits;
    rules->powerupTypes[1] = 4; // a time stop
    rules->powerupTimeLeft[1] = 3.5f;
    rules->powerupPos[1][0] = 300.0f, rules->powerupPos[1][1] = 200.0f;
    const struct {
        int passes;
        const char* shown;
    } timeline[] = {
        {10, ""},  // 3.3 s left
        {16, "3"}, // 2.98 s
        {25, "3"}, // 2.48 s
        {26, "2"}, // 1.96 s
        {50, "1"}, // 0.96 s
        {49, ""},  // run out
    };
    for (const auto& t : timeline) {
        for (int i = 0; i < t.passes; ++i) script.stepPowerups(rules);
        EXPECT_STREQ(digits.getText(), t.shown) << rules->powerupTimeLeft[1];
    }
    // A new effect in the slot drops the old digits at once.
    rules->powerupTimeLeft[1] = 1.5f;
    script.stepPowerups(rules);
    EXPECT_STREQ(digits.getText(), "2");
    rules->powerupTimeLeft[1] = 10.0f;
    script.stepPowerups(rules);
    EXPECT_STREQ(digits.getText(), "");
    // An extra life (type 2) is no timed effect.
    rules->powerupTypes[1] = 2;
    rules->powerupTimeLeft[1] = 2.0f;
    script.stepPowerups(rules);
    EXPECT_STREQ(digits.getText(), "");
    rules->powerupTimeLeftText[1] = nullptr;
}
