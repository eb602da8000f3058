/*
 * Runs the object viewer: it turns the sprites of one asset ini into textured quads, shows one at
 * a time and reacts to keys and mouse buttons. All state that changes from pass to pass lives in a
 * record inside the script environment, while the script itself owns just the input component and
 * the shared texture. createEnvironment zeroes the record, init binds the keys and loads the
 * objects, step turns key fields into actions, and exit tears everything down. Switching the
 * object or changing the zoom ends in fitWindow, which sizes window, view and camera to the quad.
 * Reloading runs destroyObjects and then loadObjects on the same record.
 */
#include "application/objectviewer/objectviewerscript.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "application/objectviewer/objectviewerasset.h"
#include "application/objectviewer/objectviewercamera.h"
#include "application/objectviewer/objectviewergeometry.h"
#include "application/objectviewer/objectviewerscriptinputcomponent.h"
#include "application/objectviewer/objectviewerstate.h"
#include "base/config/configreader.h"
#include "base/resource/filetexture.h"
#include "base/resource/shadermanager.h"
#include "base/resource/textureloader.h"
#include "base/scene/uvanim.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/window/iperspective.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/win32/filemanager.h"
#include "platform/window/window.h"

namespace {

// Fixed text for the console, so a change to a key binding in init or to an action in stepRecord
// has to be repeated here by hand.
const char* const HELP_TEXT =
    "\r\nObject Viewer Controls\r\n======================\r\nH\t\t- Print this help to the console window\r\nR\t\t- "
    "Switch resize mode (none, grow, shrink, both)\r\nMouse Right\t- Previous object\r\nMouse Left\t- Next "
    "object\r\nLeft\t\t- Previous object\r\nRight\t\t- Next object\r\nPage Down\t- Previous animation\r\nPage "
    "Up\t\t- Next animation\r\nUp\t\t- Previous animation frame\r\nDown\t\t- Next animation frame\r\nSpace\t\t- "
    "Start/stop animation\r\nNumpad +\t- Zoom in\r\nNumpad -\t- Zoom out\r\nNumpad enter\t- Reset zoom\r\nNumpad "
    "0\t- Adjust camera to window size\r\nF7\t\t- Reload .ini and .psd files\r\n1\t\t- Set background color "
    "white\r\n2\t\t- Set background color gray\r\n3\t\t- Set background color black\r\n\r\n";

// Indexed directly by resizeMode, so the order must follow its values: 0 none, 1 grow, 2 shrink, 3
// both.
const char* const RESIZE_MESSAGES[4] = {"Do not resize the window.", "Resize the window on growth only.",
                                        "Resize the window on shrink only.",
                                        "Resize the window on both growth and shrink."};

// Finds the record by its name in the environment. The result is null for a null environment, and
// each caller tests it before touching a field; method only names the caller for the lookup.
cObjectViewerScriptNativeStruct* recordOf(IScriptEnvironment* environment, const char* method)
{
    return environment ? environment->fieldAddress<cObjectViewerScriptNativeStruct>(cObjectViewerScript::RECORD_NAME,
                                                                                     method)
                       : nullptr;
}

// The result is null for a null object, for an object without the component and for a component of
// another type, so callers need a single test.
IRenderComponent* renderOf(IObject* object)
{
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// Null has the same meanings as in renderOf. A sprite with one frame gets no such component, so
// null is an ordinary result here and not an error.
cUvAnimComponent* animationOf(IObject* object)
{
    return object ? dynamic_cast<cUvAnimComponent*>(object->getComponent(OBJECT_UVANIM_COMPONENT)) : nullptr;
}

// The one place that turns objectId into a pointer. The range test also covers NONE: nObjects is
// at most 255, so the highest index in use is 254 and 255 gives null. The array itself is null
// before the first load and after destroyObjects.
IObject* shownObject(cObjectViewerScriptNativeStruct* stmp)
{
    if (!stmp->objects || stmp->objectId >= stmp->nObjects) return nullptr;
    return stmp->objects[stmp->objectId];
}

bool pressed(float key) { return key != 0.0f; }

} // namespace

// Describes the record to the script environment member by member, in the order of the struct's
// declaration. The type names are plain strings that the compiler doesn't compare with the fields,
// so a field that is added, moved or retyped in the struct must be changed here too.
cObjectViewerScriptNativeStructDescription::cObjectViewerScriptNativeStructDescription()
{
#define M(field, type) NATIVE_STRUCT_MEMBER(cObjectViewerScriptNativeStruct, field, type)
    M(renderTarget, "IRenderTarget*");
    M(objects, "IObject**");
    M(camera, "cObjectViewerCamera*");
    M(perspective, "IPerspective*");
    M(view, "IView*");
    M(assetName, "const char*");
    M(cameraZoom, "float");
    M(key1, "float");
    M(key2, "float");
    M(key3, "float");
    M(keyUp, "float");
    M(keyDown, "float");
    M(keyLeft, "float");
    M(keyRight, "float");
    M(keySpace, "float");
    M(keyNumpad0, "float");
    M(keyNumpadPlus, "float");
    M(keyNumpadMinus, "float");
    M(keyNumpadEnter, "float");
    M(keyF7, "float");
    M(keyH, "float");
    M(keyPageUp, "float");
    M(keyPageDown, "float");
    M(keyR, "float");
    M(mouseLeft, "float");
    M(mouseRight, "float");
    M(mouseLeftPrev, "float");
    M(mouseRightPrev, "float");
    M(prevWindowWidth, "float");
    M(nObjects, "uint8");
    M(objectId, "uint8");
    M(inputComponentIndex, "uint8");
    M(isPlayingAnimation, "bool");
    M(activeFrameId, "uint16");
    M(mainDisplayWidth, "uint16");
    M(mainDisplayHeight, "uint16");
    M(activeAnimationId, "uint8");
    M(resizeMode, "uint8");
#undef M
    // With 8-byte pointers the members take 48 + 92 + 4 + 6 + 2 = 152 bytes, a multiple of 8, so
    // the struct ends without padding. Passing the real size keeps the description right when a
    // new field changes that.
    addTailPadding(sizeof(cObjectViewerScriptNativeStruct));
}

cObjectViewerScript::cObjectViewerScript() : inputComponent(new cObjectViewerScriptInputComponent()) {}

// The input service was handed the raw inputComponent pointer in init, so exit has to unregister
// it before the script is destroyed. After exit the texture is already null and its delete does
// nothing.
cObjectViewerScript::~cObjectViewerScript()
{
    delete inputComponent;
    delete texture;
}

IScriptEnvironment* cObjectViewerScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!environment) return nullptr;
    // The record is a parameter of the environment, so it must be added before recordOf can find
    // it.
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    if (auto* stmp = recordOf(environment, "cObjectViewerScript::createEnvironment"))
        std::memset(static_cast<void*>(stmp), 0, sizeof(*stmp));
    // The zeroed record leaves objects null, which loadObjects takes as the sign to allocate the
    // array. Values such as assetName and the camera must be filled in after this call, since the
    // memset would wipe them, and before init, which reads the asset name.
    return environment;
}

