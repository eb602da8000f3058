// The delivery race's parcels: one on the roof of each listed car, each with
// a script component whose record the parcel's transform fills and the
// race-order service moves along the route.
#include <cstdio>

#include "base/object/objecttreecomponent.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackgps.h"
#include "game/brevoldtrack/race/brevoldtrackloopscript.h"
#include "game/brevoldtrack/race/brevoldtrackpackagecontrolscript.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "game/brevoldtrack/records/brevoldtrackloopscriptmodedata.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr const char* PACKAGE_MODEL = "/cars/common/package.kmf";
// On the roof of the sample cars.
constexpr float PACKAGE_HEIGHT = 0.75f;

} // namespace

// Puts one package on each usable car and enters its object, component and environment in the
// mode's record under the car's own index. A skipped car leaves its entries untouched, so the
// indices stay in step with the cars. A null record, no level or no model ends the method before
// any package is made.
void cBrevoldTrack::createDeliveryPackages(tBrevoldTrackLoopScriptDeliveryRecord* m, uint8_t nCar)
{
    static const char* method = "cBrevoldTrack::createDeliveryPackages";
    if (!m || !globalLevel) return;
    const uint32_t model = globalLevel->loadObject(PACKAGE_MODEL);
    if (model == ILevel::NO_OBJECT) {
        KLOG_ERR(MODULE_GAME, method, "No delivery package model <%s>; the race has no packages", PACKAGE_MODEL);
        return;
    }
    // One resource serves all packages; it is made on first use and deleted in
    // killDeliveryPackages.
    if (!packageScriptResource) packageScriptResource = new cBrevoldTrackPackageControlScriptResource();
    uint8_t made = 0;
    for (uint8_t i = 0; i < nCar && i < NUM_LOOP_MODE_CARS_WIDE && i < cars.size(); ++i) {
        // A missing control record ends the whole loop, while a car without a chassis is merely
        // passed over.
        if (!m->carControlScriptNativeStructs[i]) break;
        IObject* chassis = cars[i]->carPhysics ? cars[i]->carPhysics->getChassisObject() : nullptr;
        if (!chassis) continue;
        // Car 2 gets the name "delivery.002"; the same name is used in the error messages below.
        char name[32];
        std::snprintf(name, sizeof(name), "delivery.00%d", int(i));
        IObject* package = globalLevel->createObjectInstance(model, name, true, chassis);
        if (!package || !package->getTransform()) {
            KLOG_ERR(MODULE_GAME, method, "Package <%s> could not be made", name);
            if (package) globalLevel->releaseInstance(package);
            continue;
        }
        // From here on a failure has to undo the earlier steps itself: the package instance, and
        // later the component too, are released before going on to the next car.
        auto* component = createKernelObject<IScriptComponent>(ClassID::SCRIPT_COMPONENT);
        if (!KCHECK(MODULE_GAME, method, component != NULL)) {
            globalLevel->releaseInstance(package);
            continue;
        }
        component->setResource(packageScriptResource);
        IScriptEnvironment* environment = component->getEnvironment();
        auto* record = cBrevoldTrackPackageControlScriptNativeStruct::of(environment);
        if (!record) {
            KLOG_ERR(MODULE_GAME, method, "Package <%s> has no record", name);
            releaseKernelObject(component);
            globalLevel->releaseInstance(package);
            continue;
        }
        package->getTransform()->setPosition(Vector4(0.0f, PACKAGE_HEIGHT, 0.0f, 0.0f));
        package->getTransform()->registerUpdatePointer(record->worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
        if (dependencyGraph) {
            // The timer link is what ties the script component to the frame; without a graph the
            // package is still made and recorded, only not linked.
            if (timerNode) dependencyGraph->addLink(timerNode, component, 1, 0);
            component->insert(dependencyGraph, 1);
        }
        // The GPS clears the record's two map points and from then on reads its world position,
        // which the transform registered above fills.
        if (gps) gps->addObject(environment);
        m->packageObjects[i] = package;
        m->packageControlScriptComponent[i] = component;
        m->packageControlScriptEnvironments[i] = environment;
        // The chassis is kept beside the package because killDeliveryPackages has to find the
        // object tree the package hangs in.
        deliveryPackages.push_back({package, chassis});
        ++made;
    }
    KLOG_MSG(MODULE_GAME, method, "Delivery race: %u packages on the cars", unsigned(made));
}

// Takes down what createDeliveryPackages built, in the order mode, packages, shared resource. With
// no packages the loop does nothing, and deleting a null resource is allowed.
void cBrevoldTrack::killDeliveryPackages()
{
    // The mode lets go of the packages' records while their objects still
    // stand on the cars; the objects go before the cars that carry them.
    if (loopScriptResource && loopScriptComponent && raceType == RACE_TYPE_DELIVERY)
        if (cBrevoldTrackLoopScript* script = loopScriptResource->getLoopScript())
            script->killGameMode(loopScriptComponent->getEnvironment());
    for (const tDeliveryPackage& p : deliveryPackages) {
        // The package is detached before it is released, so the carrier's tree is not left with a
        // child that is gone.
        if (auto* tree = dynamic_cast<cObjectTreeComponent*>(p.carrier->getComponent(OBJECT_TREE_COMPONENT)))
            tree->removeChild(p.object);
        if (globalLevel) globalLevel->releaseInstance(p.object);
    }
    deliveryPackages.clear();
    // Setting the pointer to null lets the next createDeliveryPackages make a new resource.
    delete packageScriptResource;
    packageScriptResource = nullptr;
}
