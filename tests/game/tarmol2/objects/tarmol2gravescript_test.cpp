/*
 * Checks graves at two levels. The first tests call the script's static rules on plain records and
 * numbers: wake times, border distance, sound cues, flashes and forbidden areas. The later ones
 * load graves into a level and drive them with step, which advances the opening animation before
 * the grave's script. There a grave can be cleansed by a capture, send out a zombie when its timer
 * runs out, or move away from the border, and the tests read the outcome from its record, the
 * messages told to the rules and the sounds played.
 */
#include <gtest/gtest.h>

#include "game/tarmol2/objects/tarmol2gravescript.h"
#include "game/tarmol2/objects/tarmol2levelobject.h"
#include "game/tarmol2/creatures/tarmol2zombiescript.h"
#include "game/tarmol2/tarmol2levelobjectfixture.h"

using namespace levelobjecttest;
using tGrave = cTarmol2GraveScriptNativeStruct;

namespace {

const uint16_t AREA_MIN[2] = {28, 96};
const uint16_t AREA_MAX[2] = {1252, 772};

tGrave defaults()
{
    tGrave g{};
    g.wakeTimeMin = 5.0f;
    g.wakeTimeMax = 15.0f;
    g.flashDuration = 1.0f;
    g.nFlashes = 3;
    g.flashCounter = 2;
    g.wasAnimationFinished = true;
    return g;
}

class Tarmol2Grave : public LevelObjects {
protected:
    void SetUp() override
    {
        LevelObjects::SetUp();
        // Waking a grave creates a zombie, so the zombie's record, script and model are made known
        // before a grave can wake.
        structs.registerStruct(new cTarmol2ZombieScriptNativeStructDescription(), cTarmol2ZombieScript::RECORD_NAME);
        scripts.registerScriptResource(new cTarmol2ZombieScriptResource(), cTarmol2ZombieScript::SCRIPT_NAME);
        write("objects/Common/grave/grave.kmf", animatedModel("tarmol2GraveScript", 4));
        write("objects/Common/grave/grave_lightsup.kmf", squareModel(nullptr));
        write("objects/characters/zombie/zombie.kmf", squareModel("tarmol2ZombieScript"));
    }
    void loadGraves(std::initializer_list<std::pair<float, float>> at)
    {
        std::string instances;
        int i = 0;
        for (const auto& [x, y] : at)
            instances += placed("grave." + std::to_string(i++), "/Common/grave", "grave.kmf", x, y);
        load(instances);
        ASSERT_NE(rules, nullptr);
        // The field limits go into the loaded rules before the first step, because the graves
        // measure their distance to the border when they run.
        for (int k = 0; k < 2; ++k) {
            rules->gameAreaMin[k] = AREA_MIN[k];
            rules->gameAreaMax[k] = AREA_MAX[k];
        }
    }
    tGrave* grave(uint32_t i = 0) { return record<cTarmol2GraveScript, tGrave>(i); }
    void step(uint32_t n = 1)
    {
        // Grave scripts are the ones resolved here, so a new zombie stays where its grave put it.
        for (uint32_t k = 0; k < n; ++k)
            for (uint32_t i = 0, count = level->getNScriptComponent(cTarmol2GraveScript::SCRIPT_NAME); i < count; ++i) {
                IScriptComponent* c = level->getScriptComponent(cTarmol2GraveScript::SCRIPT_NAME, i);
                // The opening animation runs as the scene graph would run it.
                if (tGrave* g = static_cast<tGrave*>(c->getEnvironment()->getParameter(cTarmol2GraveScript::RECORD_NAME)))
                    if (cUvAnimComponent* uv = tarmol2obj::uvOf(g->object)) uv->resolve();
                c->resolve();
            }
    }
    uint32_t zombies() const { return level->getNScriptComponent(cTarmol2ZombieScript::SCRIPT_NAME); }
};

} // namespace