void cObjectViewerScript::destroyEnvironment(IScriptEnvironment* environment)
{
    releaseKernelObject(environment);
}

// Prepares the record and loads the asset. A missing or unsuitable asset name ends it early, with
// no keys bound and no objects loaded.
void cObjectViewerScript::init(IScriptEnvironment* environment)
{
    static const char* method = "cObjectViewerScript::init";
    cObjectViewerScriptNativeStruct* stmp = recordOf(environment, method);
    if (!stmp) return;
    // These defaults come before the checks that may return, so that step and exit find a
    // consistent record even when nothing was loaded: no object, no animation and no registered
    // input.
    stmp->objectId = NONE;
    stmp->activeAnimationId = NONE;
    stmp->inputComponentIndex = NONE;
    stmp->nObjects = 0;
    stmp->cameraZoom = 1.0f;
    if (!stmp->assetName || !*stmp->assetName) {
        KLOG_WRN(MODULE_APPLICATION, method, "No asset name set!");
        return;
    }
    if (!std::strstr(stmp->assetName, ".ini")) {
        KLOG_WRN(MODULE_APPLICATION, method, "Unrecognized file format. Expected file type: .ini");
        return;
    }
    const struct {
        uint16_t code;
        float* field;
    } binds[] = {{2, &stmp->key1},          {3, &stmp->key2},           {4, &stmp->key3},
                 {200, &stmp->keyUp},       {208, &stmp->keyDown},      {203, &stmp->keyLeft},
                 {205, &stmp->keyRight},    {57, &stmp->keySpace},      {82, &stmp->keyNumpad0},
                 {78, &stmp->keyNumpadPlus}, {74, &stmp->keyNumpadMinus}, {156, &stmp->keyNumpadEnter},
                 {65, &stmp->keyF7},        {35, &stmp->keyH},          {201, &stmp->keyPageUp},
                 {209, &stmp->keyPageDown}, {19, &stmp->keyR},          {243, &stmp->mouseLeft},
                 {244, &stmp->mouseRight}};
    // The component receives addresses inside the record and writes key states through them, so
    // the record has to stay in place for as long as the input component is in use.
    for (const auto& b : binds) inputComponent->bind(b.code, b.field);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
        // The index is kept for two reasons: to make the component the active one, and to tell
        // exit that there is something to unregister.
        stmp->inputComponentIndex = uint8_t(input->registerInputComponent(inputComponent, 0));
        input->setActiveInputComponent(0, stmp->inputComponentIndex);
    }
    int32_t displayWidth = 0, displayHeight = 0;
    platform::getDesktopSize(displayWidth, displayHeight);
    stmp->mainDisplayWidth = uint16_t(displayWidth);
    stmp->mainDisplayHeight = uint16_t(displayHeight);
    stmp->resizeMode = objectviewer::RESIZE_BOTH;
    // Loading comes last because it shows the first object, and that runs fitWindow, which reads
    // the zoom, the display size and the resize mode set above.
    loadObjects(stmp);
}

