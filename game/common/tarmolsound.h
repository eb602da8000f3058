#pragma once

class cDependencyGraph;

// The castle games' sound: the sound service, when there is one, joins the
// dependency graph and loads the castle bank "tarmol2" from the folder
// "sound"; stopping takes it out of the graph and shuts it down again.
void tarmolStartSound(cDependencyGraph* graph);
void tarmolStopSound(cDependencyGraph* graph);
