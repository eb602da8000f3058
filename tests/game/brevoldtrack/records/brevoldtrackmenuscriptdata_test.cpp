#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"

namespace {

// Every member up to the first pointer lies where other machines expect it.
TEST(MenuScriptData, PointerFreeMembersKeepTheirOffsets)
{
    cBrevoldTrackMenuScriptNativeStructDescription record;
    EXPECT_EQ(record.getStructSize(), sizeof(cBrevoldTrackMenuScriptNativeStruct));
    struct tRow {
        const char* name;
        uint32_t offset;
    };
    const tRow rows[] = {
        {"carSelectFromFreePlay", 0},
        {"freePlayLaps", 4},
        {"freePlayAiPlayers", 8},
        {"freePlayAiDifficulty", 12},
        {"freePlayEnvironment", 16},
        {"freePlayRaceType", 20},
        {"profile0Name", 24},
        {"profile1Name", 44},
        {"profile2Name", 64},
        {"profile3Name", 84},
        {"profile4Name", 104},
        {"selectedProfileID", 124},
        {"videoResolution", 128},
        {"videoMotionBlur", 132},
        {"videoDOF", 136},
        {"videoShadowDetail", 140},
        {"videoReflectionDetail", 144},
        {"videoParticleDetail", 148},
        {"videoDrawDistance", 152},
        {"videoAntiAliasing", 156},
        {"audioSoundVol", 160},
        {"audioMusicVol", 164},
        {"musicTrack0", 168},
        {"musicTrack1", 232},
        {"musicTrack2", 296},
        {"musicTrack3", 360},
        {"musicTrack4", 424},
        {"selectedMusicTrackID", 488},
        {"musicTrackListStartIdx", 492},
        {"waitingForControlKey", 496},
        {"rebindControlId", 500},
        {"inputDevice", 504},
        {"trophyListStartIdx", 528},
        {"trophyNumFirstPos", 532},
        {"trophyNumGoldTrophy", 564},
        {"trophyRaceName0", 596},
        {"trophyRaceName1", 628},
        {"trophyRaceName2", 660},
        {"trophyRaceName3", 692},
        {"trophyRaceName4", 724},
        {"trophyRaceName5", 756},
        {"trophyBestTime0", 788},
        {"trophyBestTime1", 800},
        {"trophyBestTime2", 812},
        {"trophyBestTime3", 824},
        {"trophyBestTime4", 836},
        {"trophyBestTime5", 848},
        {"trophyPos0", 860},
        {"trophyPos1", 862},
        {"trophyPos2", 864},
        {"trophyPos3", 866},
        {"trophyPos4", 868},
        {"trophyPos5", 870},
        {"trophyTrophy0", 872},
        {"trophyTrophy1", 884},
        {"trophyTrophy2", 896},
        {"trophyTrophy3", 908},
        {"trophyTrophy4", 920},
        {"trophyTrophy5", 932},
        {"achievementListStartIdx", 944},
        {"achievementCompleted", 948},
        {"achievementName", 1012},
        {"achievementDescLine0", 1076},
        {"achievementDescLine1", 1140},
        {"achievementDescLine2", 1204},
        {"carSelectFromLobbyScreen", 1268},
        {"lobbyPlayerFlashTime", 1272},
        {"lobbyPlayerNameVisibleTime", 1276},
        {"lobbyPlayerCarVisibleTime", 1280},
        {"lobbyStartRace", 1284},
        {"nLobbyPlayer", 1288},
        {"prevNLobbyPlayer", 1292},
        {"lobbyLocation", 1296},
        {"prevLobbyLocation", 1300},
        {"lobbyAiNumber", 1304},
        {"lobbyHumanNumber", 1308},
        {"lobbyAiDifficulty", 1312},
        {"lobbyLapNumber", 1316},
        {"lobbyEnvironment", 1320},
        {"lobbyRaceType", 1324},
        {"lobbyPlayer0Name", 1328},
        {"lobbyPlayer1Name", 1392},
        {"lobbyPlayer2Name", 1456},
        {"lobbyPlayer3Name", 1520},
        {"lobbyPlayer4Name", 1584},
        {"lobbyPlayer0NameText", 1648},
        {"lobbyPlayer1NameText", 1712},
        {"lobbyPlayer2NameText", 1776},
        {"lobbyPlayer3NameText", 1840},
        {"lobbyPlayer4NameText", 1904},
        {"lobbyPlayer0Car", 1968},
        {"lobbyPlayer1Car", 1972},
        {"lobbyPlayer2Car", 1976},
        {"lobbyPlayer3Car", 1980},
        {"lobbyPlayer4Car", 1984},
        {"lobbyPlayer0Timeout", 1988},
        {"lobbyPlayer1Timeout", 1992},
        {"lobbyPlayer2Timeout", 1996},
        {"lobbyPlayer3Timeout", 2000},
        {"lobbyPlayer4Timeout", 2004},
        {"lobbyPlayer0PaintID", 2008},
        {"lobbyPlayer1PaintID", 2012},
        {"lobbyPlayer2PaintID", 2016},
        {"lobbyPlayer3PaintID", 2020},
        {"lobbyPlayer4PaintID", 2024},
        {"lobbyPlayer0Ready", 2028},
        {"lobbyPlayer1Ready", 2032},
        {"lobbyPlayer2Ready", 2036},
        {"lobbyPlayer3Ready", 2040},
        {"lobbyPlayer4Ready", 2044},
        {"lobbyPlayer0ReadyConfirmed", 2048},
        {"lobbyPlayer1ReadyConfirmed", 2052},
        {"lobbyPlayer2ReadyConfirmed", 2056},
        {"lobbyPlayer3ReadyConfirmed", 2060},
        {"lobbyPlayer4ReadyConfirmed", 2064},
        {"lobbyPlayer0Startpoint", 2068},
        {"lobbyPlayer1Startpoint", 2072},
        {"lobbyPlayer2Startpoint", 2076},
        {"lobbyPlayer3Startpoint", 2080},
        {"lobbyPlayer4Startpoint", 2084},
        {"lobbyPlayer0Human", 2088},
        {"lobbyPlayer1Human", 2092},
        {"lobbyPlayer2Human", 2096},
        {"lobbyPlayer3Human", 2100},
        {"lobbyPlayer4Human", 2104},
        {"lobbyServerName", 2108},
        {"timer", 2140},
        {"playerRole", 2144},
        {"lobbyState", 2145},
        {"lobbyPadding", 2146},
        {"lastServerName", 2148},
        {"currMapName", 2180},
        {"raceName1", 2212},
        {"raceName2", 2244},
        {"raceName3", 2276},
        {"raceName4", 2308},
        {"raceName5", 2340},
        {"currRaceType", 2372},
        {"currRaceBestTime", 2404},
        {"currRaceLaps", 2416},
        {"currRaceOpponents", 2420},
        {"currRaceDifficulty", 2424},
        {"selectedLevelID", 2456},
        {"selectedRaceID", 2460},
        {"currCarName", 2464},
        {"loadedCarID", 2496},
        {"currCarUnlocked", 2500},
        {"currCarID", 2504},
        {"currTypeID", 2508},
        {"currModelID", 2512},
        {"prevCurrCarID", 2516},
        {"currCarPaintID", 2520},
        {"server0_Name", 2524},
        {"server1_Name", 2556},
        {"server2_Name", 2588},
        {"server3_Name", 2620},
        {"server4_Name", 2652},
        {"server5_Name", 2684},
        {"currMultiplayerServerID", 2716},
        {"nMultiplayerServer", 2720},
        {"areYouSureBoxMessage", 2724},
        {"messageBoxLine0", 2852},
        {"messageBoxLine1", 2916},
        {"currRaceUnlocked", 2980},
        {"currRaceID", 2984},
        {"gameType", 2988},
        {"nRaceProperty", 2992},
    };
    uint32_t m = 0;
    for (const tRow& row : rows) {
        while (m < record.getNMember() && std::strncmp(record.getMemberName(m), "padding@", 8) == 0) ++m;
        ASSERT_LT(m, record.getNMember());
        EXPECT_STREQ(record.getMemberName(m), row.name);
        EXPECT_EQ(record.getMemberOffset(m), row.offset) << row.name;
        ++m;
    }
    EXPECT_EQ(offsetof(cBrevoldTrackMenuScriptNativeStruct, playerRole), 2144u);
    EXPECT_EQ(offsetof(cBrevoldTrackMenuScriptNativeStruct, lastServerName), 2148u);
}

TEST(MenuScriptData, DescribesAllMembersInRecordOrder)
{
    cBrevoldTrackMenuScriptNativeStructDescription record;
    uint32_t named = 0;
    size_t previous = 0;
    for (uint32_t m = 0; m < record.getNMember(); ++m) {
        if (std::strncmp(record.getMemberName(m), "padding@", 8) == 0) continue;
        EXPECT_GE(record.getMemberOffset(m), previous) << record.getMemberName(m);
        previous = record.getMemberOffset(m);
        ++named;
    }
    EXPECT_EQ(named, 298u);
    EXPECT_STREQ(record.getMemberType(0), "int32");
}

} // namespace
