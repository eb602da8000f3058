// The game class's side of the tutorial level: its script and the dragon and
// catapult it places when their messages come.
#include <cstring>

#include "base/level/level.h"
#include "game/common/optionalfield.h"
#include "game/tarmol2/tarmol2.h"
#include "game/tarmol2/rules/tarmol2gamescript.h"
#include "game/tarmol2/player/tarmol2playercontrolscript.h"
#include "game/tarmol2/rules/tarmol2tutorialscript.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "script/scriptsystem.h"
#include "script/scriptcomponentmaker.h"

namespace {

cDependencyGraph* graph() { return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH); }
cScriptSystem* scriptSystem() { return kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM); }

// An instance of the model at the level's named position; its environment's
// "initPosition" gets (x, y, z) when it has one.
IObject* popAt(const char* method, const char* model, const char* instanceName, const char* marker, float z,
               Matrix3* rotationOut)
{
    // The callers run as plain callbacks without an object, so the game is reached through the
    // global tarmol2, which may be null by then.
    if (!KCHECK(MODULE_GAME, method, tarmol2 != NULL)) return nullptr;
    if (!KCHECK(MODULE_GAME, method, tarmol2->getLevel() != NULL)) return nullptr;
    auto* level = dynamic_cast<cLevel*>(tarmol2->getLevel());
    if (!level) return nullptr;
    const uint32_t id = level->loadObject(model);
    IObject* instance = id != ILevel::NO_OBJECT ? level->createObjectInstance(id, instanceName, false, nullptr) : nullptr;
    auto* script = instance ? static_cast<IScriptComponent*>(instance->getComponent(OBJECT_SCRIPT_COMPONENT)) : nullptr;
    // An instance without a script component counts as a failure too and is destroyed again.
    // Callers therefore get either null or an instance whose script component was found.
    if (!script) {
        KLOG_ERR(MODULE_GAME, method, "Failed to place %s", model);
        if (instance) level->destroyInstance(instance);
        return nullptr;
    }
    Vector4 position(0, 0, 0, 0);
    // The zero position and the identity are the starting values in case the marker is not found;
    // that case is asserted on but does not end the function.
    Matrix3 rotation = Matrix3::identity();
    const bool succeeded = level->getPlaceholderTransform(marker, &position, &rotation);
    KASSERT(MODULE_GAME, method, succeeded);
    IScriptEnvironment* environment = script->getEnvironment();
    if (environment && environment->hasParameter("initPosition")) {
        // The field is written as three floats below, so its declared size has to agree.
        KASSERT(MODULE_GAME, method, environment->getParameterSize("initPosition") == 3 * sizeof(float));
        // Only x and y come from the marker. The depth is the caller's: 39 for the dragon and 70
        // for the catapult.
        if (auto* at = environment->fieldAddress<float[3]>("initPosition", method)) {
            (*at)[0] = position.x;
            (*at)[1] = position.y;
            (*at)[2] = z;
        }
    }
    // The rotation is only reported here, not applied; popTutorialCatapult asks for it and applies
    // it, while popTutorialDragon passes null.
    if (rotationOut) *rotationOut = rotation;
    return instance;
}

// Asks the level script by function name to collect its capturable objects. Both pop functions
// call it after placing their object, since that object did not exist at any earlier collection.
void collectCapturables()
{
    IScriptComponent* rules = tarmol2 ? tarmol2->getLevelScriptComponent() : nullptr;
    if (cScriptSystem* scripts = scriptSystem(); scripts && rules)
        scripts->callFunction(rules, "collectCapturableObjectScriptComponents", nullptr);
}

} // namespace

// The tutorial script schedules this when message 9 comes up. If the placing fails, the level
// rules are not asked to collect again.
void cTarmol2::popTutorialDragon()
{
    if (popAt("cTarmol2::popTutorialDragon", "/characters/green_dragon/dragon_green", "dragon_green_copy", "dragonPos",
              39.0f, nullptr))
        collectCapturables();
}

void cTarmol2::popTutorialCatapult()
{
    static const char* method = "cTarmol2::popTutorialCatapult";
    Matrix3 rotation = Matrix3::identity();
    IObject* catapult = popAt(method, "/Common/catapult/catapult", "catapult.000", "catapultPos", 70.0f, &rotation);
    if (!catapult) return;
    auto* script = static_cast<IScriptComponent*>(catapult->getComponent(OBJECT_SCRIPT_COMPONENT));
    IScriptEnvironment* environment = script ? script->getEnvironment() : nullptr;
    // The script gets the rotation as nine floats when it has the field. Column 2's y, for
    // example, goes to index 1 * 3 + 2 = 5.
    if (environment && environment->hasParameter("initRotation"))
        if (auto* values = environment->fieldAddress<float[9]>("initRotation", method))
            // Row by row: element (row, column) of a matrix kept by columns.
            for (int column = 0; column < 3; ++column) {
                const Vector3& c = rotation.col[column];
                (*values)[0 * 3 + column] = c.x;
                (*values)[1 * 3 + column] = c.y;
                (*values)[2 * 3 + column] = c.z;
            }
    // The transform is turned whether or not the script has an "initRotation" field.
    if (ITransform* transform = catapult->getTransform()) transform->setRotation(rotation);
    collectCapturables();
}

