/*
 * Loads XACT project texts into cSoundBank and checks the model that comes out: categories,
 * variables, sounds, waves, RPC curves and the cue data that ties them together by pointer. The
 * input is either the small project in the source tree or text written into the temporary folder.
 * Besides good input, the tests pin down what is kept after a parse error, how unknown names are
 * stored and where counts stop. The last two tests work without a project file, on single curves
 * and on the kernel factory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "implementation/kernel/kernelcontext.h"
#include "sound/filewave.h"
#include "sound/soundinit.h"
#include "sound/xact/rpcpreset.h"
#include "sound/xact/soundbank.h"
#include "soundfixture.h"
#include "support/logcapture.h"

namespace {

std::string fixture()
{
    return sourceDir() + "/tests/sound/fixtures/small.xap";
}

// GoogleTest builds a new fixture object for each test, so each test starts with an empty bank.
// That matters because a bank accepts one project only.
struct SoundBankTest : FileServiceTest {
    cSoundBank bank;

    // Loads a project text written into the temporary folder.
    void loadText(const std::string& text)
    {
        bank.load(folder.write("project.xap", text).c_str());
    }
};

TEST_F(SoundBankTest, ReadsTheProjectModel)
{
    LogScope log;
    bank.load(fixture().c_str());
    EXPECT_TRUE(log->lines().empty()) << log->all();
    EXPECT_EQ(bank.classId, ClassID::SOUND_BANK);

    ASSERT_EQ(bank.getNumCategories(), 2u);
    EXPECT_EQ(bank.getCategory(0)->name, "Global");
    EXPECT_EQ(bank.getCategory(1)->name, "Default");
    ASSERT_EQ(bank.getNumVariables(), 1u);
    const tXapVariable* speed = bank.getVariable(0);
    EXPECT_EQ(speed->name, "Speed");
    EXPECT_FLOAT_EQ(speed->maximum, 300.0f);
    ASSERT_EQ(bank.getNumSounds(), 2u);
    const tXapSound* engine = bank.getSound(0);
    EXPECT_EQ(engine->name, "engine");
    // Volumes stay in the project's hundredths of a decibel here; only the cue data further down
    // holds a linear gain.
    EXPECT_FLOAT_EQ(engine->volume, -600.0f);
    EXPECT_EQ(engine->priority, 1);
    ASSERT_EQ(engine->tracks.size(), 2u);
    EXPECT_EQ(engine->tracks[1]->index, 1);
    EXPECT_EQ(engine->tracks[1]->volume, -300);
    ASSERT_EQ(bank.getNumWaves(), 2u);
    EXPECT_EQ(bank.getWaveRecord(0)->file, "waves\\engine.wav");
    ASSERT_EQ(bank.getNumCues(), 2u);

    // The RPC preset with its two curves, named by variable number and by "Sound".
    ASSERT_EQ(bank.getNumRpcs(), 1u);
    cRpcPreset* preset = bank.getRpc(0)->preset;
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->classId, ClassID::RPC_PRESET);
    ASSERT_EQ(preset->getCurveCount(), 2);
    cRpcPresetCurve* volume = preset->getCurve(0);
    EXPECT_EQ(volume->classId, ClassID::RPC_PRESET_CURVE);
    // The index is the number in the curve's name less one, so 2 gives 1. It is not a position in
    // the bank's variable list, where Speed is at 0.
    EXPECT_EQ(volume->getVariableIndex(), 1);
    EXPECT_STREQ(volume->getVariableName(), "Speed");
    EXPECT_EQ(volume->getParameter(), RPC_PARAMETER_VOLUME);
    cRpcPresetCurve* pitch = preset->getCurve(1);
    // Curves on the sound itself get the fixed index 250 in place of a variable number, and have
    // no variable name.
    EXPECT_EQ(pitch->getVariableIndex(), 250);
    EXPECT_EQ(pitch->getVariableName(), nullptr);
    EXPECT_EQ(pitch->getParameter(), RPC_PARAMETER_PITCH);
    EXPECT_EQ(preset->getCurve(256 + 1), pitch); // only the low 8 bits count
    EXPECT_EQ(preset->getCurve(2), nullptr);

    const struct {
        cRpcPresetCurve* curve;
        float x;
        float expected;
    } points[] = {
        {volume, 25.0f, 0.25f},       // linear
        {pitch, 25.0f, 0.578125f},    // "Curve = 3": cubic ease-out, 1 - 0.75^3
        {volume, -5.0f, 0.0f},        // before the first point: its y
        {pitch, 150.0f, 1.0f},        // after the last point: its y
        {volume, 100.0f, 1.0f},       // on the last point
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.x);
        EXPECT_FLOAT_EQ(p.curve->evaluate(p.x), p.expected);
    }

    const tXapCueData* car = bank.getCueData("car_engine");
    ASSERT_NE(car, nullptr);
    // -600 / 2000 is -0.3, and 10 to that power is 0.501. Only the volume of the sound counts: the
    // -300 of its second track is not part of this gain.
    EXPECT_NEAR(car->gain, std::pow(10.0f, -0.3f), 1e-6); // -600 hundredths of a decibel
    EXPECT_NEAR(car->gain, 0.501f, 0.001f);
    ASSERT_EQ(car->nTrack, 2);
    // The cue points to the bank's own wave and preset objects, not to copies, so loading a wave
    // through the cue loads it for the bank as well.
    EXPECT_EQ(car->waves[0], bank.getWave("engine"));
    EXPECT_EQ(car->waves[1], nullptr); // a track without a wave
    ASSERT_EQ(car->nRpc, 1);
    EXPECT_EQ(car->rpcPresets[0], preset);
    EXPECT_STREQ(car->categoryName, "Default");
    const tXapCueData* horn = bank.getCueData("car_horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_FLOAT_EQ(horn->gain, 1.0f);
    // A cue without a category reports null; it does not fall back on the category named
    // "Default".
    EXPECT_EQ(horn->categoryName, nullptr);
    EXPECT_EQ(horn->nRpc, 0);
    EXPECT_EQ(bank.getCueData("Car_Engine"), nullptr);
    EXPECT_EQ(bank.getCueData("engine"), nullptr); // a sound, not a cue

    cFileWave* engineWave = bank.getWave("engine");
    ASSERT_NE(engineWave, nullptr);
    EXPECT_TRUE(engineWave->getLoop());
    EXPECT_FALSE(bank.getWave("horn")->getLoop());
    EXPECT_EQ(bank.getWave("missing"), nullptr);
}

TEST_F(SoundBankTest, WaveDirectoryNamesTheSampleFiles)
{
    // Before a directory is known the waves have no file names.
    bank.load(fixture().c_str());
    EXPECT_EQ(bank.getWave("engine")->getFileName(), nullptr);
    folder.write("waves/engine.wav", makeWav({}));
    // Setting the directory after the load also names the waves that were already read.
    bank.setWaveDirectory(folder.path().c_str());
    // Directory and project path are joined with "/", while the backslash from the project stays
    // in the stored name.
    const std::string expected = folder.path() + "/waves\\engine.wav";
    EXPECT_STREQ(bank.getWave("engine")->getFileName(), expected.c_str());

    // The sample loads through the file layer, which reads "\" as "/".
    cFileWave* wave = bank.getCueData("car_engine")->waves[0];
    wave->load();
    EXPECT_EQ(wave->getFormat(), WAVE_FORMAT_WAV_PCM);
    EXPECT_NE(wave->getData(0), nullptr);

    // A directory set before loading names waves as they are read.
    cSoundBank early;
    early.setWaveDirectory("sound");
    early.load(fixture().c_str());
    EXPECT_STREQ(early.getWave("horn")->getFileName(), "sound/waves\\horn.wav");

    // An empty directory is the data root, not the root of the file system.
    cSoundBank root;
    root.load(fixture().c_str());
    root.setWaveDirectory("");
    EXPECT_STREQ(root.getWave("horn")->getFileName(), "waves\\horn.wav");
}

TEST_F(SoundBankTest, ParseErrorsKeepWhatWasRead)
{
    const std::string head = "Signature = XACT3;\nVersion = 18;\n"
                             "Global Settings\n{\n\tCategory\n\t{\n\t\tName = Music;\n\t}\n}\n";
    const struct {
        const char* what;
        std::string text;
        const char* warning;
        uint32_t nSound;
    } cases[] = {
        {"unknown top-level line", head + "Content Version = 46;\nSound Bank\n{\n}\n", ":10 parse error", 0},
        {"unfinished block", head + "Sound Bank\n{\n\tSound\n\t{\n\t\tName = s;\n", ":14 parse error", 1},
        {"version without a number", head + "Version = x;\n", ":10 parse error", 0},
        {"keyword with a trailing blank is a property line",
         head + "Sound Bank\n{\n\tSound \n\t{\n\t\tName = s;\n\t}\n}\n", ":16 parse error", 0},
        {"line longer than the buffer", head + "Sound Bank\n{\n\tName = " + std::string(1100, 'x') + ";\n}\n",
         "line longer than 1022 characters", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own bank, since a bank that has read one project refuses the next.
        cSoundBank one;
        LogScope log;
        one.load(folder.write("project.xap", c.text).c_str());
        EXPECT_TRUE(log->contains(c.warning)) << log->all();
        EXPECT_TRUE(log->contains("parse error")) << log->all();
        // The category stands before the faulty line, so it must survive in each case.
        ASSERT_EQ(one.getNumCategories(), 1u);
        EXPECT_EQ(one.getCategory(0)->name, "Music");
        EXPECT_EQ(one.getNumSounds(), c.nSound);
    }
}

TEST_F(SoundBankTest, UnknownNamesAreLoggedAndStoredAsNone)
{
    LogScope log;
    // The indented blank line would otherwise end reading at the top level.
    loadText(" \t \nSound Bank\n{\n"
             "\tSound\n\t{\n\t\tName = s;\n"
             "\t\tRPC Entry\n\t\t{\n\t\t\tRPC Name = nothing;\n\t\t}\n"
             "\t\tTrack\n\t\t{\n\t\t\tPlay Wave Event\n\t\t\t{\n\t\t\t\tWave Entry\n\t\t\t\t{\n"
             "\t\t\t\t\tEntry Name = nowave;\n\t\t\t\t}\n\t\t\t}\n\t\t}\n\t}\n"
             "\tCue\n\t{\n\t\tName = c;\n\t\tSound Entry\n\t\t{\n\t\t\tName = s;\n\t\t}\n\t}\n"
             "\tCue\n\t{\n\t\tName = lost;\n\t\tSound Entry\n\t\t{\n\t\t\tName = nosound;\n\t\t}\n\t}\n"
             "}\n");
    EXPECT_TRUE(log->contains("rpc != NULL")) << log->all();
    EXPECT_TRUE(log->contains("wave != NULL")) << log->all();
    EXPECT_TRUE(log->contains("sound != NULL")) << log->all();
    EXPECT_FALSE(log->contains("parse error")) << log->all();
    const tXapCueData* c = bank.getCueData("c");
    ASSERT_NE(c, nullptr);
    // The unknown preset still takes up a slot: the count is 1 and the entry is null. The same
    // holds for the wave below, so code that walks these arrays has to test each pointer.
    ASSERT_EQ(c->nRpc, 1);
    EXPECT_EQ(c->rpcPresets[0], nullptr);
    ASSERT_EQ(c->nTrack, 1);
    EXPECT_EQ(c->waves[0], nullptr);
    const tXapCueData* lost = bank.getCueData("lost");
    ASSERT_NE(lost, nullptr);
    // A cue whose sound is unknown can still be found, but has no tracks and keeps the neutral
    // gain of 1.
    EXPECT_EQ(lost->nTrack, 0);
    EXPECT_FLOAT_EQ(lost->gain, 1.0f);
}

TEST_F(SoundBankTest, OnlyOneExistingProjectFileIsRead)
{
    LogScope log;
    bank.load(folder.write("project.txt", "Sound Bank\n{\n\tCue\n\t{\n\t\tName = c;\n\t}\n}\n").c_str());
    EXPECT_EQ(bank.getNumCues(), 0u); // not a ".xap" name
    // Neither a wrong ending nor a missing file is logged, and neither uses up the bank's single
    // load: the fixture is still accepted below.
    bank.load(folder.file("missing.xap").c_str());
    EXPECT_EQ(bank.getNumCues(), 0u);
    EXPECT_TRUE(log->lines().empty()) << log->all();

    bank.load(fixture().c_str());
    EXPECT_EQ(bank.getNumCues(), 2u);
    bank.load(fixture().c_str()); // a second project is refused
    EXPECT_TRUE(log->contains("!loaded")) << log->all();
    // The refused load adds nothing: there are 2 cues, not 4, and the preset keeps its 2 curves.
    EXPECT_EQ(bank.getNumCues(), 2u);
    EXPECT_EQ(bank.getRpc(0)->preset->getCurveCount(), 2);
}

TEST_F(SoundBankTest, CurveNamesAndCountsAreBounded)
{
    std::string curves;
    // A number from 1 to 255 before the colon gives the index one below it, so "1:first" is 0 and
    // "255:last" is 254. 0, 300, "x1" and -2 are no such numbers and give 255. "Sounds" gives 250,
    // as it begins with "Sound".
    const char* names[] = {"1:first", "255:last", "0:none", "300:beyond", "Sounds", "x1:", "-2:neg"};
    for (const char* name : names) curves += "\t\tRPC Curve\n\t\t{\n\t\t\tName = " + std::string(name) + ";\n\t\t}\n";
    std::string points;
    // One point more than a curve can hold; the 256th is dropped with a warning.
    for (int i = 0; i < 256; ++i) points += "\t\t\tRPC Point\n\t\t\t{\n\t\t\t\tX = " + std::to_string(i) + ";\n\t\t\t}\n";
    curves += "\t\tRPC Curve\n\t\t{\n\t\t\tName = many;\n" + points + "\t\t}\n";
    LogScope log;
    loadText("Global Settings\n{\n\tRPC\n\t{\n\t\tName = r;\n" + curves + "\t}\n}\n");
    EXPECT_FALSE(log->contains("parse error")) << log->all();
    cRpcPreset* preset = bank.getRpc(0)->preset;
    // Seven named curves and "many", which is therefore at index 7. Bad names do not drop a curve.
    ASSERT_EQ(preset->getCurveCount(), 8);
    const uint8_t expected[] = {0, 254, 255, 255, 250, 255, 255};
    for (size_t i = 0; i < sizeof(expected); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(preset->getCurve(int32_t(i))->getVariableIndex(), expected[i]);
    }
    EXPECT_TRUE(log->contains("curve <0:none> names no variable number")) << log->all();
    EXPECT_EQ(preset->getCurve(7)->getPointCount(), 255);
    EXPECT_TRUE(log->contains("more than 255 points in curve <many>")) << log->all();
}

TEST(RpcPresetCurve, EvaluatesEdgeShapes)
{
    cRpcPresetCurve empty;
    EXPECT_FLOAT_EQ(empty.evaluate(3.0f), 0.0f);
    EXPECT_EQ(empty.getVariableIndex(), cRpcPresetCurve::NO_VARIABLE);
    EXPECT_EQ(empty.getParameter(), RPC_PARAMETER_OTHER);

    cRpcPresetCurve single;
    single.addPoint(10.0f, 0.7f, RPC_SEGMENT_LINEAR);
    // Two points may share an x. At 5 the first segment gives 0.5; at 10 the point added last
    // decides, so the result is 5 and not 1.
    cRpcPresetCurve step; // a jump at x = 10, then flat
    step.addPoint(0.0f, 0.0f, RPC_SEGMENT_LINEAR);
    step.addPoint(10.0f, 1.0f, RPC_SEGMENT_LINEAR);
    step.addPoint(10.0f, 5.0f, RPC_SEGMENT_LINEAR);
    // The kind given with a point shapes the segment that starts there. At x = 0 the point's own 2
    // is returned, but at 5 kind 7 computes nothing and the result stays at its initial 0.
    cRpcPresetCurve other; // a segment kind without a shape keeps the value so far
    other.addPoint(0.0f, 2.0f, 7);
    other.addPoint(10.0f, 4.0f, RPC_SEGMENT_LINEAR);
    const struct {
        const char* what;
        cRpcPresetCurve* curve;
        float x;
        float expected;
    } cases[] = {
        {"one point, before it", &single, 5.0f, 0.7f},
        {"one point, on it", &single, 10.0f, 0.7f},
        {"one point, after it", &single, 15.0f, 0.7f},
        {"before the step", &step, 5.0f, 0.5f},
        {"on the step the later segment wins", &step, 10.0f, 5.0f},
        {"unknown kind inside its segment", &other, 5.0f, 0.0f},
        {"unknown kind at its start", &other, 0.0f, 2.0f},
        {"NaN", &step, std::nanf(""), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // NaN compares false with every x, so it must end in the plain 0 and not in the value of
        // some point.
        EXPECT_FLOAT_EQ(c.curve->evaluate(c.x), c.expected);
    }
}

TEST(SoundBankFactory, SoundStartUpRegistersIt)
{
    // The order matters: the kernel context has to exist before initSound() registers the factory,
    // and the object is released before shutdownSound() removes that factory. The context goes
    // last, because the lookup after the shutdown still needs it.
    createKernelContext();
    initSound();
    cBase* made = getKernelObject(ClassID::SOUND_BANK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->classId, ClassID::SOUND_BANK);
    // The object arrives as a cBase pointer, so the cast checks its real type apart from the
    // classId it reports.
    EXPECT_NE(dynamic_cast<cSoundBank*>(made), nullptr);
    releaseKernelObject(made);
    shutdownSound();
    EXPECT_EQ(getKernelFactory(ClassID::SOUND_BANK), nullptr);
    destroyKernelContext();
}

} // namespace
