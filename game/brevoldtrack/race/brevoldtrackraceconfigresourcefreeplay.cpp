/*
 * Loads a free-play race whose opponents, laps and limits come mainly from values set on the
 * object, with the race file supplying the rest. The set-up calls addAiCar, setDistanceModify and
 * readTimedLimits first; load then writes what they stored into the race configuration and the
 * bound script environments. Opponents are matched to environments by the order in which they were
 * added. For the timed limits the race file has the last word, and the stored ones act as
 * defaults.
 */
#include "game/brevoldtrack/race/brevoldtrackraceconfigresourcefreeplay.h"

#include <cstdio>

#include "base/config/configreader.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfigsupport.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

using namespace brevoldtrackraceconfig;

namespace {

const char* const LOAD_METHOD = "cBrevoldTrackRaceConfigResourceFreePlay::load";

// timedLimits and TIMED_LIMIT_KEYS are walked with one shared index, so a key added to one without
// room in the other must stop the build.
static_assert(cBrevoldTrackRaceConfigResourceFreePlay::NUM_TIMED_LIMITS == NUM_TIMED_LIMIT_KEYS);

// Writes one value of a numbered row, where 0 means not set. Row 2 with
// "aiDistanceModifyStepSize%u" goes to aiDistanceModifyStepSize2, and a name the environment lacks
// is ignored by writeInt.
void writeRowInt(IScriptEnvironment* loop, const char* format, uint8_t row, int32_t value)
{
    if (value == 0) return;
    char name[64];
    std::snprintf(name, sizeof(name), format, unsigned(row));
    writeInt(loop, name, value);
}

void writeRowFloat(IScriptEnvironment* loop, const char* format, uint8_t row, float value)
{
    if (value == 0.0f) return;
    char name[64];
    std::snprintf(name, sizeof(name), format, unsigned(row));
    writeFloat(loop, name, value);
}

} // namespace

// The list holds plain pointers, so the strings copied by addAiCar are freed here, for the entries
// in use.
cBrevoldTrackRaceConfigResourceFreePlay::~cBrevoldTrackRaceConfigResourceFreePlay()
{
    for (uint8_t i = 0; i < aiCars.count; ++i) {
        delete[] aiCars[i].carName;
        delete[] aiCars[i].wheelName;
        delete[] aiCars[i].carMaterial;
    }
    delete[] fileName;
}

void cBrevoldTrackRaceConfigResourceFreePlay::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cBrevoldTrackRaceConfigResourceFreePlay::setBase(cBase* object)
{
    raceConfig = static_cast<cBrevoldTrackRaceConfig*>(object);
}

void cBrevoldTrackRaceConfigResourceFreePlay::addBaseNamed(const char* name, cBase* object)
{
    bases.add("cBrevoldTrackRaceConfigResourceFreePlay::addBaseNamed", name, object);
}

void cBrevoldTrackRaceConfigResourceFreePlay::removeBase(cBase* object)
{
    bases.remove(object);
}

// Copies the three strings, so the caller keeps its own. The place in the list becomes the
// opponent's index, which makes the order of calls matter: the first car added receives
// aiCar0ScriptEnvironment's values.
void cBrevoldTrackRaceConfigResourceFreePlay::addAiCar(const char* carName, const char* wheelName,
                                                       const char* carMaterial, float distanceFromPlayer,
                                                       float maxDistanceFromPlayer, float backwardDistance,
                                                       float maxBackwardDistance, float backwardNitroDistance,
                                                       float maxBackwardNitroDistance, int32_t startElectric,
                                                       int32_t drivingStyle, int32_t chanceToGetScoreInPercentage,
                                                       float scoreMultiplier)
{
    // The entry is filled by position and its order differs from that of the parameters: each
    // backward maximum stands before its distance. The values are neighbouring floats, so a swap
    // would compile without complaint.
    tAiCarEntry entry{duplicateString(carName),
                      duplicateString(wheelName),
                      duplicateString(carMaterial),
                      distanceFromPlayer,
                      maxDistanceFromPlayer,
                      startElectric,
                      drivingStyle,
                      chanceToGetScoreInPercentage,
                      scoreMultiplier,
                      maxBackwardDistance,
                      backwardDistance,
                      maxBackwardNitroDistance,
                      backwardNitroDistance};
    // An entry that found no room is not seen by the destructor, so its copies have to be freed on
    // the spot.
    if (!aiCars.append(entry)) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackRaceConfigResourceFreePlay::addAiCar", "No room for AI car <%s>",
                 carName ? carName : "");
        delete[] entry.carName;
        delete[] entry.wheelName;
        delete[] entry.carMaterial;
    }
}

void cBrevoldTrackRaceConfigResourceFreePlay::setDistanceModify(uint8_t row, int32_t stepSize, int32_t distanceByStep,
                                                                float stepSizeMultiplier, float maxDistance)
{
    // A row outside the table is ignored without a message. A valid one is replaced as a whole, so
    // a 0 passed here also drops a value set earlier.
    if (row >= NUM_DISTANCE_MODIFY) return;
    distanceModify[row] = {stepSize, distanceByStep, stepSizeMultiplier, maxDistance};
}

