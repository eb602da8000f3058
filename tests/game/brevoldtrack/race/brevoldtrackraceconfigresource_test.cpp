/*
 * Loads race files and checks what arrives in the race config, in the script environments and at
 * the material manager. The fixture starts the kernel, script and base modules, puts a recording
 * material manager in place of the real one, and builds a loop environment and two AI car
 * environments whose fields are reached by name. A test gives a resource its file name, its config
 * through setBase() and its environments through addBaseNamed(), then calls load(), often several
 * times, since environments may be bound between loads. The free-play resource also takes values
 * through its own setters, and these too reach the environments on load().
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/baseinit.h"
#include "base/config/configreader.h"
#include "base/resource/materialmanager.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigresource.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigresourcefreeplay.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "kernel/kernelinit.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "script/scriptinit.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// What a race mode adds to the loop environment, as far as these tests read it.
struct tRaceModeRecord {
    // The tests reach these members only by name through the environment, so a new one also needs
    // its line in cRaceModeDescription.
    int32_t laps;
    float initialScore;
    float maxLapTimeLimit;
    float runOutScoreDecreasePercentage;
};
// Publishes the members of tRaceModeRecord by name, so that an environment holding this struct can
// be asked for "laps". The type given as text has to agree with the C++ type, because fieldOf()
// and setField() copy raw bytes and convert nothing.
class cRaceModeDescription : public INativeStruct {
public:
    cRaceModeDescription()
    {
        NATIVE_STRUCT_MEMBER(tRaceModeRecord, laps, "int32");
        NATIVE_STRUCT_MEMBER(tRaceModeRecord, initialScore, "float");
        NATIVE_STRUCT_MEMBER(tRaceModeRecord, maxLapTimeLimit, "float");
        NATIVE_STRUCT_MEMBER(tRaceModeRecord, runOutScoreDecreasePercentage, "float");
    }
    void print() override {}
    void echo() override {}
    // The size of the record that is described, not of this describing object.
    uint32_t getStructSize() override { return sizeof(tRaceModeRecord); }
};

// The AI behaviour fields of a car's control record.
struct tAiRecord {
    // A load writes the same value to a distance and to its "orig" partner: the sample file puts
    // 12.5 into both for car 0.
    float desiredDistanceFromPlayerCar;
    float origDesiredDistanceFromPlayerCar;
    float desiredDistanceFromPlayerBackward;
    float origDesiredDistanceFromPlayerBackward;
    float maxDistanceFromPlayerCar;
    float maxDistanceFromPlayerCarBackward;
    float maxDistanceFromPlayerCarBackwardNitro;
    float desiredDistanceFromPlayerBackwardNitro;
    int32_t startElectric;
    int32_t drivingStyle;
    float scoreMultiplier;
    int32_t chanceToGetScoreInPercentage;
};
// Does for tAiRecord what cRaceModeDescription does for the race mode. Both AI environments are
// built from this one description, but each holds values of its own.
class cAiDescription : public INativeStruct {
public:
    cAiDescription()
    {
        NATIVE_STRUCT_MEMBER(tAiRecord, desiredDistanceFromPlayerCar, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, origDesiredDistanceFromPlayerCar, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, desiredDistanceFromPlayerBackward, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, origDesiredDistanceFromPlayerBackward, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, maxDistanceFromPlayerCar, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, maxDistanceFromPlayerCarBackward, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, maxDistanceFromPlayerCarBackwardNitro, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, desiredDistanceFromPlayerBackwardNitro, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, startElectric, "int32");
        NATIVE_STRUCT_MEMBER(tAiRecord, drivingStyle, "int32");
        NATIVE_STRUCT_MEMBER(tAiRecord, scoreMultiplier, "float");
        NATIVE_STRUCT_MEMBER(tAiRecord, chanceToGetScoreInPercentage, "int32");
    }
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(tAiRecord); }
};

// Takes the place of the material manager and notes the replacements a load asks for without
// applying them. The names are stored as std::string copies, so the list stays valid after the
// caller's buffers are gone.
class cRecordingMaterials : public cMaterialManager {
public:
    void setMaterialChange(const char* name, const char* replacement) override
    {
        changes.emplace_back(name, replacement);
    }
    std::vector<std::pair<std::string, std::string>> changes;
};

// Reads a field by copying sizeof(T) bytes from where the environment keeps it. T must have the
// size and type of the field, and the name must exist, since the pointer goes straight into
// memcpy.
template <typename T>
T fieldOf(IScriptEnvironment& environment, const char* name)
{
    T value{};
    std::memcpy(&value, environment.getParameter(name), sizeof(T));
    return value;
}

// Writes a field in the same raw way. The calls spell out T because it decides how many bytes are
// written: a plain 90.0 would be deduced as double and put 8 bytes into a 4-byte float field.
template <typename T>
void setField(IScriptEnvironment& environment, const char* name, T value)
{
    std::memcpy(environment.getParameter(name), &value, sizeof(T));
}

class RaceConfigResource : public testing::Test {
protected:
    RaceConfigResource()
    {
        // The modules start in this order and the destructor stops them in the reverse order. The
        // services used below exist only once they are up.
        initKernel();
        initScript();
        initBase();
        // Kept so that the destructor can put the real manager back before the modules shut down.
        // The recording one is a member of the fixture, so the kernel must not be left holding it.
        realMaterials = getKernelService(ClassID::MATERIAL_MANAGER);
        setKernelService(ClassID::MATERIAL_MANAGER, &materials);
        registerBrevoldTrackScriptData();
        auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
        structs->registerStruct(new cRaceModeDescription(), "testRaceModeStruct");
        structs->registerStruct(new cAiDescription(), "testAiStruct");
        // The structs are looked up by name, so they have to be registered before this point. The
        // loop environment combines two of them, and a field of either is found through the same
        // getParameter() call.
        loop.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackLoopScriptStruct");
        loop.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "testRaceModeStruct");
        for (cScriptEnvironment& ai : aiCars) ai.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "testAiStruct");
    }
    ~RaceConfigResource() override
    {
        setKernelService(ClassID::MATERIAL_MANAGER, realMaterials);
        shutdownBase();
        shutdownScript();
        shutdownKernel();
    }

    // The lower part of the path is written with backslashes, so the samples also send a path with
    // mixed separators through the reader.
    static std::string sample(const char* name) { return sourceDir() + "/data/ini\\race\\" + name; }

    // Being the first member, the log is built before the constructor body runs and destroyed
    // after the other members, so it covers both the start and the stop of the modules.
    LogScope log;
    cBase* realMaterials = nullptr;
    cRecordingMaterials materials;
    cScriptEnvironment loop;
    cScriptEnvironment aiCars[2];
    cBrevoldTrackRaceConfig config;
};

} // namespace

TEST_F(RaceConfigResource, SampleRaceFileFillsTheRaceConfig)
{
    cBrevoldTrackRaceConfigResource resource;
    // File name and config come first, as load() needs both. No environment is bound yet, which is
    // allowed.
    resource.setFilename(sample("race_01.ini").c_str());
    resource.setBase(&config);
    resource.load();

    EXPECT_STREQ(config.getLevel(), "level_01");
    EXPECT_STREQ(config.getRaceMode(), "race");
    EXPECT_STREQ(config.getEnvironment(), "environment_01_thinlayer");
    EXPECT_EQ(config.getSpeedScoreEnabled(), 1);
    EXPECT_EQ(config.getDriftScoreEnabled(), 0);
    EXPECT_EQ(config.getWallCollisionPenaltyEnabled(), 0);
    EXPECT_STREQ(config.getPlayerCarName(), "car_01");
    EXPECT_STREQ(config.getPlayerCarMaterial(), "car_01_paint_01");
    EXPECT_EQ(config.getSplitScreenPlayerTwoCarName(), nullptr);
    ASSERT_EQ(config.getNumAiOpponent(), 2);
    EXPECT_STREQ(config.getAiOpponentName(1), "Berta");
    EXPECT_STREQ(config.getAiOpponentCarName(0), "car_02");
    EXPECT_STREQ(config.getAiOpponentCarMaterial(1), "car_03_paint_02");
    ASSERT_EQ(config.getNumActiveGroups(), 2);
    EXPECT_STREQ(config.getActiveGroupName(1), "signs");
    ASSERT_EQ(config.getNumCutSceneCamera(), 1);
    ASSERT_EQ(config.getNumAnimatedCamera(), 1);
    EXPECT_STREQ(config.getAnimatedCameraCurve(0), "anims/1.crv");
    EXPECT_EQ(config.getPlayerStartPoint(0), 2);
    EXPECT_EQ(config.getPlayerStartPoint(1), 1); // -1 keeps the default order
    EXPECT_EQ(config.getPlayerStartPoint(2), 0);
    // The file's material replacement goes to the material manager and not into the config, so the
    // recorder is the place to look for it.
    ASSERT_EQ(materials.changes.size(), 1u);
    EXPECT_EQ(materials.changes[0], std::make_pair(std::string("road_dry"), std::string("road_wet")));
    // Unbound, the loop environment is not touched.
    EXPECT_EQ(fieldOf<int32_t>(loop, "environmentLoaded"), 0);
    EXPECT_FALSE(log->contains("ASSERT"));
    // Checks that the reader accepted the whole sample file, not just the keys compared above.
    EXPECT_FALSE(log->contains("syntax error"));

    // Loading again neither duplicates the lists nor changes anything.
    resource.load();
    EXPECT_EQ(config.getNumActiveGroups(), 2);
    EXPECT_EQ(config.getNumCutSceneCamera(), 1);
    EXPECT_EQ(config.getNumAnimatedCamera(), 1);
    // Setting the AI count empties the list, so a load has to write the car names after the count.
    // Finding car_03 at index 1 again shows that they were filled in once more.
    EXPECT_STREQ(config.getAiOpponentCarName(1), "car_03");
}

// A race whose AI count its set-up fixed keeps it through every later load
// of the race file (the race set-up loads it again as its parts appear),
// while the file's other values still come in.
TEST_F(RaceConfigResource, ALimitedAiCountHoldsThroughLaterLoads)
{
    cBrevoldTrackRaceConfigResource resource;
    // Zero is a real limit here and does not mean "no limit". The same sample gives 2 opponents
    // when no limit is set.
    resource.limitAiOpponents(0);
    resource.setFilename(sample("race_01.ini").c_str());
    resource.setBase(&config);
    resource.addBaseNamed("loopScriptEnvironment", &loop);
    // The second round shows that the limit belongs to the resource and is not used up by the
    // first load.
    for (int load = 0; load < 2; ++load) {
        resource.load();
        EXPECT_EQ(config.getNumAiOpponent(), 0) << "load " << load;
        EXPECT_STREQ(config.getPlayerCarName(), "car_01");
        EXPECT_STREQ(config.getLevel(), "level_01");
    }
    // A limit can be replaced later and counts from the next load: the file's 2 opponents are now
    // cut to 1.
    resource.limitAiOpponents(1);
    resource.load();
    EXPECT_EQ(config.getNumAiOpponent(), 1);
}

TEST_F(RaceConfigResource, BoundEnvironmentsTakeRaceModeAndAiValues)
{
    cBrevoldTrackRaceConfigResource resource;
    resource.setFilename(sample("race_01.ini").c_str());
    resource.setBase(&config);
    // Loads once before an environment is bound, so that the load further down has to deliver the
    // values to environments that came later.
    resource.load();
    // Two marker values for keys that the sample file does not have. They must survive the load; a
    // default written for an absent key would replace them.
    setField<float>(loop, "maxLapTimeLimit", 90.0f);
    setField<uint32_t>(loop, "aiDistanceModifyStepSize0", 7);
    resource.addBaseNamed("loopScriptEnvironment", &loop);
    // Bound in the other order: the values still go by the name's index.
    resource.addBaseNamed("aiCar1ScriptEnvironment", &aiCars[1]);
    resource.addBaseNamed("aiCar0ScriptEnvironment", &aiCars[0]);
    resource.load();

    EXPECT_EQ(fieldOf<int32_t>(loop, "laps"), 3);
    EXPECT_EQ(fieldOf<int32_t>(loop, "bestRaceMin"), 2);
    EXPECT_EQ(fieldOf<int32_t>(loop, "bestRaceSec"), 15);
    EXPECT_EQ(fieldOf<float>(loop, "maxLapTimeLimit"), 90.0f); // absent key: unchanged
    // The field without a number stands beside the numbered rows and is not a short form of row 0:
    // it becomes 3 from the file, while row 0 keeps its marker 7 and row 1 becomes 4.
    EXPECT_EQ(fieldOf<uint32_t>(loop, "aiDistanceModifyStepSize"), 3u);
    EXPECT_EQ(fieldOf<uint32_t>(loop, "aiDistanceModifyStepSize0"), 7u);
    EXPECT_EQ(fieldOf<uint32_t>(loop, "aiDistanceModifyStepSize1"), 4u);
    EXPECT_FLOAT_EQ(fieldOf<float>(loop, "aiDistanceModifyMaxDistance2"), 75.5f);
    // A load sets this flag once a loop environment is bound. The sample test above, which binds
    // none, still finds 0.
    EXPECT_EQ(fieldOf<int32_t>(loop, "environmentLoaded"), 1);

    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "desiredDistanceFromPlayerCar"), 12.5f);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "origDesiredDistanceFromPlayerCar"), 12.5f);
    EXPECT_EQ(fieldOf<int32_t>(aiCars[0], "drivingStyle"), 1);
    EXPECT_EQ(fieldOf<int32_t>(aiCars[0], "chanceToGetScoreInPercentage"), 80);
    // Car 0 gets 40 and car 1 gets 55. Handing out values in the order of binding would swap the
    // two, because car 1 was bound first.
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "maxDistanceFromPlayerCar"), 40.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[1], "maxDistanceFromPlayerCar"), 55.0f);
    EXPECT_EQ(fieldOf<int32_t>(aiCars[1], "startElectric"), 1);
    EXPECT_EQ(fieldOf<int32_t>(aiCars[1], "drivingStyle"), 2);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[1], "scoreMultiplier"), 1.0f);
    EXPECT_FALSE(log->contains("ASSERT"));

    // A removed binding gets nothing more.
    resource.removeBase(&aiCars[1]);
    // The loop and both AI cars were bound, yet one entry is left after a single removal: the
    // count covers neither the loop environment nor the config.
    EXPECT_EQ(resource.getBases().getCount(), 1);
    // Set back to 0 so that a write by the next load would show, as the file gives this car a 1.
    setField<int32_t>(aiCars[1], "startElectric", 0);
    resource.load();
    EXPECT_EQ(fieldOf<int32_t>(aiCars[1], "startElectric"), 0);
}

TEST_F(RaceConfigResource, MissingKeysAndRandomEnvironment)
{
    cTempFolder folder;
    // The plain environment key is a decoy: with a positive count only the numbered keys may be
    // used, so "never" must not turn up. Level, race mode and car name are left out on purpose.
    std::string path = folder.write("race.ini", "nRandomEnvironment=3\nenvironment=never\nenvironment0=env_a\n"
                                                "environment1=env_b\nenvironment2=env_c\nplayer1startpoint=-1\n");
    config.setPlayerCarName("kept");
    cBrevoldTrackRaceConfigResource resource;
    resource.setFilename(path.c_str());
    resource.setBase(&config);
    // Draws with eleven different seeds and accepts any of the three names, so the test does not
    // depend on the generator's sequence. An index one too high would ask for environment3, which
    // the file does not have.
    for (uint32_t seed = 1; seed < 12; ++seed) {
        krvSrand(seed);
        resource.load();
        const std::string environment = config.getEnvironment();
        EXPECT_TRUE(environment == "env_a" || environment == "env_b" || environment == "env_c") << environment;
    }
    // Missing keys follow two rules. Level and race mode become the text "NULL", not a null
    // pointer, while the player's car name keeps what the config held before.
    EXPECT_STREQ(config.getLevel(), "NULL");
    EXPECT_STREQ(config.getRaceMode(), "NULL");
    EXPECT_STREQ(config.getPlayerCarName(), "kept");
    EXPECT_EQ(config.getPlayerStartPoint(1), 1);
    EXPECT_EQ(config.getNumAiOpponent(), 0);

    // A negative count is no random choice: the plain key is read.
    resource.setFilename(folder.write("negative.ini", "nRandomEnvironment=-2\nenvironment=plain\n").c_str());
    resource.load();
    EXPECT_STREQ(config.getEnvironment(), "plain");
}

// A race file's counts and times stay within what a race can show and run.
TEST_F(RaceConfigResource, OutOfRangeValuesAreBoundedAndLogged)
{
    // Each row holds a line of the race file, the loop field it ends up in and the value expected
    // there.
    struct {
        const char* line;
        const char* field;
        int32_t expected;
    } const ints[] = {
        {"laps=-5", "laps", 1},
        {"laps=0", "laps", 1},
        {"laps=100000", "laps", 99},
        {"laps=7", "laps", 7},
    };
    cTempFolder folder;
    // Every round writes the file anew and uses a new resource, but the loop environment is
    // shared. The last row therefore also shows that a valid 7 replaces the 99 left by the row
    // before it.
    for (const auto& c : ints) {
        SCOPED_TRACE(c.line);
        cBrevoldTrackRaceConfigResource resource;
        resource.setFilename(folder.write("race.ini", std::string(c.line) + "\n").c_str());
        resource.setBase(&config);
        resource.addBaseNamed("loopScriptEnvironment", &loop);
        resource.load();
        EXPECT_EQ(fieldOf<int32_t>(loop, c.field), c.expected);
    }
    // The message names the key, the value given, the allowed range and the value used instead, so
    // a wrong race file can be found from the log.
    EXPECT_TRUE(log->contains("laps=-5 is out of 1..99; 1 is taken")) << log->all();

    cBrevoldTrackRaceConfigResource resource;
    resource.setBase(&config);
    resource.addBaseNamed("loopScriptEnvironment", &loop);
    setField<float>(loop, "maxLapTimeLimit", 90.0f);
    // Unlike laps, these values are not moved to the nearest bound; the old 90 stays. NaN is the
    // awkward one, since every ordering comparison with it is false and a plain "too small or too
    // large" check lets it pass.
    for (const char* line : {"maxLapTimeLimit=inf", "maxLapTimeLimit=nan", "maxLapTimeLimit=1e30"}) {
        resource.setFilename(folder.write("race.ini", std::string(line) + "\n").c_str());
        resource.load();
        EXPECT_EQ(fieldOf<float>(loop, "maxLapTimeLimit"), 90.0f) << line;
    }
    // The bounds have to be applied before the number is narrowed to 8 bits: -1 would become 255
    // there, and 300 would become 44, as 300 - 256 = 44. The upper bound of 4 matches the number
    // of display names.
    for (const auto& [line, expected] : {std::pair{"nAiOpponent=-1", 0}, std::pair{"nAiOpponent=300", 4}}) {
        resource.setFilename(folder.write("race.ini", std::string(line) + "\n").c_str());
        resource.load();
        EXPECT_EQ(config.getNumAiOpponent(), expected) << line;
    }
}

TEST_F(RaceConfigResource, BindingsAndMissingReader)
{
    cBrevoldTrackRaceConfigResource resource;
    resource.setBase(&config);
    // An object of the wrong class, offered under the name that is kept for the loop environment.
    cBrevoldTrackRaceConfig notAnEnvironment;
    resource.addBaseNamed("loopScriptEnvironment", &notAnEnvironment);
    EXPECT_TRUE(log->contains("ASSERT base->classId == ClassID::SCRIPT_ENVIRONMENT"));
    resource.addBaseNamed("other", &aiCars[0]);
    resource.addBaseNamed("other", &aiCars[0]);
    // An unknown name is accepted, and binding the same object twice makes two entries. The object
    // offered as the loop environment is not among them.
    EXPECT_EQ(resource.getBases().getCount(), 2);
    // Removes every entry of the object and not just the first, so no pointer to it is left
    // behind.
    resource.removeBase(&aiCars[0]);
    EXPECT_EQ(resource.getBases().getCount(), 0);

    EXPECT_EQ(resource.getBases().getLoopEnvironment(), nullptr); // not written through as an environment
    resource.addBaseNamed("loopScriptEnvironment", &loop);
    EXPECT_EQ(resource.getBases().getLoopEnvironment(), &loop);

    // With no factory the kernel cannot make a reader, so load() has to give up before it writes
    // to the config. The level "before" shows that it did.
    setKernelFactory(ClassID::CONFIG_READER, nullptr);
    config.setLevel("before");
    resource.load();
    EXPECT_TRUE(log->contains("ASSERT configReader != NULL"));
    EXPECT_STREQ(config.getLevel(), "before");
    cBrevoldTrackRaceConfigResourceFreePlay freePlay;
    freePlay.setBase(&config);
    freePlay.load();
    // One assertion from each of the two resources, so the free-play load checks for its reader as
    // well.
    EXPECT_EQ(log->count("ASSERT configReader != NULL"), 2u);
}

TEST_F(RaceConfigResource, FreePlayTakesTheSetUpsValues)
{
    // In free play these two belong to the race set-up: the load takes the AI count from the
    // config and leaves the environment name alone.
    config.setNumAiOpponent(2);
    config.setEnvironment("from_setup");
    cBrevoldTrackRaceConfigResourceFreePlay resource;
    resource.setFilename(sample("freeplay_01.ini").c_str());
    resource.setBase(&config);
    resource.load();
    EXPECT_STREQ(config.getLevel(), "level_01");
    EXPECT_STREQ(config.getEnvironment(), "from_setup");
    // The display name was empty in the fresh config, so it can only have arrived with the load.
    EXPECT_STREQ(config.getAiOpponentName(0), "Rudi");
    EXPECT_EQ(config.getNumActiveGroups(), 1);

    // After the three names come three pairs of desired and maximum distance: 10/30, 5/25 backward
    // and 6/26 backward with nitro. Driving style 3, score chance 50 and multiplier 1.5 close the
    // call. The order of the calls decides the AI index.
    resource.addAiCar("car_02", "wheel_02", "paint_02", 10.0f, 30.0f, 5.0f, 25.0f, 6.0f, 26.0f, 1, 3, 50, 1.5f);
    resource.addAiCar("car_03", "wheel_03", "paint_03", 11.0f, 31.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 2, 100, 1.0f);
    // The arguments are row, step size, distance by step, multiplier and maximum distance. A zero
    // maximum also means "leave it", so row 0 takes over only the 8 and the 1.25.
    resource.setDistanceModify(0, 0, 8, 1.25f, 0.0f); // zero step size: that field stays
    resource.setDistanceModify(3, 2, 0, 0.0f, 99.0f);
    resource.setDistanceModify(4, 9, 9, 9.0f, 9.0f); // no such row
    resource.setLaps(5);
    resource.setInitialScore(9999.0f);
    // Markers for the two fields of row 0 that were given as zero; 6 and 44 have to be there after
    // the load.
    setField<uint32_t>(loop, "aiDistanceModifyStepSize0", 6);
    setField<float>(loop, "aiDistanceModifyMaxDistance0", 44.0f);
    // The values were handed to the resource before an environment was bound. It holds them until
    // a load finds one.
    resource.addBaseNamed("loopScriptEnvironment", &loop);
    resource.addBaseNamed("aiCar0ScriptEnvironment", &aiCars[0]);
    resource.load();

    EXPECT_STREQ(config.getAiOpponentCarName(0), "car_02");
    EXPECT_STREQ(config.getAiOpponentCarMaterial(1), "paint_03");
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "desiredDistanceFromPlayerCar"), 10.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "maxDistanceFromPlayerCar"), 30.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "desiredDistanceFromPlayerBackward"), 5.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "maxDistanceFromPlayerCarBackward"), 25.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "desiredDistanceFromPlayerBackwardNitro"), 6.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "maxDistanceFromPlayerCarBackwardNitro"), 26.0f);
    EXPECT_EQ(fieldOf<int32_t>(aiCars[0], "drivingStyle"), 3);
    EXPECT_EQ(fieldOf<int32_t>(aiCars[0], "chanceToGetScoreInPercentage"), 50);
    EXPECT_FLOAT_EQ(fieldOf<float>(aiCars[0], "scoreMultiplier"), 1.5f);
    // The second car's values are known to the resource, but its environment was never bound, so
    // the load passes over it without an assertion.
    EXPECT_EQ(fieldOf<float>(aiCars[1], "desiredDistanceFromPlayerCar"), 0.0f); // not bound

    EXPECT_EQ(fieldOf<int32_t>(loop, "laps"), 5);
    EXPECT_FLOAT_EQ(fieldOf<float>(loop, "initialScore"), 9999.0f);
    EXPECT_FLOAT_EQ(fieldOf<float>(loop, "runOutScoreDecreasePercentage"), 2.5f);
    EXPECT_EQ(fieldOf<uint32_t>(loop, "aiDistanceModifyStepSize0"), 6u);
    EXPECT_EQ(fieldOf<uint32_t>(loop, "aiDistanceModifyDistanceByStep0"), 8u);
    EXPECT_FLOAT_EQ(fieldOf<float>(loop, "aiDistanceModifyStepSizeMultiplier0"), 1.25f);
    EXPECT_FLOAT_EQ(fieldOf<float>(loop, "aiDistanceModifyMaxDistance0"), 44.0f);
    EXPECT_EQ(fieldOf<uint32_t>(loop, "aiDistanceModifyStepSize3"), 2u);
    EXPECT_FLOAT_EQ(fieldOf<float>(loop, "aiDistanceModifyMaxDistance3"), 99.0f);
    EXPECT_EQ(fieldOf<int32_t>(loop, "environmentLoaded"), 1);
    EXPECT_FALSE(log->contains("ASSERT"));
}

// The timed races' limits come from the free-play file unless the race file
// gives its own; without them a free time trial would stop at the start.
TEST_F(RaceConfigResource, FreePlayTimedLimitsComeFromTheFreePlayFileOrTheRaceFile)
{
    cTempFolder folder;
    // The reader comes from the kernel and belongs to this test, which has to release it before
    // the fixture shuts the kernel down.
    auto* freePlayFile = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    ASSERT_NE(freePlayFile, nullptr);
    freePlayFile->load((sourceDir() + "/data/ini/freePlay.ini").c_str(), false);
    struct tCase {
        const char* raceFile;
        float limit;
    } cases[] = {
        {"[race]\nlevel=level_01\n", 60.0f},
        {"[race]\nlevel=level_01\nmaxLapTimeLimit=45\n", 45.0f},
    };
    // The first file has no limit of its own and ends with the free-play file's 60; the second
    // says 45 and wins. The loop environment still holds 60 when the second round starts, so 45
    // must really have been written.
    for (const tCase& c : cases) {
        cBrevoldTrackRaceConfigResourceFreePlay resource;
        resource.setFilename(folder.write("race.ini", c.raceFile).c_str());
        resource.setBase(&config);
        // Has to come before load(): it only stores the limits in the resource, and the load
        // decides between them and the race file's own key.
        resource.readTimedLimits(freePlayFile);
        resource.addBaseNamed("loopScriptEnvironment", &loop);
        resource.load();
        EXPECT_FLOAT_EQ(fieldOf<float>(loop, "maxLapTimeLimit"), c.limit) << c.raceFile;
    }
    releaseKernelObject(freePlayFile);
    EXPECT_FALSE(log->contains("ASSERT"));
}
