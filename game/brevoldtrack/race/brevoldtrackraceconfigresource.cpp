/*
 * Loads a race file into a race configuration and passes tuning values on to script environments
 * that were bound by name. The functions of the namespace move single values between a config
 * reader and an environment field, and the free-play loader calls them too. setBase has to come
 * before load, which gives up without a configuration. Environments bound through addBaseNamed
 * after a load receive nothing until the next one. Strings handed out by the reader belong to this
 * code, which frees them once a setter has seen them.
 */
#include "game/brevoldtrack/race/brevoldtrackraceconfigresource.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/configreader.h"
#include "base/resource/materialmanager.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigsupport.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

namespace brevoldtrackraceconfig {

// Finds the storage of a script parameter, or gives null when there is no environment or it has no
// parameter of that name. The callers below treat null as nothing to do, so a script may leave out
// parameters it has no use for. The result is untyped and is read and written with memcpy; isFloat
// has to match the type the caller copies.
void* valueField(IScriptEnvironment* environment, const char* name, bool isFloat)
{
    if (!environment || !environment->hasParameter(name)) return nullptr;
    // Untyped 4-byte members ("uint32") take the value as it is.
    static const char* method = "cBrevoldTrackRaceConfigResource::load";
    if (isFloat) return environment->fieldAddress<float>(name, method);
    return environment->fieldAddress<int32_t>(name, method);
}

// A parameter the environment lacks is skipped without a message, so callers need no check of
// their own.
void writeInt(IScriptEnvironment* environment, const char* name, int32_t value)
{
    if (void* field = valueField(environment, name, false)) std::memcpy(field, &value, sizeof(value));
}

void writeFloat(IScriptEnvironment* environment, const char* name, float value)
{
    if (void* field = valueField(environment, name, true)) std::memcpy(field, &value, sizeof(value));
}

// The field's present value serves as the default of the read, so a key absent from the file
// leaves the script's own value in place. With 3 in the field and no such key, getInt is asked
// with default 3 and 3 is written back.
void readIntField(cConfigReader* reader, IScriptEnvironment* environment, const char* key)
{
    void* field = valueField(environment, key, false);
    if (!field) return;
    int32_t value = 0;
    std::memcpy(&value, field, sizeof(value));
    value = reader->getInt(key, value);
    std::memcpy(field, &value, sizeof(value));
}

// Works as readIntField does, but a value that is not finite or is larger in size than
// MAX_RACE_FLOAT is dropped with a warning and the field keeps what it held.
void readFloatField(cConfigReader* reader, IScriptEnvironment* environment, const char* key)
{
    void* field = valueField(environment, key, true);
    if (!field) return;
    float value = 0.0f;
    std::memcpy(&value, field, sizeof(value));
    const float read = reader->getFloat(key, value);
    // Infinities and NaN would only spread through every sum of the race.
    if (!std::isfinite(read) || std::fabs(read) > MAX_RACE_FLOAT) {
        KLOG_WRN(MODULE_GAME, "cBrevoldTrackRaceConfigResource::load", "%s=%g is out of range; %g is kept", key,
                 double(read), double(value));
        return;
    }
    std::memcpy(field, &read, sizeof(read));
}

// Pulls a field that is already stored back into lowest..highest, both ends included, and warns
// when it had to change it. For a range of 1..99, 0 becomes 1, 120 becomes 99, and 99 stays
// without a message.
void boundIntField(IScriptEnvironment* environment, const char* key, int32_t lowest, int32_t highest)
{
    void* field = valueField(environment, key, false);
    if (!field) return;
    int32_t value = 0;
    std::memcpy(&value, field, sizeof(value));
    const int32_t bounded = value < lowest ? lowest : value > highest ? highest : value;
    if (bounded == value) return;
    KLOG_WRN(MODULE_GAME, "cBrevoldTrackRaceConfigResource::load", "%s=%d is out of %d..%d; %d is taken", key, value,
             lowest, highest, bounded);
    std::memcpy(field, &bounded, sizeof(bounded));
}

// Turns "not given" into a null pointer. The text NULL is passed as the default, so a missing key
// and a key set to NULL in the file look the same here. The caller owns a non-null result and
// frees it with delete[].
char* readGivenString(cConfigReader* reader, const char* key)
{
    char* value = reader->getString(key, "NULL");
    if (value && std::strcmp(value, "NULL") == 0) {
        // The reader's placeholder is an allocated string as well, so it has to be freed before
        // null is returned.
        delete[] value;
        return nullptr;
    }
    return value;
}

// Creates a reader and loads the file into it. Null comes back only when the reader could not be
// created, not when the file is missing. The caller owns the reader and ends its use with
// releaseKernelObject.
cConfigReader* openReader(const char* fileName, const char* method)
{
    auto* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_GAME, method, configReader != NULL)) return nullptr;
    // A missing file leaves every key at its default, as a missing key does.
    configReader->load(fileName ? fileName : "", false);
    return configReader;
}

