// What a race takes from the menu before its level loads (free play, the LAN
// lobby, a network race named by the options, or a race ini), how the race
// modes are tied to the cars and the HUD once the level is built, and the
// reset of everything for a restart.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/configreader.h"
#include "base/config/options.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/hud/brevoldtrackracecontrolscreens.h"
#include "game/brevoldtrack/hud/brevoldtracksummaryscreenscript.h"
#include "game/brevoldtrack/race/brevoldtrackachievementscript.h"
#include "game/brevoldtrack/race/brevoldtrackcountdown.h"
#include "game/brevoldtrack/race/brevoldtrackcutscenescript.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/records/brevoldtrackhuddata.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "game/brevoldtrack/race/modes/brevoldtrackracemodes.h"
#include "game/brevoldtrack/race/modes/brevoldtrackloopscripttutorial.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigresource.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigresourcefreeplay.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/records/brevoldtrackscriptdata.h"
#include "game/brevoldtrack/car/brevoldtrackscriptcomponent.h"
#include "game/common/optionalfield.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ionlinegameorganizer.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/render/drawdata.h"
#include "implementation/physics/iphysics.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "network/gameserver.h"

using namespace brevoldfields;

namespace {

// The menu's environment number indexes this list from zero while the names count from 01, so
// number 0 gives environment_01_thinlayer and number 25 gives environment_26_layerfog. A new name
// belongs at the end, or the numbers of the ones after it shift.
const char* const environmentNames[cBrevoldTrack::NUM_ENVIRONMENTS] = {
    "environment_01_thinlayer",     "environment_02_simplecloudy", "environment_03_bigcloud",
    "environment_04_redstorm",      "environment_05_manysmall",    "environment_06_magentastorm",
    "environment_07_simple",        "environment_08_midday",       "environment_09_bigred",
    "environment_10_yellowlayer",   "environment_11_commonblue",   "environment_12_stormyblue",
    "environment_13_layersunset",   "environment_14_fullcloud",    "environment_15_ybsunset",
    "environment_16_orangesunset",  "environment_17_orangeday",    "environment_18_bigcold",
    "environment_19_blueorange",    "environment_20_colororange",  "environment_21_colorsunset",
    "environment_22_deepblueyellow", "environment_23_foggycommon", "environment_24_foggygray",
    "environment_25_foggydawn",     "environment_26_layerfog"};

// The order carries meaning: the cars stand in three classes of five, 0-4, 5-9 and 10-14, and free
// play draws its AI cars by class. Moving a name changes its class as well as the car that a menu
// or lobby number selects.
const char* const menuCarNames[cBrevoldTrack::NUM_MENU_CARS] = {
    "car_DETROIT_Raptor",  "car_DETROIT_Ingenia", "car_OKINAWA_Taro",    "car_DETROIT_Tanius", "car_MODENA_Primo",
    "car_OKINAWA_Raiden",  "car_OKINAWA_Junko",   "car_HESSEN_Platinum", "car_HESSEN_Silver",  "car_MODENA_Evoluto",
    "car_HESSEN_Rainbow",  "car_MODENA_Rapido",   "car_OKINAWA_Saburo",  "car_DETROIT_Belodon", "car_MODENA_Lampo"};

const char* const FREE_PLAY_INI = "ini/freePlay.ini";
// The highest number of AI cars, not an index bound. clampIndex takes a count, so the set-ups pass
// this plus one to let 0 to 4 through.
constexpr uint8_t MAX_MENU_AI = 4;
constexpr uint8_t NUM_LOBBY_PLAYERS = 5;
// Stands for "no seat" and lies outside the lobby seats 0-4, so it can't be mistaken for a player.
constexpr uint8_t NO_USER = 255;
// Lobby paints count from 0 and car materials from "01", so the code adds one on the way: lobby
// paint 3 becomes material "04".
constexpr int32_t NUM_PAINTS = 5;
constexpr float MENU_INITIAL_SCORE = 9999.0f;
constexpr float START_LIFT = 1.0f;

// Brings a number from the menu into 0 to count - 1 and logs it when it had to be changed. With a
// count of 5, 7 becomes 4 and -2 becomes 0. The count must be at least 1, as an empty range has no
// valid result.
int32_t clampIndex(int32_t value, int32_t count, const char* what)
{
    if (value >= 0 && value < count) return value;
    KLOG_ERR(MODULE_GAME, "cBrevoldTrack", "%s %d is outside 0-%d; %d is used", what, int(value), int(count - 1),
             int(value < 0 ? 0 : count - 1));
    return value < 0 ? 0 : count - 1;
}

// The race-mode word of the AI tuning keys, from the race type as it stands
// when the file is read.
const char* raceModeWord(int32_t raceType, bool freePlay)
{
    if (raceType == RACE_TYPE_SUDDEN_DEATH) return "suddenDeath";
    if (raceType == RACE_TYPE_RUN_OUT) return "runOut";
    // The knockout keys are read for free play alone; a LAN knockout race takes its tuning from
    // the "race" keys.
    if (raceType == RACE_TYPE_KNOCKOUT && freePlay) return "knockout";
    return "race";
}

// One set of driving values for a whole race: it is read once and handed to each AI car, while the
// distances are read per car. The defaults match those used for keys the file lacks.
struct tAiTuning {
    int32_t startElectric = 0;
    int32_t drivingStyle = 0;
    int32_t chance = 0;
    float multiplier = 1.0f;
};

// The keys are put together from name, difficulty and mode word, so difficulty 1 in a run-out race
// reads "startElectric_1_runOut". A missing key gives 0, or 1.0 for the score multiplier so that
// scores stay unscaled.
tAiTuning readAiTuning(cConfigReader* reader, int32_t difficulty, const char* word)
{
    tAiTuning t;
    char key[96];
    std::snprintf(key, sizeof(key), "startElectric_%d_%s", int(difficulty), word);
    t.startElectric = reader->getInt(key, 0);
    std::snprintf(key, sizeof(key), "drivingStyle_%d_%s", int(difficulty), word);
    t.drivingStyle = reader->getInt(key, 0);
    std::snprintf(key, sizeof(key), "chanceToGetScoreInPercentage_%d_%s", int(difficulty), word);
    t.chance = reader->getInt(key, 0);
    std::snprintf(key, sizeof(key), "scoreMultiplier_%d_%s", int(difficulty), word);
    t.multiplier = reader->getFloat(key, 1.0f);
    return t;
}

// AI car i's distances to the player and its distance-modify row.
void addTunedAiCar(cBrevoldTrackRaceConfigResourceFreePlay* resource, cConfigReader* reader, uint8_t i,
                   int32_t difficulty, const char* word, const tAiTuning& tuning, const char* carName,
                   int32_t paintNumber)
{
    // The order must follow the distance parameters of addAiCar, since the values are passed on by
    // position: plain, backward, then backward with nitro, each as a distance followed by its
    // maximum. The fields of tAiCarEntry stand in another order.
    static const char* const distanceKeys[6] = {"distanceFromPlayer",
                                                "maxDistanceFromPlayer",
                                                "aiPlayerDistanceFromPlayerBackward",
                                                "aiPlayerMaxDistanceFromPlayerBackward",
                                                "aiPlayerDistanceFromPlayerBackwardNitro",
                                                "aiPlayerMaxDistanceFromPlayerBackwardNitro"};
    float distances[6];
    char key[128];
    for (int k = 0; k < 6; ++k) {
        // These keys also carry the car's number directly behind the name: car 2 at difficulty 0
        // in a plain race reads "distanceFromPlayer2_0_race".
        std::snprintf(key, sizeof(key), "%s%d_%d_%s", distanceKeys[k], int(i), int(difficulty), word);
        distances[k] = reader->getFloat(key, 0.0f);
    }
    std::snprintf(key, sizeof(key), "aiDistanceModifyStepSize%d_%d_%s", int(i), int(difficulty), word);
    const int32_t stepSize = reader->getInt(key, 0);
    std::snprintf(key, sizeof(key), "aiDistanceModifyDistanceByStep%d_%d_%s", int(i), int(difficulty), word);
    const int32_t byStep = reader->getInt(key, 0);
    std::snprintf(key, sizeof(key), "aiDistanceModifyStepSizeMultiplier%d_%d_%s", int(i), int(difficulty), word);
    const float multiplier = reader->getFloat(key, 0.0f);
    std::snprintf(key, sizeof(key), "aiDistanceModifyMaxDistance%d_%d_%s", int(i), int(difficulty), word);
    const float maxDistance = reader->getFloat(key, 0.0f);

    char wheel[96];
    // Wheels are found by naming convention, the car's name with "_wheel" added, so a car in the
    // menu list needs a wheel of that name.
    std::snprintf(wheel, sizeof(wheel), "%s_wheel", carName);
    char paint[16];
    // Materials are named with two digits, so paint 3 is "03".
    std::snprintf(paint, sizeof(paint), "%02d", int(paintNumber));
    resource->addAiCar(carName, wheel, paint, distances[0], distances[1], distances[2], distances[3], distances[4],
                       distances[5], tuning.startElectric, tuning.drivingStyle, tuning.chance, tuning.multiplier);
    // The row has the same number as the car. Four rows suffice because both menu set-ups clamp
    // the AI count to four, which makes 3 the highest row.
    resource->setDistanceModify(i, stepSize, byStep, multiplier, maxDistance);
}

// The caller owns the reader and must release it with releaseKernelObject. Null means that the
// factory gave none, which callers have to check before reading keys.
cConfigReader* openFreePlayIni()
{
    cConfigReader* reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (reader) reader->load(FREE_PLAY_INI, false);
    return reader;
}

// The set-ups call this after the race file is loaded, so that the four kinds of score count
// whatever the file put into the config.
void setAllScoring(cBrevoldTrackRaceConfig* config)
{
    config->setSpeedScoreEnabled(1);
    config->setDriftScoreEnabled(1);
    config->setDraftScoreEnabled(1);
    config->setItemScoreEnabled(1);
}

cGameServer* gameServer() { return kernelService<cGameServer>(ClassID::GAME_SERVER); }

// Finds the script record behind a car. A missing car or one without a car component leads to a
// lookup with a null environment, so callers don't need to test for either first.
void* carRecordOf(const tBrevoldTrackCarRecord* car)
{
    IScriptEnvironment* environment = car && car->carComponent ? car->carComponent->getEnvironment() : nullptr;
    return cBrevoldTrackCarControlScriptNativeStruct::of(environment);
}

} // namespace