TEST(Tarmol2GraveRules, WakeTimesBorderCuesRadiusAndFlashes)
{
    const tGrave g = defaults();
    // With the defaults a grave sleeps 5 to 15 s and flashes 3 s more.
    EXPECT_FLOAT_EQ(cTarmol2GraveScript::wakeTime(&g, 0), 8.0f);
    EXPECT_FLOAT_EQ(cTarmol2GraveScript::wakeTime(&g, 32767), 18.0f);

    // The field runs from 28 to 1252 in x and from 96 to 772 in y. So 1243 is 9 from the right and
    // 763 is 9 from the bottom, both inside the radius of 10, while 1241 and 761 are 11 away.
    const struct {
        float x, y;
        bool near;
    } border[] = {
        {37, 400, true}, {39, 400, false},   // 9 and 11 from the left (radius 10)
        {600, 105, true}, {600, 107, false}, // the top
        {1243, 400, true}, {1241, 400, false}, {600, 763, true}, {600, 761, false},
    };
    for (const auto& c : border)
        EXPECT_EQ(cTarmol2GraveScript::nearBorder(c.x, c.y, 10.0f, AREA_MIN, AREA_MAX), c.near) << c.x << ", " << c.y;

    // The cue number is the remainder by 8, and a remainder of 0 adds no number: 13 leaves 5, 8
    // leaves 0.
    const struct {
        int32_t random;
        const char* cue;
    } cues[] = {{8, "Zombie"}, {13, "Zombie5"}, {0, "Zombie"}, {7, "Zombie7"}, {32767, "Zombie7"}};
    for (const auto& c : cues) {
        char cue[16];
        cTarmol2GraveScript::zombieCue(c.random, cue, sizeof(cue));
        EXPECT_STREQ(cue, c.cue) << c.random;
    }

    // The larger side is halved and cut to a whole number, so 12.9 by 30.5 gives 15. A negative
    // size gives 0, NAN loses to the other side, and 400 is held at 127 instead of 200.
    const struct {
        float dx, dy;
        uint8_t radius;
    } boxes[] = {
        {20, 20, 10}, {21, 20, 10}, // 21 and 20 tie with the lowest bit cleared: dy wins
        {23, 20, 11}, {12.9f, 30.5f, 15}, {-4, 0, 0}, {NAN, 8, 4}, {400, 2, 127},
    };
    for (const auto& b : boxes) EXPECT_EQ(cTarmol2GraveScript::physicalRadiusOf(b.dx, b.dy), b.radius) << b.dx;

    // Brightness climbs to 1 at half the flash and falls back to 0. A time past the end and NAN
    // both stay dark.
    const struct {
        float f, alpha;
    } flashes[] = {{0.5f, 1.0f}, {0.0f, 0.0f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {1.2f, 0.0f}, {NAN, 0.0f}};
    for (const auto& c : flashes) EXPECT_NEAR(cTarmol2GraveScript::flashAlpha(c.f, 1.0f), c.alpha, 1e-5f) << c.f;
}

TEST(Tarmol2GraveRules, ASleepingGraveFlashesItsLastThreeSecondsThenOpens)
{
    tGrave g = defaults();
    g.wakeTimer = 8.0f;
    float t = 0.0f;
    float firstFlash = -1.0f, opened = -1.0f;
    // At 0.02 s a step the bound is 20 s, so a grave that never opens ends the loop with opened
    // still at -1.
    for (int i = 0; i < 1000 && opened < 0.0f; ++i) {
        const bool open = cTarmol2GraveScript::wake(&g, 0.02f, 0, true, 0);
        t += 0.02f;
        if (firstFlash < 0.0f && g.wakeTimer < 3.0f) firstFlash = t;
        if (open) opened = t;
    }
    EXPECT_NEAR(firstFlash, 5.0f, 0.03f);
    EXPECT_NEAR(opened, 8.0f, 0.03f);
    EXPECT_FALSE(g.wasAnimationFinished);
    EXPECT_EQ(g.flashCounter, 0);
    // Opening: nothing more until the animation has ended and the zombie is out.
    EXPECT_FALSE(cTarmol2GraveScript::wake(&g, 0.02f, 0, true, 0));

    // A level full of zombies keeps its graves asleep: the flashing never starts.
    tGrave full = defaults();
    // One step would take the timer to 2.99, below the 3 s of flashing. With MAX_ZOMBIES present
    // it restarts instead at the wake time for random 0, which is 5 + 3 = 8.
    full.wakeTimer = 3.01f;
    cTarmol2GraveScript::wake(&full, 0.02f, cTarmol2GraveScript::MAX_ZOMBIES, true, 0);
    EXPECT_FLOAT_EQ(full.wakeTimer, 8.0f);
}

TEST(Tarmol2GraveRules, WaterSwampsAndWallsKeepARelocatedGraveAway)
{
    cTarmol2GameScriptNativeStruct rules{};
    Vector4 pond[] = {pt(100, 100), pt(200, 100), pt(200, 200), pt(100, 200)};
    Vector4 wall[] = {pt(500, 100), pt(600, 100), pt(600, 150)};
    Vector4* waters[] = {pond};
    Vector4* walls[] = {wall};
    uint32_t nPond[] = {4}, nWall[] = {3};
    rules.waterPoints = waters;
    rules.nWaterPoints = nPond;
    rules.nWaters = 1;
    rules.wallPoints = walls;
    rules.nWallPoints = nWall;
    rules.nWalls = 1;
    // The pond's right side is x = 200, so 205 is within the radius of 10 and 215 is 15 away. The
    // wall's closing edge from 600, 150 to 500, 100 passes through 560, 130; without that edge the
    // point would be 30 from the wall and count as clear.
    const struct {
        float x, y;
        bool clear;
    } places[] = {
        {150, 150, false}, {205, 150, false}, {215, 150, true},
        // The wall is closed: its last point joins its first.
        {560, 130, false}, {550, 128, false}, {700, 400, true},
    };
    for (const auto& c : places)
        EXPECT_EQ(cTarmol2GraveScript::clearOfAreas(&rules, c.x, c.y, 10.0f), c.clear) << c.x << ", " << c.y;
    EXPECT_TRUE(cTarmol2GraveScript::clearOfAreas(nullptr, 0, 0, 10.0f));
}

TEST_F(Tarmol2Grave, ACaptureCleansesTheGraveOnceAndTellsTheRulesWhere)
{
    loadGraves({{500, 300}, {900, 500}});
    step();
    tGrave* g = grave();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->tainted);
    EXPECT_FALSE(g->needRelocation);
    EXPECT_FLOAT_EQ(g->initPosition[2], cTarmol2GraveScript::GRAVE_Z);
    EXPECT_EQ(g->physicalRadius, 6);
    EXPECT_NE(g->flashObject, nullptr);
    EXPECT_GE(g->wakeTimer, 8.0f);
    EXPECT_LE(g->wakeTimer, 18.0f);

    // A capture beside both graves reaches neither, and does not refuse the
    // capture either.
    area.captured = {pt(28, 96), pt(200, 96), pt(200, 200), pt(28, 200)};
    EXPECT_EQ(capture(cTarmol2GraveScript::SCRIPT_NAME, 0), 1);
    EXPECT_TRUE(g->tainted);
    EXPECT_TRUE(told("graveCapturedAtPosition").empty());
    // Within the radius of the captured outline counts.
    area.captured = {pt(300, 100), pt(491, 100), pt(491, 400), pt(300, 400)};
    // The outline's right side at x = 491 passes 9 units from the grave at x = 500, which lies
    // outside it.
    EXPECT_EQ(capture(cTarmol2GraveScript::SCRIPT_NAME, 0), 1);
    EXPECT_FALSE(g->tainted);
    EXPECT_EQ(told("graveCapturedAtPosition"), std::vector<std::string>{"500.000000, 300.000000"});
    EXPECT_EQ(sound.count("graveCleansed"), 1);
    EXPECT_EQ(capture(cTarmol2GraveScript::SCRIPT_NAME, 0), 1);
    EXPECT_EQ(told("graveCapturedAtPosition").size(), 1u);

    // "true" (a power-up) cleanses a grave far from any capture.
    EXPECT_EQ(scripts.callFunction(component(cTarmol2GraveScript::SCRIPT_NAME, 1), "handlePlayerCapture", "true"), 1);
    EXPECT_FALSE(grave(1)->tainted);
    EXPECT_EQ(scripts.callFunction(component(cTarmol2GraveScript::SCRIPT_NAME, 1), "somethingElse", nullptr), 0);
}

