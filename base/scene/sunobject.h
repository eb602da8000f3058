#pragma once
#include <cstdint>

#include "base/object/dummyobject.h"
#include "platform/math/vectormath.h"

class IGeometry;
class IMaterial;
class IRenderTarget;
class ITexture;
struct tDrawParameters;

// The sun of a level: a glow billboard (child 0) and a flare billboard
// (child 1). Once it has a query render target, an occlusion query at its
// position fades the flare in while the sun is seen and out while it is hidden.
class cSunObject : public cDummyObject {
public:
    static constexpr uint8_t NUM_CHILDS = 2;
    static constexpr uint8_t NO_QUERY = 255;

    cSunObject();
    ~cSunObject() override;
    cSunObject(const cSunObject&) = delete;
    cSunObject& operator=(const cSunObject&) = delete;

    bool resolve() override;

    virtual void addTexture(ITexture* texture, uint8_t child);
    virtual void scaleFlare(uint8_t child, float factor);
    virtual void setQueryRenderTarget(IRenderTarget* target);
    virtual void setDirection(const Vector4& direction);
    virtual void setPosition(const Vector4& position);

    // What the game hands the lens flare as the sun's world matrix.
    float* getWorldMatrix() { return worldMatrix; }
    uint8_t getQueryId() const { return queryId; }
    float getVisibility() const;
    IObject* getChild(uint8_t child);
    IGeometry* getBillboard(uint8_t child) const { return child < NUM_CHILDS ? geometry[child] : nullptr; }
    IMaterial* getMaterial(uint8_t child) const { return child < NUM_CHILDS ? material[child] : nullptr; }
    tDrawParameters* getDrawRecord(uint8_t child) const { return child < NUM_CHILDS ? drawRecord[child] : nullptr; }

private:
    bool childInRange(uint32_t i, const char* method) const;
    void releaseQuery(const char* method);
    Vector3 sunPosition() const { return Vector3(worldMatrix[12], worldMatrix[13], worldMatrix[14]); }

    IGeometry* geometry[NUM_CHILDS] = {};
    IMaterial* material[NUM_CHILDS] = {};
    tDrawParameters* drawRecord[NUM_CHILDS] = {};
    float worldMatrix[16];
    IRenderTarget* queryRenderTarget = nullptr;
    uint8_t queryId = NO_QUERY;
};
