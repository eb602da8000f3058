/*
 * Fills the script system and the record container with the entries for a castle level's objects:
 * script resources under their script names and layout descriptions under their record names. Both
 * public functions are plain lists over two templates that follow one pattern: skip a taken name,
 * create, register, then look the name up to settle who owns the new object. A second call
 * therefore adds nothing for names already held.
 */
#include "game/tarmol2/tarmol2levelobjects.h"

#include <new>

#include "game/tarmol2/tarmol2achievementscript.h"
#include "game/tarmol2/tarmol2ballistascript.h"
#include "game/tarmol2/tarmol2batcavescript.h"
#include "game/tarmol2/tarmol2catapultscript.h"
#include "game/tarmol2/tarmol2gatedarkscript.h"
#include "game/tarmol2/tarmol2gravescript.h"
#include "game/tarmol2/tarmol2lomratscript.h"
#include "game/tarmol2/tarmol2magicorbscript.h"
#include "game/tarmol2/tarmol2towerdarkscript.h"
#include "game/tarmol2/tarmol2tutorialscript.h"
#include "script/nativestructcontainer.h"
#include "script/scriptsystem.h"

namespace {
// Ownership passes to the script system only if the name afterwards leads to this very object;
// otherwise the object is deleted here.
template <typename Resource>
void registerResource(cScriptSystem* scripts, const char* name)
{
    // The first registration of a name wins; a repeated call ends here before anything is
    // allocated.
    if (!scripts || scripts->getScriptResource(name)) return;
    auto* resource = new (std::nothrow) Resource();
    // With std::nothrow a failed allocation gives null instead of an exception. The name then
    // stays unregistered and the caller is not told.
    if (!resource) return;
    scripts->registerScriptResource(resource, name);
    if (scripts->getScriptResource(name) != resource) delete resource;
}

template <typename Description>
void registerDescription(cNativeStructContainer* structs, const char* name)
{
    if (!structs || structs->getStruct(name)) return;
    auto* description = new (std::nothrow) Description();
    if (!description) return;
    structs->registerStruct(description, name);
    // Comparing pointers matters more than testing for null: if the name led to another
    // description, this one would have no owner and leak.
    if (structs->getStruct(name) != description) delete description;
}
} // namespace

void registerTarmol2LevelObjectScripts(cScriptSystem* scripts)
{
    registerResource<cTarmol2TowerDarkScriptResource>(scripts, cTarmol2TowerDarkScript::SCRIPT_NAME);
    registerResource<cTarmol2BallistaScriptResource>(scripts, cTarmol2BallistaScript::SCRIPT_NAME);
    registerResource<cTarmol2CatapultScriptResource>(scripts, cTarmol2CatapultScript::SCRIPT_NAME);
    registerResource<cTarmol2LomratScriptResource>(scripts, cTarmol2LomratScript::SCRIPT_NAME);
    registerResource<cTarmol2MagicOrbScriptResource>(scripts, cTarmol2MagicOrbScript::SCRIPT_NAME);
    registerResource<cTarmol2GateDarkScriptResource>(scripts, cTarmol2GateDarkScript::SCRIPT_NAME);
    registerResource<cTarmol2BatcaveScriptResource>(scripts, cTarmol2BatcaveScript::SCRIPT_NAME);
}

void registerTarmol2LevelObjectNativeStructs(cNativeStructContainer* structs)
{
    registerDescription<cTarmol2TowerDarkScriptNativeStructDescription>(structs, cTarmol2TowerDarkScript::RECORD_NAME);
    registerDescription<cTarmol2BallistaScriptNativeStructDescription>(structs, cTarmol2BallistaScript::RECORD_NAME);
    registerDescription<cTarmol2CatapultScriptNativeStructDescription>(structs, cTarmol2CatapultScript::RECORD_NAME);
    registerDescription<cTarmol2LomratScriptNativeStructDescription>(structs, cTarmol2LomratScript::RECORD_NAME);
    registerDescription<cTarmol2MagicOrbScriptNativeStructDescription>(structs, cTarmol2MagicOrbScript::RECORD_NAME);
    registerDescription<cTarmol2GateDarkScriptNativeStructDescription>(structs, cTarmol2GateDarkScript::RECORD_NAME);
    registerDescription<cTarmol2BatcaveScriptNativeStructDescription>(structs, cTarmol2BatcaveScript::RECORD_NAME);
    // For the achievement, tutorial and grave records only the layout is registered here, not a
    // script, and the record name comes from the description class.
    registerDescription<cTarmol2AchievementScriptNativeStructDescription>(
        structs, cTarmol2AchievementScriptNativeStructDescription::RECORD_NAME);
    registerDescription<cTarmol2TutorialScriptNativeStructDescription>(
        structs, cTarmol2TutorialScriptNativeStructDescription::RECORD_NAME);
    registerDescription<cTarmol2GraveScriptNativeStructDescription>(structs,
                                                                    cTarmol2GraveScriptNativeStructDescription::RECORD_NAME);
}
