/*
 * Builds a small scene straight from kernel objects, without a level. init first stores the graph
 * and the view's target, since the camera and box steps read them from members, then makes the
 * camera container, hotkeys, camera, environment and boxes; shutdown takes these down again except
 * for the container. Camera and boxes are tied to the dependency graph and the render target and
 * leave both before they are released. A missing service skips its own step and the rest goes on.
 */
#include "game/minimalgame/minimalgame.h"

#include "base/config/configloader.h"
#include "base/object/boxdisplay.h"
#include "base/resource/shadermanager.h"
#include "base/scene/cameracontainer.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"
#include "kernel/win32/filemanager.h"
#include "render/rendercomponent.h"

cMinimalGame* minimalApplication = nullptr;
cCameraContainer* minimalGameCameraContainer = nullptr;

namespace {

struct tHotkeyRow {
    uint16_t keyCode;
    tHotkeyCallback callback;
};

// One table serves registering and unregistering, so a row added here is also taken out at
// shutdown.
const tHotkeyRow hotkeys[] = {
    {KEY_ESCAPE, minimalGameQuit},
    {KEY_UNNAMED_461, hotkeyReloadResources},
    {KEY_UNNAMED_458, hotkeyReloadConfiguration},
    {KEY_F9, hotkeyReloadResources},
    {KEY_F7, hotkeyReloadConfiguration},
};

IInput* input() { return kernelService<IInput>(ClassID::INPUT); }

cRenderComponent* renderComponentOf(IObject* object)
{
    return object ? dynamic_cast<cRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

} // namespace

void minimalGameQuit(void*)
{
    // The pointer is null once the game is destroyed, so a late key press does nothing.
    if (minimalApplication) minimalApplication->quit();
}

cMinimalGame::cMinimalGame()
{
    KASSERT(MODULE_GAME, "cMinimalGame::cMinimalGame", minimalApplication == NULL);
    minimalApplication = this;
}

cMinimalGame::~cMinimalGame()
{
    // Cleared just by the instance it names, so destroying another one leaves the running game
    // reachable.
    if (minimalApplication == this) minimalApplication = nullptr;
}

ICamera* cMinimalGame::getCamera() { return freeCamera; }

void cMinimalGame::init(const char*, cPerspective* newPerspective, IView* newView)
{
    graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    perspective = newPerspective;
    view = newView;
    renderTarget = view ? view->getRenderTarget() : nullptr;

    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER)) shaders->setShaderDirectory("shaders");
    if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER)) files->setRootDirectory("");

    // The container must exist before createCamera, which registers the camera in it.
    minimalGameCameraContainer = createKernelObject<cCameraContainer>(ClassID::CAMERA_CONTAINER);
    registerHotkeys();
    createCamera();
    if (auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER); space && freeCamera)
        space->addCamera(freeCamera, renderTarget);
    if (auto* loader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER)) {
        environment = loader->load("ini\\environment\\environment_01_thinlayer.ini");
        if (environment) environment->load();
    }
    createBoxGrid();
    if (auto* lods = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) lods->preload();
}

void cMinimalGame::shutdown()
{
    // The environment's lights and sun go before the scene they light.
    releaseKernelObject(environment);
    environment = nullptr;
    destroyBoxes();
    destroyCamera();
    unregisterHotkeys();
}

void cMinimalGame::registerHotkeys()
{
    IInput* in = input();
    if (!in) return;
    for (const tHotkeyRow& row : hotkeys)
        in->registerHotkey(0, row.callback, row.keyCode, 0, KEY_PRESSED, row.callback == minimalGameQuit ? this : nullptr);
    in->captureMouse();
}

void cMinimalGame::unregisterHotkeys()
{
    IInput* in = input();
    if (!in) return;
    // Scope 0, the key code and modifier 0 repeat the values given in registerHotkeys and have to
    // change together with them.
    for (const tHotkeyRow& row : hotkeys) in->unregisterHotkey(0, row.keyCode, 0);
    in->releaseMouse();
}

