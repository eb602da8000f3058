#pragma once
#include <cstdint>

#include "implementation/base/iloddata.h"

// A surface's levels of detail: per level a key, a geometry (not owned) and a
// material (a reference the owner releases to the material manager). Keys of
// distances are held squared so that the renderer compares squared distances.
class cLodData : public ILodData {
public:
    static constexpr uint32_t MAX_LEVELS = 255;

    cLodData();
    ~cLodData() override;
    cLodData(const cLodData&) = delete;
    cLodData& operator=(const cLodData&) = delete;

    void setLevel(float key, IGeometry* geometry, IMaterial* material) override;
    void removeLevel(float key) override;
    void setMaxDistance(float distance) override;
    float getMaxDistance() override;
    IGeometry* getGeometry(float key) override;
    IMaterial* getMaterial(float key) override;

    IMaterial* getMaterialByIndex(uint8_t levelIndex) override;
    void preload() override;
    void preloadGeometries() override;
    void unbind() override;
    void setLodModifier(float modifier) override { lodModifier = modifier; }
    void setOffModifier(float modifier) override { offModifier = modifier; }

    uint8_t getNLodLevel() const { return nLodLevel; }
    // The stored key of level i: distances squared, other keys as given.
    float getLevelKey(uint8_t levelIndex) const { return levelIndex < nLodLevel ? keys[levelIndex] : 0.0f; }
    IGeometry* getGeometryByIndex(uint8_t levelIndex) const
    {
        return levelIndex < nLodLevel ? geometries[levelIndex] : nullptr;
    }
    float getLodModifier() const { return lodModifier; }
    float getOffModifier() const { return offModifier; }

private:
    // The level the key selects, or -1.
    int32_t findLevel(float key) const;

    IGeometry** geometries = nullptr;
    IMaterial** materials = nullptr;
    float* keys = nullptr;
    float maxDistance;
    float offModifier = 1.0f;
    float lodModifier = 1.0f;
    uint8_t nLodLevel = 0;
};

cBase* createLodData();
