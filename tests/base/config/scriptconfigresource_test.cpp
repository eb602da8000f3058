/*
 * Runs a script config resource on INI text written to a temporary folder and checks which script
 * parameters it fills, with what values, and what it logs. A test that loads text first declares
 * its parameters with start values, because the load fills parameters by name, then calls the
 * fixture's load, which stores the file, sets the environment as base and runs the resource.
 * Results come back through typed reads or through raw pointers to strings and tables, which the
 * tests free themselves. Resource and environment both live as long as the test, so a second load
 * meets the values the first one left.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/config/configreader.h"
#include "base/config/scriptconfigresource.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"
#include "support/testfiles.h"

namespace {

// A failed read is a non-fatal failure that prints the parameter's name; the test then goes on
// with the zero set here unless the call wrote something.
float getFloat(IScriptEnvironment& environment, const char* name)
{
    float value = 0.0f;
    EXPECT_TRUE(environment.getValue(name, SCRIPT_PARAMETER_FLOAT, &value, sizeof(value))) << name;
    return value;
}

int32_t getInt(IScriptEnvironment& environment, const char* name)
{
    int32_t value = 0;
    EXPECT_TRUE(environment.getValue(name, SCRIPT_PARAMETER_INT32, &value, sizeof(value))) << name;
    return value;
}

// The resource stores strings as delete[] copies and tables as malloc'd arrays.
void freeString(IScriptEnvironment& environment, const char* name)
{
    delete[] static_cast<char*>(environment.getPointer(name));
    // Clearing the pointer keeps a later getPointer from returning freed memory.
    environment.setPointer(name, nullptr);
}

// The table does not carry its own length, so count has to be the one it was loaded with: a
// smaller count leaks strings, a larger one reads past the array. A null table skips the loop, and
// free accepts null.
void freeStringTable(IScriptEnvironment& environment, const char* name, int32_t count)
{
    auto** strings = static_cast<char**>(environment.getPointer(name));
    for (int32_t k = 0; strings && k < count; ++k) delete[] strings[k];
    std::free(strings);
    environment.setPointer(name, nullptr);
}

// For tables of plain numbers, whose entries own nothing, so one free releases everything.
void freeTable(IScriptEnvironment& environment, const char* name)
{
    std::free(environment.getPointer(name));
    environment.setPointer(name, nullptr);
}

// GoogleTest builds a new fixture for each test, so no parameter or base carries over from one
// test to the next. TearDown runs before the members are destroyed, which means the kernel context
// is already gone when the resource's destructor runs.
class ScriptConfigResource : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        // The load gets its file reader through this factory; with a null factory it ends in the
        // configReader assertion that the last test provokes.
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
    }
    void TearDown() override { destroyKernelContext(); }

    // The start value is what lets a test tell a parameter the load left alone from one it wrote.
    void addFloat(const char* name, float value)
    {
        environment.addParameter(SCRIPT_PARAMETER_FLOAT, name);
        environment.setFloat(name, value);
    }
    void addInt(const char* name, int32_t value)
    {
        environment.addParameter(SCRIPT_PARAMETER_INT32, name);
        environment.setInt32(name, value);
    }
    void addPointer(const char* name) { environment.addParameter(SCRIPT_PARAMETER_POINTER_2, name); }
    // Each call uses the same file name, resource and environment, so a second call in a test
    // works on top of the first one's results.
    void load(const std::string& text)
    {
        resource.setFilename(folder.write("car.ini", text).c_str());
        resource.setBase(&environment);
        resource.load();
    }

    cTempFolder folder;
    cScriptEnvironment environment;
    cScriptConfigResource resource;
};

// The counts promise more than the keys deliver: three points but no torquePoint1Y and nothing for
// point 2, four gears but only gear0. Those gaps bring out the default values. Whole numbers are
// also given for float parameters, as in wheelMass = 20.
const char* const carFile = R"(// a car
maxTorque = 500.0
wheelMass = 20
nitroPrice = 300
nTorquePoints = 3
torquePoint0X = 1000
torquePoint0Y = 0.5
torquePoint1X = 3000
nGears = 4.0
gear0 = 3.5
nAiDriveModifier = 2
driveModifier_0 = brakeForce
driveModifier_1 = brakeForce
brakeForce_0 = 0.3
brakeForce_1 = 0.9
configuration1 = sport
config_f_grip = 2.5
config_i_laps = 7
wheelSlipMultiplierFront = 1.5
wheelSlipMultiplierRear = 0.5
)";

} // namespace

TEST_F(ScriptConfigResource, CarFileFillsParametersByName)
{
    addFloat("maxTorque", 1.0f);
    addFloat("wheelMass", 1.0f);
    addFloat("wheelRadius", 0.4f); // not in the file: keeps its value
    addInt("nitroPrice", 0);
    addInt("nAiDriveModifier", 0);
    // The limit of 4 lies above the file's count of 2, so the count check passes here; the next
    // test sets the two equal.
    addInt("maxNumAiModifiers", 4);
    addPointer("configuration1");
    addPointer("configuration2");
    addFloat("config_f_grip", 0.0f);
    addInt("config_i_laps", 0);
    addFloat("config_f_missing", 4.0f);
    addFloat("nTorquePoints", 0.0f);
    // The start value 5.0 differs from the file's values and from the default 1.0, so each outcome
    // can be told apart.
    for (const char* name : {"torquePoint0X", "torquePoint0Y", "torquePoint1X", "torquePoint1Y", "torquePoint2X",
                             "torquePoint2Y", "torquePoint3X"})
        addFloat(name, 5.0f);
    addFloat("nGears", 0.0f);
    // Seven gears are declared and the file counts four: gear0 to gear3 are in range, gear4 to
    // gear6 must still read 9.0.
    for (int g = 0; g < 7; ++g) addFloat(("gear" + std::to_string(g)).c_str(), 9.0f);
    for (int k = 0; k < 2; ++k) {
        std::string prefix = "aiModifier_" + std::to_string(k);
        addInt((prefix + "_type").c_str(), -1);
        addFloat((prefix + "_0_value").c_str(), -1.0f);
        addFloat((prefix + "_1_value").c_str(), -1.0f);
    }
    addFloat("wheelSlipMultiplierFront", 0.0f);
    addFloat("wheelSlipMultiplierRear", 0.0f);
    // The file has no key for a single wheel. The front and rear keys supply these two, 1.5 and
    // 0.5.
    addFloat("wheelSlipMultiplierFrontLeft", 0.0f);
    addFloat("wheelSlipMultiplierRearRight", 0.0f);
    // Not a key in the file either: the load itself sets it to 1.
    addInt("environmentLoaded", 0);

    load(carFile);
    EXPECT_FLOAT_EQ(getFloat(environment, "maxTorque"), 500.0f);
    EXPECT_FLOAT_EQ(getFloat(environment, "wheelMass"), 20.0f);
    EXPECT_FLOAT_EQ(getFloat(environment, "wheelRadius"), 0.4f);
    EXPECT_EQ(getInt(environment, "nitroPrice"), 300);
    EXPECT_STREQ(static_cast<const char*>(environment.getPointer("configuration1")), "sport");
    // A missing string becomes an allocated copy of the text "NULL", not a null pointer, so it
    // needs freeing like a real one.
    EXPECT_STREQ(static_cast<const char*>(environment.getPointer("configuration2")), "NULL");
    EXPECT_FLOAT_EQ(getFloat(environment, "config_f_grip"), 2.5f);
    EXPECT_EQ(getInt(environment, "config_i_laps"), 7);
    EXPECT_FLOAT_EQ(getFloat(environment, "config_f_missing"), 4.0f);

    // Points and gears below their count take 1.0 when missing; those above keep theirs.
    const struct {
        const char* name;
        float value;
    } counted[] = {{"torquePoint0X", 1000.0f}, {"torquePoint0Y", 0.5f}, {"torquePoint1X", 3000.0f},
                   {"torquePoint1Y", 1.0f},    {"torquePoint2X", 1.0f}, {"torquePoint2Y", 1.0f},
                   {"torquePoint3X", 5.0f},    {"gear0", 3.5f},         {"gear1", 1.0f},
                   {"gear3", 1.0f},            {"gear4", 9.0f},         {"gear6", 9.0f}};
    for (const auto& c : counted) EXPECT_FLOAT_EQ(getFloat(environment, c.name), c.value) << c.name;

    // Two modifiers of one kind get the same values: the value keys carry no index.
    for (const char* prefix : {"aiModifier_0", "aiModifier_1"}) {
        SCOPED_TRACE(prefix);
        std::string p = prefix;
        // Type 1 stands for brakeForce; the next test gets 2 for aeroCoeff.
        EXPECT_EQ(getInt(environment, (p + "_type").c_str()), 1);
        EXPECT_FLOAT_EQ(getFloat(environment, (p + "_0_value").c_str()), 0.3f);
        EXPECT_FLOAT_EQ(getFloat(environment, (p + "_1_value").c_str()), 0.9f);
    }
    EXPECT_FLOAT_EQ(getFloat(environment, "wheelSlipMultiplierFrontLeft"), 1.5f);
    EXPECT_FLOAT_EQ(getFloat(environment, "wheelSlipMultiplierRearRight"), 0.5f);
    EXPECT_EQ(getInt(environment, "environmentLoaded"), 1);

    // Reloading gives the same parameter block.
    std::vector<std::string> before;
    // Pointer parameters are left out because a reload may store a new copy at another address.
    // The remaining ones are floats and 32-bit integers, so 4 bytes cover each value, and the
    // explicit length keeps zero bytes in the string.
    for (uint32_t i = 0; i < environment.getNParameter(); ++i)
        if (environment.getParameterTypeByIndex(i) != SCRIPT_PARAMETER_POINTER_2)
            before.emplace_back(static_cast<const char*>(environment.getParameterPointerByIndex(i)), 4);
    // File name and base are still set from the first load.
    resource.load();
    std::vector<std::string> after;
    for (uint32_t i = 0; i < environment.getNParameter(); ++i)
        if (environment.getParameterTypeByIndex(i) != SCRIPT_PARAMETER_POINTER_2)
            after.emplace_back(static_cast<const char*>(environment.getParameterPointerByIndex(i)), 4);
    EXPECT_EQ(before, after);
    EXPECT_STREQ(static_cast<const char*>(environment.getPointer("configuration1")), "sport");

    freeString(environment, "configuration1");
    freeString(environment, "configuration2");
}

TEST_F(ScriptConfigResource, CountsAndTheirLimits)
{
    addFloat("nTorquePoints", 0.0f);
    addFloat("torquePoint0X", 5.0f);
    addInt("nAiDriveModifier", 0);
    addInt("maxNumAiModifiers", 2);
    addInt("aiModifier_0_type", -1);
    addInt("aiModifier_1_type", -1);
    LogScope log;
    // 256 keeps only its low 8 bits: no points are read.
    load("nTorquePoints = 256.0\ntorquePoint0X = 7\nnAiDriveModifier = 2\ndriveModifier_0 = aeroCoeff\n"
         "driveModifier_1 = nonsense\n");
    EXPECT_FLOAT_EQ(getFloat(environment, "torquePoint0X"), 5.0f);
    // A count of 2 against a limit of 2 fails the strict comparison, yet the message does not stop
    // the load: modifier 0 is filled below.
    EXPECT_TRUE(log->contains("ASSERT *nAiDriveModifier < *maxNumAiModifiers"));
    EXPECT_EQ(getInt(environment, "aiModifier_0_type"), 2);
    // An unknown modifier name leaves the type at its start value.
    EXPECT_EQ(getInt(environment, "aiModifier_1_type"), -1);

    // A count no table could hold is refused rather than looped over.
    load("nAiDriveModifier = 2000000000\n");
    // 2000000000 still fits a signed 32-bit integer, so it is the range check on the count that
    // stops it, not a failed conversion.
    EXPECT_TRUE(log->contains("Count 2000000000 of <nAiDriveModifier> is outside"));
}

TEST_F(ScriptConfigResource, Tables)
{
    // The count parameters start at 0, so the first load sees them change and builds the tables.
    addInt("nItem", 0);
    addPointer("itemNames");
    addPointer("itemScores");
    addInt("nCarProperty", 0);
    addPointer("carNames");
    addPointer("carHandlings");
    addInt("nRaceProperty", 0);
    addPointer("raceNames");
    addPointer("raceDifficulties");
    addPointer("raceGoldTrophyTimeSec");
    addInt("nEncourageDriftText", 0);
    addPointer("encourageDriftScores");

    LogScope log;
    load("nItem = 2\nitem_0_name = nitro\nitem_0_score = 50\nitem_1_score = 70\n"
         "nCarProperty = 1\ncar_0_Name = Vulpes\ncar_0_Handling = 4\n"
         "nRaceProperty = 3\nrace_0_Name = Harbour\nrace_0_Difficulty = HARD\nrace_0_GoldTrophyTimeSec = 42\n"
         "race_1_Difficulty = Normal\nrace_2_Difficulty = brutal\n"
         "nEncourageDriftText = 1\nencourageDriftText_0_score = 900\n");
    auto** items = static_cast<char**>(environment.getPointer("itemNames"));
    auto* scores = static_cast<int32_t*>(environment.getPointer("itemScores"));
    // A fatal check, since the lines below dereference the table.
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(items[0], "nitro");
    // item_1_name is missing, so its slot holds the same "NULL" text as a missing single string.
    EXPECT_STREQ(items[1], "NULL");
    EXPECT_EQ(scores[1], 70);
    EXPECT_STREQ(static_cast<char**>(environment.getPointer("carNames"))[0], "Vulpes");
    EXPECT_EQ(static_cast<int32_t*>(environment.getPointer("carHandlings"))[0], 4);
    auto* difficulties = static_cast<int32_t*>(environment.getPointer("raceDifficulties"));
    // HARD gives 2 and Normal gives 1, so the case of the letters varies freely here; the unknown
    // word gives 0 and a log line.
    EXPECT_EQ(difficulties[0], 2);
    EXPECT_EQ(difficulties[1], 1);
    EXPECT_EQ(difficulties[2], 0);
    EXPECT_TRUE(log->contains("Unrecognized difficulty: brutal"));
    EXPECT_EQ(static_cast<int32_t*>(environment.getPointer("raceGoldTrophyTimeSec"))[0], 42);
    EXPECT_EQ(static_cast<int32_t*>(environment.getPointer("encourageDriftScores"))[0], 900);

    // An unchanged item count reads no item again.
    load("nItem = 2\nitem_0_name = shield\n");
    // The count was 2 before and is 2 again, so the new name shield is never read.
    EXPECT_STREQ(static_cast<char**>(environment.getPointer("itemNames"))[0], "nitro");
    // The second file does not mention cars: the absent count reads as 0 and the table pointer
    // becomes null.
    EXPECT_EQ(getInt(environment, "nCarProperty"), 0);
    EXPECT_EQ(environment.getPointer("carNames"), nullptr);

    freeStringTable(environment, "itemNames", 2);
    freeStringTable(environment, "raceNames", 0);
    freeTable(environment, "itemScores");
    freeTable(environment, "raceDifficulties");
    freeTable(environment, "raceGoldTrophyTimeSec");
    freeTable(environment, "encourageDriftScores");
}

TEST_F(ScriptConfigResource, NamedBasesAndFailures)
{
    cScriptEnvironment other;
    resource.addBaseNamed("chasisObject", &environment);
    resource.addBaseNamed("0-followCamera0", &other);
    resource.addBaseNamed("cameraContainer", &environment);
    // Removal goes by address, not by name: environment was added under two names and both entries
    // go, which moves the remaining one to index 0.
    resource.removeBase(&environment);
    ASSERT_EQ(resource.getNumNamedBases(), 1u);
    EXPECT_STREQ(resource.getNamedBaseName(0), "0-followCamera0");

    LogScope log;
    resource.setFilename(folder.file("absent.ini").c_str());
    resource.load();
    // No base was set before this load, and named bases do not stand in for it.
    EXPECT_TRUE(log->contains("No script environment to fill"));
    // With a base in place the load gets past the previous check and reaches the creation of its
    // reader.
    resource.setBase(&environment);
    setKernelFactory(ClassID::CONFIG_READER, nullptr);
    resource.load();
    EXPECT_TRUE(log->contains("ASSERT configReader != NULL"));
}
