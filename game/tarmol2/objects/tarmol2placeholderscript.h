#pragma once
#include "game/common/tarmol2script.h"

class cScriptSystem;

// Level files attach a few script names to objects that need no behaviour of
// their own; this class lets those objects load and run without effect.
class cTarmol2PlaceholderScript : public cTarmol2Script {
public:
    cTarmol2PlaceholderScript() : cTarmol2Script("cTarmol2PlaceholderScript", nullptr, 0) {}
};

// The script names the level files use for objects without behaviour.
inline constexpr const char* TARMOL2_PLACEHOLDER_SCRIPT_NAMES[] = {
    "tarmol2BulletScript", "tarmol2CannonballScript", "tarmol2CaptureScript",      "tarmol2DeathScript",
    "tarmol2KeyScript",    "tarmol2PlayerDeathScript", "tarmol2FireballScript",
};

// Registers one resource, each with its own script, per placeholder name; the
// script system owns them afterwards. Returns false when the system is missing
// or a resource could not be made.
bool registerTarmol2PlaceholderScripts(cScriptSystem* scripts);