// Method and expression come from the caller only for the log, so that the assertion names the
// set-up that read the bad number. The number is then moved to the nearer end: -1 gives the first
// environment, and the race still loads.
const char* cBrevoldTrack::getEnvironmentName(int32_t n, const char* method, const char* expression)
{
    if (n < 0 || n >= int32_t(NUM_ENVIRONMENTS)) {
        KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", expression, __FILE__, __LINE__);
        n = n < 0 ? 0 : int32_t(NUM_ENVIRONMENTS) - 1;
    }
    return environmentNames[n];
}

const char* cBrevoldTrack::getMenuCarName(int32_t n)
{
    return menuCarNames[clampIndex(n, NUM_MENU_CARS, "Menu car")];
}

// Without a game server the result is NO_USER, which the LAN set-up takes as "not connected". Seat
// 0 is the one that adds the lobby's AI cars as its own.
uint8_t cBrevoldTrack::lanUserId()
{
    cGameServer* server = gameServer();
    return server ? server->getUserId() : NO_USER;
}

int32_t cBrevoldTrack::getMenuInt(const char* field, int32_t fallback) const
{
    return getInt(menuEnvironment, field, fallback);
}

// Chooses the set-up, with the menu's game type going before the network flag and the plain race
// file last. Both menu branches test the menu itself too, so that without a menu neither can run,
// whatever number the type read as.
void cBrevoldTrack::initRaceConfigResources()
{
    const int32_t gameType = getMenuInt("gameType", 0);
    if (menuEnvironment && gameType == GAME_TYPE_FREE_PLAY)
        initFreePlayRaceConfigResource(raceIniName);
    else if (menuEnvironment && gameType == GAME_TYPE_LAN)
        initLanGameRaceConfigResource(raceIniName);
    else if (networkRace)
        initLanGameRaceConfigResourceByIni(raceIniName);
    else
        initRaceConfigResource(raceIniName);
}