void cObjectViewerScript::step(IScriptEnvironment* environment)
{
    if (cObjectViewerScriptNativeStruct* stmp = recordOf(environment, "cObjectViewerScript::step")) stepRecord(stmp);
}

// Handles one pass over the key fields. Several keys may act in the same pass, in the order
// written here, so an object switch takes effect before the animation and zoom keys, which then
// apply to the new object.
void cObjectViewerScript::stepRecord(cObjectViewerScriptNativeStruct* stmp)
{
    // A mouse button acts only on the change to 1.0, compared with the value of the previous pass,
    // so a button that is held down doesn't run through the objects. Keys act on any value other
    // than zero.
    if (pressed(stmp->keyLeft) || (stmp->mouseRight == 1.0f && stmp->mouseRightPrev != 1.0f)) switchObject(stmp, -1);
    if (pressed(stmp->keyRight) || (stmp->mouseLeft == 1.0f && stmp->mouseLeftPrev != 1.0f)) switchObject(stmp, +1);
    // These actions need a shown object. The test also keeps the zoom from changing while nothing
    // is loaded.
    if (stmp->nObjects > 0) {
        if (pressed(stmp->keyDown)) switchAnimationFrame(stmp, -1);
        if (pressed(stmp->keyUp)) switchAnimationFrame(stmp, +1);
        if (pressed(stmp->keyPageUp)) switchAnimation(stmp, -1);
        if (pressed(stmp->keyPageDown)) switchAnimation(stmp, +1);
        if (pressed(stmp->keyNumpadPlus)) updateCameraZoom(stmp, +1);
        if (pressed(stmp->keyNumpadMinus)) updateCameraZoom(stmp, -1);
        if (pressed(stmp->keyNumpadEnter)) updateCameraZoom(stmp, 0);
    }
    // Objects hold pointers to the texture and geometry, so the old ones are destroyed before new
    // ones are loaded. The viewer then starts again at the first sprite, but zoom and resize mode
    // survive because only init resets them.
    if (pressed(stmp->keyF7)) {
        if (auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER)) textures->reloadAll();
        destroyObjects(stmp);
        loadObjects(stmp);
    }
    // The count is tested again because the reload just above may have left no objects.
    if (stmp->nObjects > 0 && pressed(stmp->keySpace)) startStopAnimation(stmp);
    if (pressed(stmp->keyH)) displayHelp();
    if (pressed(stmp->keyR)) switchResizeMode(stmp);
    // Takes the size from the view as it is now, for instance after the window was resized by
    // hand, and gives it to the camera without resizing the window.
    if (pressed(stmp->keyNumpad0) && stmp->camera && stmp->view) {
        uint16_t width = 0, height = 0;
        stmp->view->getSize(width, height);
        stmp->camera->setSize(width, height);
        stmp->camera->setZoom(stmp->cameraZoom);
    }
    if (pressed(stmp->key1)) setClearColor(0);
    if (pressed(stmp->key2)) setClearColor(1);
    if (pressed(stmp->key3)) setClearColor(2);

    // Must run before the loop below clears the button fields; copied afterwards, the previous
    // values would always be 0 and a held button would count as a new press.
    stmp->mouseLeftPrev = stmp->mouseLeft;
    stmp->mouseRightPrev = stmp->mouseRight;
    // Keys that act once a press; the others the input component clears.
    for (float* key : {&stmp->keyUp, &stmp->keyDown, &stmp->keyLeft, &stmp->keyRight, &stmp->keyNumpadPlus,
                       &stmp->keyNumpadMinus, &stmp->keyNumpadEnter, &stmp->mouseLeft, &stmp->mouseRight,
                       &stmp->keySpace, &stmp->keyH, &stmp->keyPageUp, &stmp->keyPageDown})
        *key = 0.0f;
}

