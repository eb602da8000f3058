#pragma once
#include <cstdint>

#include "implementation/base/iconfigresource.h"

class IScriptEnvironment;
class cBrevoldTrackRaceConfig;
class cConfigReader;

// The named script environments a race config resource writes into: the
// loop script's under the reserved name, the AI cars' under their own names.
class cBrevoldTrackRaceConfigBases {
public:
    static constexpr const char* LOOP_ENVIRONMENT_NAME = "loopScriptEnvironment";

    cBrevoldTrackRaceConfigBases() = default;
    ~cBrevoldTrackRaceConfigBases();
    cBrevoldTrackRaceConfigBases(const cBrevoldTrackRaceConfigBases&) = delete;
    cBrevoldTrackRaceConfigBases& operator=(const cBrevoldTrackRaceConfigBases&) = delete;

    void add(const char* method, const char* name, cBase* base);
    void remove(cBase* base);
    IScriptEnvironment* getLoopEnvironment() const { return loopEnvironment; }
    // The environment bound as "aiCar<index>ScriptEnvironment", or null.
    IScriptEnvironment* getAiCarEnvironment(uint32_t index) const;
    uint8_t getCount() const { return count; }
    const char* getName(uint8_t index) const { return index < count ? names[index] : nullptr; }

private:
    IScriptEnvironment* loopEnvironment = nullptr;
    cBase** bases = nullptr;
    char** names = nullptr;
    uint8_t count = 0;
};

// The AI behaviour values one AI car's control environment receives.
struct tBrevoldTrackAiBehaviour {
    float distanceFromPlayer;
    float distanceFromPlayerBackward;
    float maxDistanceFromPlayer;
    float maxDistanceFromPlayerBackward;
    float maxDistanceFromPlayerBackwardNitro;
    float distanceFromPlayerBackwardNitro;
    int32_t startElectric;
    int32_t drivingStyle;
    float scoreMultiplier;
    int32_t chanceToGetScoreInPercentage;
};
void writeBrevoldTrackAiBehaviour(IScriptEnvironment* environment, const tBrevoldTrackAiBehaviour& behaviour);

// Shared steps of both race config loads.
void readBrevoldTrackAiDisplayNames(cConfigReader* reader, cBrevoldTrackRaceConfig* config);
void readBrevoldTrackGroupsAndCutSceneCameras(cConfigReader* reader, cBrevoldTrackRaceConfig* config);
void readBrevoldTrackMaterialChanges(cConfigReader* reader);

// Reads one race ini ("ini\race\%s.ini") into the race configuration, and,
// once bound, into the loop script environment (race-mode values) and the AI
// cars' control environments (behaviour values). Loading again is harmless.
class cBrevoldTrackRaceConfigResource : public IConfigResource {
public:
    cBrevoldTrackRaceConfigResource() = default;
    ~cBrevoldTrackRaceConfigResource() override;
    cBrevoldTrackRaceConfigResource(const cBrevoldTrackRaceConfigResource&) = delete;
    cBrevoldTrackRaceConfigResource& operator=(const cBrevoldTrackRaceConfigResource&) = delete;

    void load() override;
    void setFilename(const char* name) override;
    void setBase(cBase* object) override;
    void addBaseNamed(const char* name, cBase* object) override;
    void removeBase(cBase* object) override;

    const char* getFilename() const { return fileName; }
    const cBrevoldTrackRaceConfigBases& getBases() const { return bases; }
    // The most AI cars a load gives the race, whatever the file says: a race
    // whose cars other machines share keeps the count its set-up chose
    // through the loads that follow.
    void limitAiOpponents(uint8_t count) { maxAiOpponent = count; }

private:
    char* fileName = nullptr;
    uint8_t maxAiOpponent = 255;
    cBrevoldTrackRaceConfig* raceConfig = nullptr;
    cBrevoldTrackRaceConfigBases bases;
};
