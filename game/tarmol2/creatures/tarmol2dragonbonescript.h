/*
 * Reuses the green dragon's code for the bone dragon and changes only the settings file, the turn
 * factor and the capture notification. The record is an alias of the green one, because the
 * inherited methods cast to that type.
 */
#pragma once
#include "game/tarmol2/creatures/tarmol2dragongreenscript.h"

using cTarmol2DragonBoneScriptNativeStruct = cTarmol2DragonGreenScriptNativeStruct;
using cTarmol2DragonBoneScriptNativeStructDescription = cTarmol2DragonGreenScriptNativeStructDescription;

// "tarmol2DragonBoneScript": circles like the green dragon and turns 3.5
// times its rotation speed toward a player out drawing a line.
class cTarmol2DragonBoneScript : public cTarmol2DragonGreenScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2DragonBoneScript";
    static constexpr const char* RECORD_NAME = "cTarmol2DragonBoneScriptNativeStruct";
    static constexpr float HUNT_FACTOR = 3.5f;

    cTarmol2DragonBoneScript() : cTarmol2DragonGreenScript("cTarmol2DragonBoneScript", RECORD_NAME) {}

protected:
    const char* iniFile() const override { return "ini/config/dragon_bone.ini"; }
    float huntFactor() const override { return HUNT_FACTOR; }
    // Ignores the object, unlike the green dragon, whose notification depends on the object's
    // name.
    const char* captureNotification(IObject*) const override { return "dragonBoneCapturedAtPosition"; }
};

using cTarmol2DragonBoneScriptResource = tTarmol2ScriptResource<cTarmol2DragonBoneScript>;
