#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"

class ILevel;
class IObject;
class IScriptEnvironment;

// A grave, which wakes zombies. The script comes with the zombie mode; the
// record is registered already, so other scripts find its fields by name.
struct cTarmol2GraveScriptNativeStruct {
    IScriptEnvironment* levelScriptEnvironment;
    ILevel* level;
    IObject* object;
    IObject* flashObject;
    float initPosition[3];
    float pos[2];
    float wakeTimer;
    float wakeTimeMin;
    float wakeTimeMax;
    float radius;
    float safeDidistanceFromObjects;
    float flashDuration;
    bool tainted;
    bool needRelocation;
    uint8_t physicalRadius;
    uint8_t nFlashes;
    uint8_t flashCounter;
    bool wasAnimationFinished;
    char padding[2];
};

class cTarmol2GraveScriptNativeStructDescription : public INativeStruct {
public:
    static constexpr const char* RECORD_NAME = "cTarmol2GraveScriptNativeStruct";
    cTarmol2GraveScriptNativeStructDescription();
    void print() override {}
    void echo() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2GraveScriptNativeStruct); }
};