// Both loads call this after their other writes to the loop environment, so the flag goes up once
// the values are in place. Keep it last when adding further values.
void markEnvironmentLoaded(IScriptEnvironment* environment)
{
    if (environment && environment->hasParameter("environmentLoaded")) writeInt(environment, "environmentLoaded", 1);
}

} // namespace brevoldtrackraceconfig

using namespace brevoldtrackraceconfig;

namespace {

const char* const LOAD_METHOD = "cBrevoldTrackRaceConfigResource::load";

// The other race-mode values of the loop environment, read after the timed
// limits, in reading order.
const tLoopKey loopKeys[] = {
    {"runOutScoreDecreasePercentage", true},
    {"initialScore", true},
    {"laps", false},
    {"bestRaceMin", false},
    {"bestRaceSec", false},
    {"bestRaceMiliSec", false},
    {"timeToModifyPositions", true},
    {"chanceToWinAi", false},
    {"aiDistanceDecreaseFactor", false},
    {"maxDistanceDecreaseFactor", false},
    {"aiDistanceModifyStepSize", false},
    {"aiDistanceModifyStepSize0", false},
    {"aiDistanceModifyStepSize1", false},
    {"aiDistanceModifyStepSize2", false},
    {"aiDistanceModifyStepSize3", false},
    {"aiDistanceModifyDistanceByStep", false},
    {"aiDistanceModifyDistanceByStep0", false},
    {"aiDistanceModifyDistanceByStep1", false},
    {"aiDistanceModifyDistanceByStep2", false},
    {"aiDistanceModifyDistanceByStep3", false},
    {"aiDistanceModifyStepSizeMultiplier", true},
    {"aiDistanceModifyStepSizeMultiplier0", true},
    {"aiDistanceModifyStepSizeMultiplier1", true},
    {"aiDistanceModifyStepSizeMultiplier2", true},
    {"aiDistanceModifyStepSizeMultiplier3", true},
    {"aiDistanceModifyMaxDistance", true},
    {"aiDistanceModifyMaxDistance0", true},
    {"aiDistanceModifyMaxDistance1", true},
    {"aiDistanceModifyMaxDistance2", true},
    {"aiDistanceModifyMaxDistance3", true},
    {"pointsForCompleOneLap1", true},
    {"pointsForCompleOneLap2", true},
    {"pointsForCompleOneLap3", true},
    {"pointsForCompleOneLap4", true},
    {"pointsForCompleOneLap5", true},
};

// The race-file counts a race cannot do without, and their sensible ranges.
struct tIntBound {
    const char* key;
    // Both ends are allowed values.
    int32_t lowest, highest;
};
// These limits are applied to the loop environment's fields after reading, not to the text of the
// file, so they also correct a value the script held from the start when the file has no such key.
const tIntBound intBounds[] = {
    {"laps", 1, 99},
    {"timeWindowLapsToWin", 1, 99},
    {"neverGiveUpLapsToWin", 1, 99},
    {"timeDecreasePercentage", 0, 100},
    {"chanceToWinAi", 0, 100},
    {"bestRaceMin", 0, 999},
    {"bestRaceSec", 0, 59},
    {"bestRaceMiliSec", 0, 999},
};

// Builds the key from a format holding one %d, so "aiPlayer%dScoreMultiplier" with index 2 reads
// aiPlayer2ScoreMultiplier. The buffer takes 95 characters and the terminator; a longer key would
// be cut short and would not match, so keep new formats below that.
float readIndexedFloat(cConfigReader* reader, const char* format, int32_t index, float defaultValue)
{
    char key[96];
    std::snprintf(key, sizeof(key), format, index);
    return reader->getFloat(key, defaultValue);
}

int32_t readIndexedInt(cConfigReader* reader, const char* format, int32_t index, int32_t defaultValue)
{
    char key[96];
    std::snprintf(key, sizeof(key), format, index);
    return reader->getInt(key, defaultValue);
}

// Null stands for a key that is missing or set to NULL, as in readGivenString, and the caller
// frees the rest. storeGiven takes care of both cases.
char* readIndexedString(cConfigReader* reader, const char* format, int32_t index)
{
    char key[96];
    std::snprintf(key, sizeof(key), format, index);
    return readGivenString(reader, key);
}

// Stores a given string through a setter and frees the reader's copy.
template <typename Setter>
void storeGiven(char* value, Setter setter)
{
    // A string that was not given leaves the setting as it was, instead of overwriting it with a
    // placeholder.
    if (!value) return;
    setter(value);
    // The pointer is dead from here on, so a setter passed in must copy whatever it wants to keep.
    delete[] value;
}

// Keys missing from the file get the fixed defaults written here, not the values already in the
// car's environment. An AI car without keys therefore starts with distances of 0, maximum
// distances of 40, driving style 2, a score multiplier of 1 and a 100 percent chance.
tBrevoldTrackAiBehaviour readAiBehaviour(cConfigReader* reader, int32_t n)
{
    tBrevoldTrackAiBehaviour b;
    b.distanceFromPlayer = readIndexedFloat(reader, "aiPlayer%dDistanceFromPlayer", n, 0.0f);
    b.distanceFromPlayerBackward = readIndexedFloat(reader, "aiPlayer%dDistanceFromPlayerBackward", n, 0.0f);
    b.maxDistanceFromPlayer = readIndexedFloat(reader, "aiPlayer%dMaxDistanceFromPlayer", n, 40.0f);
    b.maxDistanceFromPlayerBackward = readIndexedFloat(reader, "aiPlayer%dMaxDistanceFromPlayerBackward", n, 40.0f);
    b.maxDistanceFromPlayerBackwardNitro =
        readIndexedFloat(reader, "aiPlayer%dMaxDistanceFromPlayerBackwardNitro", n, 40.0f);
    b.distanceFromPlayerBackwardNitro = readIndexedFloat(reader, "aiPlayer%dDistanceFromPlayerBackwardNitro", n, 0.0f);
    b.startElectric = readIndexedInt(reader, "aiPlayer%dStartElectric", n, 0);
    b.drivingStyle = readIndexedInt(reader, "aiPlayer%dDrivingStyle", n, 2);
    b.scoreMultiplier = readIndexedFloat(reader, "aiPlayer%dScoreMultiplier", n, 1.0f);
    b.chanceToGetScoreInPercentage = readIndexedInt(reader, "aiPlayer%dChanceToGetScoreInPercentage", n, 100);
    return b;
}

} // namespace