void cBrevoldTrack::initRaceConfigResource(const char* iniName)
{
    // The old resource goes before the new one takes its place, since this member is the reference
    // that gets released. All the set-ups begin this way and can therefore be run again.
    releaseKernelObject(raceConfigResource);
    auto* resource = new cBrevoldTrackRaceConfigResource();
    raceConfigResource = resource;
    // With no file name the new resource stays empty and the config keeps what it held, so the
    // race type below comes from that.
    if (iniName && iniName[0]) {
        resource->setFilename(iniName);
        resource->setBase(raceConfig);
        resource->load();
    }
    // Must follow the load, which is what brings the file's race mode into the config. The present
    // type goes along as the second argument.
    raceType = raceTypeFromKeyword(raceConfig->getRaceMode(), raceType);
}

// The race file is loaded first and the menu's choices are laid over it: scoring, environment, AI
// count, race type, then the AI cars with their tuning, laps and score. Loading later would let
// the file overwrite what the menu set in the config.
void cBrevoldTrack::initFreePlayRaceConfigResource(const char* iniName)
{
    static const char* method = "cBrevoldTrack::initFreePlayRaceConfigResource";
    releaseKernelObject(raceConfigResource);
    auto* resource = new cBrevoldTrackRaceConfigResourceFreePlay();
    raceConfigResource = resource;
    resource->setFilename(iniName);
    resource->setBase(raceConfig);
    resource->load();

    setAllScoring(raceConfig);
    raceConfig->setEnvironment(getEnvironmentName(getMenuInt("freePlayEnvironment"), method,
                                                  "menuData->freePlayEnvironment < NUM_ENVIRONMENTS"));
    const int32_t nAi = clampIndex(getMenuInt("freePlayAiPlayers"), MAX_MENU_AI + 1, "Free-play AI count");
    raceConfig->setNumAiOpponent(uint8_t(nAi));

    const int32_t difficulty = getMenuInt("freePlayAiDifficulty");
    const char* word = raceModeWord(raceType, true);
    cConfigReader* reader = openFreePlayIni();
    // On this way out the race type, timed limits, AI cars, laps and initial score are not set,
    // but the file's own values and the environment chosen above stand.
    if (!KCHECK(MODULE_GAME, method, reader != NULL)) return;
    const tAiTuning tuning = readAiTuning(reader, difficulty, word);
    raceType = clampRaceType(getMenuInt("freePlayRaceType"));
    resource->readTimedLimits(reader);

    // The division rounds down, so with an odd count the larger part is in the back half: of three
    // cars, car 0 is in front and cars 1 and 2 are behind. A single car counts as back.
    const int32_t half = nAi / 2;
    for (uint8_t i = 0; i < nAi; ++i) {
        const bool back = i >= half;
        // Difficulty 0 gives class 0 in front and class 1 behind, difficulty 1 gives classes 1 and
        // 2, and other values give class 2 throughout. Four cars at difficulty 0 are therefore two
        // of class 0 followed by two of class 1.
        const int32_t carClass = difficulty == 0 ? (back ? 1 : 0) : difficulty == 1 ? (back ? 2 : 1) : 2;
        // Class 1 draws from places 5 to 9 of the menu list, car_OKINAWA_Raiden to
        // car_MODENA_Evoluto. Each car is drawn on its own, so the same model can appear twice.
        const int32_t car = carClass * 5 + krvRand() % 5;
        const int32_t paint = krvRand() % NUM_PAINTS + 1;
        addTunedAiCar(resource, reader, i, difficulty, word, tuning, menuCarNames[car], paint);
    }
    releaseKernelObject(reader);
    resource->setLaps(getMenuInt("freePlayLaps"));
    resource->setInitialScore(MENU_INITIAL_SCORE);
}