// Undoes init. It can follow an init that returned early, or be called twice, because
// destroyObjects leaves an empty record and the input index is set back to NONE.
void cObjectViewerScript::exit(IScriptEnvironment* environment)
{
    cObjectViewerScriptNativeStruct* stmp = recordOf(environment, "cObjectViewerScript::exit");
    if (!stmp) return;
    destroyObjects(stmp);
    if (stmp->inputComponentIndex != NONE)
        if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(inputComponent, 0);
    stmp->inputComponentIndex = NONE;
}

void cObjectViewerScript::displayHelp()
{
    KLOG_MSG(MODULE_APPLICATION, "cObjectViewerScript::displayHelp", "%s", HELP_TEXT);
}

// Steps through the four modes and wraps from 3 back to 0, which also keeps the index into the
// messages in range. The window itself stays as it is until the next fitWindow, that is, the next
// object switch or zoom change.
void cObjectViewerScript::switchResizeMode(cObjectViewerScriptNativeStruct* stmp)
{
    stmp->resizeMode = uint8_t((stmp->resizeMode + 1) % 4);
    KLOG_DBG(MODULE_APPLICATION, "cObjectViewerScript::switchResizeMode", DBG_1, "%s", RESIZE_MESSAGES[stmp->resizeMode]);
}

// Hides the shown object, moves the index and shows the new one with its animation running.
// loadObjects passes direction 0 to send the first object through the same path.
void cObjectViewerScript::switchObject(cObjectViewerScriptNativeStruct* stmp, int32_t direction)
{
    static const char* method = "cObjectViewerScript::switchObject";
    KASSERT(MODULE_APPLICATION, method, abs(direction) <= 1);
    if (stmp->nObjects == 0 || !stmp->objects) return;
    // Must happen before objectId changes, since afterwards the old object could no longer be
    // found and would stay visible. With a single object the same quad is hidden, shown again and
    // its animation restarted.
    if (IObject* shown = shownObject(stmp)) {
        if (IRenderComponent* render = renderOf(shown)) render->setHidden(true);
        if (cUvAnimComponent* animation = animationOf(shown)) animation->stopAnimation();
    }
    // An objectId of NONE isn't a valid start for stepping, so it counts as 0.
    const uint8_t current = stmp->objectId < stmp->nObjects ? stmp->objectId : 0;
    stmp->objectId = objectviewer::stepIndex(current, stmp->nObjects, direction);
    IObject* object = shownObject(stmp);
    if (IRenderComponent* render = renderOf(object)) render->setHidden(false);
    cUvAnimComponent* animation = animationOf(object);
    // May be 0 even when the component holds no animations; startStopAnimation then finds 0 >= 0
    // and returns without playing.
    stmp->activeAnimationId = animation ? 0 : NONE;
    const uint8_t n = animation ? animation->getNumAnimations() : 0;
    // Builds the wording of the message: 0 gives "no animation", 1 gives "1 animation" and 3 gives
    // "3 animations".
    const std::string count = n ? std::to_string(n) : "no";
    KLOG_MSG(MODULE_APPLICATION, method, "Object [%s] has %s animation%s.", object ? object->getObjectName() : "",
             count.c_str(), n > 1 ? "s" : "");
    // startStopAnimation is a toggle, so the flag is cleared first to make it start the new
    // object's animation. With the old object's flag still set it would stop it instead.
    stmp->isPlayingAnimation = false;
    startStopAnimation(stmp);
    fitWindow(stmp);
}