// Copies one behaviour set into an AI car's environment, and does nothing for a car that has none
// bound. The forward and backward distances go into two fields each, the working one and its
// "orig" twin, which have to start out equal. A distance of 12 thus ends up in both
// desiredDistanceFromPlayerCar and origDesiredDistanceFromPlayerCar.
void writeBrevoldTrackAiBehaviour(IScriptEnvironment* environment, const tBrevoldTrackAiBehaviour& b)
{
    if (!environment) return;
    writeFloat(environment, "desiredDistanceFromPlayerCar", b.distanceFromPlayer);
    writeFloat(environment, "origDesiredDistanceFromPlayerCar", b.distanceFromPlayer);
    writeFloat(environment, "desiredDistanceFromPlayerBackward", b.distanceFromPlayerBackward);
    writeFloat(environment, "origDesiredDistanceFromPlayerBackward", b.distanceFromPlayerBackward);
    writeFloat(environment, "maxDistanceFromPlayerCar", b.maxDistanceFromPlayer);
    writeFloat(environment, "maxDistanceFromPlayerCarBackward", b.maxDistanceFromPlayerBackward);
    writeFloat(environment, "maxDistanceFromPlayerCarBackwardNitro", b.maxDistanceFromPlayerBackwardNitro);
    writeFloat(environment, "desiredDistanceFromPlayerBackwardNitro", b.distanceFromPlayerBackwardNitro);
    writeInt(environment, "startElectric", b.startElectric);
    writeInt(environment, "drivingStyle", b.drivingStyle);
    writeFloat(environment, "scoreMultiplier", b.scoreMultiplier);
    writeInt(environment, "chanceToGetScoreInPercentage", b.chanceToGetScoreInPercentage);
}

