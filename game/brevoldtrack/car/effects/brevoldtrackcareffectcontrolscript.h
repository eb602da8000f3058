#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/brevoldtrack/records/brevoldtrackcarcontrolscriptdata.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/common/gamescript.h"
#include "implementation/render/drawdata.h"
#include "platform/math/vectormath.h"

class IGeometry;
class IObject;
class IScriptEnvironment;
class cBrevoldTrackCarEngine;
class cBrevoldTrackCarEngineSound;

// Everything a player sees and hears of one car beyond its body and wheels:
// progressive damage of the body and glass, the glow of its plain, brake and
// reverse lights, the smoke, skid-mark and spark triggers, the blinking after
// a reset and the automatic reset of stuck or overturned cars, the drop
// shadow, the HUD's speed, gear and rpm, the nitro flames and all of the
// car's sounds. Unlike most scripts it is made once per car and keeps the
// car's engine sound, light records and damage mesh itself.
class cBrevoldTrackCarEffectControlScript : public cGameScript {
public:
    static constexpr uint32_t NUM_LIGHT_TYPES = 3;
    static constexpr uint32_t MAX_CARLIGHT_PER_TYPE = 4;
    static constexpr uint32_t NUM_LIGHT_SLOTS = NUM_LIGHT_TYPES * MAX_CARLIGHT_PER_TYPE;
    static constexpr uint32_t MAX_DAMAGE_VERTICES = IDamageData::MAX_WEIGHTS;
    static constexpr uint8_t NO_QUERY = 255;
    static constexpr float NOT_RESET = 3.4028235e38f;
    static constexpr float LIGHT_DARK_TIME = 3.0f;

    struct tCarLight {
        IObject* object = nullptr;
        float worldMatrix[16] = {};
        float localPosition[3] = {};
        float* intensity = nullptr;
        uint8_t queryId = NO_QUERY;
        uint8_t alwaysVisible = 0;
    };

    cBrevoldTrackCarEffectControlScript();
    ~cBrevoldTrackCarEffectControlScript() override;

    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;

    // The damage mesh from a geometry: positions and the index list. A mesh
    // larger than the weight records keeps its first MAX_DAMAGE_VERTICES
    // vertices and the triangles among them.
    void setDamageMesh(IGeometry* geometry);
    void setDamageMesh(const float* positions, uint32_t stride, uint32_t nVertex, const uint32_t* indices,
                       uint32_t nIndex);
    IDamageData* getBodyWeights() { return bodyWeights.get(); }
    IDamageData* getGlassWeights() { return glassWeights.get(); }
    uint32_t getNumDamageVertices() const { return nVertex; }

    // A light of `type` (0 plain, 1 brake, 2 reverse) in its type's first free
    // slot; false (logged) for a null object, a bad type or a full type.
    bool addCarLightObject(IObject* object, uint32_t type, uint8_t queryId);
    // The slot's light object (null when free); its query id goes to `queryId`.
    IObject* removeCarLightObject(uint32_t slot, uint8_t* queryId = nullptr);
    const tCarLight* getCarLight(uint32_t slot) const { return slot < NUM_LIGHT_SLOTS ? carLights[slot].get() : nullptr; }

    void setCarEngineSoundCueNames(const char* onCueName, const char* offCueName);
    cBrevoldTrackCarEngineSound* getEngineSound() const { return engineSound.get(); }
    bool isEngineStarted() const { return engineStarted != 0; }

    // What the car control script hands the effects each pass (its record
    // in, the effect record of `effectEnvironment` out).
    static void publish(IScriptEnvironment* effectEnvironment, const tBrevoldTrackCarRecordData* carRecord, const cBrevoldTrackCarEngine& engine,
                        float smoothedBrake, float smoothedSteer, uint8_t previousGear);

private:
    void pauseChanged(tBrevoldTrackCarEffectRecord* e, bool paused);
    void resetDamage(tBrevoldTrackCarEffectRecord* e);
    void stepDamage(tBrevoldTrackCarEffectRecord* e);
    void stepLights(tBrevoldTrackCarEffectRecord* e, float dt);
    void stepWheelEffects(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car);
    void stepHud(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car, float dt);
    void stepDropShadow(tBrevoldTrackCarEffectRecord* e);
    void stepForceFeedback(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car, bool paused);
    void stepAutomaticReset(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car, float dt);
    void stepBlinking(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car, float dt);
    void stepNitroFlames(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car, IScriptEnvironment* carEnvironment);
    void stepScoringHandOver(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car);
    void initSounds(IScriptEnvironment* environment, tBrevoldTrackCarEffectRecord* e);
    void exitSounds(tBrevoldTrackCarEffectRecord* e);
    void stepSounds(tBrevoldTrackCarEffectRecord* e, tBrevoldTrackCarRecordData* car, float dt);
    void playTriggeredSounds(tBrevoldTrackCarEffectRecord* e);

    std::unique_ptr<tCarLight> carLights[NUM_LIGHT_SLOTS];
    std::unique_ptr<cBrevoldTrackCarEngineSound> engineSound;
    float stuckTime = 0.0f;
    float upsideDownTime = 0.0f;
    float prevPosition[3] = {};
    std::unique_ptr<IDamageData> bodyWeights;
    std::unique_ptr<IDamageData> glassWeights;
    std::vector<Vector3> vertexPositions;
    std::vector<uint32_t> indices;
    uint32_t nIndex = 0;
    uint32_t nVertex = 0;
    uint8_t engineStarted = 0;
    uint8_t pausedLatch = 0;
    uint8_t wrongWayBlinkUp = 1;
};

class cBrevoldTrackCarEffectControlScriptResource : public tOwnedScriptResource<cBrevoldTrackCarEffectControlScript> {
public:
    cBrevoldTrackCarEffectControlScript* getEffectScript()
    {
        return static_cast<cBrevoldTrackCarEffectControlScript*>(getScript());
    }
    void setCarEngineSoundCueNames(const char* onCueName, const char* offCueName)
    {
        getEffectScript()->setCarEngineSoundCueNames(onCueName, offCueName);
    }
};