// Chooses another animation of the shown object and keeps the playing state: a running viewer
// plays the new animation, a stopped one shows its first frame. Nothing happens without
// animations.
void cObjectViewerScript::switchAnimation(cObjectViewerScriptNativeStruct* stmp, int32_t direction)
{
    static const char* method = "cObjectViewerScript::switchAnimation";
    cUvAnimComponent* animation = animationOf(shownObject(stmp));
    const uint8_t n = animation ? animation->getNumAnimations() : 0;
    if (n == 0) return;
    const uint8_t current = stmp->activeAnimationId < n ? stmp->activeAnimationId : 0;
    stmp->activeAnimationId = objectviewer::stepIndex(current, n, direction);
    const char* name = animation->getAnimationName(stmp->activeAnimationId);
    if (stmp->isPlayingAnimation) {
        animation->stopAnimation();
        animation->playAnimation(name, 1, 0);
        KLOG_MSG(MODULE_APPLICATION, method, "Animation started: %s", name ? name : "");
    } else {
        // Starting frames count over the whole frame list of the sprite, not within one animation,
        // so activeFrameId can be passed to setActiveFrame unchanged.
        stmp->activeFrameId = animation->getAnimationStartingFrame(stmp->activeAnimationId);
        animation->setActiveFrame(stmp->activeFrameId);
        KLOG_MSG(MODULE_APPLICATION, method, "Animation switched to: %s", name ? name : "");
    }
}

// Steps by single frames while stopped. During playback the first press only stops it and sets the
// frame kept in activeFrameId; stepping begins with the next press.
void cObjectViewerScript::switchAnimationFrame(cObjectViewerScriptNativeStruct* stmp, int32_t direction)
{
    cUvAnimComponent* animation = animationOf(shownObject(stmp));
    if (!animation || stmp->activeAnimationId >= animation->getNumAnimations()) return;
    if (stmp->isPlayingAnimation) {
        animation->stopAnimation();
        stmp->isPlayingAnimation = false;
    } else {
        // Start and length confine the step to the active animation. An animation over frames 4 to
        // 7, for example, has start 4 and length 4.
        const uint16_t start = animation->getAnimationStartingFrame(stmp->activeAnimationId);
        const uint16_t length = animation->getAnimationLength(stmp->activeAnimationId);
        stmp->activeFrameId = objectviewer::stepFrame(stmp->activeFrameId, start, length, direction);
    }
    animation->setActiveFrame(stmp->activeFrameId);
    KLOG_MSG(MODULE_APPLICATION, "cObjectViewerScript::switchAnimationFrame", "Active frame: %u",
             unsigned(stmp->activeFrameId));
}

// Toggles playback according to isPlayingAnimation. Stopping also goes back to the animation's
// first frame, so that later frame steps begin from a known place. The range test covers an id of
// NONE as well as a component with no animations.
void cObjectViewerScript::startStopAnimation(cObjectViewerScriptNativeStruct* stmp)
{
    static const char* method = "cObjectViewerScript::startStopAnimation";
    cUvAnimComponent* animation = animationOf(shownObject(stmp));
    if (!animation || stmp->activeAnimationId >= animation->getNumAnimations()) return;
    const char* name = animation->getAnimationName(stmp->activeAnimationId);
    if (stmp->isPlayingAnimation) {
        animation->stopAnimation();
        stmp->isPlayingAnimation = false;
        stmp->activeFrameId = animation->getAnimationStartingFrame(stmp->activeAnimationId);
        animation->setActiveFrame(stmp->activeFrameId);
        KLOG_MSG(MODULE_APPLICATION, method, "Animation stopped: %s", name ? name : "");
    } else {
        animation->playAnimation(name, 1, 0);
        stmp->isPlayingAnimation = true;
        KLOG_MSG(MODULE_APPLICATION, method, "Animation started: %s", name ? name : "");
    }
}

// Direction +1 and -1 come from the plus and minus keys, 0 from the reset key. When updateZoom
// reports no change, neither the message nor the window fit is repeated.
void cObjectViewerScript::updateCameraZoom(cObjectViewerScriptNativeStruct* stmp, int32_t direction)
{
    if (!objectviewer::updateZoom(stmp->cameraZoom, direction)) return;
    KLOG_MSG(MODULE_APPLICATION, "cObjectViewerScript::updateCameraZoom", "Zoom: %u%%",
             objectviewer::zoomPercent(stmp->cameraZoom));
    fitWindow(stmp);
}