// Tries aiPlayer0Name to aiPlayer3Name whatever number of opponents the race has, as neither the
// reader's count nor the configuration's is consulted. A name that is not given keeps the one the
// configuration holds.
void readBrevoldTrackAiDisplayNames(cConfigReader* reader, cBrevoldTrackRaceConfig* config)
{
    for (int32_t i = 0; i < 4; ++i)
        storeGiven(readIndexedString(reader, "aiPlayer%dName", i),
                   [&](const char* v) { config->setAiOpponentName(v, uint8_t(i)); });
}

// Adds to two lists whose lengths the file states beforehand. A gap does not end the reading: with
// nActiveGroups=3 and no activeGroup1, groups 0 and 2 are still added. Entries at or beyond the
// stated count are not looked at.
void readBrevoldTrackGroupsAndCutSceneCameras(cConfigReader* reader, cBrevoldTrackRaceConfig* config)
{
    const uint16_t nActiveGroups = uint16_t(reader->getInt("nActiveGroups", 0));
    for (uint32_t i = 0; i < nActiveGroups; ++i)
        storeGiven(readIndexedString(reader, "activeGroup%d", int32_t(i)),
                   [&](const char* v) { config->addActiveGroup(v); });
    const uint8_t nCutSceneCamera = uint8_t(reader->getInt("nCutSceneCamera", 0));
    for (uint32_t i = 0; i < nCutSceneCamera; ++i)
        storeGiven(readIndexedString(reader, "cutSceneCamera%d", int32_t(i)),
                   [&](const char* v) { config->addCutSceneCamera(v); });
}

// The replacements go to the material manager, a kernel service, and not into the race
// configuration. A file without the block returns before the service is asked for.
void readBrevoldTrackMaterialChanges(cConfigReader* reader)
{
    const char* block = "materialchanges";
    const int32_t nPair = reader->getNumStringOperandPair(block);
    if (nPair <= 0) return;
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (!materials) return;
    for (int32_t i = 0; i < nPair; ++i) {
        char name[256];
        char replacement[256];
        // A pair that cannot be read is skipped and the next one is still tried.
        if (reader->getStringOperandPair(block, i, name, sizeof(name), replacement, sizeof(replacement)))
            materials->setMaterialChange(name, replacement);
    }
}