void cMinimalGame::createCamera()
{
    freeCamera = createKernelObject<ICameraFree>(ClassID::CAMERA_FREE);
    if (!freeCamera) return;
    if (renderTarget) renderTarget->setCamera(freeCamera);
    IInput* in = input();
    IInputComponent* component = freeCamera->getInputComponent();
    if (in && component) {
        // inputIndex keeps its initial 0xFF when input or component is missing, and registerCamera
        // below then gets that value.
        inputIndex = in->registerInputComponent(component, 0);
        in->setActiveScope(0);
        in->setActiveInputComponent(0, inputIndex);
        if (graph) {
            graph->addLink(in, component, 1, 0);
            graph->addLink(component, freeCamera, 1, 0);
        }
    }
    if (graph && renderTarget) graph->addLink(freeCamera, renderTarget, 1, 0);
    // The box centres lie at z -4 and 0, so from -10 the nearer ones are 6 units away along z.
    const Vector4 start(0.0f, 0.0f, -10.0f, 0.0f);
    freeCamera->setPosition(&start);
    if (minimalGameCameraContainer) minimalGameCameraContainer->registerCamera(freeCamera, inputIndex, nullptr);
}

void cMinimalGame::destroyCamera()
{
    if (!freeCamera) return;
    IInput* in = input();
    IInputComponent* component = freeCamera->getInputComponent();
    // Undoes createCamera while the camera still exists: its input component was reached through
    // it, and the calls below take its pointer. The release therefore comes last.
    if (graph) {
        if (renderTarget) graph->removeLink(freeCamera, renderTarget);
        if (component) graph->removeLink(component, freeCamera);
        if (in && component) graph->removeLink(in, component);
    }
    if (minimalGameCameraContainer) minimalGameCameraContainer->unregisterCamera(freeCamera);
    if (auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER))
        space->removeCamera(freeCamera, renderTarget);
    if (in && component) {
        in->unregisterInputComponent(component, 0);
        in->setActiveScope(255);
        in->setActiveInputComponent(0, 0);
    }
    if (renderTarget) renderTarget->setCamera(nullptr);
    releaseKernelObject(freeCamera);
    freeCamera = nullptr;
}

void cMinimalGame::createBoxGrid()
{
    // Two steps per axis give 2 x 2 x 2 = 8 boxes: -1 becomes -4 and 0 stays 0, so the centres are
    // the corners of a cube with edge 4.
    for (int x = -1; x <= 0; ++x)
        for (int y = -1; y <= 0; ++y)
            for (int z = -1; z <= 0; ++z) createBox(Vector4(4.0f * x, 4.0f * y, 4.0f * z, 0.0f));
}

void cMinimalGame::createBox(const Vector4& position)
{
    auto* box = createKernelObject<cBoxDisplay>(ClassID::BOX);
    // append can fail; the box then has no holder and is released at once. Once appended, it stays
    // in the array until destroyBoxes.
    if (!box || !boxes.append(box)) {
        releaseKernelObject(box);
        return;
    }
    IObject* object = box->getObject();
    // A box without an object stays in the array, so it is still released at the end.
    if (!object) return;
    if (object->getTransform()) object->getTransform()->setPosition(position);
    if (renderTarget)
        if (cRenderComponent* render = renderComponentOf(object)) renderTarget->addRenderComponent(render);
    if (graph) object->insert(graph, 1);
}

void cMinimalGame::destroyBoxes()
{
    for (uint32_t i = 0; i < boxes.count; ++i) {
        cBoxDisplay* box = boxes.items[i];
        IObject* object = box->getObject();
        // renderComponentOf accepts a null object, so no test is needed here. The box's parts
        // leave target and graph before the box is released.
        if (renderTarget)
            if (cRenderComponent* render = renderComponentOf(object)) renderTarget->removeRenderComponent(render);
        if (graph && object) object->remove(graph);
        releaseKernelObject(box);
    }
    // Emptying the array keeps getBox from handing out released boxes.
    boxes.clear();
}
