#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"
#include "platform/math/vectormath.h"

class IGeometry;
class ILevel;
class IObject;
class ISoundInstance;
class IUvData;

// A magic orb: vetoes every capture that would take it and only falls to a catapult.
struct cTarmol2MagicOrbScriptNativeStruct {
    IScriptEnvironment* gameScriptEnvironment;
    IScriptEnvironment* playerScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* orbObject;
    IObject* brokenOrbObject;
    IObject* waveObject;
    IGeometry* origWaveGeometry;
    IUvData* waveUvData;
    float radius;
    float initPosition[3];
    float waveScale;
    float waveSpeed;
    float fadeTimer;
    float fadeTimeDuration;
    int8_t canBeTargeted;
    int8_t active;
    int8_t lastActive;
    char padding[1];
    ISoundInstance* waveSound;
};

class cTarmol2MagicOrbScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MagicOrbScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MagicOrbScriptNativeStruct); }
};

// "tarmol2MagicOrbScript". Its owner object runs after it.
class cTarmol2MagicOrbScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MagicOrbScript";
    static constexpr const char* RECORD_NAME = "cTarmol2MagicOrbScriptNativeStruct";
    static constexpr float ORB_Z = 87.5f;
    // Wave progress at which a wave has run its course.
    static constexpr float WAVE_END = 7.545f;
    static constexpr float NO_WAVE = 3.4028235e38f;

    cTarmol2MagicOrbScript() : cTarmol2Script("cTarmol2MagicOrbScript", RECORD_NAME) {}

    uint32_t getNumDependents() override { return 1; }
    int32_t getDependent(uint32_t index) override;
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* function, const char* text) override;

    // The base's frame and the orb's offset by the third of the layout the
    // orb stands in.
    static uint16_t cellFrame(float x, float y);
    static Vector4 orbOffset(float x, float y);
};

using cTarmol2MagicOrbScriptResource = tTarmol2ScriptResource<cTarmol2MagicOrbScript>;
