#pragma once

class cNativeStructContainer;
class cScriptSystem;

// Registers the scripts and record descriptions of the castle level's
// defenders: towers, gates and their opening, blood bats, patrols, zombies
// and dragons. A name already taken keeps its first registration.
void registerTarmol2DefenderScripts(cScriptSystem* scripts);
void registerTarmol2DefenderNativeStructs(cNativeStructContainer* structs);