// Each machine sets up the same lobby from its own seat. The other players become online players,
// and the AI cars belong to seat 0, which drives them while the other machines see them as online
// players too.
void cBrevoldTrack::initLanGameRaceConfigResource(const char* iniName)
{
    static const char* method = "cBrevoldTrack::initLanGameRaceConfigResource";
    releaseKernelObject(raceConfigResource);
    auto* resource = new cBrevoldTrackRaceConfigResourceFreePlay();
    raceConfigResource = resource;
    resource->setFilename(iniName);
    resource->setBase(raceConfig);
    resource->load();

    const uint8_t user = lanUserId();
    // Not connected: no online players, and the lobby tables are not ours to read.
    if (user != NO_USER) {
        for (uint8_t k = 0; k < NUM_LOBBY_PLAYERS; ++k) {
            char field[48];
            std::snprintf(field, sizeof(field), "lobbyPlayer%uReady", unsigned(k));
            // A machine doesn't add itself, since its own car is the player's car, and seats that
            // aren't ready stay out of the race.
            if (k == user || !getMenuInt(field)) continue;
            std::snprintf(field, sizeof(field), "lobbyPlayer%uHuman", unsigned(k));
            // Seat 0 leaves the lobby's AI seats out here because it adds them below as its own AI
            // cars; adding them here too would put them into the race twice. The other machines do
            // take them as online players.
            if (user == 0 && !getMenuInt(field)) continue;
            std::snprintf(field, sizeof(field), "lobbyPlayer%uCar", unsigned(k));
            const char* car = getMenuCarName(getMenuInt(field));
            std::snprintf(field, sizeof(field), "lobbyPlayer%uPaintID", unsigned(k));
            // Clamped while it still counts from zero; the one is added when the material name is
            // written below.
            const int32_t paintId = clampIndex(getMenuInt(field), NUM_PAINTS, "Lobby paint");
            char name[16], wheel[96], paint[16];
            std::snprintf(name, sizeof(name), "player%u", unsigned(k));
            std::snprintf(wheel, sizeof(wheel), "%s_wheel", car);
            std::snprintf(paint, sizeof(paint), "%02d", int(paintId + 1));
            raceConfig->addOnlinePlayer(name, k, car, wheel, paint);
        }
    }
    setAllScoring(raceConfig);
    raceConfig->setEnvironment(getEnvironmentName(getMenuInt("lobbyEnvironment"), method,
                                                  "menuData->lobbyEnvironment < NUM_ENVIRONMENTS"));

    const int32_t difficulty = getMenuInt("lobbyAiDifficulty");
    const char* word = raceModeWord(raceType, false);
    cConfigReader* reader = openFreePlayIni();
    // The online players and the environment are already in place when this returns, but the race
    // type, AI cars, laps, score and server name are not set.
    if (!KCHECK(MODULE_GAME, method, reader != NULL)) return;
    const tAiTuning tuning = readAiTuning(reader, difficulty, word);
    readMultiNitroDecreaseFactors(reader);
    raceType = clampRaceType(getMenuInt("lobbyRaceType"));
    resource->readTimedLimits(reader);

    if (user == 0) {
        const int32_t nAi = clampIndex(getMenuInt("lobbyAiNumber"), MAX_MENU_AI + 1, "Lobby AI count");
        // Kept in 64 bits so that adding the car's number below can't overflow, however large the
        // value the menu holds.
        const int64_t nHuman = getMenuInt("lobbyHumanNumber");
        for (uint8_t i = 0; i < nAi; ++i) {
            // The AI seats follow the human ones in the lobby: with two humans in seats 0 and 1,
            // AI car 1 is in seat 3.
            const int64_t slot = i + nHuman;
            const char* car = menuCarNames[0];
            int32_t paint = 1;
            // Seat 0 is the machine running this branch, and the lobby ends at seat 4. An AI car
            // that falls outside these seats keeps the first menu car and paint 1 instead of
            // reading a field that doesn't exist.
            if (slot >= 1 && slot <= 4) {
                char field[48];
                std::snprintf(field, sizeof(field), "lobbyPlayer%dCar", int(slot));
                car = getMenuCarName(getMenuInt(field));
                std::snprintf(field, sizeof(field), "lobbyPlayer%dPaintID", int(slot));
                paint = clampIndex(getMenuInt(field), NUM_PAINTS, "Lobby paint") + 1;
            }
            addTunedAiCar(resource, reader, i, difficulty, word, tuning, car, paint);
        }
        raceConfig->setNumAiOpponent(uint8_t(nAi));
    } else {
        // The AI count of the race file is overridden here, or this machine would run AI cars of
        // its own beside those it sees as online players.
        raceConfig->setNumAiOpponent(0);
    }
    releaseKernelObject(reader);
    // A race of no laps never ends: the lobby's count is one lap at least.
    const int32_t laps = getMenuInt("lobbyLapNumber");
    if (laps < 1) KLOG_WRN(MODULE_GAME, method, "The lobby asks for %d laps; the race has one", int(laps));
    resource->setLaps(laps < 1 ? 1 : laps);
    resource->setInitialScore(MENU_INITIAL_SCORE);
    copyLobbyServerName();
}

