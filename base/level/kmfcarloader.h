#pragma once
#include <cstdint>
#include <string>

#include "implementation/kernel/base.h"

class ICarPhysicsComponent;
class IGeometry;
class ILevel;
class cKmfGeometryTightPacked;

// Assembles a drivable car from the models of a car folder (KMF_CAR_LOADER,
// made per use): the body with its parts, a collision model welded into one
// positions-only geometry, four wheels, and the physics car that joins them.
class cKmfCarLoader : public cBase {
public:
    cKmfCarLoader();
    ~cKmfCarLoader() override;
    cKmfCarLoader(const cKmfCarLoader&) = delete;
    cKmfCarLoader& operator=(const cKmfCarLoader&) = delete;
    void print() override {}

    // A copy; null clears it.
    virtual void setCarDirectory(const char* folder);
    // The physics car, in the body instance's physics slot; null when the level
    // gives no body or no physics car can be made.
    virtual ICarPhysicsComponent* loadCar(const char* carName, const char* wheelName, ILevel* level);

    const char* getCarDirectory() const { return carDir; }

    // The level model keys of a car: "/D/L/N" with L the car name in lower
    // case without its first four characters, the collision model beside it
    // and the wheels under "/D/wheels/".
    static std::string bodyKey(const char* folder, const char* carName);
    static std::string collisionKey(const char* folder, const char* carName);
    static std::string wheelKey(const char* folder, const char* wheelName, bool right);

    // One vertex for every cluster of positions within 0.001 of each other on
    // every axis; the triangles follow the merged vertices.
    static cKmfGeometryTightPacked* weldCollisionGeometry(IGeometry* source);

private:
    char* carDir = nullptr;
};

cBase* createKmfCarLoader();
