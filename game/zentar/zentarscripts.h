#pragma once
#include <cstdint>

#include "game/common/gamescript.h"

// Turns about z at one radian a second.
class cZentarBattleCruiserScript : public cGameScript {
public:
    cZentarBattleCruiserScript();
    IScriptEnvironment* createEnvironment() override;
    void step(IScriptEnvironment* environment) override;
};

// Spins in place at (-5000, 0, 0).
class cZentarPlanetScript : public cGameScript {
public:
    cZentarPlanetScript();
    IScriptEnvironment* createEnvironment() override;
    void step(IScriptEnvironment* environment) override;
};

// The game gives the planet, the ship's target, the resource type 2.
template <typename Script>
using tZentarScriptResource = tOwnedScriptResource<Script>;
