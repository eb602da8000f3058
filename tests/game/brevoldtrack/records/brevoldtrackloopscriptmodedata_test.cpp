/*
 * Checks the struct descriptions of eleven race mode records against one hand-written table,
 * modes(), that lists each record's fields by name, type text and 32-bit size. The tests compare
 * that table with the descriptions themselves, with the game's registration rows, and with lookups
 * by field name through a script environment. The fixture gives each test its own kernel context
 * and struct container. Tests that need the records in the container register them first and
 * unregister them before the fixture deletes it.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "script/nativestructcontainer.h"
#include "script/scriptenvironment.h"
#include "support/logcapture.h"

namespace {

// A field as the scripts know it: name, type text and its byte size in the
// 32-bit layout the scripts were written for.
struct tField {
    const char* name;
    // Compared character by character, so "void*" and "void *" are different types here and the
    // spacing in the table has to match the description.
    const char* type;
    uint32_t size32;
};

struct tMode {
    const char* structName;
    // Makes a new description that the caller owns.
    INativeStruct* (*make)();
    // The size in this build, taken with sizeof, so it grows with the pointer width while size32
    // does not.
    size_t recordSize;
    uint32_t size32; // the record size the scripts declare
    // In record order, without padding: the alignment gaps of a build are not fields the scripts
    // know.
    std::vector<tField> fields;
};

// Gives each description class a plain function of one signature, so that the table can hold them
// all as the same kind of pointer.
template <typename T>
INativeStruct* make()
{
    return new T();
}

// Pointers and pointer arrays take this build's pointer width; everything else keeps its size.
uint32_t nativeSize(const tField& field)
{
    // A star anywhere in the type text marks a pointer. With 8-byte pointers "void*[8]" goes from
    // 32 to 32 / 4 * 8 = 64 bytes, while "int32[8]" stays at 32.
    return std::strchr(field.type, '*') ? field.size32 / 4 * uint32_t(sizeof(void*)) : field.size32;
}

// The order of the entries is part of the contract: the registration test pairs entry i with the
// i-th number in its own row list, so an entry added or moved here needs the same change there.
const std::vector<tMode>& modes()
{
    // For each entry the field sizes have to add up to the declared size. In the race record,
    // three arrays of 20 bytes and six fields of 4 give 60 + 24 = 84.
    static const std::vector<tMode> table = {
        {"cBrevoldTrackLoopScriptTimeTrialNativeStruct", make<cBrevoldTrackLoopScriptTimeTrialNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptTimeTrialRecord), 44,
         {{"maxLapTimeLimit", "float", 4},
          {"timeDecreasePercentage", "int32", 4},
          {"carControlScriptNativeStructs", "void*[8]", 32},
          {"hudScriptEnvironment", "void *", 4}}},
        {"cBrevoldTrackLoopScriptMarathonNativeStruct", make<cBrevoldTrackLoopScriptMarathonNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptMarathonRecord), 108,
         {{"lastCarLaps", "int32[8]", 32},
          {"currLapTime", "float[8]", 32},
          {"carControlScriptNativeStructs", "void*[8]", 32},
          {"hudScriptEnvironment", "void*", 4},
          {"gameWindowScriptComponent", "void*", 4},
          {"gameWindowScriptEnvironment", "void*", 4}}},
        {"cBrevoldTrackLoopScriptTimeWindowNativeStruct",
         make<cBrevoldTrackLoopScriptTimeWindowNativeStructDescription>, sizeof(tBrevoldTrackLoopScriptTimeWindowRecord),
         112,
         {{"timeWindowTime", "float", 4},
          {"timeWindowTimeDecreaseFactor", "float", 4},
          {"timeWindowLapsToWin", "int32", 4},
          {"hudScriptEnvironment", "void *", 4},
          {"timeWindowPlayerTime", "float[8]", 32},
          {"currentLap", "int32[8]", 32},
          {"carControlScriptEnvironments", "void*[8]", 32}}},
        {"cBrevoldTrackLoopScriptDeliveryNativeStruct", make<cBrevoldTrackLoopScriptDeliveryNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptDeliveryRecord), 132,
         {{"packageObjects", "void*[8]", 32},
          {"packageControlScriptComponent", "void*[8]", 32},
          {"packageControlScriptEnvironments", "void*[8]", 32},
          {"carControlScriptNativeStructs", "void*[8]", 32},
          {"hudScriptEnvironment", "void*", 4}}},
        {"cBrevoldTrackLoopScriptNeverGiveUpNativeStruct",
         make<cBrevoldTrackLoopScriptNeverGiveUpNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptNeverGiveUpRecord), 44,
         {{"neverGiveUpMaxDistanceFromFirst", "float", 4},
          {"neverGiveUpLapsToWin", "int32", 4},
          {"carControlScriptNativeStructs", "void *[8]", 32},
          {"hudScriptEnvironment", "void *", 4}}},
        {"cBrevoldTrackLoopScriptHitThePolesNativeStruct",
         make<cBrevoldTrackLoopScriptHitThePolesNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptHitThePolesRecord), 80,
         {{"carControlScriptEnvironments", "void*[8]", 32},
          {"hudScriptEnvironment", "void*", 4},
          {"numPoles", "int32", 4},
          {"hitPoles", "int32[8]", 32},
          {"poles", "void *", 4},
          {"poleIsHit", "void *", 4}}},
        {"cBrevoldTrackLoopScriptSuddenDeathNativeStruct",
         make<cBrevoldTrackLoopScriptSuddenDeathNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptSuddenDeathRecord), 80,
         {{"lastCarLaps", "int32[5]", 20},
          {"currLapTime", "float[5]", 20},
          {"carControlScriptNativeStructs", "void *[5]", 20},
          {"hudScriptEnvironment", "class IScriptEnvironment *", 4},
          {"laps", "int32", 4},
          {"raceStarted", "int32", 4},
          {"initialScore", "float", 4},
          {"playerFellOut", "int32", 4}}},
        {"cBrevoldTrackLoopScriptRaceNativeStruct", make<cBrevoldTrackLoopScriptRaceNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptRaceRecord), 84,
         {{"lastCarLaps", "int32[5]", 20},
          {"currLapTime", "float[5]", 20},
          {"carControlScriptNativeStructs", "void *[5]", 20},
          {"hudScriptEnvironment", "IScriptEnvironment *", 4},
          {"laps", "int32", 4},
          {"raceStarted", "int32", 4},
          {"timeToModifyPositions", "float", 4},
          {"chanceToWinAi", "int32", 4},
          {"chanceToWinPlayer", "int32", 4}}},
        {"cBrevoldTrackLoopScriptRunOutNativeStruct", make<cBrevoldTrackLoopScriptRunOutNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptRunOutRecord), 124,
         {{"lastCarLaps", "int32[5]", 20},
          {"currLapTime", "float[5]", 20},
          {"currScoreDecrease", "float[5]", 20},
          {"carControlScriptNativeStructs", "void *[5]", 20},
          {"hudScriptEnvironment", "IScriptEnvironment *", 4},
          {"aiEnvironment", "IScriptEnvironment*[5]", 20},
          {"runOutScoreDecreasePercentage", "float", 4},
          {"initialScore", "float", 4},
          {"laps", "int32", 4},
          {"raceStarted", "int32", 4},
          {"playerFellOut", "int32", 4}}},
        {"cBrevoldTrackLoopScriptKnockoutNativeStruct", make<cBrevoldTrackLoopScriptKnockoutNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptKnockoutRecord), 104,
         {{"lastCarLaps", "int32[5]", 20},
          {"currLapTime", "float[5]", 20},
          {"carControlScriptNativeStructs", "void *[5]", 20},
          {"hudScriptEnvironment", "IScriptEnvironment *", 4},
          {"laps", "int32", 4},
          {"raceStarted", "int32", 4},
          {"playerFellOut", "int32", 4},
          {"pointsForCompleOneLap1", "float", 4},
          {"pointsForCompleOneLap2", "float", 4},
          {"pointsForCompleOneLap3", "float", 4},
          {"pointsForCompleOneLap4", "float", 4},
          {"pointsForCompleOneLap5", "float", 4},
          {"knockoutSoundTimer", "float", 4},
          {"knockoutSound", "ISoundInstance*", 4}}},
        {"cBrevoldTrackLoopScriptTutorialNativeStruct", make<cBrevoldTrackLoopScriptTutorialNativeStructDescription>,
         sizeof(tBrevoldTrackLoopScriptTutorialRecord), 40,
         {{"carControlScriptNativeStructs", "void*[5]", 20},
          {"hudScriptEnvironment", "IScriptEnvironment*", 4},
          {"messageBoxScriptComponent", "IScriptComponent*", 4},
          {"idleTimer", "float", 4},
          {"messageTimer", "float", 4},
          {"tutorialID", "uint8", 1},
          {"raceStarted", "uint8", 1},
          {"waitingForMessage", "uint8", 1},
          {"lastPlayerCarCheckpointId", "uint8", 1}}},
    };
    return table;
}

bool isPadding(const char* name)
{
    // Compares just the first 8 characters, so whatever follows the @ in a padding member's name
    // does not matter.
    return std::strncmp(name, "padding@", 8) == 0;
}

class BrevoldTrackLoopScriptModeData : public testing::Test {
protected:
    BrevoldTrackLoopScriptModeData()
    {
        // The container already exists at this point, because member initializers run before the
        // constructor body. The context has to be there before a service can be set in it.
        createKernelContext();
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, container);
    }
    ~BrevoldTrackLoopScriptModeData() override
    {
        // The service is cleared before the container is deleted, so the kernel does not keep a
        // pointer to freed memory, and the context goes last.
        setKernelService(ClassID::NATIVE_STRUCT_CONTAINER, nullptr);
        delete container;
        destroyKernelContext();
    }

    // Declared before the container, so it is built first and is still alive while the destructor
    // body runs.
    LogScope log;
    // Owned by the fixture and new for each test, so records registered by one test cannot be
    // found by the next.
    cNativeStructContainer* container = new cNativeStructContainer();
};

} // namespace

// Walks each description's members beside the table's fields. The descriptions are made directly,
// so nothing needs to be registered.
TEST_F(BrevoldTrackLoopScriptModeData, DescriptionsCoverTheirRecordsFieldByField)
{
    uint32_t total32 = 0;
    for (const tMode& mode : modes()) {
        SCOPED_TRACE(mode.structName);
        std::unique_ptr<INativeStruct> record(mode.make());
        EXPECT_EQ(record->getStructSize(), mode.recordSize);

        // Every member starts where the ones before it end, and together they are the record.
        uint32_t offset = 0;
        // Counts table fields apart from the member index m, because padding members advance m
        // alone. With 8-byte pointers the knockout record has such a member in its middle:
        // knockoutSoundTimer ends at 124 and knockoutSound starts at 128.
        size_t field = 0;
        for (uint32_t m = 0; m < record->getNMember(); ++m) {
            EXPECT_EQ(record->getMemberOffset(m), offset) << record->getMemberName(m);
            // Added before the padding check below, so that padding counts towards the offset of
            // the next member and towards the total.
            offset += record->getMemberSize(m);
            if (isPadding(record->getMemberName(m))) continue;
            // Stops the test before the table is read past its end when a description has more
            // fields than expected.
            ASSERT_LT(field, mode.fields.size()) << record->getMemberName(m);
            const tField& expected = mode.fields[field++];
            EXPECT_STREQ(record->getMemberName(m), expected.name);
            EXPECT_STREQ(record->getMemberType(m), expected.type) << expected.name;
            EXPECT_EQ(record->getMemberSize(m), nativeSize(expected)) << expected.name;
        }
        // Catches the opposite case, a description that ends before the table's fields are used
        // up.
        EXPECT_EQ(field, mode.fields.size());
        // With 8-byte pointers the race record comes to 40 bytes of numbers, 40 of car pointers, 8
        // for the HUD pointer and 20 of numbers, 108 in all; a tail padding member of 4 brings it
        // to the struct's 112.
        EXPECT_EQ(offset, mode.recordSize);
        for (const tField& expected : mode.fields) total32 += expected.size32;
    }
    // The fields as the scripts declare them add up to the declared record sizes.
    uint32_t declared = 0;
    for (const tMode& mode : modes()) declared += mode.size32;
    // Both sums come from the table, so this holds it to its own declared sizes whatever the
    // build. The totals over all modes are compared, 952 on each side, so a failure does not tell
    // which entry is off.
    EXPECT_EQ(total32, declared);
    EXPECT_FALSE(log->contains("ASSERT"));
}

// No pointer lies before these fields, so their offsets are the same with 4-byte and 8-byte
// pointers. The delivery, hit the poles and tutorial records begin with a pointer array and so
// have no row here.
TEST_F(BrevoldTrackLoopScriptModeData, FieldsBeforeTheFirstPointerKeepTheirOffsets)
{
    struct tRow {
        const char* what;
        size_t actual;
        size_t expected;
    };
    // The expected values are sums of the sizes in front: two arrays of five 4-byte values put
    // currScoreDecrease at 40, and two floats put timeWindowLapsToWin at 8.
    const tRow rows[] = {
        {"race currLapTime", offsetof(tBrevoldTrackLoopScriptRaceRecord, currLapTime), 20},
        {"knockout currLapTime", offsetof(tBrevoldTrackLoopScriptKnockoutRecord, currLapTime), 20},
        {"run out currScoreDecrease", offsetof(tBrevoldTrackLoopScriptRunOutRecord, currScoreDecrease), 40},
        {"sudden death currLapTime", offsetof(tBrevoldTrackLoopScriptSuddenDeathRecord, currLapTime), 20},
        {"time trial timeDecreasePercentage", offsetof(tBrevoldTrackLoopScriptTimeTrialRecord, timeDecreasePercentage),
         4},
        {"never give up neverGiveUpLapsToWin", offsetof(tBrevoldTrackLoopScriptNeverGiveUpRecord, neverGiveUpLapsToWin),
         4},
        {"marathon currLapTime", offsetof(tBrevoldTrackLoopScriptMarathonRecord, currLapTime), 32},
        {"time window timeWindowLapsToWin", offsetof(tBrevoldTrackLoopScriptTimeWindowRecord, timeWindowLapsToWin), 8},
    };
    for (const tRow& row : rows) EXPECT_EQ(row.actual, row.expected) << row.what;

    // The tutorial's flag bytes follow each other without gaps: the race end clears the one after waitingForMessage.
    EXPECT_EQ(offsetof(tBrevoldTrackLoopScriptTutorialRecord, lastPlayerCarCheckpointId),
              offsetof(tBrevoldTrackLoopScriptTutorialRecord, waitingForMessage) + 1);
}

TEST_F(BrevoldTrackLoopScriptModeData, RegisterInTheirRowsUnderTheirNames)
{
    // The game's own registration table, read here by fixed position.
    const tBrevoldTrackScriptDataRow* rows = getBrevoldTrackScriptDataRows();
    const uint32_t modeRows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 27}; // table order of modes()
    // Has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(modes().size(), std::size(modeRows));
    for (size_t i = 0; i < modes().size(); ++i) {
        EXPECT_STREQ(rows[modeRows[i]].structName, modes()[i].structName);
        EXPECT_NE(rows[modeRows[i]].make, nullptr) << modes()[i].structName;
    }

    // Finds the container through the kernel service that the fixture set, which is why the
    // records can be read back from it below.
    registerBrevoldTrackScriptData();
    for (const tMode& mode : modes()) {
        // Looks each record up by name as a user of the container would, so a row whose name and
        // description do not belong together shows up as a wrong size.
        INativeStruct* record = container->getStruct(mode.structName);
        ASSERT_NE(record, nullptr) << mode.structName;
        EXPECT_EQ(record->getStructSize(), mode.recordSize) << mode.structName;
    }
    EXPECT_STREQ(cBrevoldTrackLoopScriptRaceNativeStructDescription::STRUCT_NAME,
                 "cBrevoldTrackLoopScriptRaceNativeStruct");
    // Read before the records are unregistered, so these two checks cover the registration alone.
    EXPECT_FALSE(log->contains("A different NativeStruct"));
    EXPECT_FALSE(log->contains("some padding bytes not added!"));
    unregisterBrevoldTrackScriptData();
    // The last entry of modes() serves as the sample that unregistering has emptied the container
    // of the mode records.
    EXPECT_EQ(container->getStruct("cBrevoldTrackLoopScriptTutorialNativeStruct"), nullptr);
}

// The loop script's environment holds the race state first and the mode record after it, so a
// field name both records share finds the race state's field, and the mode reaches its own
// through its record; ini keys such as "laps" reach the mode record's field.
TEST_F(BrevoldTrackLoopScriptModeData, ModeRecordBehindTheRaceStateInOneEnvironment)
{
    // Needed before the environments below, which are given the records by struct name alone.
    registerBrevoldTrackScriptData();
    struct tCase {
        const char* structName;
        size_t lapsOffset;
    };
    // The four modes whose records have a field named laps. They also share
    // carControlScriptNativeStructs with the race state, which lets one loop check both directions
    // of the lookup.
    const tCase cases[] = {
        {"cBrevoldTrackLoopScriptRaceNativeStruct", offsetof(tBrevoldTrackLoopScriptRaceRecord, laps)},
        {"cBrevoldTrackLoopScriptKnockoutNativeStruct", offsetof(tBrevoldTrackLoopScriptKnockoutRecord, laps)},
        {"cBrevoldTrackLoopScriptRunOutNativeStruct", offsetof(tBrevoldTrackLoopScriptRunOutRecord, laps)},
        {"cBrevoldTrackLoopScriptSuddenDeathNativeStruct", offsetof(tBrevoldTrackLoopScriptSuddenDeathRecord, laps)},
    };
    for (const tCase& mode : cases) {
        SCOPED_TRACE(mode.structName);
        // A new environment for each mode, so that the record of an earlier mode cannot answer the
        // lookups.
        cScriptEnvironment environment;
        // Has to be added before the mode record: the environment answers a shared name from the
        // parameter added first, and the other order would turn the first lookup below round.
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackLoopScriptStruct");
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, mode.structName);
        // Held as char pointers so that the offsets added below count in bytes.
        auto* state = static_cast<char*>(environment.getParameter("cBrevoldTrackLoopScriptStruct"));
        auto* record = static_cast<char*>(environment.getParameter(mode.structName));
        ASSERT_NE(state, nullptr);
        ASSERT_NE(record, nullptr);
        // Both records have this name, and the address has to lie in the race state.
        EXPECT_EQ(environment.getParameter("carControlScriptNativeStructs"),
                  state + offsetof(cBrevoldTrackLoopScriptStruct, carControlScriptNativeStructs));
        // The address has to lie in the mode record, although the race state comes first in the
        // environment.
        EXPECT_EQ(environment.getParameter("laps"), record + mode.lapsOffset);
        EXPECT_EQ(environment.getParameterType("laps"), SCRIPT_PARAMETER_INT32);
        EXPECT_EQ(environment.getParameterType("hudScriptEnvironment"), SCRIPT_PARAMETER_UNTYPED);
    }
    {
        cScriptEnvironment environment;
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackLoopScriptStruct");
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackLoopScriptKnockoutNativeStruct");
        auto* record = static_cast<char*>(environment.getParameter("cBrevoldTrackLoopScriptKnockoutNativeStruct"));
        ASSERT_NE(record, nullptr);
        // The offset follows the build. With 8-byte pointers it is 108: 40 for the two number
        // arrays, 40 for the car pointers, 8 for the HUD pointer, 12 for three integers and 8 for
        // the first two point values.
        EXPECT_EQ(environment.getParameter("pointsForCompleOneLap3"),
                  record + offsetof(tBrevoldTrackLoopScriptKnockoutRecord, pointsForCompleOneLap3));
        EXPECT_EQ(environment.getParameterType("pointsForCompleOneLap3"), SCRIPT_PARAMETER_FLOAT);
        // Its type text names a class, yet a pointer field is reported as untyped.
        EXPECT_EQ(environment.getParameterType("knockoutSound"), SCRIPT_PARAMETER_UNTYPED);
    }
    {
        cScriptEnvironment environment;
        // No race state here: the tutorial record is the environment's one parameter, so the
        // lookups below can be answered from nowhere else.
        environment.addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, "cBrevoldTrackLoopScriptTutorialNativeStruct");
        auto* record = static_cast<char*>(environment.getParameter("cBrevoldTrackLoopScriptTutorialNativeStruct"));
        ASSERT_NE(record, nullptr);
        // The last of four neighbouring one-byte fields, at 67 with 8-byte pointers, so a lookup
        // that rounded to whole words would miss it.
        EXPECT_EQ(environment.getParameter("lastPlayerCarCheckpointId"),
                  record + offsetof(tBrevoldTrackLoopScriptTutorialRecord, lastPlayerCarCheckpointId));
        EXPECT_EQ(environment.getParameterSize("tutorialID"), 1u);
        EXPECT_EQ(environment.getParameterType("idleTimer"), SCRIPT_PARAMETER_FLOAT);
    }
    EXPECT_FALSE(log->contains("ASSERT"));
    // The environments above ended with their blocks, so none of them is alive when the layouts
    // are taken away.
    unregisterBrevoldTrackScriptData();
}
