/*
 * Sets up the space scene, wires it into the dependency graph and takes it down again. The ship,
 * planet and cruiser are each a box with a script, built by makeScripted and undone by
 * releaseScripted; the ship also gets a loaded model and star field. The scene is drawn into the
 * main target, which the display then draws into the view's target. The graph links make a pass
 * run from keys to ship script, ship, camera, main target and view. The shutdown method undoes
 * links and registrations before it frees the objects they refer to.
 */
#include "game/zentar/zentar.h"

#include "base/object/boxdisplay.h"
#include "base/object/objectholders.h"
#include "base/object/objecttreecomponent.h"
#include "base/resource/shadermanager.h"
#include "game/zentar/zentaranubisscript.h"
#include "game/zentar/zentarscripts.h"
#include "implementation/base/idisplay.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/icomponent.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itimer.h"
#include "implementation/base/nodestate.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"
#include "render/rendercomponent.h"
#include "script/scriptcomponent.h"
#include "script/scriptsystem.h"

namespace {

// Both services are looked up on each call and may be null, so callers test the result.
cDependencyGraph* graph() { return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH); }
IInput* input() { return kernelService<IInput>(ClassID::INPUT); }

// An object's input slot holds components; this one stands for a keymap, so
// that the ship script's blockers find the keys in the slot and the keys
// resolve before it.
class cInputSlot : public tNodeState<IComponent> {
public:
    explicit cInputSlot(IInputComponent* keys) : keys(keys) {}
    void print() override {}
    void setObject(IObject*) override {}
    void insert(cDependencyGraph* graph, int32_t value) override
    {
        if (!graph || !keys) return;
        // The link puts the keys before this slot; the second call lets the keymap add its own
        // links to the timer and the input.
        graph->addLink(keys, this, uint8_t(value), 0);
        keys->insert(graph, value);
    }
    void remove(cDependencyGraph* graph) override
    {
        if (!graph || !keys) return;
        // Takes back both steps of insert, the link first and then the keymap's own links.
        graph->removeLink(keys, this);
        keys->remove(graph);
    }
    bool resolve() override
    {
        // Nothing to compute: the slot only holds a place in the order, so it just marks itself
        // valid.
        valid = 1;
        return true;
    }

private:
    // Borrowed. The ship's script creates and deletes the keymap, so deleting the slot leaves it
    // alone.
    IInputComponent* keys;
};

// Gives null for a null object, and also when the render slot is empty or holds another kind of
// component.
cRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<cRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// The ship's model and the stars round it, by the names the game gives them.
const char* const SCENERY_FILE = "levels/zentar/space.klf";

} // namespace

cZentar::cZentar() = default;

// Releases none of the pointers held here; that is the work of shutdown, which has to run first.
cZentar::~cZentar() = default;

// Null before init and again after shutdown.
ICamera* cZentar::getCamera() { return followCamera; }

// The holder takes the resource and whatever was created before the first check, so even after a
// false return releaseScripted can free the parts. The caller inserts the script into the graph
// itself, because the ship needs its input slot filled before that.
bool cZentar::makeScripted(tScripted& holder, IScriptResource* resource, const char* name)
{
    holder.resource = resource;
    holder.box = createKernelObject<cBoxDisplay>(ClassID::BOX);
    holder.script = createKernelObject<cScriptComponent>(ClassID::SCRIPT_COMPONENT);
    IObject* object = holder.box ? holder.box->getObject() : nullptr;
    if (!object || !holder.script) return false;
    holder.script->setResource(resource);
    object->setObjectName(name);
    object->setComponent(OBJECT_SCRIPT_COMPONENT, holder.script);
    holder.script->setObject(object);
    // The registration also lets the ship's script find the planet, as it searches the script
    // system by resource type.
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)) scripts->addScriptComponent(holder.script);
    if (mainTarget)
        if (cRenderComponent* render = renderOf(object)) mainTarget->addRenderComponent(render);
    return true;
}

