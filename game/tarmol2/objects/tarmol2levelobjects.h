#pragma once

class cNativeStructContainer;
class cScriptSystem;

// The castle's level objects: dark tower, ballista, catapult, Lomrat, magic
// orb, dark gate and bat cave, with the records of the achievements, the
// tutorial and the graves. Names already taken are left alone, so a second
// game object finds them registered.
void registerTarmol2LevelObjectScripts(cScriptSystem* scripts);
void registerTarmol2LevelObjectNativeStructs(cNativeStructContainer* structs);