// Sets up a two-player network race from a race file without lobby seats. The file's player car is
// given to the other player, and this machine then takes a fixed car of its own.
void cBrevoldTrack::initLanGameRaceConfigResourceByIni(const char* iniName)
{
    static const char* method = "cBrevoldTrack::initLanGameRaceConfigResourceByIni";
    releaseKernelObject(raceConfigResource);
    auto* resource = new cBrevoldTrackRaceConfigResource();
    raceConfigResource = resource;
    // Both machines race the two players' cars only: each shares its own car
    // with the other, and neither shares AI cars, which would then run on one
    // machine alone. The race file's AI cars stay out on every later load too.
    resource->limitAiOpponents(0);
    if (iniName && iniName[0]) {
        resource->setFilename(iniName);
        resource->setBase(raceConfig);
        resource->load();
    }
    cGameServer* server = gameServer();
    const bool hosting = server && server->isHosting();
    // Must be read before setPlayerCarName below, or the other player would get this machine's new
    // car instead of the one from the file.
    const char* playerCar = raceConfig->getPlayerCarName();
    // The wheel buffer is larger to fit the suffix: a car name of at most 95 characters plus the
    // six of "_wheel" and the terminator needs 102 bytes.
    char car[96], wheel[104];
    std::snprintf(car, sizeof(car), "%s", playerCar ? playerCar : "NULL");
    std::snprintf(wheel, sizeof(wheel), "%s_wheel", car);
    // The entry describes the other machine: the host adds player 1 and the joining machine adds
    // player 0.
    raceConfig->addOnlinePlayer(hosting ? "player1" : "player0", hosting ? 1 : 0, car, wheel, "01");
    raceConfig->setPlayerCarName("car_OKINAWA_Raiden");
    raceConfig->setPlayerCarMaterial("01");
    raceConfig->setPlayerWheelName("car_OKINAWA_Raiden_wheel");
    setAllScoring(raceConfig);
    raceConfig->setEnvironment(getEnvironmentName(getMenuInt("lobbyEnvironment"), method,
                                                  "menuData->lobbyEnvironment < NUM_ENVIRONMENTS"));
    // Unlike in the lobby set-ups the reader is optional here, because only the nitro factors come
    // from it. Without it they keep their earlier values and the set-up goes on.
    if (cConfigReader* reader = openFreePlayIni()) {
        readMultiNitroDecreaseFactors(reader);
        releaseKernelObject(reader);
    }
    // The type found so far is the fallback, so a race started without the lobby's field keeps its
    // type.
    raceType = clampRaceType(getMenuInt("lobbyRaceType", raceType));
    copyLobbyServerName();
    // Starting the organizer comes last, once the config holds both players, the environment and
    // the race type. If the service is absent the step is left out.
    if (auto* organizer = dynamic_cast<IOnlineGameOrganizer*>(getKernelService(ClassID::ONLINE_GAME_ORGANIZER)))
        organizer->start();
}

// Missing keys give 1.0, so a later race never inherits a factor from an earlier file.
void cBrevoldTrack::readMultiNitroDecreaseFactors(cConfigReader* reader)
{
    for (uint8_t i = 0; i < 5; ++i) {
        char key[40];
        std::snprintf(key, sizeof(key), "multiNitroDecreaseFactor%u", unsigned(i));
        multiNitroDecreaseFactors[i] = reader->getFloat(key, 1.0f);
    }
}

void cBrevoldTrack::copyLobbyServerName()
{
    uint32_t size = 0;
    const char* name = getText(menuEnvironment, "lobbyServerName", &size);
    // Emptied first, so that a menu without the field leaves no name behind from an earlier lobby.
    lanServerName[0] = '\0';
    // The menu's text may lack its end: never read past its field.
    if (name) std::snprintf(lanServerName, sizeof(lanServerName), "%.*s", int(strnlen(name, size)), name);
}

