/*
 * Sets up what the viewer's script needs (camera, cursor, line material, registered script and
 * record types) and then starts the script, which receives its pointers through a native record in
 * its environment. The set-up runs from init and ends with the script, since the record copies
 * members that must be filled by then. The destructor goes the other way: the script ends first,
 * while the camera and render target in its record still exist. Most services are tested for null,
 * so set-up and tear-down skip the steps whose service is absent.
 */
#include "application/objectviewer/objectviewer.h"

#include <new>
#include <string>
#include <vector>

#include "application/objectviewer/objectviewerasset.h"
#include "application/objectviewer/objectviewercamera.h"
#include "application/objectviewer/objectviewerscript.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "implementation/base/icursor.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "script/nativestructcontainer.h"
#include "script/scriptsystem.h"
#include "window/perspective.h"
#include "script/scriptcomponentmaker.h"

namespace {

constexpr uint32_t MESSAGE_ONLY_FORMAT = 128;
constexpr float CURSOR_SCALE = 0.8f;
constexpr uint32_t SHADER_KIND_FLAT = 7;

} // namespace

// Each object is detached from its users before it is released: the perspective drops the cursor,
// the cursor goes before its material, and the render target drops the camera before the camera
// leaves the graph and is deleted. The script must be first, because its record points at the
// camera.
cObjectViewer::~cObjectViewer()
{
    killObjectViewerScript();
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (cursor) {
        if (perspective) perspective->setCursor(nullptr);
        releaseKernelObject(cursor);
        cursor = nullptr;
    }
    if (cursorMaterial && materials) materials->releaseMaterial(cursorMaterial);
    cursorMaterial = nullptr;
    if (camera) {
        auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
        if (renderTarget) {
            renderTarget->setCamera(nullptr);
            // Undoes the link init made, so the graph keeps no edge to a deleted camera.
            if (graph) graph->removeLink(camera, renderTarget);
        }
        if (graph) camera->remove(graph);
        delete camera;
        camera = nullptr;
    }
    if (objectViewerLineMaterial && materials) materials->releaseMaterial(objectViewerLineMaterial);
    objectViewerLineMaterial = nullptr;
}

void cObjectViewer::init(const char* commandLine, cPerspective* i_perspective, IView* i_view)
{
    static const char* method = "cObjectViewer::init";
    // The data root stays the folder the viewer runs in: the shaders, the
    // cursor and the assets are all found from there.
    const std::vector<std::string> arguments = splitObjectViewerArguments(commandLine);
    // Argument 0 is the program and argument 1 the asset, so 'korvane "my ship.ini"' yields "my
    // ship.ini". The size is tested again where the script is started, which then gets a null name
    // if there is none.
    KASSERT(MODULE_APPLICATION, method, arguments.size() > 1);

    if (globalLog) globalLog->setFormatFlags(MESSAGE_ONLY_FORMAT);
    // These members have to be set before the script starts, as its record is filled from them.
    perspective = i_perspective;
    view = i_view;
    renderTarget = view ? view->getRenderTarget() : nullptr;
    // The viewer's flat surfaces show their texture.
    static const char* const TEXTURED[] = {"TEXTURED", nullptr};
    // TEXTURED is passed without a count; the null pointer ends it.
    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
        shaders->createShader("flat", "flat", TEXTURED, SHADER_KIND_FLAT);

    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    camera = new cObjectViewerCamera(WIDTH, HEIGHT);
    camera->setPosition(Vector3(0.0f, 0.0f, -1.0f));
    camera->setZoom(1.0f);
    // The camera enters the graph before it is linked to the render target.
    if (graph) camera->insert(graph, 1);
    if (renderTarget) {
        renderTarget->setCamera(camera);
        if (graph) graph->addLink(camera, renderTarget, 1, 0);
    }

    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    cursor = createKernelObject<ICursor>(ClassID::CURSOR);
    if (cursor) {
        cursorMaterial = materials ? materials->getMaterial("cursor", LOD_KEY_DEFAULT) : nullptr;
        cursor->setMaterial(cursorMaterial);
        cursor->setScale(CURSOR_SCALE);
        cursor->setCursorState(1);
        if (perspective) perspective->setCursor(cursor);
    }
    // The reference is kept in the member until the destructor releases it.
    objectViewerLineMaterial = materials ? materials->getMaterial("objectViewerLine", LOD_KEY_DEFAULT) : nullptr;
    if (objectViewerLineMaterial) objectViewerLineMaterial->preload();

    // The component is later made by this name, so registration has to come before the script
    // starts. The lookup keeps a second viewer in the same process from registering the name
    // again. The viewer keeps no pointer to the resource and does not delete it.
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
        scripts && !scripts->getScriptResource(cObjectViewerScript::NAME))
        scripts->registerScriptResource(new cObjectViewerScriptResource(), cObjectViewerScript::NAME);
    if (auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
        structs && !structs->getStruct(cObjectViewerScript::RECORD_NAME))
        structs->registerStruct(new cObjectViewerScriptNativeStructDescription(), cObjectViewerScript::RECORD_NAME);

    // The display set-up has put the perspective in the graph already.
    initObjectViewerScript(arguments.size() > 1 ? arguments[1].c_str() : nullptr);
}

