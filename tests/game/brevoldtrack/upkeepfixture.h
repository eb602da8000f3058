#pragma once
// A race state with up to five cars and the records the per-step race upkeep
// reads: each car's scoring and effect records and physics car, the HUD's
// record and a profile. Nothing drives: the tests set the values a pass
// would leave and call one upkeep stage.
#include <cstring>
#include <memory>
#include <string>

#include "game/brevoldtrack/effectfixture.h"
#include "game/brevoldtrack/car/effects/brevoldtrackcareffectcontrolscript.h"
#include "game/brevoldtrack/records/brevoldtrackfields.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "game/brevoldtrack/records/brevoldtrackscoringdata.h"
#include "game/brevoldtrack/race/brevoldtrackscoringscript.h"
#include "physics/physx/ncarphysicscomponent.h"

namespace upkeeptest {

// The loop script with its upkeep stages in reach.
class cUpkeepLoopScript : public cBrevoldTrackLoopScript {
public:
    using cBrevoldTrackLoopScript::checkPlayerCarStucked;
    using cBrevoldTrackLoopScript::resetAiDistances;
    using cBrevoldTrackLoopScript::updateAiDistanceByScore;
    using cBrevoldTrackLoopScript::updateCarCollisions;
    using cBrevoldTrackLoopScript::updateHints;
    using cBrevoldTrackLoopScript::updatePerfectLapAndNitroGauge;
};

class UpkeepFixture : public effecttest::EffectFixture {
protected:
    using tCar = tBrevoldTrackCarRecordData;

    UpkeepFixture()
    {
        environment = loop.createEnvironment();
        race = cBrevoldTrackLoopScript::getRaceState(environment);
        hud = recordEnvironment(brevoldfields::HUD_STRUCT);
        race->hudEnvironment = hud;
        race->profile = &profile;
    }
    ~UpkeepFixture() override { loop.destroyEnvironment(environment); }

    // Car `slot`, with its scoring and effect records and a physics car; not flashing.
    tCar* addCar(uint32_t slot, bool ai)
    {
        cars[slot].reset(new tCar);
        tCar* car = cars[slot].get();
        std::memset(static_cast<void*>(car), 0, sizeof(*car));
        car->aiControl = ai ? 1 : 0;
        car->scoringEnvironment = recordEnvironment(brevoldfields::SCORING_STRUCT);
        car->effectScriptEnvironment = recordEnvironment(brevoldfields::EFFECT_STRUCT);
        setFlashing(car, cBrevoldTrackCarEffectControlScript::NOT_RESET);
        physics[slot].reset(new cNCarPhysicsComponent());
        car->car = physics[slot].get();
        race->carControlScriptNativeStructs[slot] = car;
        return car;
    }
    static tBrevoldTrackScoringRecord* scoring(tCar* car)
    {
        return cBrevoldTrackScoringScript::getRecord(car->scoringEnvironment);
    }
    static float flashing(tCar* car) { return brevoldfields::getFloat(car->effectScriptEnvironment, "carFlashingTime"); }
    static void setFlashing(tCar* car, float t) { brevoldfields::setFloat(car->effectScriptEnvironment, "carFlashingTime", t); }
    std::string infoText() { return brevoldfields::getText(hud, "infoText"); }
    void setInfoText(const char* text) { brevoldfields::setText(hud, "infoText", text); }

    cUpkeepLoopScript loop;
    IScriptEnvironment* environment = nullptr;
    cBrevoldTrackLoopScriptStruct* race = nullptr;
    IScriptEnvironment* hud = nullptr;
    // Never loaded: its saves are refused (logged), its values kept.
    cBrevoldTrackProfile profile;
    std::unique_ptr<tCar> cars[5];
    std::unique_ptr<cNCarPhysicsComponent> physics[5];
};

} // namespace upkeeptest