// Creates the tutorial script component, links it into the dependency graph and fills its record
// with pointers to the other scripts, the cursor, the view and the HUD level. The level and player
// control components are read here, so they must be set beforehand; otherwise the matching
// pointers stay null and the back pointers are not written.
void cTarmol2::initTutorialScript()
{
    static const char* method = "cTarmol2::initTutorialScript";
    tutorialScriptComponent = makeRegisteredScriptComponent(cTarmol2TutorialScript::SCRIPT_NAME, method);
    if (!tutorialScriptComponent) return;
    // The component is linked behind both the timer and the level script, and the first pass
    // described at the end of this function relies on that order. killTutorialScript removes the
    // same two links.
    insertScriptComponent(tutorialScriptComponent, graph(), kernelService<IDependencyNode>(ClassID::TIMER),
                          levelScriptComponent);
    IScriptEnvironment* environment = tutorialScriptComponent->getEnvironment();
    auto* tutorial =
        optionalField<cTarmol2TutorialScriptNativeStruct>(environment, cTarmol2TutorialScript::RECORD_NAME, method);
    // Without the record the function ends early, but the component stays in the graph and in
    // tutorialScriptComponent, so killTutorialScript can still take it down.
    if (!KCHECK(MODULE_GAME, method, tutorial != NULL)) return;
    tutorial->playerControlScriptComponent = playerControlScriptComponent;
    tutorial->gameScriptComponent = levelScriptComponent;
    tutorial->gameScriptEnvironment = levelScriptComponent ? levelScriptComponent->getEnvironment() : nullptr;
    tutorial->cursor = getCursor();
    tutorial->view = view;
    tutorial->level = hudLevel;
    // From here on the level rules and the player control script point back at the tutorial.
    // killTutorialScript has to clear each of these pointers before it releases the component, or
    // they would dangle.
    if (auto* rules = optionalField<cTarmol2GameScriptNativeStruct>(tutorial->gameScriptEnvironment,
                                                                   cTarmol2GameScript::RECORD_NAME)) {
        rules->tutorialScriptComponent = tutorialScriptComponent;
        rules->tutorialScriptEnvironment = environment;
    }
    IScriptEnvironment* playerEnvironment =
        playerControlScriptComponent ? playerControlScriptComponent->getEnvironment() : nullptr;
    if (auto* player = optionalField<cTarmol2PlayerControlScriptNativeStruct>(playerEnvironment,
                                                                             cTarmol2PlayerControlScript::RECORD_NAME))
        player->tutorialScriptComponent = tutorialScriptComponent;
    // Its first pass initialises it, right after the level rules' own first
    // pass has made the capture area and collected the level objects it shapes.
}

// Undoes initTutorialScript: first the back pointers in the other two records, then the graph
// links, and the component itself last. Resetting the member to null makes a second call return at
// once.
void cTarmol2::killTutorialScript()
{
    if (!tutorialScriptComponent) return;
    IScriptEnvironment* levelEnvironment = levelScriptComponent ? levelScriptComponent->getEnvironment() : nullptr;
    if (auto* rules = optionalField<cTarmol2GameScriptNativeStruct>(levelEnvironment, cTarmol2GameScript::RECORD_NAME)) {
        rules->tutorialScriptComponent = nullptr;
        rules->tutorialScriptEnvironment = nullptr;
    }
    IScriptEnvironment* playerEnvironment =
        playerControlScriptComponent ? playerControlScriptComponent->getEnvironment() : nullptr;
    if (auto* player = optionalField<cTarmol2PlayerControlScriptNativeStruct>(playerEnvironment,
                                                                             cTarmol2PlayerControlScript::RECORD_NAME))
        player->tutorialScriptComponent = nullptr;
    if (cDependencyGraph* g = graph()) {
        if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) g->removeLink(timer, tutorialScriptComponent);
        // The level script may be gone already, so its link is removed only while the component
        // pointer is set.
        if (levelScriptComponent) g->removeLink(levelScriptComponent, tutorialScriptComponent);
        tutorialScriptComponent->remove(g);
    }
    releaseKernelObject(tutorialScriptComponent);
    tutorialScriptComponent = nullptr;
}
