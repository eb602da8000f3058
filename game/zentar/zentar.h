#pragma once
#include "kernel/game.h"

class cBoxDisplay;
class cLight;
class cObjectTreeComponent;
class ILevel;
class IObject;
class cScriptComponent;
class ICameraFixed;
class ICameraFollow;
class IDisplay;
class IRenderTarget;
class IScriptResource;

// The space game: the ship "anubis Object" thrusts forward all the time and
// is turned with the arrow keys, seen through a follow camera; a battle
// cruiser and a planet turn by the clock. The cruiser and the planet are
// boxes; the ship's box carries the ship's model and the stars round it.
class cZentar : public cGame {
public:
    cZentar();
    ~cZentar() override;
    cZentar(const cZentar&) = delete;
    cZentar& operator=(const cZentar&) = delete;

    void print() override {}
    void init(const char* commandLine, cPerspective* perspective, IView* view) override;
    void shutdown() override;
    ICamera* getCamera() override;

    cBoxDisplay* getShip() const { return ship.box; }
    cScriptComponent* getShipScript() const { return ship.script; }

private:
    // A box with a script component in its script slot.
    struct tScripted {
        cBoxDisplay* box = nullptr;
        cScriptComponent* script = nullptr;
        IScriptResource* resource = nullptr;
    };
    bool makeScripted(tScripted& holder, IScriptResource* resource, const char* name);
    void releaseScripted(tScripted& holder);
    // The ship's model and the stars from the sample data, carried by the
    // ship's box in place of its own drawing; false when the level is missing.
    bool dressShip();
    void undressShip();

    ICameraFollow* followCamera = nullptr;
    ICameraFixed* fixedCamera = nullptr;
    IRenderTarget* mainTarget = nullptr;
    IDisplay* display = nullptr;
    cLight* light = nullptr;
    tScripted ship, planet, cruiser;
    ILevel* scenery = nullptr;
    cObjectTreeComponent* shipTree = nullptr;
    IObject* shipModel = nullptr;
    IObject* stars = nullptr;
    uint8_t fixedInput = 0xFF;
    uint8_t shipInput = 0xFF;
};