// Copes with a half built holder. The script and the object leave the graph and the main target
// while they are still alive, and the resource goes last because the script component was given a
// pointer to it.
void cZentar::releaseScripted(tScripted& holder)
{
    IObject* object = holder.box ? holder.box->getObject() : nullptr;
    if (cDependencyGraph* g = graph(); g && holder.script) holder.script->remove(g);
    if (cDependencyGraph* g = graph(); g && object) object->remove(g);
    if (mainTarget)
        if (cRenderComponent* render = renderOf(object)) mainTarget->removeRenderComponent(render);
    if (object) {
        // The script slot is not the object's to release; the input slot never is.
        object->detachComponent(OBJECT_SCRIPT_COMPONENT);
        // For the ship this is the cInputSlot made in init.
        delete object->detachComponent(OBJECT_INPUT_COMPONENT);
    }
    releaseKernelObject(holder.script);
    releaseKernelObject(holder.box);
    delete holder.resource;
    // Leaves null pointers behind, so getShip and getShipScript do not return freed objects.
    holder = tScripted{};
}

// On each failure path the box stays on the main target, so the ship remains visible. What was
// loaded by then is kept in the members, and undressShip clears it.
bool cZentar::dressShip()
{
    const char* method = "cZentar::dressShip";
    IObject* shipObject = ship.box ? ship.box->getObject() : nullptr;
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    if (!shipObject || !loader || !mainTarget) return false;
    scenery = loader->loadLevel(SCENERY_FILE, 0, 0, 0);
    if (!scenery) {
        KLOG_ERR(MODULE_GAME, method, "Failed to load level file <%s>: the ship stays a box", SCENERY_FILE);
        return false;
    }
    // The list of targets ends with a null entry.
    IRenderTarget* targets[] = {mainTarget, nullptr};
    // The folder and the targets are set before loadAll, so that they are in place when the
    // instances are loaded.
    scenery->setObjectFolder("objects");
    scenery->setRenderTargets(targets);
    scenery->loadAll();
    shipModel = scenery->getInstanceByName("ship");
    stars = scenery->getInstanceByName("stars");
    // Only the model is required; without stars the ship is still dressed.
    if (!shipModel) {
        KLOG_ERR(MODULE_GAME, method, "No \"ship\" in <%s>: the ship stays a box", SCENERY_FILE);
        return false;
    }
    shipTree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
    if (!shipTree) return false;
    shipObject->setComponent(OBJECT_TREE_COMPONENT, shipTree);
    // The stars go with the ship, so that however far it flies it stays
    // in their middle, inside the cameras' reach.
    cDependencyGraph* g = graph();
    for (IObject* child : {shipModel, stars}) {
        if (!child) continue;
        shipTree->addChild(child);
        // A zero offset from the parent centres the child on the ship.
        if (ITransform* t = child->getTransform()) t->setPosition(Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        // The ship comes before its children in the graph, so they follow the position it has in
        // this pass and not the last one.
        if (g) g->addLink(shipObject, child, 1, 0);
    }
    // The box is taken off the target only now, once the model hangs on the ship. The box object
    // itself stays, as it carries the script and the transform.
    if (cRenderComponent* box = renderOf(shipObject)) mainTarget->removeRenderComponent(box);
    return true;
}

// Works from any point that dressShip reached, including none. The children are taken out of the
// tree and the graph before the level is unloaded, because they are the level's instances.
void cZentar::undressShip()
{
    IObject* shipObject = ship.box ? ship.box->getObject() : nullptr;
    cDependencyGraph* g = graph();
    for (IObject* child : {shipModel, stars}) {
        if (!child) continue;
        if (shipTree) shipTree->removeChild(child);
        if (g && shipObject) g->removeLink(shipObject, child);
    }
    if (shipTree && shipObject) shipObject->detachComponent(OBJECT_TREE_COMPONENT);
    releaseKernelObject(shipTree);
    shipTree = nullptr;
    shipModel = stars = nullptr;
    if (scenery)
        if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER)) loader->unloadLevel(scenery);
    scenery = nullptr;
}