// Makes the component, puts it in the graph, fills its record and only then runs the script's
// init, so the script never starts on an empty record. If no component can be made, the viewer
// stays without a script and killObjectViewerScript has nothing to do.
void cObjectViewer::initObjectViewerScript(const char* assetName)
{
    static const char* method = "cObjectViewer::initObjectViewerScript";
    IScriptComponent* component = makeRegisteredScriptComponent(cObjectViewerScript::NAME, method);
    if (!component) return;
    insertScriptComponent(component, kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH),
                          kernelService<IDependencyNode>(ClassID::TIMER));
    // Stored before the record is looked up, so that killObjectViewerScript removes the component
    // even when the record is not found.
    scriptComponent = component;
    IScriptEnvironment* environment = component->getEnvironment();
    auto* stmp = environment ? environment->fieldAddress<cObjectViewerScriptNativeStruct>(
                                   cObjectViewerScript::RECORD_NAME, method)
                             : nullptr;
    KASSERT(MODULE_APPLICATION, method, stmp != NULL);
    if (stmp) {
        stmp->renderTarget = renderTarget;
        stmp->camera = camera;
        stmp->perspective = perspective;
        stmp->view = view;
        // The record needs a copy of its own: the text belongs to init's argument list and dies
        // when init returns. killObjectViewerScript frees the copy with delete[].
        stmp->assetName = assetName ? duplicateString(assetName) : nullptr;
    }
    if (view) view->setScriptComponent(component);
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)) scripts->initScript(component);
}

// The script's exit runs first, while its record and the graph links are intact. Then the name
// copy is freed, the view and the graph let go of the component, and the reference is released
// last. Clearing the member makes a second call do nothing.
void cObjectViewer::killObjectViewerScript()
{
    static const char* method = "cObjectViewer::killObjectViewerScript";
    if (!scriptComponent) return;
    KASSERT(MODULE_APPLICATION, method, scriptComponent != NULL);
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM)) scripts->exitScript(scriptComponent);
    IScriptEnvironment* environment = scriptComponent->getEnvironment();
    if (auto* stmp = environment ? environment->fieldAddress<cObjectViewerScriptNativeStruct>(
                                       cObjectViewerScript::RECORD_NAME, method)
                                 : nullptr) {
        delete[] stmp->assetName;
        stmp->assetName = nullptr;
    }
    // A view that has been given another component in the meantime keeps it.
    if (view && view->getScriptComponent() == scriptComponent) view->setScriptComponent(nullptr);
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) {
        if (auto* timer = kernelService<IDependencyNode>(ClassID::TIMER)) graph->removeLink(timer, scriptComponent);
        scriptComponent->remove(graph);
    }
    releaseKernelObject(scriptComponent);
    scriptComponent = nullptr;
}
