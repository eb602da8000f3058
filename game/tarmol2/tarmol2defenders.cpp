/*
 * Puts the script resources and record descriptions of the castle's defenders into the script
 * system and the struct container. Both entry points go through a template that looks the name up,
 * creates the object and hands it over. Nothing is reported back, so a name that could not be
 * registered is noticed when somebody looks it up.
 */
#include "game/tarmol2/tarmol2defenders.h"

#include <new>

#include "game/tarmol2/tarmol2bloodbatscript.h"
#include "game/tarmol2/tarmol2dragonblackscript.h"
#include "game/tarmol2/tarmol2dragonbonescript.h"
#include "game/tarmol2/tarmol2dragongreenscript.h"
#include "game/tarmol2/tarmol2gateopeningscript.h"
#include "game/tarmol2/tarmol2gatescript.h"
#include "game/tarmol2/tarmol2patrolscript.h"
#include "game/tarmol2/tarmol2towerscript.h"
#include "game/tarmol2/tarmol2zombiescript.h"
#include "script/nativestructcontainer.h"
#include "script/scriptsystem.h"

namespace {
// The first registration of a name wins: a later call finds it and creates nothing. A null script
// system or a failed allocation leaves the name unregistered.
template <typename Resource>
void registerResource(cScriptSystem* scripts, const char* name)
{
    if (!scripts || scripts->getScriptResource(name)) return;
    auto* resource = new (std::nothrow) Resource();
    if (!resource) return;
    scripts->registerScriptResource(resource, name);
    // Reading the name back tells whether the system took the object. If it did not, the object
    // still belongs to this function and would leak without the delete.
    if (scripts->getScriptResource(name) != resource) delete resource;
}

template <typename Description>
void registerDescription(cNativeStructContainer* structs, const char* name)
{
    // Descriptions follow the same rule, so registering the records again keeps the ones already
    // in the container.
    if (!structs || structs->getStruct(name)) return;
    auto* description = new (std::nothrow) Description();
    if (!description) return;
    structs->registerStruct(description, name);
    // Comparing pointers, not just testing for null, also catches the case where the name leads to
    // another description than the one created here.
    if (structs->getStruct(name) != description) delete description;
}
} // namespace

// Registers the scripts alone. A defender added here also needs its record in the function below,
// since neither function calls the other.
void registerTarmol2DefenderScripts(cScriptSystem* scripts)
{
    registerResource<cTarmol2DragonBlackScriptResource>(scripts, cTarmol2DragonBlackScript::SCRIPT_NAME);
    registerResource<cTarmol2DragonBoneScriptResource>(scripts, cTarmol2DragonBoneScript::SCRIPT_NAME);
    registerResource<cTarmol2DragonGreenScriptResource>(scripts, cTarmol2DragonGreenScript::SCRIPT_NAME);
    registerResource<cTarmol2TowerScriptResource>(scripts, cTarmol2TowerScript::SCRIPT_NAME);
    registerResource<cTarmol2BloodBatScriptResource>(scripts, cTarmol2BloodBatScript::SCRIPT_NAME);
    registerResource<cTarmol2GateOpeningScriptResource>(scripts, cTarmol2GateOpeningScript::SCRIPT_NAME);
    registerResource<cTarmol2GateScriptResource>(scripts, cTarmol2GateScript::SCRIPT_NAME);
    registerResource<cTarmol2PatrolScriptResource>(scripts, cTarmol2PatrolScript::SCRIPT_NAME);
    registerResource<cTarmol2ZombieScriptResource>(scripts, cTarmol2ZombieScript::SCRIPT_NAME);
}

void registerTarmol2DefenderNativeStructs(cNativeStructContainer* structs)
{
    registerDescription<cTarmol2DragonBlackScriptNativeStructDescription>(structs,
                                                                          cTarmol2DragonBlackScript::RECORD_NAME);
    registerDescription<cTarmol2DragonBoneScriptNativeStructDescription>(structs,
                                                                         cTarmol2DragonBoneScript::RECORD_NAME);
    registerDescription<cTarmol2DragonGreenScriptNativeStructDescription>(structs,
                                                                          cTarmol2DragonGreenScript::RECORD_NAME);
    registerDescription<cTarmol2TowerScriptNativeStructDescription>(structs, cTarmol2TowerScript::RECORD_NAME);
    registerDescription<cTarmol2BloodBatScriptNativeStructDescription>(structs, cTarmol2BloodBatScript::RECORD_NAME);
    registerDescription<cTarmol2GateOpeningScriptNativeStructDescription>(structs,
                                                                          cTarmol2GateOpeningScript::RECORD_NAME);
    registerDescription<cTarmol2GateScriptNativeStructDescription>(structs, cTarmol2GateScript::RECORD_NAME);
    registerDescription<cTarmol2PatrolScriptNativeStructDescription>(structs, cTarmol2PatrolScript::RECORD_NAME);
    registerDescription<cTarmol2ZombieScriptNativeStructDescription>(structs, cTarmol2ZombieScript::RECORD_NAME);
}
