#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"

class IGeometry;
class IMaterial;

// Keys of the levels that stand for render passes rather than distances.
// Positive keys are distances (held squared); LOD_KEY_DEFAULT applies at
// every distance.
constexpr float LOD_KEY_DEFAULT = -1.0f;
constexpr float LOD_KEY_GLOW = -2.0f;
constexpr float LOD_KEY_SHADOW = -3.0f;
constexpr float LOD_KEY_CUBE = -5.0f;
constexpr float LOD_KEY_DEPTH = -7.0f;
constexpr float LOD_KEY_DEPTH_STENCIL = -8.0f;

// A drawable surface's geometry and material per distance and per render pass.
// Every LOD data enters the LOD data container when made and leaves it when
// destroyed.
class ILodData : public cBase {
public:
    ILodData() { classId = ClassID::LOD_DATA; }
    void print() override {}

    // A positive key is a distance; a level with the same key is replaced.
    virtual void setLevel(float key, IGeometry* geometry, IMaterial* material) = 0;
    virtual void removeLevel(float key) = 0;
    virtual void setMaxDistance(float distance) = 0;
    // Squared, with the off modifier applied: compare against squared distances.
    virtual float getMaxDistance() = 0;
    // key: a squared camera distance or a pass key. Null when no level applies.
    virtual IGeometry* getGeometry(float key) = 0;
    virtual IMaterial* getMaterial(float key) = 0;

    // What the container runs over all LOD data.
    virtual IMaterial* getMaterialByIndex(uint8_t levelIndex) = 0;
    virtual void preload() = 0;
    virtual void preloadGeometries() = 0;
    virtual void unbind() = 0;
    virtual void setLodModifier(float modifier) = 0;
    virtual void setOffModifier(float modifier) = 0;
};

// The one register of all LOD data (kernel-context service LOD_DATA_CONTAINER).
class ILodDataContainer : public cBase {
public:
    ILodDataContainer() { classId = ClassID::LOD_DATA_CONTAINER; }
    void print() override {}

    // Hands the modifiers to every LOD data, then loads what is not loaded.
    virtual void preload() = 0;
    virtual void preloadGeometries() = 0;
    // Device copies of the default level of every LOD data.
    virtual void bindAll() = 0;
    virtual void unbindLodData(ILodData* lodData) = 0;
    // The index of a LOD data already held, else the new count.
    virtual uint32_t addLodData(ILodData* lodData) = 0;
    virtual void removeLodData(ILodData* lodData) = 0;
    virtual void setOffModifier(float modifier) = 0;
    virtual void setLodModifier(float modifier) = 0;
};