// Index 0 is white, 1 gray and 2 black; the same value goes to all three color channels. A larger
// index is dropped before it can read past the tables.
void cObjectViewerScript::setClearColor(uint8_t index)
{
    static const uint8_t GREY[3] = {255, 128, 0};
    static const char* const MESSAGES[3] = {"Background color set to white.", "Background color set to gray.",
                                            "Background color set to black."};
    if (index > 2) return;
    if (auto* renderer = kernelService<IRender>(ClassID::RENDER))
        renderer->setClearColor(GREY[index], GREY[index], GREY[index]);
    KLOG_DBG(MODULE_APPLICATION, "cObjectViewerScript::setClearColor", DBG_1, "%s", MESSAGES[index]);
}

// Fits the window to the bounding box of the shown quad at the current zoom, then gives the camera
// that zoom. Without a geometry, or in mode none, only the camera's zoom is set.
void cObjectViewerScript::fitWindow(cObjectViewerScriptNativeStruct* stmp)
{
    IObject* object = shownObject(stmp);
    auto* render = renderOf(object);
    ILodData* lod = render ? render->getLodData() : nullptr;
    IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
    if (stmp->resizeMode != objectviewer::RESIZE_NONE && geometry) {
        // The box of a centered quad runs from minus half to plus half its size, so a sprite 64
        // wide gives 32 - (-32) = 64.
        Vector4 lo, hi;
        geometry->getMinMax(&lo, &hi);
        objectviewer::tWindowFit fit{};
        if (!objectviewer::fitWindow(hi.x - lo.x, hi.y - lo.y, stmp->cameraZoom,
                                     objectviewer::tResizeMode(stmp->resizeMode), stmp->prevWindowWidth,
                                     stmp->mainDisplayWidth, stmp->mainDisplayHeight, fit)) {
            // Grow-only and shrink-only keep the window, and its camera, as they are.
            if (stmp->resizeMode == objectviewer::RESIZE_GROW || stmp->resizeMode == objectviewer::RESIZE_SHRINK) return;
        } else {
            // Perspective, view and camera all receive the same size, so the picture isn't
            // stretched. prevWindowWidth is written only when a fit succeeds and serves as the
            // comparison for the next one.
            if (auto* renderer = kernelService<IRender>(ClassID::RENDER)) renderer->setFullscreen(false);
            stmp->prevWindowWidth = float(fit.width);
            if (stmp->perspective) stmp->perspective->setWindowSize(uint16_t(fit.width), uint16_t(fit.height));
            if (stmp->view) {
                stmp->view->setSize(uint16_t(fit.width), uint16_t(fit.height));
                stmp->view->setPosition(0, 0);
            }
            if (stmp->camera) stmp->camera->setSize(uint16_t(fit.width), uint16_t(fit.height));
        }
    }
    if (stmp->camera) stmp->camera->setZoom(stmp->cameraZoom);
}