TEST_F(Tarmol2Grave, AWokenGraveSendsOutAZombieFromItsPlaceAndSleepsAgain)
{
    loadGraves({{640, 400}});
    step();
    tGrave* g = grave();
    ASSERT_NE(g, nullptr);
    // Half a second lies inside the last 3 s, so the quiet part of the sleep is skipped.
    g->wakeTimer = 0.5f;
    step(100); // 2 s: the flash ends, the opening plays its 4 frames
    ASSERT_EQ(zombies(), 1u);
    EXPECT_EQ(rules->nZombies, 1u);
    EXPECT_EQ(told("collectCapturableObjectScriptComponents").size(), 1u);
    auto* zombie = static_cast<cTarmol2ZombieScriptNativeStruct*>(
        component(cTarmol2ZombieScript::SCRIPT_NAME)->getEnvironment()->getParameter(cTarmol2ZombieScript::RECORD_NAME));
    EXPECT_FLOAT_EQ(zombie->initPosition[0], 640.0f);
    EXPECT_FLOAT_EQ(zombie->initPosition[1], 400.0f);
    // The new timer starts at 8 s or more, and at most 2 s of it can have run during these steps.
    EXPECT_GE(g->wakeTimer, 6.0f);
    EXPECT_TRUE(g->wasAnimationFinished);
    int cues = 0;
    for (const std::string& cue : sound.played) cues += cue.rfind("Zombie", 0) == 0;
    EXPECT_EQ(cues, 1);

    // Paused or with the monsters stopped nothing wakes.
    rules->monsterStop = 1;
    // Without monsterStop this timer would run out within the next 50 steps, which cover 1 s.
    g->wakeTimer = 0.1f;
    step(50);
    EXPECT_EQ(zombies(), 1u);
}