void cZentar::init(const char*, cPerspective* newPerspective, IView* newView)
{
    perspective = newPerspective;
    view = newView;
    cDependencyGraph* g = graph();
    IInput* in = input();
    // The hotkeys and both keymaps use scope 0; shutdown unregisters them with the same keys and
    // scope.
    if (in) {
        in->registerHotkey(0, hotkeyQuit, KEY_ESCAPE, 0, KEY_PRESSED, nullptr);
        in->registerHotkey(0, hotkeyReloadResources, KEY_F9, 0, KEY_PRESSED, nullptr);
        in->setActiveScope(0);
    }

    fixedCamera = createKernelObject<ICameraFixed>(ClassID::CAMERA_FIXED);
    if (fixedCamera) {
        const Vector4 at(0, 0, 8, 0), towardsOrigin(0, 0, -1, 0);
        fixedCamera->setPosition(&at);
        fixedCamera->setDirection(&towardsOrigin);
    }
    // This camera draws the main target; the fixed one is only created, given input and a timer.
    followCamera = createKernelObject<ICameraFollow>(ClassID::CAMERA_FOLLOW);

    IRender* render = getRender();
    mainTarget = render ? render->createRenderTarget(800, 600, 0, 0, RENDER_TARGET_3D) : nullptr;
    if (mainTarget && followCamera) mainTarget->setCamera(followCamera);

    if (in && fixedCamera && fixedCamera->getInputComponent()) {
        fixedInput = in->registerInputComponent(fixedCamera->getInputComponent(), 0);
        // The fixed camera's input is made active first. If the ship is built with its keys, they
        // are made active for the same scope further down; otherwise this choice stands.
        in->setActiveInputComponent(0, fixedInput);
    }

    IRenderTarget* viewTarget = view ? view->getRenderTarget() : nullptr;
    display = dynamic_cast<IDisplay*>(getKernelObject(ClassID::DISPLAY));
    if (display) {
        if (mainTarget) display->addRenderTarget(mainTarget);
        if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
            display->setShader(shaders->getShader("flatdisplay"));
        display->setRenderState(2);
        // The display's own object is drawn by the view's target, which brings the main target's
        // picture to the window.
        if (viewTarget)
            if (cRenderComponent* drawn = renderOf(display->getDisplayObject())) viewTarget->addRenderComponent(drawn);
    }

    light = createKernelObject<cLight>(ClassID::LIGHT);
    IObject* lightObject = light ? light->getObject() : nullptr;
    if (lightObject && lightObject->getTransform()) {
        lightObject->getTransform()->setRotationAngles(Vector3(0.8975979f, 2.0943952f, 0.0f));
        lightObject->getTransform()->setPosition(Vector4(-2.0f, -0.5f, -1.0f, 0.0f));
    }
    if (auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER)) {
        // The camera is registered together with the view's target, and shutdown has to pass the
        // same pair to remove it.
        if (followCamera && viewTarget) space->addCamera(followCamera, viewTarget);
        if (auto* sun = lightObject ? dynamic_cast<ILightComponent*>(lightObject->getComponent(OBJECT_LIGHT_COMPONENT))
                                    : nullptr)
            space->addLightComponent(sun);
    }
    if (fixedCamera) fixedCamera->setTimer(dynamic_cast<ITimer*>(getKernelService(ClassID::TIMER)));

    // The ship, and the planet it measures its distance to.
    auto* shipResource = new cZentarAnubisScriptResource();
    // The steps inside depend on their order: the keymap goes into the input slot before the
    // script is inserted, since the script's links look for the keys there.
    if (makeScripted(ship, shipResource, "anubis Object")) {
        IObject* shipObject = ship.box->getObject();
        auto* script = static_cast<cZentarAnubisScript*>(shipResource->getScript());
        IInputComponent* keys = shipResource->getResourceType() == 0 ? script->getInputComponent() : nullptr;
        if (keys) shipObject->setComponent(OBJECT_INPUT_COMPONENT, new cInputSlot(keys));
        // Shutdown has to release the camera before this object for the same reason.
        if (followCamera) followCamera->setObject(shipObject);
        if (in && keys) {
            shipInput = in->registerInputComponent(keys, 0);
            in->setActiveInputComponent(0, shipInput);
        }
        if (g) ship.script->insert(g, 1);
        // The picture is drawn from where the camera stands after the ship has
        // moved this pass: drawn before the camera moves, a fast ship is seen
        // from a step behind and soon flies out of the view.
        if (g && followCamera) {
            g->addLink(shipObject, followCamera, 1, 0);
            if (mainTarget) g->addLink(followCamera, mainTarget, 1, 0);
        }
        // The result is not needed, as the ship also works as a plain box.
        dressShip();
    }
    // The resource type given here is the one the ship's script searches for, so without it the
    // ship finds no target.
    if (makeScripted(planet, new tZentarScriptResource<cZentarPlanetScript>(cZentarAnubisScript::TARGET_RESOURCE_TYPE),
                     "planet Object") &&
        g)
        planet.script->insert(g, 1);
    if (makeScripted(cruiser, new tZentarScriptResource<cZentarBattleCruiserScript>(), "battleCruiser Object") && g)
        cruiser.script->insert(g, 1);

    // A target links the components it lists when it is inserted, so the
    // display (which inserts the main target) goes in once the scene is on the
    // main target; the view's target, in the graph since the display set-up,
    // draws the display after it.
    if (display && g) {
        display->insert(g, 1);
        if (cRenderComponent* drawn = renderOf(display->getDisplayObject()); drawn && viewTarget)
            g->addLink(drawn, viewTarget, 1, 0);
    }
}