// Takes a car name out of a replay's data block, whose size includes the terminator:
// "car_MODENA_Primo" has 16 characters and a size of 17. The result is true only when at least one
// character was copied, and out is left empty otherwise.
bool cBrevoldTrack::takeReplayCarName(const void* block, uint32_t size, char* out, uint32_t outSize)
{
    static const char* method = "cBrevoldTrack::initAutoReplay";
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    if (!block) return false;
    const auto* text = static_cast<const char*>(block);
    const size_t length = strnlen(text, size);
    // A size that doesn't fit is logged but not refused; strnlen has already kept the length
    // within the block, so the name can still be used.
    if (length + 1 != size)
        KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", "dataSize == strlen(playerCarName) + 1", __FILE__, __LINE__);
    // Keeps at most 63 characters and leaves room for the terminator: a name of 70 gives 63 in a
    // buffer of 64 and 31 in a buffer of 32.
    const size_t kept = length < 63 && length < outSize ? length : (outSize - 1 < 63 ? outSize - 1 : 63);
    std::memcpy(out, text, kept);
    out[kept] = '\0';
    return kept > 0;
}

// Ties the built level to the race mode: it fills the loop's table of car records, has the mode's
// wire function connect loop, HUD and cars, and then adds what single modes need. It needs the
// cars and the loop script to exist already.
void cBrevoldTrack::setupRaceMode(int32_t type)
{
    static const char* method = "cBrevoldTrack::setupRaceMode";
    cBrevoldTrackLoopScriptStruct* race = globalLoopScriptStruct;
    IScriptEnvironment* loop = loopScriptComponent ? loopScriptComponent->getEnvironment() : nullptr;
    if (!race) return;
    race->raceMode = type;
    if (menuEnvironment) race->raceType = getMenuInt("gameType");
    // Without a countdown bound (a race started straight from `init`) nothing
    // else would ever give the cars control: start the race at once.
    if (!raceStartedFromMenu) race->startRace = 1;

    // Starts out null so that a mode given fewer cars than MAX_RACE_CARS finds no stray pointers
    // behind the last one.
    void* c[MAX_RACE_CARS] = {};
    const size_t nAll = cars.size();
    // Free drive may have more cars than the table holds. Then only the first car is entered and
    // no mode is wired.
    if (type == RACE_TYPE_FREE_DRIVE && nAll > MAX_RACE_CARS) {
        race->carControlScriptNativeStructs[0] = carRecordOf(cars[0]);
        return;
    }
    // In other modes the surplus is logged and the cars beyond the table take no part in the
    // wiring.
    if (nAll > MAX_RACE_CARS) KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", "nCars <= 5", __FILE__, __LINE__);
    const uint8_t n = uint8_t(nAll > MAX_RACE_CARS ? MAX_RACE_CARS : nAll);
    for (uint8_t i = 0; i < n; ++i) race->carControlScriptNativeStructs[i] = c[i] = carRecordOf(cars[i]);

    // The HUD member is written only when the race has a HUD; some modes keep
    // its environment there, others its record.
    IScriptEnvironment* hud = race->hudEnvironment;
    void* hudRecord = optionalField<cBrevoldTrackHudScriptNativeStruct>(hud, HUD_STRUCT);
    const bool hasHud = hud != nullptr;
    const tBrevoldTrackRaceMode* mode = brevoldTrackRaceMode(type);
    if (!mode) {
        KASSERT_FAILED(MODULE_GAME, method);
        return;
    }
    // What comes back is the mode's own record, whose type depends on the race type. The casts
    // below are valid only because each tests for the matching type first; a null record ends the
    // set-up here.
    void* record = mode->wire ? mode->wire({loop, hasHud ? hud : nullptr, hudRecord, c, n}) : nullptr;
    if (!record) return;
    if (type == RACE_TYPE_RUN_OUT)
        for (uint8_t i = 0; i < n; ++i)
            static_cast<tBrevoldTrackLoopScriptRunOutRecord*>(record)->aiEnvironment[i] = getCarAiEnvironment(cars[i]);
    if (type == RACE_TYPE_HIT_THE_POLES) collectPoles(static_cast<tBrevoldTrackLoopScriptHitThePolesRecord*>(record));
    if (type == RACE_TYPE_DELIVERY)
        createDeliveryPackages(static_cast<tBrevoldTrackLoopScriptDeliveryRecord*>(record), n);
}

// Builds two lists of equal length, the pole objects and a hit mark for each. The record owns
// both, and they come from calloc, so they must be released with free and not delete.
void cBrevoldTrack::collectPoles(tBrevoldTrackLoopScriptHitThePolesRecord* m)
{
    // Lists from an earlier set-up are released first, so the pointers have to be null or come
    // from an earlier call. All members are cleared before the early returns, which therefore
    // leave an empty record.
    std::free(m->poles);
    std::free(m->poleIsHit);
    m->poles = nullptr;
    m->poleIsHit = nullptr;
    m->numPoles = 0;
    if (!globalLevel || hitThePolesGroupIndex < 0) return;
    const uint8_t group = uint8_t(hitThePolesGroupIndex);
    const uint32_t n = globalLevel->getNObjectInGroup(group);
    if (n == 0) return;
    m->poles = static_cast<IObject**>(std::calloc(n, sizeof(IObject*)));
    m->poleIsHit = static_cast<uint8_t*>(std::calloc(n, 1));
    // One of the two may have been allocated, so both are freed; free accepts null.
    if (!m->poles || !m->poleIsHit) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrack::setupRaceMode", "No memory for %u poles", unsigned(n));
        std::free(m->poles);
        std::free(m->poleIsHit);
        m->poles = nullptr;
        m->poleIsHit = nullptr;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) m->poles[i] = globalLevel->getObjectFromGroup(group, i);
    // Set last, so that a count above zero goes with two complete lists.
    m->numPoles = int32_t(n);
}