TEST_F(Tarmol2Grave, AGraveAtTheBorderMovesOnceToAFreePlace)
{
    loadGraves({{37, 400}, {39 + 10, 400}});
    step(2);
    tGrave* moved = grave(0);
    tGrave* stays = grave(1);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(stays, nullptr);
    EXPECT_FALSE(moved->needRelocation);
    EXPECT_FALSE(cTarmol2GraveScript::nearBorder(moved->pos[0], moved->pos[1], moved->radius, AREA_MIN, AREA_MAX));
    EXPECT_FLOAT_EQ(stays->pos[0], 49.0f);
    const float dx = moved->pos[0] - stays->pos[0], dy = moved->pos[1] - stays->pos[1];
    // The new place keeps more than two radii of 6 plus 15, or 27 units, from the other grave.
    // Both sides are squared, so no root is needed.
    EXPECT_GT(dx * dx + dy * dy, (2 * 6 + 15) * (2 * 6 + 15));
    const Vector4 at = tarmol2obj::worldPositionOf(moved->object);
    EXPECT_FLOAT_EQ(at.x, moved->pos[0]);
}

TEST_F(Tarmol2Grave, AFieldWithoutAFreePlaceLeavesTheGraveWhereItIs)
{
    loadGraves({{37, 400}});
    // A pond over the whole field: no place passes.
    static Vector4 pond[] = {pt(0, 0), pt(1280, 0), pt(1280, 800), pt(0, 800)};
    static Vector4* waters[] = {pond};
    static uint32_t nPond[] = {4};
    rules->waterPoints = waters;
    rules->nWaterPoints = nPond;
    rules->nWaters = 1;
    LogScope log;
    step(2);
    // The pond arrays are static and not heap memory, so rules lets go of them before the fixture
    // is torn down.
    rules->waterPoints = nullptr;
    rules->nWaterPoints = nullptr;
    rules->nWaters = 0;
    EXPECT_FLOAT_EQ(grave()->pos[0], 37.0f);
    // The request is cleared even when the search fails, so the grave is not left waiting for a
    // place.
    EXPECT_FALSE(grave()->needRelocation);
    EXPECT_TRUE(log->contains("No free place for the grave"));
}