// Runs roughly against the order of init and tests each pointer, so it also works after an init
// that made only part of the scene.
void cZentar::shutdown()
{
    cDependencyGraph* g = graph();
    IInput* in = input();
    if (in) {
        in->unregisterHotkey(0, KEY_ESCAPE, 0);
        in->unregisterHotkey(0, KEY_F9, 0);
        // The keymap belongs to the ship's script, so it is unregistered while the ship's resource
        // still exists; releaseScripted deletes that resource below.
        if (ship.resource) {
            auto* script = static_cast<cZentarAnubisScript*>(ship.resource->getScript());
            if (script->getInputComponent()) in->unregisterInputComponent(script->getInputComponent(), 0);
        }
        if (fixedCamera && fixedCamera->getInputComponent())
            in->unregisterInputComponent(fixedCamera->getInputComponent(), 0);
    }

    // The follow camera goes before the ship it follows: it lets go of the ship's transform.
    IRenderTarget* viewTarget = view ? view->getRenderTarget() : nullptr;
    auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);
    if (followCamera) {
        // These are the two camera links made in init, removed while both ends are alive.
        if (g && ship.box) g->removeLink(ship.box->getObject(), followCamera);
        if (g && mainTarget) g->removeLink(followCamera, mainTarget);
        // The target would otherwise keep a pointer to the released camera.
        if (mainTarget) mainTarget->setCamera(nullptr);
        if (space && viewTarget) space->removeCamera(followCamera, viewTarget);
        releaseKernelObject(followCamera);
        followCamera = nullptr;
    }
    // Has to come before the ship is released, because it reaches the tree and the links through
    // the ship's box.
    undressShip();
    releaseScripted(ship);
    releaseScripted(planet);
    releaseScripted(cruiser);

    // The light component leaves the space manager before the light that holds it is released.
    if (space) {
        IObject* lightObject = light ? light->getObject() : nullptr;
        if (auto* sun = lightObject ? dynamic_cast<ILightComponent*>(lightObject->getComponent(OBJECT_LIGHT_COMPONENT))
                                    : nullptr)
            space->removeLightComponent(sun);
    }
    releaseKernelObject(light);
    light = nullptr;
    if (display) {
        cRenderComponent* drawn = renderOf(display->getDisplayObject());
        if (g) {
            // The display brought the main target into the graph, so it is removed before that
            // target is destroyed.
            display->remove(g);
            if (drawn && viewTarget) g->removeLink(drawn, viewTarget);
        }
        if (drawn && viewTarget) viewTarget->removeRenderComponent(drawn);
        releaseKernelObject(display);
        display = nullptr;
    }
    // Destroyed after the scripted objects and the display, since releaseScripted still takes
    // render components off it.
    if (mainTarget) {
        if (IRender* render = getRender()) render->destroyRenderTarget(mainTarget);
        mainTarget = nullptr;
    }
    releaseKernelObject(fixedCamera);
    fixedCamera = nullptr;
    // The application frees the view and the perspective after this.
    view = nullptr;
    perspective = nullptr;
}