// The name copies and the two arrays belong to this object, but the bound objects do not and are
// left alone. The arrays come from realloc and so need free, while the names need delete[].
cBrevoldTrackRaceConfigBases::~cBrevoldTrackRaceConfigBases()
{
    for (uint8_t i = 0; i < count; ++i) delete[] names[i];
    std::free(names);
    std::free(bases);
}

// Files an object under a name. The reserved loop name goes to a pointer of its own and is not
// counted, and binding it again replaces the former one; null clears it. Other names are appended
// without a search for duplicates, and a lookup returns the first match.
void cBrevoldTrackRaceConfigBases::add(const char* method, const char* name, cBase* base)
{
    if (name && std::strcmp(name, LOOP_ENVIRONMENT_NAME) == 0) {
        // Anything else under the reserved name would be written through as an
        // environment by the next load; it is reported and not bound.
        if (base && !KCHECK(MODULE_GAME, method, base->classId == ClassID::SCRIPT_ENVIRONMENT)) return;
        loopEnvironment = static_cast<IScriptEnvironment*>(base);
        return;
    }
    // The count is a uint8_t, so a 256th entry would wrap it to 0 and lose track of the other 255.
    if (count == UINT8_MAX) {
        KLOG_ERR(MODULE_GAME, method, "Too many named bases, <%s> not bound", name ? name : "");
        return;
    }
    // Each array pointer is stored as soon as its realloc succeeds, because the old block is gone
    // by then. If the names cannot grow after the bases did, the bases merely have a spare place
    // and count still fits both arrays.
    auto* grownBases = static_cast<cBase**>(std::realloc(bases, sizeof(cBase*) * (size_t(count) + 1)));
    if (!grownBases) return;
    bases = grownBases;
    auto* grownNames = static_cast<char**>(std::realloc(names, sizeof(char*) * (size_t(count) + 1)));
    if (!grownNames) return;
    names = grownNames;
    bases[count] = base;
    names[count] = duplicateString(name);
    // Raised only when both slots are filled, so the loops over count see complete pairs.
    ++count;
}

// Takes out every entry of the named list that points to the object, since one object may be bound
// under several names. Holes are filled with the last entry, so the order changes and an index
// from getName does not outlast a removal.
void cBrevoldTrackRaceConfigBases::remove(cBase* base)
{
    for (uint8_t i = 0; i < count;) {
        if (bases[i] != base) {
            ++i;
            continue;
        }
        // The index stays put after a removal, as the entry moved in has yet to be tested.
        // Removing A from A, B, A moves the last A to index 0, removes that as well, then moves B
        // there and keeps it.
        delete[] names[i];
        --count;
        bases[i] = bases[count];
        names[i] = names[count];
    }
    // With null pointers and a zero count the next add starts afresh, as realloc of null allocates
    // a new block.
    if (count == 0) {
        std::free(bases);
        std::free(names);
        bases = nullptr;
        names = nullptr;
    }
}

// Index 2 looks for "aiCar2ScriptEnvironment". The cast expects whatever was bound under such a
// name to be a script environment.
IScriptEnvironment* cBrevoldTrackRaceConfigBases::getAiCarEnvironment(uint32_t index) const
{
    char wanted[48];
    std::snprintf(wanted, sizeof(wanted), "aiCar%uScriptEnvironment", index);
    for (uint8_t i = 0; i < count; ++i)
        if (names[i] && std::strcmp(names[i], wanted) == 0) return static_cast<IScriptEnvironment*>(bases[i]);
    return nullptr;
}

cBrevoldTrackRaceConfigResource::~cBrevoldTrackRaceConfigResource()
{
    delete[] fileName;
}

void cBrevoldTrackRaceConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

// The configuration is borrowed: the destructor does not free it, so it has to outlive the loads.
// The object passed in must be a cBrevoldTrackRaceConfig.
void cBrevoldTrackRaceConfigResource::setBase(cBase* object)
{
    raceConfig = static_cast<cBrevoldTrackRaceConfig*>(object);
}

