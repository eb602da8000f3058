#pragma once
#include <cstdint>

#include "implementation/base/iloddata.h"
#include "implementation/base/settingstargets.h"

// Every LOD data of the program, for loading and binding them in bulk, and
// the two global modifiers the options set.
class cLodDataContainer : public ILodDataContainer, public ILodModifiers {
public:
    cLodDataContainer();
    ~cLodDataContainer() override;
    cLodDataContainer(const cLodDataContainer&) = delete;
    cLodDataContainer& operator=(const cLodDataContainer&) = delete;

    void preload() override;
    void preloadGeometries() override;
    void bindAll() override;
    void unbindLodData(ILodData* lodData) override;
    uint32_t addLodData(ILodData* lodData) override;
    void removeLodData(ILodData* lodData) override;
    void setOffModifier(float modifier) override { offModifier = modifier; }
    void setLodModifier(float modifier) override { lodModifier = modifier; }

    uint32_t getNLodData() const { return nLodData; }
    ILodData* getLodData(uint32_t index) const { return index < nLodData ? lodData[index] : nullptr; }
    float getOffModifier() const { return offModifier; }
    float getLodModifier() const { return lodModifier; }

private:
    ILodData** lodData = nullptr;
    uint32_t nLodData = 0;
    uint32_t capacity = 0;
    float offModifier = 1.0f;
    float lodModifier = 1.0f;
};

cBase* createLodDataContainer();
// The configuration-reload key's step: preloads through the container service.
void preloadLodDataService();
