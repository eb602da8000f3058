#pragma once
#include "game/common/gamescript.h"

class IScriptEnvironment;

// The record of one delivery package: its position and its place on the
// route. The package's transform, the delivery race and the race-order
// service read and write it; the script itself does nothing per step.
class cBrevoldTrackPackageControlScript : public cGameScript {
public:
    cBrevoldTrackPackageControlScript();
    IScriptEnvironment* createEnvironment() override;
};

class cBrevoldTrackPackageControlScriptResource : public tOwnedScriptResource<cBrevoldTrackPackageControlScript> {};
