#pragma once
#include <cstdint>

#include "game/common/tarmol2script.h"

class IConfigResource;
class ILevel;
class IParticleEmitter;
class cNativeStructContainer;
class cScriptSystem;

// The castle burst: 80 sparks fly out of the emitter's corner, fall, slow
// down and fade; the emitter goes when the last one is out. Its settings come
// from "ini/config/castleItem.ini" by member name.
struct Tarmol2MenuCastleGlitterScriptNativeStruct {
    ILevel* level;
    IConfigResource* configResource;
    IParticleEmitter* emitter;
    uint16_t nParticles;
    uint16_t startIndex;
    uint16_t endIndex;
    uint16_t maxNumberOfParticles;
    IScript::tArray particlePositions;
    IScript::tArray particleVelocities;
    IScript::tArray particleScales;
    IScript::tArray particleColors;
    IScript::tArray particleZRotations;
    IScript::tArray particleLifeTimes;
    float emitterPosition[3];
    const char* emitterMaterialName;
    float randomColorRMin, randomColorRMax;
    float randomColorGMin, randomColorGMax;
    float randomColorBMin, randomColorBMax;
    bool isInitialized;
    char padding[3];
    float config_f_startVelocity;
    float config_f_gravity;
    float config_f_lifeTimeMin;
    float config_f_lifTimeMax;
    float config_f_dragConstant;
    float config_f_fadeTime;
    // Fills the record to its 8-byte alignment, so the description covers all of it.
    char endPadding[4];
};

// The mouse sparkle: 10 points that keep reappearing around the emitter.
struct Tarmol2MouseGlitterScriptNativeStruct {
    ILevel* level;
    IParticleEmitter* emitter;
    uint16_t nParticles;
    uint16_t startIndex;
    uint16_t endIndex;
    uint16_t maxNumberOfParticles;
    IScript::tArray particlePositions;
    IScript::tArray particleScales;
    IScript::tArray particleColors;
    IScript::tArray particleZRotations;
    IScript::tArray particleLifeTimes;
    float emitterPosition[3];
    const char* emitterMaterialName;
    float randomColorRMin, randomColorRMax;
    float randomColorGMin, randomColorGMax;
    float randomColorBMin, randomColorBMax;
};

class cTarmol2MenuCastleGlitterScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuCastleGlitterScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(Tarmol2MenuCastleGlitterScriptNativeStruct); }
};

class cTarmol2MouseGlitterScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MouseGlitterScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(Tarmol2MouseGlitterScriptNativeStruct); }
};

// "Tarmol2MenuCastleGlitterScript": drives the particle emitter the castle
// page makes when a castle part fades in.
class cTarmol2MenuCastleGlitterScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "Tarmol2MenuCastleGlitterScript";
    static constexpr const char* RECORD_NAME = "Tarmol2MenuCastleGlitterScript";
    static constexpr const char* INI_FILE = "ini/config/castleItem.ini";
    static constexpr uint16_t PARTICLES = 80;

    cTarmol2MenuCastleGlitterScript() : cTarmol2Script("cTarmol2MenuCastleGlitterScript", RECORD_NAME) {}
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;

    // One step of dt seconds; true while a spark lives.
    static bool stepGlitter(Tarmol2MenuCastleGlitterScriptNativeStruct* stmp, float dt);
};

// "Tarmol2MouseGlitterScript": a steady sparkle at the emitter's position.
class cTarmol2MouseGlitterScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "Tarmol2MouseGlitterScript";
    static constexpr const char* RECORD_NAME = "Tarmol2MouseGlitterScript";
    static constexpr uint16_t PARTICLES = 10;

    cTarmol2MouseGlitterScript() : cTarmol2Script("cTarmol2MouseGlitterScript", RECORD_NAME) {}
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;

    static void stepGlitter(Tarmol2MouseGlitterScriptNativeStruct* stmp, float dt);
};

// Registers both scripts with their records, leaving names that are taken alone.
void registerTarmol2GlitterScripts(cScriptSystem* scripts, cNativeStructContainer* structs);

class IObject;

// Lets a castle burst fly from the object's world x and y (z 1.0) in colours
// from 0.5 to 1.0; null when the level cannot make the emitter.
IParticleEmitter* tarmol2BurstCastleGlitter(ILevel* level, IObject* at);
