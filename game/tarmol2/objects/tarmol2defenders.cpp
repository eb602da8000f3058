/*
 * Enters nine defender scripts in the script system and their nine record descriptions in the
 * struct container. The two functions are independent and neither calls the other, so a caller
 * that needs both scripts and records has to call both. They list the same classes in the same
 * order, which makes a missing entry easy to spot.
 */
#include "game/tarmol2/objects/tarmol2defenders.h"

#include <new>

#include "game/tarmol2/creatures/tarmol2bloodbatscript.h"
#include "game/tarmol2/creatures/tarmol2dragonblackscript.h"
#include "game/tarmol2/creatures/tarmol2dragonbonescript.h"
#include "game/tarmol2/creatures/tarmol2dragongreenscript.h"
#include "game/tarmol2/objects/tarmol2gateopeningscript.h"
#include "game/tarmol2/objects/tarmol2gatescript.h"
#include "game/tarmol2/creatures/tarmol2patrolscript.h"
#include "game/tarmol2/objects/tarmol2towerscript.h"
#include "game/tarmol2/creatures/tarmol2zombiescript.h"
#include "script/nativestructcontainer.h"
#include "script/registeronce.h"
#include "script/scriptsystem.h"

// Each entry pairs a resource type with the SCRIPT_NAME of the same script class. The compiler
// does not check that the two belong together, so a copied line needs both parts changed.
void registerTarmol2DefenderScripts(cScriptSystem* scripts)
{
    registerScriptResourceOnce<cTarmol2DragonBlackScriptResource>(scripts, cTarmol2DragonBlackScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2DragonBoneScriptResource>(scripts, cTarmol2DragonBoneScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2DragonGreenScriptResource>(scripts, cTarmol2DragonGreenScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2TowerScriptResource>(scripts, cTarmol2TowerScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2BloodBatScriptResource>(scripts, cTarmol2BloodBatScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2GateOpeningScriptResource>(scripts, cTarmol2GateOpeningScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2GateScriptResource>(scripts, cTarmol2GateScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2PatrolScriptResource>(scripts, cTarmol2PatrolScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol2ZombieScriptResource>(scripts, cTarmol2ZombieScript::SCRIPT_NAME);
}

// Here the key is the class's RECORD_NAME, not its SCRIPT_NAME, as a record is looked up
// separately from the script that uses it. A new defender needs a line here as well as one above.
void registerTarmol2DefenderNativeStructs(cNativeStructContainer* structs)
{
    // The template argument is the description class, not the record struct itself; the
    // description supplies the field list and the size.
    registerNativeStructOnce<cTarmol2DragonBlackScriptNativeStructDescription>(structs,
                                                                               cTarmol2DragonBlackScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2DragonBoneScriptNativeStructDescription>(structs,
                                                                              cTarmol2DragonBoneScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2DragonGreenScriptNativeStructDescription>(structs,
                                                                               cTarmol2DragonGreenScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2TowerScriptNativeStructDescription>(structs, cTarmol2TowerScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2BloodBatScriptNativeStructDescription>(structs,
                                                                            cTarmol2BloodBatScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2GateOpeningScriptNativeStructDescription>(structs,
                                                                               cTarmol2GateOpeningScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2GateScriptNativeStructDescription>(structs, cTarmol2GateScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2PatrolScriptNativeStructDescription>(structs, cTarmol2PatrolScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol2ZombieScriptNativeStructDescription>(structs, cTarmol2ZombieScript::RECORD_NAME);
}