// Builds the objects from the asset ini and its texture. Each failure returns with a message and
// leaves nObjects as it was, so it is called on an empty record: from init, or after
// destroyObjects.
void cObjectViewerScript::loadObjects(cObjectViewerScriptNativeStruct* stmp)
{
    static const char* method = "cObjectViewerScript::loadObjects";
    if (!stmp->assetName) return;
    KLOG_MSG(MODULE_APPLICATION, method, "Loading: %s", stmp->assetName);
    const std::string textureName = objectViewerTextureName(stmp->assetName);
    if (textureName.empty()) {
        KLOG_WRN(MODULE_APPLICATION, method, "Invalid file name: %s", stmp->assetName);
        return;
    }
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    // Opened only to learn whether the texture file exists, and closed at once. This comes before
    // the current texture is given up.
    IBinaryFile* probe = files ? files->openBinaryFile(textureName.c_str(), FILE_READ) : nullptr;
    if (probe) files->closeFile(probe);
    if (!probe) {
        KLOG_ERR(MODULE_APPLICATION, method, "Failed to open file: %s", textureName.c_str());
        return;
    }
    delete texture;
    texture = new cFileTexture(textureName.c_str());
    texture->preload();
    // The texture has to be loaded before the ini is read, because its size goes into reading the
    // sprites.
    const uint32_t textureWidth = texture->getWidth(), textureHeight = texture->getHeight();

    cConfigReader reader;
    if (!reader.load(stmp->assetName, false)) {
        KLOG_ERR(MODULE_APPLICATION, method, "Failed to open file: %s", stmp->assetName);
        return;
    }
    const std::vector<tObjectViewerSprite> sprites = readObjectViewerSprites(reader, textureWidth, textureHeight);
    // The trailing parentheses set every slot to null. The array is allocated once per load cycle
    // and freed by destroyObjects.
    if (!stmp->objects) stmp->objects = new IObject*[MAX_OBJECT_VIEWER_OBJECTS]();
    for (const tObjectViewerSprite& sprite : sprites) {
        IObject* object = createObject(stmp, sprite);
        if (!KCHECK(MODULE_APPLICATION, method, object != NULL) || !object) continue;
        if (!KCHECK(MODULE_APPLICATION, method, stmp->nObjects < 255)) break;
        // An odd size puts the quad's edges on whole units.
        if (ITransform* transform = object->getTransform())
            transform->setPosition(Vector4(float(sprite.width % 2) * 0.5f, float(sprite.height % 2) * 0.5f, 1.0f, 0.0f));
        // createObject leaves its object visible. The first one stays so and every later one is
        // hidden, so that a single sprite shows.
        if (stmp->nObjects > 0)
            if (IRenderComponent* render = renderOf(object)) render->setHidden(true);
        stmp->objects[stmp->nObjects++] = object;
    }
    if (stmp->nObjects == 0) {
        KLOG_MSG(MODULE_APPLICATION, method, "No objects found.");
        return;
    }
    KLOG_MSG(MODULE_APPLICATION, method, "%u object%s loaded.", unsigned(stmp->nObjects), stmp->nObjects > 1 ? "s" : "");
    // Set before the call so that switchObject finds a valid current object; the call then starts
    // its animation and fits the window.
    stmp->objectId = 0;
    switchObject(stmp, 0);
}