IScriptEnvironment* cBrevoldTrack::getCarAiEnvironment(tBrevoldTrackCarRecord* car)
{
    return car && car->carComponent ? car->carComponent->getAiEnvironment() : nullptr;
}

void cBrevoldTrack::resetCarNitroLevels()
{
    cBrevoldTrackLoopScriptStruct* race = globalLoopScriptStruct;
    for (tBrevoldTrackCarRecord* car : cars) {
        IScriptEnvironment* effect = car->effectComponent ? car->effectComponent->getEnvironment() : nullptr;
        if (!effect) return;
        setFloat(effect, "nitroLevel", 0.0f);
    }
    if (race && !cars.empty()) race->playerFollowCamera = cars[0]->followCameras[0];
}

// Puts the loaded race back to its beginning without loading the level again. Shared state such as
// HUD, lights, windows and achievements is reset first, then each car, and the countdown starts
// when all of that is done.
void cBrevoldTrack::restartRace()
{
    cBrevoldTrackLoopScriptStruct* race = globalLoopScriptStruct;
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) physics->resetDynamicObjects();
    if (!race) return;
    IScriptEnvironment* hud = race->hudEnvironment;
    setText(hud, "encourageText", "");
    setInt(hud, "encourageTextVisible", 0);
    setFloat(hud, "encourageTextVisibleTime", 0.0f);
    if (void* lights = race->simblockLightScriptData) {
        const int32_t n = getMemberInt(cBrevoldTrackSimblockLightScriptNativeStruct::STRUCT_NAME, lights, "nSimblock");
        if (auto* active = static_cast<int32_t*>(getMemberPointer(
                cBrevoldTrackSimblockLightScriptNativeStruct::STRUCT_NAME, lights, "simblockLightActive")))
            for (int32_t k = 0; k < n; ++k) active[k] = 1;
    }
    // Places of the table without a car are null and are passed over.
    for (void* record : race->carControlScriptNativeStructs)
        if (record) setInt(tCar{record}.effect(), "paused", 0);
    brevoldmodes::clearCollidedObjects(race, true);

    // The cut scene's plane shows at full strength when the intro plays again.
    if (auto* cut = static_cast<tBrevoldTrackCutSceneRecord*>(race->cutSceneData))
        if (cut->planeNearData) cut->planeNearData->visibility = 1.0f;
    race->carCameraStarted = 0;
    race->autoReplayState = 0;
    race->initRace = 0;
    race->profileUpdated = 0;
    race->showAfterSummaryScreen = 0;
    setMemberInt(SUMMARY_STRUCT, race->summaryScreenData, "active", 0);
    if (auto* summary = static_cast<cBrevoldTrackSummaryScreenScriptNativeStruct*>(race->summaryScreenData))
        if (auto* board = static_cast<cBrevoldTrackLeaderboardScriptNativeStruct*>(summary->leaderboardData))
            board->visible = 0;
    if (race->afterSummaryWindowScriptComponent)
        setInt(race->afterSummaryWindowScriptComponent->getEnvironment(), "visible", 0);
    // The achievements of one race watch the restarted race from its start.
    if (auto* a = achievementScriptComponent
                      ? static_cast<tBrevoldTrackAchievementScriptRecord*>(race->achievementScriptData)
                      : nullptr) {
        a->oneTimeAchievementsCheckedAtRaceStart = 0;
        a->stopCheckingAchievements = 0;
        a->carHitTheWall = 0;
        a->carHitOtherCar = 0;
        a->carHitObject = 0;
        a->carFinishedStateSaved = 0;
        a->nDriftKingInARow = 0;
        a->nDemolitionManInARow = 0;
        a->nAquiredAchievementInQueue = 0;
        // The loop variable is a reference to the pointer; a copy would leave the array as it was.
        for (IObject*& car : a->carHitOtherCarObj) car = nullptr;
    }

    // A car without physics or a valid start point stays where it is, but its laps, map points and
    // scores are still reset.
    for (tBrevoldTrackCarRecord* car : cars) {
        Vector4 position(0.0f, 0.0f, 0.0f, 1.0f);
        Matrix3 rotation = Matrix3::identity();
        if (car->carPhysics && getStartPoint(car->startPoint, &position, &rotation)) {
            Vector4 rows[3];
            // The matrix is kept by columns while setStartPose takes rows, so the first row
            // gathers the first element of each column. Passing the columns directly would turn
            // the car the opposite way.
            for (int r = 0; r < 3; ++r)
                rows[r] = Vector4(rotation.col[0][r], rotation.col[1][r], rotation.col[2][r], 0.0f);
            // The car is set down a little above its start point: a point at height 12 places it
            // at 13.
            position.y += START_LIFT;
            position.w = 1.0f;
            // At rest and under its own driver again: a pose set from outside
            // would keep the car from driving off.
            car->carPhysics->setStartPose(position, rows);
        }
        tCar c{carRecordOf(car)};
        c.setI("hideCar", 0);
        // A car of mixed style drives the restarted race cautious or wild anew.
        if (IScriptEnvironment* ai = car->carComponent ? car->carComponent->getAiEnvironment() : nullptr) {
            // Style 2 is the mixed one and becomes 0 or 1 at random. The draw goes to the AI
            // environment only; the car's record keeps the 2, which is what lets the next restart
            // draw again.
            const int32_t style = c.i("drivingStyle");
            setInt(ai, "drivingStyle", style == 2 ? int32_t(std::rand() % 2) : style);
        }
        // Map points, wrong-way time and laps are cleared together, because they describe where
        // the car was in the old run and it now stands at its start again.
        c.setP("currentMapPoint", nullptr);
        c.setP("nextMapPoint", nullptr);
        c.setF("wrongWayTime", 0.0f);
        c.setI("laps", 0);
        IScriptEnvironment* effect = car->effectComponent ? car->effectComponent->getEnvironment() : nullptr;
        // Nitro and scores are reached through the effect environment, so a car without one is
        // finished here and the loop goes on with the next.
        if (!effect) continue;
        setFloat(effect, "nitroLevel", 0.0f);
        IScriptEnvironment* scoring = static_cast<IScriptEnvironment*>(getPointer(effect, "scoringEnvironment"));
        setInt(scoring, "currEncourageTextIdx", -1);
        // Floats and integers are in separate lists because each kind has its own setter. A new
        // scoring field has to join the list of its kind, or it carries over into the restarted
        // race.
        for (const char* field : {"score", "scoreTime", "collisionTime", "tmpDriftScores", "tmpDraftScore",
                                  "tmpItemScores", "tmpKnockoutScore", "tmpCollisionScores", "accumulatedDriftingScore",
                                  "accumulatedDraftingScore", "accumulatedItemScore"})
            setFloat(scoring, field, 0.0f);
        for (const char* field : {"tmpScore", "movingScore", "flyingStart"}) setInt(scoring, field, 0);
    }
    if (race->lanGameScriptData) {
        setMemberInt(cBrevoldTrackLanGameScriptNativeStructDescription::STRUCT_NAME, race->lanGameScriptData,
                     "summaryCanCountdown", 0);
        setMemberInt(cBrevoldTrackLanGameScriptNativeStructDescription::STRUCT_NAME, race->lanGameScriptData,
                     "summaryNeverShown", 1);
    }
    if (race->cursor) race->cursor->setCursorState(0);
    // Comes after the cars are placed and their state is cleared, so that the count doesn't begin
    // while the old race is still in the records.
    if (race->countdown) race->countdown->start();
    // Restarts come from the pause and summary windows of menu races, whose log keeps trigger lines.
    KLOG(trigger, MODULE_GAME, "cBrevoldTrack::restartRace", "Race restarted: %u cars back on their start points",
         unsigned(cars.size()));
}

