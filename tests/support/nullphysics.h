/*
 * Supplies empty or fixed-answer bodies for the physics interface, layered on the node state
 * template. No method stores an argument or calls another, so calls may come in any order and
 * leave later answers unchanged. A derived test class that records something must hold that state
 * itself.
 */
#pragma once
// A physics service that simulates nothing and hits nothing: tests derive
// from it and override only what they watch.
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/physics/iphysics.h"

class cNullPhysics : public tNodeState<IPhysics> {
public:
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void addComponent(IPhysicsComponent*) override {}
    void removeComponent(IPhysicsComponent*) override {}
    void setTimer(cWin32KernelTimer*) override {}
    // Gives null for any name, so code under test that looks up a material must cope with having
    // none.
    cNPhysicsMaterial* getMaterial(const char*) override { return nullptr; }
    float getSimulatedTime() override { return 0.0f; }
    void resetDynamicObjects() override {}
    void dropBall(const Vector3&, const Vector3&) override {}
    // Reports a miss without writing through the Vector4 or component pointers: whatever the
    // caller had there stays, so it must check the result before reading them.
    bool raycast(const Vector3&, const Vector3&, Vector4*, IPhysicsComponent**, uint32_t) override { return false; }
    void setPaused(bool) override {}
    void setGroupCollisionFlag(uint16_t, uint16_t, bool) override {}
    void addCollisionNotifyEnvironment(IScriptEnvironment*, uint32_t) override {}
    void removeCollisionNotifyEnvironment(IScriptEnvironment*) override {}
    void setActorGroupPairFlags(uint16_t, uint16_t, uint32_t) override {}
    void setFilterOps(int32_t, int32_t, int32_t) override {}
    IPhysicsContactModify* getContactModify() override { return nullptr; }
    void setDominanceGroupPair(uint8_t, uint8_t, float, float) override {}
    void setStepNode(IScriptComponent*) override {}
    void setDynamicObjectsEnvironment(IScriptEnvironment*) override {}
};
