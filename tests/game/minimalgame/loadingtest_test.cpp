/*
 * Runs cLoadingTest inside the demo application and checks that level0 is built over repeated
 * passes, not inside init. The fixture starts the application on the sample data; each test then
 * creates the game on the stack, calls init, runs passes until isLevelLoaded turns true and calls
 * shutdown before the game goes out of scope. The last test swaps in an edited data folder and
 * registers its own native struct and script, so that the settings file name written into a script
 * record can be read back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "base/baseinit.h"
#include "game/common/gamescript.h"
#include "game/minimalgame/loadingtest.h"
#include "base/level/level.h"
#include "implementation/base/ilevel.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "script/nativestructcontainer.h"
#include "script/scriptsystem.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/objecttracking.h"
#include "kernel/kernelinit.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "main/gameapplication.h"
#include "render/renderinit.h"
#include "script/scriptinit.h"
#include "support/demogamefixture.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "window/windowinit.h"

namespace {

class LoadingTest : public DemoGameFixture {
protected:
    void SetUp() override { start(12, sampleData(), false); }
    // passes is the limit handed to runUntil, so a false result means the level was still
    // unfinished when the passes ran out.
    bool runUntilLoaded(cLoadingTest& game, int passes)
    {
        return runUntil(passes, [&game] { return game.isLevelLoaded(); });
    }
};

} // namespace

TEST_F(LoadingTest, LoadsLevelZeroInStepsThroughTheScheduler)
{
    // Declared outside the inner block so that messages from the game's shutdown and destructor
    // are still captured for the check at the end.
    LogScope log;
    {
        cLoadingTest game;
        game.init("", application->getPerspective(), application->getView());
        ASSERT_NE(game.getLevel(), nullptr);
        EXPECT_NE(game.getCamera(), nullptr);
        EXPECT_FALSE(game.isLevelLoaded()); // nothing is built before the passes run
        EXPECT_TRUE(runUntilLoaded(game, 200)) << log->all();
        EXPECT_NE(game.getLevel()->getInstanceByName("box_middle"), nullptr);
        game.shutdown();
    }
    EXPECT_FALSE(log->contains("Failed")) << log->all();
}

TEST_F(LoadingTest, WithoutTheViewsTargetTheLevelStillLoadsAndNothingIsDrawn)
{
    LogScope log;
    {
        cLoadingTest game;
        // Without a view the failed condition is logged and the target pointer stays null, but
        // init carries on and creates the level.
        game.init("", application->getPerspective(), nullptr);
        EXPECT_TRUE(log->contains("loadingTestRenderTarget != NULL")) << log->all();
        EXPECT_EQ(loadingTestRenderTarget, nullptr);
        ASSERT_NE(game.getLevel(), nullptr);
        EXPECT_TRUE(runUntilLoaded(game, 200)) << log->all();
        game.shutdown();
    }
}

namespace {

// The giant's record as far as the loading test knows it: the settings file
// by field name, wherever the record puts it.
struct tGiantRecord {
    // Keeps the name away from the start of the record, so a copy that ignored the described field
    // position would miss iniFileName.
    int32_t state;
    char iniFileName[cLoadingTest::INI_FILE_NAME_SIZE];
    int32_t after;
};

// Has to list the members in the order and sizes of tGiantRecord, because the test casts the raw
// parameter to that struct.
class cGiantDescription : public INativeStruct {
public:
    cGiantDescription()
    {
        addMember("state", "int32", sizeof(int32_t));
        addMember("iniFileName", "char[64]", cLoadingTest::INI_FILE_NAME_SIZE);
        addMember("after", "int32", sizeof(int32_t));
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tGiantRecord); }
};

class cGiantScript : public cGameScript {
public:
    cGiantScript() : cGameScript("cGiantScript", {}, {}) {}
    IScriptEnvironment* createEnvironment() override
    {
        auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
        // The struct name used here is also the key for registerStruct and for getParameter at the
        // end of the test; all three must agree or the record is not found.
        if (environment) environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, cLoadingTest::GIANT_STRUCT);
        return environment;
    }
};

} // namespace

TEST_F(LoadingTest, GiantsOfTheLevelGetTheirSettingsFileUnderTheDataRoot)
{
    // A level0 whose one object runs the giant script; the record is known by
    // its description, as the castle game registers it.
    cTempFolder folder;
    std::string box = readWholeFile(sampleData() + "/objects/sample_box.kmf");
    // Start of the line after the object tag, so the script becomes its first child. With a line
    // break at index 40 the insert goes to 41; with no match at all, npos + 1 wraps to 0.
    const size_t afterObject = box.find('\n', box.find("<object")) + 1;
    box.insert(afterObject, "\t<script name=\"cTarmol3GiantScript\" />\n");
    folder.write("objects/giant.kmf", box);
    std::string level = readWholeFile(sampleData() + "/levels/level0.klf");
    const std::string boxRef = "filename=\"sample_box.kmf\"";
    // Only the last reference is redirected, which is why exactly one giant component is expected
    // later. If the text were absent, replace would throw std::out_of_range on npos.
    level.replace(level.rfind(boxRef), boxRef.size(), "filename=\"giant.kmf\"");
    folder.write("levels/level0.klf", level);
    // Comes after both sample files are read and before init, so that relative paths lead to the
    // edited copies.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);

    // Struct and script must be known before the level loads, since the object's script component
    // is created during those passes.
    kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER)
        ->registerStruct(new cGiantDescription(), cLoadingTest::GIANT_STRUCT);
    kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)
        ->registerScriptResource(new tOwnedScriptResource<cGiantScript>(), cLoadingTest::GIANT_SCRIPT);
    {
        cLoadingTest game;
        game.init("", application->getPerspective(), application->getView());
        ASSERT_TRUE(runUntilLoaded(game, 200));
        auto* full = dynamic_cast<cLevel*>(game.getLevel());
        ASSERT_NE(full, nullptr);
        // Also guards the access to index 0 just below.
        ASSERT_EQ(full->getNScriptComponent(cLoadingTest::GIANT_SCRIPT), 1u);
        auto* record = static_cast<tGiantRecord*>(
            full->getScriptComponent(cLoadingTest::GIANT_SCRIPT, 0)->getEnvironment()->getParameter(cLoadingTest::GIANT_STRUCT));
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->iniFileName, "ini/monster/giant.ini");
        EXPECT_EQ(record->after, 0); // the copy stays inside its field
        game.shutdown();
    }
}
