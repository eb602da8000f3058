/*
 * Makes the castle's script kinds and their native records known to the engine: one function hands
 * script resources to the script system, the other hands record descriptions to the struct
 * container. Both go type by type through a register-once helper that gets the type as template
 * argument and its name as key. The two share no state, and each works on the pointer it is given.
 * A new level object with a script and a record needs an entry in both.
 */
#include "game/tarmol2/objects/tarmol2levelobjects.h"

#include <new>

#include "game/tarmol2/rules/tarmol2achievementscript.h"
#include "game/tarmol2/objects/tarmol2ballistascript.h"
#include "game/tarmol2/objects/tarmol2batcavescript.h"
#include "game/tarmol2/objects/tarmol2catapultscript.h"
#include "game/tarmol2/objects/tarmol2gatedarkscript.h"
#include "game/tarmol2/objects/tarmol2gravescript.h"
#include "game/tarmol2/objects/tarmol2lomratscript.h"
#include "game/tarmol2/objects/tarmol2magicorbscript.h"
#include "game/tarmol2/objects/tarmol2towerdarkscript.h"
#include "game/tarmol2/rules/tarmol2tutorialscript.h"
#include "script/nativestructcontainer.h"
#include "script/registeronce.h"
#include "script/scriptsystem.h"

// Eight script kinds go in, the graves among them. The achievements and the tutorial are absent
// here and have just a record in the function below.
void registerTarmol2LevelObjectScripts(cScriptSystem* scripts)
{
    registerScriptResourceOnce<cTarmol2TowerDarkScriptResource>(scripts, cTarmol2TowerDarkScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2BallistaScriptResource>(scripts, cTarmol2BallistaScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2CatapultScriptResource>(scripts, cTarmol2CatapultScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2LomratScriptResource>(scripts, cTarmol2LomratScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2MagicOrbScriptResource>(scripts, cTarmol2MagicOrbScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2GateDarkScriptResource>(scripts, cTarmol2GateDarkScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2BatcaveScriptResource>(scripts, cTarmol2BatcaveScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2GraveScriptResource>(scripts, cTarmol2GraveScript::SCRIPT_NAME);
}

// The key has to be the very name by which a script later asks for the record. The Lomrat, for
// example, fetches its replicas' records with getParameter(RECORD_NAME), so using the same
// constant here keeps both sides in step.
void registerTarmol2LevelObjectNativeStructs(cNativeStructContainer* structs)
{
    registerNativeStructOnce<cTarmol2TowerDarkScriptNativeStructDescription>(structs,
                                                                             cTarmol2TowerDarkScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2BallistaScriptNativeStructDescription>(structs,
                                                                            cTarmol2BallistaScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2CatapultScriptNativeStructDescription>(structs,
                                                                            cTarmol2CatapultScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2LomratScriptNativeStructDescription>(structs, cTarmol2LomratScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2MagicOrbScriptNativeStructDescription>(structs,
                                                                            cTarmol2MagicOrbScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2GateDarkScriptNativeStructDescription>(structs,
                                                                            cTarmol2GateDarkScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2BatcaveScriptNativeStructDescription>(structs, cTarmol2BatcaveScript::RECORD_NAME);
    // From here on the name comes from the description type itself and not from a script class.
    registerNativeStructOnce<cTarmol2AchievementScriptNativeStructDescription>(
        structs, cTarmol2AchievementScriptNativeStructDescription::RECORD_NAME);
    registerNativeStructOnce<cTarmol2TutorialScriptNativeStructDescription>(
        structs, cTarmol2TutorialScriptNativeStructDescription::RECORD_NAME);
    registerNativeStructOnce<cTarmol2GraveScriptNativeStructDescription>(
        structs, cTarmol2GraveScriptNativeStructDescription::RECORD_NAME);
}
