/*
 * Drives the achievement script through its text calls and checks what reaches a fake profile. The
 * fixture builds one script environment whose record points at that profile. Its capture helper
 * announces each kind with notifyCapture and then sends the area share with checkAtCapture, so the
 * kinds gather first and are judged together. Profile and record carry over from one call to the
 * next within a test, so the expected counts depend on the order of the captures.
 */
#include "game/tarmol2/rules/tarmol2achievementscript.h"

#include <gtest/gtest.h>

#include <string>

#include "game/tarmol2/fakeprofile.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"

namespace {

using tRecord = cTarmol2AchievementScriptNativeStruct;

class Tarmol2Achievements : public testing::Test {
protected:
    Tarmol2Achievements()
    {
        // The context must exist before factories and services are set in it. The record
        // description is registered before createEnvironment, because the record is then fetched
        // from the new environment by that same name.
        createKernelContext();
        setKernelFactory(ClassID::SCRIPT_ENVIRONMENT, createScriptEnvironment);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, &structs);
        structs.registerStruct(new cTarmol2AchievementScriptNativeStructDescription(),
                               cTarmol2AchievementScript::RECORD_NAME);
        env = script.createEnvironment();
        r = static_cast<tRecord*>(env->getParameter(cTarmol2AchievementScript::RECORD_NAME));
        r->profile = &profile;
        script.init(env);
    }
    ~Tarmol2Achievements() override
    {
        // The environment goes while the struct container is still registered. The service pointer
        // is then cleared, because it points at a member that dies right after this body.
        script.destroyEnvironment(env);
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        destroyKernelContext();
    }
    int32_t call(const char* function, const char* text = "") { return script.callFunction(env, function, text); }
    // One capture of the kinds given, `share` of the level's area.
    void capture(std::initializer_list<const char*> kinds, const char* share = "0.1, 0")
    {
        // An empty list sends no notification, so capture({}, "0.45, 0") tests the area share
        // alone.
        for (const char* kind : kinds) EXPECT_EQ(call("notifyCapture", kind), 1);
        EXPECT_EQ(call("checkAtCapture", share), 1);
    }

    cNativeStructContainer structs;
    cTarmol2AchievementScript script;
    cFakeProfile profile;
    IScriptEnvironment* env = nullptr;
    tRecord* r = nullptr;
};

} // namespace

TEST_F(Tarmol2Achievements, ALargeCaptureEarnsItsAchievementFromFortyFivePercent)
{
    // 0.449 lies just under the limit and 0.45 right on it, so the limit itself must count. Both
    // captures raise numCaptures, whether or not they earn anything.
    capture({}, "0.449, 0");
    EXPECT_FALSE(profile.achievements[3]);
    capture({}, "0.45, 0");
    EXPECT_TRUE(profile.achievements[3]);
    EXPECT_EQ(r->numCaptures, 2);
    EXPECT_EQ(r->areaPercentage, 0.0f) << "the capture's counts are cleared after the checks";
}

TEST_F(Tarmol2Achievements, CountedAchievementsReportProgressAndStopAtTheirCap)
{
    // Dragons: 85 + 7 crosses 90, 95 + 7 reaches the 100 that earns 5.
    profile.stats[cTarmol2AchievementScript::STAT_DRAGONS] = 85;
    // Seven dragons take 85 to 92. The report carries the step that was crossed, 90, while the
    // statistic keeps the exact 92.
    capture({"dragonGreen", "dragonGreen", "dragonGreen", "dragonBone", "dragonBone", "dragonBlack", "dragonBlack"});
    ASSERT_FALSE(profile.progressReports.empty());
    EXPECT_EQ(profile.progressReports.back().id, 5);
    EXPECT_EQ(profile.progressReports.back().progress, 90u);
    EXPECT_EQ(profile.progressReports.back().maximum, 100u);
    EXPECT_FALSE(profile.achievements[5]);
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_DRAGONS], 92);
    // Set by hand, because going on from 92 would end at 99, one short of the achievement.
    profile.stats[cTarmol2AchievementScript::STAT_DRAGONS] = 95;
    capture({"dragonGreen", "dragonGreen", "dragonGreen", "dragonGreen", "dragonBone", "dragonBone", "dragonBlack"});
    EXPECT_TRUE(profile.achievements[5]);

    // Orc towers: the statistic stops at 20, which earns 14.
    profile.stats[cTarmol2AchievementScript::STAT_ORC_TOWERS] = 18;
    // An uncapped count could reach 21 from 18 with the three tower1 alone. The general tower
    // statistic counts all four captures.
    capture({"tower1", "tower1", "tower1", "tower2"});
    EXPECT_TRUE(profile.achievements[14]);
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_ORC_TOWERS], 20);
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_TOWERS], 4);

    // Power-ups: every type 1-9 once completes the collection.
    for (int n = 1; n <= 9; ++n) capture({("powerup" + std::to_string(n)).c_str()});
    // The mask records which kinds were seen and the counter how many were taken, so both are
    // checked after nine captures of different kinds.
    EXPECT_TRUE(profile.achievements[12]);
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_POWERUP_MASK], cTarmol2AchievementScript::POWERUP_MASK);
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_POWERUPS], 9);
}

TEST_F(Tarmol2Achievements, SingleCapturesCallsAndTravel)
{
    capture({"catapultUnActivated", "lomrat", "lomrat", "lomrat"});
    EXPECT_TRUE(profile.achievements[9]);
    EXPECT_TRUE(profile.achievements[10]);
    EXPECT_FALSE(profile.achievements[7]);
    capture({"catapultActivated", "catapultActivated", "catapultActivated"});
    EXPECT_TRUE(profile.achievements[7]);
    // The zoo: a kind new to the mask reports the kinds seen so far.
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_ZOO_MASK], 0);
    capture({"bloodBat", "patrol"});
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_ZOO_MASK], (1 << 3) | (1 << 4));
    // Five fits the three lomrats, the bat and the patrol, with the four catapults left out.
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_MONSTERS], 5);

    EXPECT_EQ(call("setSuperCombo"), 1);
    EXPECT_TRUE(profile.achievements[8]);
    EXPECT_EQ(call("notifyDestroy", "magicOrb"), 1);
    EXPECT_TRUE(profile.achievements[11]);
    // The distance adds up between calls: 3519999 is not enough, and 3519999 + 1000 = 3520999 is.
    EXPECT_EQ(call("notifyTravel", "3519999"), 1);
    EXPECT_FALSE(profile.achievements[17]);
    EXPECT_EQ(call("notifyTravel", "1000"), 1);
    EXPECT_TRUE(profile.achievements[17]);

    // Unknown kinds are answered and ignored; unknown names are not answered.
    EXPECT_EQ(call("notifyCapture", "unicorn"), 1);
    EXPECT_EQ(call("noSuchCall"), 0);

    // A win counts the level's captures and the finished level.
    EXPECT_EQ(call("checkAtWin"), 1);
    // Three captures were closed with checkAtCapture. The "unicorn" was announced without one and
    // adds nothing to the count.
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_CAPTURES], 3);
    EXPECT_EQ(profile.stats[cTarmol2AchievementScript::STAT_LEVELS_FINISHED], 1);
    EXPECT_EQ(r->numCaptures, 0);
}
