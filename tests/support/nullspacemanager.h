/*
 * Stands in for the space partition manager with bodies that ignore their arguments. It keeps no
 * list of components, cameras or lights, so removing one that was never added is harmless, and
 * clear() has nothing to drop.
 */
#pragma once
// A scene-visibility service that answers every operation with nothing:
// tests derive from it and override only what they watch.
#include <cstdint>

#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/nodestate.h"

class cNullSpacePartitionManager : public tNodeState<ISpacePartitionManager> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void addSpacePartitionComponent(cSpacePartitionComponent*, bool) override {}
    void removeSpacePartitionComponent(cSpacePartitionComponent*) override {}
    void addCamera(ICamera*, IRenderTarget*) override {}
    void removeCamera(ICamera*, IRenderTarget*) override {}
    void addLightComponent(ILightComponent*) override {}
    void addPointLightComponent(ILightComponent*) override {}
    void removeLightComponent(ILightComponent*) override {}
    void clear() override {}
    void setAllComponentVisible() override {}
    void setDistanceLimit(float) override {}
    // Neither this nor getShadowCasterBounds writes to its non-const Vector4 pointers. A caller
    // that reads bounds afterwards sees its own earlier values, so it must initialise them first.
    void getVisibleBounds(const Vector4*, Vector4*, Vector4*, bool, int32_t) override {}
    void getShadowCasterBounds(ICamera*, Vector4*, Vector4*, int32_t) override {}
    void setDebugCamera(ICamera*) override {}
};
