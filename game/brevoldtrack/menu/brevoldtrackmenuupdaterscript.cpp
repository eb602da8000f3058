/*
 * Runs a second script beside the menu script that, on each step, places the active page's object
 * group by the menu camera, steps the page's labels and moves the arrow icons onto their targets.
 * createMenuUpdaterComponent builds the component and binds its record to the menu script and that
 * script's environment; init and step then reach the menu's own record through that environment.
 * The record only borrows these pointers, so the menu component has to outlive the updater.
 * destroyMenuUpdaterComponent takes the component out of the graph and releases it with its
 * resource.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenuupdaterscript.h"

#include <cstring>

#include "game/brevoldtrack/menu/brevoldtrackmenuscene.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuscript.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "implementation/base/ilevel.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"
#include "script/scriptcomponentmaker.h"

namespace {

// The pages whose objects stay in front of the moving menu camera.
const char* const FOLLOWING_PAGES[] = {"Campaign",     "FreePlay", "MultiplayerCreateGame", "MultiplayerLobby",
                                       "Unlock",       "AreYouSureBox", "MessageBox2"};

// The match is exact and case sensitive. A page that is not listed still gets its labels and
// arrows stepped; only its group is left where it is.
bool followsCamera(const std::string& pageName)
{
    for (const char* name : FOLLOWING_PAGES)
        if (pageName == name) return true;
    return false;
}

} // namespace

cBrevoldTrackMenuUpdaterScriptNativeStructDescription::cBrevoldTrackMenuUpdaterScriptNativeStructDescription()
{
    NATIVE_STRUCT_MEMBER(cBrevoldTrackMenuUpdaterScriptNativeStruct, menuScript, "class cBrevoldTrackMenuScript *");
    NATIVE_STRUCT_MEMBER(cBrevoldTrackMenuUpdaterScriptNativeStruct, menuScriptEnvironment,
                         "class IScriptEnvironment *");
    NATIVE_STRUCT_MEMBER(cBrevoldTrackMenuUpdaterScriptNativeStruct, menuCamera, "class ICameraMenu *");
    addTailPadding(sizeof(cBrevoldTrackMenuUpdaterScriptNativeStruct));
}

// A null environment gives a null record, so callers need one check for both cases. The cast
// relies on createEnvironment having added the parameter under the same name.
cBrevoldTrackMenuUpdaterScriptNativeStruct* cBrevoldTrackMenuUpdaterScript::getRecord(IScriptEnvironment* environment)
{
    return environment ? static_cast<cBrevoldTrackMenuUpdaterScriptNativeStruct*>(environment->getParameter(RECORD_NAME))
                       : nullptr;
}

IScriptEnvironment* cBrevoldTrackMenuUpdaterScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackMenuUpdaterScript::createEnvironment", environment != NULL))
        return nullptr;
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    if (auto* updater = getRecord(environment)) {
        // init and step test these pointers before use, so they must be null until
        // createMenuUpdaterComponent binds them.
        updater->menuScript = nullptr;
        updater->menuScriptEnvironment = nullptr;
        updater->menuCamera = nullptr;
    }
    return environment;
}

void cBrevoldTrackMenuUpdaterScript::init(IScriptEnvironment* environment)
{
    cBrevoldTrackMenuUpdaterScriptNativeStruct* updater = getRecord(environment);
    if (!updater || !updater->menuScriptEnvironment) return;
    // The parameter holds the address of the camera pointer, hence the double pointer and the one
    // dereference below.
    auto* camera = static_cast<ICameraMenu**>(updater->menuScriptEnvironment->getParameter("menuCamera"));
    updater->menuCamera = camera ? *camera : nullptr;
}

void cBrevoldTrackMenuUpdaterScript::step(IScriptEnvironment* environment)
{
    cBrevoldTrackMenuUpdaterScriptNativeStruct* updater = getRecord(environment);
    cBrevoldTrackMenuScript* menu = updater ? updater->menuScript : nullptr;
    if (!menu) return;
    tMenuPage* page = menu->getPages().getActivePage();
    if (!page) return;
    cBrevoldTrackMenuScriptNativeStruct* record = cBrevoldTrackMenuScript::getRecord(updater->menuScriptEnvironment);
    // A sleeping menu skips the whole step, labels and arrows included.
    if (!record || record->activeEventType == EVENT_SLEEP) return;
    // The camera may come later than the updater's start: the menu record names it.
    if (!updater->menuCamera) updater->menuCamera = record->menuCamera;
    ILevel* level = record->level;
    // Starting from NO_GROUP lets a page without a level, a group name or a place in the list fall
    // through to the label and arrow work.
    uint8_t group = cBrevoldTrackMenuTransforms::NO_GROUP;
    if (level && followsCamera(page->name) && !page->groupName.empty())
        group = level->getActiveGroupIndex(page->groupName.c_str());
    if (group != cBrevoldTrackMenuTransforms::NO_GROUP && updater->menuCamera) {
        // Without a view matrix the identity stays, and the group is placed with that.
        Matrix4 camera = Matrix4::identity();
        if (const float* view = updater->menuCamera->getViewMatrix())
            std::memcpy(static_cast<void*>(camera.data()), view, sizeof(float) * 16);
        menu->getTransforms().placeGroup(group, camera);
    }
    menu->getPages().stepPageLabels(*page);
    // A slot without a target is skipped, so its arrow object is not moved.
    for (uint32_t i = 0; i < NUM_ARROW_OBJECT; ++i)
        if (IObject* target = record->arrowObjectTargets[i])
            menuPlaceObject(record->arrowObjects[i], menuWorldMatrixOf(target));
}

// Only the camera is dropped. The menu binding stays, so a later init can look the camera up
// again.
void cBrevoldTrackMenuUpdaterScript::exit(IScriptEnvironment* environment)
{
    if (cBrevoldTrackMenuUpdaterScriptNativeStruct* updater = getRecord(environment)) updater->menuCamera = nullptr;
}

IScriptComponent* createMenuUpdaterComponent(IScriptComponent* menuComponent, cDependencyGraph* graph,
                                             IDependencyNode* timerNode)
{
    static const char* method = "cBrevoldTrack::initMenuScript";
    IScriptResource* menuResource = menuComponent ? menuComponent->getResource() : nullptr;
    // The cast gives null when the component runs some other script. Nothing has been created by
    // then, so the early return leaves nothing to release.
    auto* menu = menuResource ? dynamic_cast<cBrevoldTrackMenuScript*>(menuResource->getScript()) : nullptr;
    if (!menu) return nullptr;
    IScriptComponent* component =
        makeScriptComponent(new cBrevoldTrackMenuUpdaterScriptResource(), "menuUpdaterScriptComponent", method);
    if (!component) return nullptr;
    if (cBrevoldTrackMenuUpdaterScriptNativeStruct* updater =
            cBrevoldTrackMenuUpdaterScript::getRecord(component->getEnvironment())) {
        // The binding is done before the component enters the graph, because step does nothing
        // without a menu script.
        updater->menuScript = menu;
        updater->menuScriptEnvironment = menuComponent->getEnvironment();
    }
    insertScriptComponent(component, graph, timerNode);
    return component;
}

void destroyMenuUpdaterComponent(IScriptComponent* component, cDependencyGraph* graph, IDependencyNode* timerNode)
{
    if (!component) return;
    // The resource is fetched while the component still exists, since both are released separately
    // at the end.
    IScriptResource* resource = component->getResource();
    if (graph) {
        if (timerNode) graph->removeLink(timerNode, component);
        component->remove(graph);
    }
    releaseKernelObject(component);
    releaseKernelObject(resource);
}
