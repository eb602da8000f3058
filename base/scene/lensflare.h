#pragma once
#include <cstdint>

#include "implementation/script/inativestruct.h"
#include "implementation/script/iscript.h"
#include "platform/math/vectormath.h"

class cSpriteGeometry;
class IMaterial;
class IObject;
class IRenderTarget;
class IScriptComponent;
class ITexture;
struct tDrawParameters;

constexpr uint32_t NUM_LENSFLARE = 4;

// The data of one lens flare's script, laid out as its description says.
struct tLensFlareScriptRecord {
    int32_t queryID;          // occlusion query, 255 = none
    float* sunWorldMatrix;    // 16 floats; the translation is the sun position
    float* visibility;        // receives the faded visibility
    void* camera;             // ICamera of the scene
    void* hudCamera;          // ICamera of the HUD the flares are drawn in
    Vector3* particlePos;     // sprite positions
    Vector3* particleRotSize; // sprite rotation and size
    float* uv;                // sprite corner texture coordinates
    uint32_t* numParticlesPtr;
    float imageScale[NUM_LENSFLARE];
    float lengthScale[NUM_LENSFLARE];
};

// The description registered under "cLensFlareScriptNativeStruct".
class cLensFlareScriptNativeStruct : public INativeStruct {
public:
    cLensFlareScriptNativeStruct();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(tLensFlareScriptRecord); }
};

// Places the flare sprites on the HUD along the line from the screen centre
// through the sun, and fades them with the sun's occlusion query.
class cLensFlareScript : public IScript {
public:
    explicit cLensFlareScript(cSpriteGeometry* geometry) : geometry(geometry) {}
    void print() override {}
    uint32_t getNumBlockers() override { return 1; }
    uint32_t getNumDependents() override { return 1; }
    int32_t getBlocker(uint32_t index) override;
    int32_t getDependent(uint32_t index) override;
    IScriptEnvironment* createEnvironment() override;
    void destroyEnvironment(IScriptEnvironment* environment) override;
    bool isDisabled() override { return false; }
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    void exit(IScriptEnvironment*) override {}
    int32_t callFunction(IScriptEnvironment*, const char*, const char*) override { return 0; }

private:
    cSpriteGeometry* geometry;
    float lastSunPosition[3] = {0.0f, 0.0f, 0.0f};
};

// Four HUD flare sprites from one texture holding the four images side by side.
class cLensFlareParticleEmitter : public cBase {
public:
    cLensFlareParticleEmitter();
    ~cLensFlareParticleEmitter() override;
    cLensFlareParticleEmitter(const cLensFlareParticleEmitter&) = delete;
    cLensFlareParticleEmitter& operator=(const cLensFlareParticleEmitter&) = delete;

    void print() override {}
    virtual IObject* getObject() { return object; }
    virtual void setControlScript(IScriptComponent* script);
    virtual void setDepthRenderTarget(IRenderTarget* target);
    void setTexture(const char* name);

    cSpriteGeometry* getGeometry() const { return geometry; }
    IMaterial* getMaterial() const { return material; }
    IScriptComponent* getScriptComponent() const { return scriptComponent; }
    tDrawParameters* getDrawRecord() const { return drawRecord; }

private:
    IObject* object = nullptr;
    cSpriteGeometry* geometry = nullptr;
    IMaterial* material = nullptr;
    ITexture* texture = nullptr;
    tDrawParameters* drawRecord = nullptr;
    IScriptComponent* scriptComponent = nullptr;
};

// Registers the lens-flare struct description once per process.
void registerLensFlareScriptData();
