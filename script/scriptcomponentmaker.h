#pragma once

class IScriptComponent;
class IScriptResource;
class IDependencyNode;
class cDependencyGraph;

// Making the script component of one script, as every game and tool does.
//
// A component does not own its resource. A resource made for one component
// (owned) is freed with it by releaseOwnedScriptComponent, and freed here when
// no component can be made; a registered resource belongs to the script system.

// A component running `resource` (owned), named `name` when one is given;
// null, logged under `method`, when no component can be made.
IScriptComponent* makeScriptComponent(IScriptResource* resource, const char* name, const char* method);

// A component running the script registered as `scriptName`; null, logged
// under `method`, when no script has that name or no component can be made.
IScriptComponent* makeRegisteredScriptComponent(const char* scriptName, const char* method);

// Runs the component in the graph after `after` and `alsoAfter` (either may
// be null); nothing without a graph.
void insertScriptComponent(IScriptComponent* component, cDependencyGraph* graph, IDependencyNode* after,
                           IDependencyNode* alsoAfter = nullptr);

// Frees a component and the owned resource it runs; the pointer is cleared.
void releaseOwnedScriptComponent(IScriptComponent*& component);