// Builds one quad with its material, render component and, where the sprite has several frames,
// its animation. Returns null when a kernel object can't be created. The texture must already be
// loaded, as the size of a frame is measured against it.
IObject* cObjectViewerScript::createObject(cObjectViewerScriptNativeStruct* stmp, const tObjectViewerSprite& sprite)
{
    static const char* method = "cObjectViewerScript::createObject";
    // The share of the texture that one frame covers: a frame 64 wide in a texture 256 wide gives
    // 0.25. A texture size of 0 gives 0 instead of a division by zero.
    const float du = texture->getWidth() ? float(sprite.width) / float(texture->getWidth()) : 0.0f;
    const float dv = texture->getHeight() ? float(sprite.height) / float(texture->getHeight()) : 0.0f;
    const float hw = std::abs(float(sprite.width) / 2.0f), hh = std::abs(float(sprite.height) / 2.0f);
    const float u = sprite.u, v = sprite.v;

    auto* geometry = new cObjectViewerGeometry();
    // The corners lie around the origin: 0 top right, 1 bottom right, 2 top left, 3 bottom left,
    // with y pointing up. A 64 by 32 sprite has its top right corner at (32, 16).
    geometry->addVertex(0, hw, hh);
    geometry->addVertex(1, hw, -hh);
    geometry->addVertex(2, -hw, hh);
    geometry->addVertex(3, -hw, -hh);
    // Both triangles run clockwise. The shared vertices 1 and 2 get the same texture coordinates
    // in each, so addUV has no reason to copy a vertex and the quad stays at four. v grows
    // downward in the picture: the top edge has v, the bottom edge v + dv.
    const struct {
        uint32_t vertex;
        float u, v;
    } corners[2][3] = {{{0, u + du, v}, {1, u + du, v + dv}, {2, u, v}},
                       {{3, u, v + dv}, {2, u, v}, {1, u + du, v + dv}}};
    for (const auto& triangle : corners) {
        const uint32_t t = geometry->addTriangle();
        for (uint32_t c = 0; c < 3; ++c) {
            // A local copy, because addUV takes the vertex by reference and may change it.
            uint32_t vertex = triangle[c].vertex;
            geometry->addVertexToTriangle(t, c, vertex);
            geometry->addUV(t, c, vertex, triangle[c].u, triangle[c].v);
        }
    }

    auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER);
    // Each object is created only if the one before it was, so a valid object at the end proves
    // that material, lod and render component exist too.
    auto* material = createKernelObject<IMaterial>(ClassID::MATERIAL);
    auto* lod = material ? createKernelObject<ILodData>(ClassID::LOD_DATA) : nullptr;
    auto* render = lod ? createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT) : nullptr;
    auto* object = render ? createKernelObject<IObject>(ClassID::OBJECT) : nullptr;
    if (!object) {
        KLOG_ERR(MODULE_APPLICATION, method, "Cannot make the object of %s", sprite.name.c_str());
        releaseKernelObject(render);
        releaseKernelObject(lod);
        releaseKernelObject(material);
        delete geometry;
        return nullptr;
    }
    material->setShader(shaders ? shaders->getShader("flat") : nullptr);
    // The material shares the script's texture with all other sprites; the script remains the one
    // to delete it, after the objects are gone.
    material->addTexture(texture, 0);
    lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
    render->setLodData(lod);
    object->setObjectName(sprite.name.c_str());
    object->setComponent(OBJECT_RENDER_COMPONENT, render);
    KASSERT(MODULE_APPLICATION, method, stmp->renderTarget != NULL);
    if (stmp->renderTarget) stmp->renderTarget->addRenderComponent(render);
    render->setHidden(false);

    // More than one frame is needed for movement, and the other two values are divisors below, so
    // zero must be kept out.
    if (sprite.frames > 1 && sprite.framesPerLine > 0 && sprite.fps > 0.0f) {
        if (auto* animation = createKernelObject<cUvAnimComponent>(ClassID::UV_ANIM_COMPONENT)) {
            // Frames lie in rows on the texture, and each is an offset from the first one. With 4
            // frames a line at 10 frames a second, frame 5 starts at 0.5 s and is moved by one du
            // and one dv.
            for (uint32_t i = 0; i < sprite.frames; ++i)
                animation->addFrame(float(i) / sprite.fps, float(i % sprite.framesPerLine) * du,
                                    float(i / sprite.framesPerLine) * dv);
            // Both ends of the range belong to the animation, hence the + 1: frames 4 to 7 make a
            // length of 4.
            for (const tObjectViewerAnimation& a : sprite.animations)
                animation->addAnimation(a.name.c_str(), a.firstFrame, uint16_t(a.lastFrame - a.firstFrame + 1));
            object->setComponent(OBJECT_UVANIM_COMPONENT, animation);
        }
    }
    if (auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH)) object->insert(graph, 1);
    return object;
}

// Frees all that loadObjects made and leaves the record empty, so that it can be called again or
// followed by a new load. Other state, such as the zoom and the key fields, isn't touched.
void cObjectViewerScript::destroyObjects(cObjectViewerScriptNativeStruct* stmp)
{
    auto* graph = kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
    auto* renderer = kernelService<IRender>(ClassID::RENDER);
    for (uint8_t i = 0; i < stmp->nObjects && stmp->objects; ++i) {
        IObject* object = stmp->objects[i];
        if (!object) continue;
        // The object leaves the dependency graph and the render target before it is released, so
        // neither keeps a pointer to it.
        if (graph) object->remove(graph);
        IRenderComponent* render = renderOf(object);
        ILodData* lod = render ? render->getLodData() : nullptr;
        if (render && stmp->renderTarget) stmp->renderTarget->removeRenderComponent(render);
        // Geometry and material are reached through the render component, which goes away with the
        // object, so the pointers must be fetched before the release.
        IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
        IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
        releaseKernelObject(object); // with its components
        releaseKernelObject(lod);
        // The renderer has to let go of its data for this geometry while the pointer is still
        // valid, so unbinding comes before the delete.
        if (renderer && geometry) renderer->unbindGeometry(geometry);
        delete geometry;
        releaseKernelObject(material);
        stmp->objects[i] = nullptr;
    }
    delete[] stmp->objects;
    stmp->objects = nullptr;
    stmp->nObjects = 0;
    stmp->objectId = NONE;
    // The texture goes last because the materials of all objects refer to it. Setting it to null
    // keeps the next loadObjects and the destructor from deleting it twice.
    if (texture) {
        if (renderer) renderer->unbindTexture(texture);
        delete texture;
        texture = nullptr;
    }
}