// Can run repeatedly, since the stored cars and limits are read but not used up. The number of
// opponents is not set here; it has to be settled in the configuration beforehand.
void cBrevoldTrackRaceConfigResourceFreePlay::load()
{
    if (!KCHECK(MODULE_GAME, LOAD_METHOD, raceConfig != NULL)) return;
    cConfigReader* reader = openReader(fileName, LOAD_METHOD);
    if (!reader) return;
    cBrevoldTrackRaceConfig* config = raceConfig;

    char* level = reader->getString("level", "NULL");
    config->setLevel(level);
    delete[] level;

    readBrevoldTrackAiDisplayNames(reader, config);

    // The set-up sizes the AI list of the race config; an entry past it is
    // reported by the config's own index check.
    for (uint8_t p = 0; p < aiCars.count; ++p) {
        const tAiCarEntry& car = aiCars[p];
        config->setAiOpponentCarName(car.carName, p);
        config->setAiOpponentWheelName(car.wheelName, p);
        config->setAiOpponentCarMaterial(car.carMaterial, p);
        // Filled by position in the order of tBrevoldTrackAiBehaviour. Forward and backward give
        // the distance before its maximum, but the nitro pair gives the maximum first.
        const tBrevoldTrackAiBehaviour behaviour{car.distanceFromPlayer,      car.backwardDistance,
                                                 car.maxDistanceFromPlayer,   car.maxBackwardDistance,
                                                 car.maxBackwardNitroDistance, car.backwardNitroDistance,
                                                 car.startElectric,           car.drivingStyle,
                                                 car.scoreMultiplier,         car.chanceToGetScoreInPercentage};
        writeBrevoldTrackAiBehaviour(bases.getAiCarEnvironment(p), behaviour);
    }

    readBrevoldTrackGroupsAndCutSceneCameras(reader, config);

    if (IScriptEnvironment* loop = bases.getLoopEnvironment()) writeLoopEnvironment(loop, reader);

    readBrevoldTrackMaterialChanges(reader);
    releaseKernelObject(reader);
}

// Takes the starting limits from a reader the caller supplies and still owns. A missing key gives
// 0, and a null reader leaves the limits as they were. Whole-number limits are kept as floats too,
// which is exact up to 16777216, and are turned back when written.
void cBrevoldTrackRaceConfigResourceFreePlay::readTimedLimits(cConfigReader* reader)
{
    if (!reader) return;
    for (uint8_t k = 0; k < NUM_TIMED_LIMITS; ++k) {
        const tLoopKey& key = TIMED_LIMIT_KEYS[k];
        timedLimits[k] = key.isFloat ? reader->getFloat(key.key, 0.0f) : float(reader->getInt(key.key, 0));
    }
}

void cBrevoldTrackRaceConfigResourceFreePlay::writeLoopEnvironment(IScriptEnvironment* loop, cConfigReader* reader)
{
    // The lap count comes from this object and not from the race file.
    if (loop->hasParameter("laps")) writeInt(loop, "laps", laps);
    // Without the key 1.0 is written, so the script's own value does not survive as it would with
    // readFloatField.
    if (loop->hasParameter("runOutScoreDecreasePercentage"))
        writeFloat(loop, "runOutScoreDecreasePercentage", reader->getFloat("runOutScoreDecreasePercentage", 1.0f));
    // Left at 0, the limits of a free time trial or time window would take
    // the wheel away at the start.
    for (uint8_t k = 0; k < NUM_TIMED_LIMITS; ++k) {
        const tLoopKey& key = TIMED_LIMIT_KEYS[k];
        // The stored limit is written first because the read that follows uses the field's value
        // as its default. With 90 stored, a file that says 60 gives 60 and a file without the key
        // leaves 90.
        if (key.isFloat) {
            writeFloat(loop, key.key, timedLimits[k]);
            readFloatField(reader, loop, key.key);
        } else {
            writeInt(loop, key.key, int32_t(timedLimits[k]));
            readIntField(reader, loop, key.key);
        }
    }
    // A zero in a row leaves that field as it was.
    for (uint8_t row = 0; row < NUM_DISTANCE_MODIFY; ++row) {
        const tDistanceModify& m = distanceModify[row];
        writeRowInt(loop, "aiDistanceModifyStepSize%u", row, m.stepSize);
        writeRowInt(loop, "aiDistanceModifyDistanceByStep%u", row, m.distanceByStep);
        writeRowFloat(loop, "aiDistanceModifyStepSizeMultiplier%u", row, m.stepSizeMultiplier);
        writeRowFloat(loop, "aiDistanceModifyMaxDistance%u", row, m.maxDistance);
    }
    // As with the rows, 0 means not set and the script keeps its own starting score.
    if (initialScore != 0.0f && loop->hasParameter("initialScore")) writeFloat(loop, "initialScore", initialScore);
    markEnvironmentLoaded(loop);
}
