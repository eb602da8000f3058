/*
 * Registers a script without behaviour under each placeholder name, going on after a failure so
 * that one bad name does not hold up the others.
 */
#include "game/tarmol2/objects/tarmol2placeholderscript.h"

#include "script/scriptsystem.h"

bool registerTarmol2PlaceholderScripts(cScriptSystem* scripts)
{
    const char* method = "registerTarmol2PlaceholderScripts";
    if (!KCHECK(MODULE_GAME, method, scripts != NULL)) return false;
    bool complete = true;
    for (const char* name : TARMOL2_PLACEHOLDER_SCRIPT_NAMES) {
        auto* resource = new (std::nothrow) tTarmol2ScriptResource<cTarmol2PlaceholderScript>();
        if (!resource || !resource->getScript()) {
            delete resource;
            KLOG_ERR(MODULE_GAME, method, "out of memory for <%s>", name);
            complete = false;
            continue;
        }
        // No result is read from this call; looking the name up afterwards shows whether this
        // resource is the one that was kept.
        scripts->registerScriptResource(resource, name);
        // A name taken by another resource leaves ours unowned.
        if (scripts->getScriptResource(name) != resource) {
            delete resource;
            complete = false;
        }
    }
    return complete;
}
