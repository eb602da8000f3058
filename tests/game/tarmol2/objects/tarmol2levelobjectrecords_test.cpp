/*
 * Registers the native struct descriptions of the level objects and compares each with a table of
 * expected counts and names. A helper reduces a description to its named members, while the byte
 * check walks the full list with its padding. All of it runs between creating and destroying a
 * kernel context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/tarmol2/objects/tarmol2levelobjects.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/script/inativestruct.h"
#include "script/nativestructcontainer.h"

namespace {

// The named members of a description in their order, leaving out the padding
// that this build's pointer width puts between them.
std::vector<std::string> membersOf(INativeStruct* description)
{
    std::vector<std::string> names;
    // Eight characters are compared, so names starting with "padding@" are dropped, while a member
    // called plain "padding" differs at its end and stays. The table relies on that where
    // "padding" is the last name. A null description gives an empty list.
    for (uint32_t i = 0; description && i < description->getNMember(); ++i)
        if (std::strncmp(description->getMemberName(i), "padding@", 8) != 0)
            names.push_back(description->getMemberName(i));
    return names;
}

} // namespace

TEST(Tarmol2LevelObjectRecords, EachRecordListsItsMembersInOrderAndCoversItsSize)
{
    createKernelContext();
    cNativeStructContainer structs;
    registerTarmol2LevelObjectNativeStructs(&structs);
    struct tCase {
        const char* name;
        uint32_t nMember;
        const char* first;
        const char* last;
    } cases[] = {
        {"cTarmol2TowerDarkScriptNativeStruct", 29, "playerScriptEnvironment", "padding"},
        {"cTarmol2BallistaScriptNativeStruct", 25, "gameScriptEnvironment", "padding"},
        {"cTarmol2CatapultScriptNativeStruct", 28, "level", "fadeDuration"},
        {"cTarmol2LomratScriptNativeStruct", 46, "gameScriptEnvironment", "padding"},
        {"cTarmol2MagicOrbScriptNativeStruct", 20, "gameScriptEnvironment", "waveSound"},
        {"cTarmol2GateDarkScriptNativeStruct", 13, "gameScriptEnvironment", "gateBoundaries"},
        {"cTarmol2BatcaveScriptNativeStruct", 14, "gameScriptEnvironment", "directionId"},
        {"cTarmol2AchievementScriptNativeStruct", 21, "levelScriptComponent", "powerupMask"},
        {"cTarmol2TutorialScriptNativeStruct", 37, "gameScriptComponent", "doDelayPlayerWin"},
        {"cTarmol2GraveScriptNativeStruct", 19, "levelScriptEnvironment", "padding"},
    };
    for (const tCase& c : cases) {
        INativeStruct* description = structs.getStruct(c.name);
        ASSERT_NE(description, nullptr) << c.name;
        const std::vector<std::string> names = membersOf(description);
        // A mismatch has to stop the test here: front() and back() are undefined on an empty list,
        // and the fixed indices after the loop rely on these counts.
        ASSERT_EQ(names.size(), c.nMember) << c.name;
        EXPECT_EQ(names.front(), c.first) << c.name;
        EXPECT_EQ(names.back(), c.last) << c.name;
        // The members, padding included, lie end to end over the whole record.
        uint32_t covered = 0;
        for (uint32_t i = 0; i < description->getNMember(); ++i) {
            // An offset above the running sum means a hole, one below it an overlap: after a first
            // member of 4 bytes the next must start at 4.
            EXPECT_EQ(description->getMemberOffset(i), covered) << c.name << " " << description->getMemberName(i);
            covered += description->getMemberSize(i);
        }
        EXPECT_EQ(covered, description->getStructSize()) << c.name;
    }
    // The grave's and the Lomrat's members keep their spelling.
    const std::vector<std::string> grave = membersOf(structs.getStruct("cTarmol2GraveScriptNativeStruct"));
    // The index counts named members only, so it holds for either pointer width.
    EXPECT_EQ(grave[10], "safeDidistanceFromObjects");
    const std::vector<std::string> catapult = membersOf(structs.getStruct("cTarmol2CatapultScriptNativeStruct"));
    EXPECT_EQ(catapult[19], "markerAniamtionTimer");
    destroyKernelContext();
}
