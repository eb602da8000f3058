#pragma once
#include <cstdint>

#include "game/brevoldtrack/race/brevoldtrackraceconfigresource.h"
#include "implementation/kernel/countedarray.h"

// Free-play and LAN races: the set-up hands the AI cars, distance tables,
// laps, initial score and the timed races' limits over; the file given adds
// only the level, AI display names, groups, cut-scene cameras, the run-out
// score decrease, its own timed limits and the material changes.
class cBrevoldTrackRaceConfigResourceFreePlay : public IConfigResource {
public:
    struct tAiCarEntry {
        char* carName;
        char* wheelName;
        char* carMaterial;
        float distanceFromPlayer;
        float maxDistanceFromPlayer;
        int32_t startElectric;
        int32_t drivingStyle;
        int32_t chanceToGetScoreInPercentage;
        float scoreMultiplier;
        float maxBackwardDistance;
        float backwardDistance;
        float maxBackwardNitroDistance;
        float backwardNitroDistance;
    };
    struct tDistanceModify {
        int32_t stepSize;
        int32_t distanceByStep;
        float stepSizeMultiplier;
        float maxDistance;
    };
    static constexpr uint8_t NUM_DISTANCE_MODIFY = 4;
    // The timed races' limits: lap time, time window and never give up.
    static constexpr uint8_t NUM_TIMED_LIMITS = 7;

    cBrevoldTrackRaceConfigResourceFreePlay() = default;
    ~cBrevoldTrackRaceConfigResourceFreePlay() override;
    cBrevoldTrackRaceConfigResourceFreePlay(const cBrevoldTrackRaceConfigResourceFreePlay&) = delete;
    cBrevoldTrackRaceConfigResourceFreePlay& operator=(const cBrevoldTrackRaceConfigResourceFreePlay&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase* object) override;

    void setLaps(int32_t value) { laps = value; }
    void setInitialScore(float score) { initialScore = score; }
    void addAiCar(const char* carName, const char* wheelName, const char* carMaterial, float distanceFromPlayer,
                  float maxDistanceFromPlayer, float backwardDistance, float maxBackwardDistance,
                  float backwardNitroDistance, float maxBackwardNitroDistance, int32_t startElectric,
                  int32_t drivingStyle, int32_t chanceToGetScoreInPercentage, float scoreMultiplier);
    // Rows outside 0-3 are ignored.
    void setDistanceModify(uint8_t row, int32_t stepSize, int32_t distanceByStep, float stepSizeMultiplier,
                           float maxDistance);
    // The timed races' limits from the free-play file; a race file that
    // gives one of the keys keeps its own.
    void readTimedLimits(cConfigReader* reader);

    const char* getFilename() const { return fileName; }
    uint8_t getNumAiCar() const { return uint8_t(aiCars.count); }
    const tAiCarEntry* getAiCar(uint8_t index) const { return index < aiCars.count ? &aiCars[index] : nullptr; }
    const tDistanceModify& getDistanceModify(uint8_t row) const { return distanceModify[row % NUM_DISTANCE_MODIFY]; }

private:
    void writeLoopEnvironment(IScriptEnvironment* loop, cConfigReader* reader);

    char* fileName = nullptr;
    cBrevoldTrackRaceConfig* raceConfig = nullptr;
    int32_t laps = 0;
    float initialScore = 0.0f;
    tCountedArray<tAiCarEntry, uint8_t> aiCars;
    cBrevoldTrackRaceConfigBases bases;
    tDistanceModify distanceModify[NUM_DISTANCE_MODIFY] = {};
    float timedLimits[NUM_TIMED_LIMITS] = {};
};