// For callers that can only pass a plain pointer. It must have been made from a cBrevoldTrack
// pointer, as the cast can't check the type.
void cBrevoldTrack::restartRaceCB(void* game)
{
    if (game) static_cast<cBrevoldTrack*>(game)->restartRace();
}

// Hands a join request from the platform to the menu, either by address and port or by lobby.
// Before the menu is loaded there are no fields to write to and the request is dropped.
void cBrevoldTrack::joinServerFromPlatform(uint32_t address, uint64_t lobby, uint16_t port)
{
    if (!menuLoaded) return;
    // The special address LOBBY_JOIN marks a join by lobby. The port is then 65535 and the lobby
    // number is kept; a join by address stores lobby 0, so that no lobby from an earlier request
    // remains.
    const bool lobbyJoin = address == LOBBY_JOIN;
    const uint32_t ip = lobbyJoin ? LOBBY_JOIN : address;
    const uint32_t toPort = lobbyJoin ? 65535u : port;
    const uint64_t toLobby = lobbyJoin ? lobby : 0;
    // The field is a signed integer, so addresses from 0x80000000 up are stored as negative
    // numbers with the same bits and have to be read back as unsigned.
    setInt(menuEnvironment, "serverToConnectIP", int32_t(ip));
    setInt(menuEnvironment, "serverToConnectPort", int32_t(toPort));
    // No script type holds 64 bits, so the menu keeps the lobby in the first
    // eight bytes of a larger field (a vector): no typed form fits, and the
    // field is reached raw, bounded by its size.
    void* at = menuEnvironment ? menuEnvironment->getParameter("lobbyToConnect") : nullptr;
    // A field smaller than eight bytes is left alone, since the copy would write past its end.
    if (at && menuEnvironment->getParameterSize("lobbyToConnect") >= sizeof(toLobby))
        std::memcpy(at, &toLobby, sizeof(toLobby));
    // Runs after the fields are written, so the sequence finds the new target. A join from within
    // a race has a sequence of its own.
    runMenuLoadSequence(inRace ? "joinToServerFromSteamInGame" : "joinToServerFromSteam");
}