void cBrevoldTrackRaceConfigResource::addBaseNamed(const char* name, cBase* object)
{
    bases.add("cBrevoldTrackRaceConfigResource::addBaseNamed", name, object);
}

void cBrevoldTrackRaceConfigResource::removeBase(cBase* object)
{
    bases.remove(object);
}

void cBrevoldTrackRaceConfigResource::load()
{
    if (!KCHECK(MODULE_GAME, LOAD_METHOD, raceConfig != NULL)) return;
    cConfigReader* reader = openReader(fileName, LOAD_METHOD);
    if (!reader) return;
    cBrevoldTrackRaceConfig* config = raceConfig;

    // Scoring rules are on unless the file switches them off; a value other than 0 counts as on.
    config->setSpeedScoreEnabled(reader->getInt("speedScoreEnabled", 1) != 0);
    config->setDriftScoreEnabled(reader->getInt("driftScoreEnabled", 1) != 0);
    config->setDraftScoreEnabled(reader->getInt("draftScoreEnabled", 1) != 0);
    config->setItemScoreEnabled(reader->getInt("itemScoreEnabled", 1) != 0);
    config->setWallCollisionPenaltyEnabled(reader->getInt("wallCollisionPenaltyEnabled", 1) != 0);

    // One car slot is the player's: the others may hold AI drivers.
    const int32_t maxAi = int32_t(cBrevoldTrackRaceConfig::NUM_CAR_SLOTS) - 1;
    int32_t nAiRead = reader->getInt("nAiOpponent", 0);
    if (nAiRead < 0 || nAiRead > maxAi) {
        const int32_t bounded = nAiRead < 0 ? 0 : maxAi;
        KLOG_WRN(MODULE_GAME, LOAD_METHOD, "nAiOpponent=%d is out of 0..%d; %d is taken", nAiRead, maxAi, bounded);
        nAiRead = bounded;
    }
    // The cap from limitAiOpponents comes after the range check and gives no warning. With 3 in
    // the file and a cap of 1, the race gets one opponent, and only aiPlayer0 has its car and
    // behaviour keys read.
    if (nAiRead > int32_t(maxAiOpponent)) nAiRead = int32_t(maxAiOpponent);
    const uint8_t nAiOpponent = uint8_t(nAiRead);
    // Set before the per-opponent setters below, which pass an index that the configuration checks
    // against its AI list.
    config->setNumAiOpponent(nAiOpponent);
    const int32_t nRandomEnvironment = reader->getInt("nRandomEnvironment", 0);

    // Level, race mode and environment are stored as read, "NULL" included.
    char* text = reader->getString("level", "NULL");
    config->setLevel(text);
    delete[] text;
    text = reader->getString("raceMode", "NULL");
    config->setRaceMode(text);
    delete[] text;
    // A negative count would pick a negative index; it reads the plain key instead.
    if (nRandomEnvironment > 0) {
        char key[32];
        // The draw is made anew on each load, so loading again can give another environment. A
        // random number of 7 with a count of 3 gives 7 % 3 = 1 and reads environment1.
        std::snprintf(key, sizeof(key), "environment%d", krvRand() % nRandomEnvironment);
        text = reader->getString(key, "NULL");
    } else {
        text = reader->getString("environment", "NULL");
    }
    config->setEnvironment(text);
    delete[] text;

    // From here on a missing key keeps what the configuration already holds, unlike the level,
    // race mode and environment above.
    storeGiven(readGivenString(reader, "playerCarName"), [&](const char* v) { config->setPlayerCarName(v); });
    storeGiven(readGivenString(reader, "playerWheelName"), [&](const char* v) { config->setPlayerWheelName(v); });
    storeGiven(readGivenString(reader, "playerCarMaterial"), [&](const char* v) { config->setPlayerCarMaterial(v); });
    storeGiven(readGivenString(reader, "splitScreenPlayerTwoCarName"),
               [&](const char* v) { config->setSplitScreenPlayerTwoCarName(v); });
    storeGiven(readGivenString(reader, "splitScreenPlayerTwoWheelName"),
               [&](const char* v) { config->setSplitScreenPlayerTwoWheelName(v); });
    storeGiven(readGivenString(reader, "splitScreenPlayerTwoCarMaterial"),
               [&](const char* v) { config->setSplitScreenPlayerTwoCarMaterial(v); });

    readBrevoldTrackAiDisplayNames(reader, config);

    for (uint32_t n = 0; n < nAiOpponent; ++n) {
        const uint8_t idx = uint8_t(n);
        storeGiven(readIndexedString(reader, "aiPlayer%dCarName", int32_t(n)),
                   [&](const char* v) { config->setAiOpponentCarName(v, idx); });
        storeGiven(readIndexedString(reader, "aiPlayer%dWheelName", int32_t(n)),
                   [&](const char* v) { config->setAiOpponentWheelName(v, idx); });
        storeGiven(readIndexedString(reader, "aiPlayer%dCarMaterial", int32_t(n)),
                   [&](const char* v) { config->setAiOpponentCarMaterial(v, idx); });
        // The behaviour is read even if no environment is bound for this car; the write then has
        // no effect.
        const tBrevoldTrackAiBehaviour behaviour = readAiBehaviour(reader, int32_t(n));
        // Each AI car binds its environment under its own index, so the values
        // go by that name, whatever order the bindings were made or removed in.
        writeBrevoldTrackAiBehaviour(bases.getAiCarEnvironment(n), behaviour);
    }

    readBrevoldTrackGroupsAndCutSceneCameras(reader, config);

    // The loop environment is optional, and without one the race-mode values of the file are
    // passed over.
    if (IScriptEnvironment* loop = bases.getLoopEnvironment()) {
        auto readKey = [&](const tLoopKey& key) {
            if (!loop->hasParameter(key.key)) return;
            if (key.isFloat)
                readFloatField(reader, loop, key.key);
            else
                readIntField(reader, loop, key.key);
        };
        for (const tLoopKey& key : TIMED_LIMIT_KEYS) readKey(key);
        for (const tLoopKey& key : loopKeys) readKey(key);
        // Has to follow the reads, or a value from the file would replace the corrected one. A
        // laps field still at 0 because the file has no laps key is raised to 1 here.
        for (const tIntBound& bound : intBounds)
            if (loop->hasParameter(bound.key)) boundIntField(loop, bound.key, bound.lowest, bound.highest);
        markEnvironmentLoaded(loop);
    }

    readBrevoldTrackMaterialChanges(reader);

    const uint8_t nAnimatedCamera = uint8_t(reader->getInt("nAnimatedCamera", 0));
    for (uint32_t i = 0; i < nAnimatedCamera; ++i) {
        char* name = readIndexedString(reader, "animatedCamera%dName", int32_t(i));
        char* curve = readIndexedString(reader, "animatedCamera%dCrv", int32_t(i));
        // A camera needs both its name and its curve; if one is missing the entry is skipped and
        // the other string is still freed below.
        if (name && curve) config->addAnimatedCamera(name, curve);
        delete[] name;
        delete[] curve;
    }
    storeGiven(readGivenString(reader, "animatedCameraToEdit"),
               [&](const char* v) { config->setAnimatedCameraToEdit(v); });

    for (uint8_t slot = 0; slot < cBrevoldTrackRaceConfig::NUM_CAR_SLOTS; ++slot) {
        // Here -1 means not given, so the slot keeps its start point; the file cannot set -1
        // itself.
        const int32_t startPoint = readIndexedInt(reader, "player%dstartpoint", slot, -1);
        if (startPoint != -1) config->setPlayerStartPoint(slot, startPoint);
    }

    releaseKernelObject(reader);
}
