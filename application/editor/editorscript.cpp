/*
 * Turns text messages, key codes and mouse events into edits of the level. The working state lives
 * in a record inside the script environment, not in the class, so nearly all methods receive it as
 * stmp. The environment is created first, its level filled in by the owner, and then init,
 * messages and steps, exit and destroyEnvironment follow in that order. An edit is an action that
 * is filled while the mouse or keys work and handed to the action queue, which makes it undoable.
 * After a message or a batch of keys, redraw brings graph lines, selection boxes and the panel up
 * to date.
 */
#include "application/editor/editorscript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "application/editor/editor.h"
#include "application/editor/editorcamera.h"
#include "application/editor/editorscriptinputcomponent.h"
#include "base/action.h"
#include "base/actionqueue.h"
#include "base/config/configreader.h"
#include "base/level/level.h"
#include "base/scene/selectionlist.h"
#include "implementation/base/iaction.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/igraph.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/irendercomponent.h"
#include "base/resource/materialmanager.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/script/iscriptsystem.h"
#include "implementation/window/iview.h"
#include "implementation/window/iwidgets.h"
#include "kernel/scheduler.h"
#include "kernel/win32/filedialog.h"
#include "kernel/win32/filemanager.h"
#include "render/objectpicker.h"

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292519943295f;
constexpr uint16_t MAX_PICKED = 10;
constexpr uint16_t MAX_RECTANGLE_PICKED = 5000;
constexpr const char* GRAPH_NODE_PREFIX = "graphNode.graph.";

// Indexed by the mode number, so the order must match the MODE_ values. The digits that handleKey
// passes to setEditorMode follow the same order, for example "2" for rotate.
const char* const MODE_NAMES[] = {"Select mode", "Move mode", "Rotate mode", "Scale mode", "Graph mode",
                                  "Quick transform mode"};
// The position in this list is the graph type: it is what setGraphType receives, what the digit
// keys produce and which row of COLOURS applies. The text itself goes into graph names such as
// "graph.water.0003", so changing an entry cuts existing graphs off from their colour.
const char* const GRAPH_TYPE_NAMES[cEditorScriptNativeStruct::NUM_GRAPH_TYPES] = {
    "default", "water", "swamp", "wall", "lake", "hill_orc", "hill_dark", "lava_dark", "lava_dark_background"};

// Finds the script's record by name in the environment. The callers treat null as "nothing to do",
// which lets them run on an environment that has no record.
cEditorScriptNativeStruct* recordOf(IScriptEnvironment* environment, const char* method)
{
    return environment ? environment->fieldAddress<cEditorScriptNativeStruct>(cEditorScript::RECORD_NAME, method)
                       : nullptr;
}

cSelectionList* selectionList()
{
    return kernelService<cSelectionList>(ClassID::SELECTION_LIST);
}

cActionQueue* actionQueue()
{
    return kernelService<cActionQueue>(ClassID::ACTION_QUEUE);
}

// The caller owns the new action until it passes it to push, dropAction or dropEdit. The result
// may be null and is tested before use.
IAction* newAction()
{
    return createKernelObject<IAction>(ClassID::ACTION);
}

// Takes the pointer by reference and clears it, so a field of the record cannot go on pointing at
// a released action. A null pointer is accepted.
void dropAction(IAction*& action)
{
    if (action) releaseKernelObject(action);
    action = nullptr;
}

// An edit in progress that is on the undo queue already (a nudge's move)
// belongs to the queue: it is only forgotten here.
void dropEdit(IAction*& action)
{
    cActionQueue* queue = kernelService<cActionQueue>(ClassID::ACTION_QUEUE);
    // A match sets action to null, which ends the loop and turns the dropAction below into a
    // no-op. An action that is not found on the queue still belongs to the record and is released.
    for (int32_t i = 0; queue && action && i < queue->getNActions(); ++i)
        if (queue->getAction(i) == action) action = nullptr;
    dropAction(action);
}

// Hands the action to the queue and clears the caller's pointer, so the next drag starts with a
// new action. Code that still has to fill the action after pushing keeps a second pointer. A null
// action is ignored, which lets the release handler push without knowing whether a drag took
// place.
void push(IAction*& action)
{
    if (!action) return;
    if (cActionQueue* queue = actionQueue())
        queue->push(action);
    else
        releaseKernelObject(action);
    action = nullptr;
}

// A level's instances carry their id in the user value. An object from elsewhere may hold
// something else there, so isPickable looks the id up again and compares the objects.
uint32_t idOf(IObject* object)
{
    return uint32_t(object->getUserValue());
}

Vector3 selectionCentre()
{
    Vector4 c(0.0f, 0.0f, 0.0f, 0.0f);
    if (cSelectionList* s = selectionList()) s->getCentre(&c);
    return Vector3(c.x, c.y, c.z);
}

const char* onOff(bool on)
{
    return on ? "enabled" : "disabled";
}

// A whole number of a text into 8 bits, as the toolbar sends it.
bool readByte(const char* text, uint8_t* out)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // strtol leaves end at the start when it finds no digits, which tells "abc" from "0". Text
    // after the number is ignored, so "3 x" reads as 3.
    if (end == text) return false;
    *out = uint8_t(v);
    return true;
}

// The view's size in pixels; 1 x 1 without a view, so that nothing divides by 0.
void viewSize(cEditorScriptNativeStruct* stmp, float* w, float* h)
{
    *w = 1.0f;
    *h = 1.0f;
    if (!stmp->view) return;
    uint16_t vw = 0, vh = 0;
    stmp->view->getSize(vw, vh);
    // Width and height are judged separately, so a view that is 640 wide and 0 high gives 640 x 1.
    if (vw) *w = float(vw);
    if (vh) *h = float(vh);
}

cWin32FileDialog* newDialog()
{
    return createKernelObject<cWin32FileDialog>(ClassID::FILE_DIALOG);
}

const char* rootDirectory()
{
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    const char* root = files ? files->getRootDirectory() : nullptr;
    return root ? root : ".";
}

} // namespace

// ---- native structs ----------------------------------------------------------

cEditorScriptNativeStructDescription::cEditorScriptNativeStructDescription()
{
// Describes the record member by member for the script environment, each with its type as text. A
// member changed in the struct has to be changed here too, or the description no longer fits the
// record.
#define M(field, type) NATIVE_STRUCT_MEMBER(cEditorScriptNativeStruct, field, type)
    M(level, "ILevel*");
    M(cursor, "ICursor*");
    M(camera, "cEditorCamera*");
    M(view, "IView*");
    M(renderTarget, "IRenderTarget*");
    M(selectAction, "IAction*");
    M(moveAction, "IAction*");
    M(rotateAction, "IAction*");
    M(scaleAction, "IAction*");
    M(graphLineGeometries, "ILineGeometry**");
    M(boundingBoxLineGeometry, "ILineGeometry*");
    M(selectorRectangleLineGeometry, "ILineGeometry*");
    M(selectedObjectsBackup, "IObject**");
    M(graphLineObjects, "IObject**");
    M(boundingBoxLineObject, "IObject*");
    M(selectorRectangleLineObject, "IObject*");
    M(mouseScreenPosX, "float");
    M(mouseScreenPosY, "float");
    M(scaleIncrement, "float");
    M(rotationIncrement, "float");
    M(graphLineGeometryWidth, "float");
    M(boundingBoxLingGeometryWidth, "float");
    M(selectorRectangleLineWidth, "float");
    M(actionStartX, "float");
    M(actionStartY, "float");
    M(startAngleZ, "float");
    M(selectionCenterAtStart, "float[3]");
    M(prevCameraTransform, "float[16]");
    M(prevZoom, "float");
    M(defaultCameraPos, "float[3]");
    M(defaultCameraZoom, "float");
    M(levelFileName, "char[MAX_PATH]");
    M(lastKmfPath, "char*");
    M(graphNames, "char**");
    M(objectNamesNotToSave, "char**");
    M(frozenInstanceIds, "uint32*");
    M(nGraphs, "uint32");
    M(nFrozenInstanceIds, "uint16");
    M(defaultNumOfFrozenInstances, "uint16");
    M(nSelectedObjectsBackup, "uint16");
    M(inputComponentIndex, "uint8");
    M(mode, "uint8");
    M(graphType, "uint8");
    M(prevMouseButtonState, "uint8");
    M(controlState, "uint8");
    M(cameraTransformMode, "uint8");
    M(showGraphArrows, "bool");
    M(actionEnabled, "bool");
    M(editorIsActive, "bool");
    M(useEditorMode2D, "bool");
    M(showBackground, "bool");
    M(autoSelectEnabled, "bool");
    M(collectivePivotEnabled, "bool");
    M(resolutionPreviewIsActive, "bool");
    M(keyCodes, "IScript::tArray");
    M(inputFieldPosition, "IInputField *[3]");
    M(inputFieldRotation, "IInputField *[3]");
    M(inputFieldScale, "IInputField *[3]");
    M(inputFieldInstanceName, "IInputField*");
    M(inputFieldGroupName, "IInputField*");
    M(inputFieldShapeDepth, "IInputField*");
    M(inputFieldShapeVertexWeight, "IInputField*");
#undef M
    // The compiler may leave a gap after the last member to round the struct up to its alignment;
    // this brings the described size up to the real one.
    addTailPadding(sizeof(cEditorScriptNativeStruct));
}

cEditorRightPanelScriptNativeStructDescription::cEditorRightPanelScriptNativeStructDescription()
{
    NATIVE_STRUCT_MEMBER(cEditorRightPanelScriptNativeStruct, lastMouseX, "float");
    NATIVE_STRUCT_MEMBER(cEditorRightPanelScriptNativeStruct, lastMouseY, "float");
    addTailPadding(sizeof(cEditorRightPanelScriptNativeStruct));
}

// ---- life cycle ----------------------------------------------------------------

cEditorScript::cEditorScript() : inputComponent(new cEditorScriptInputComponent()) {}

// init hands this component to the input service as a plain pointer, so exit has to unregister it
// before the script is destroyed.
cEditorScript::~cEditorScript()
{
    delete inputComponent;
}

IScriptEnvironment* cEditorScript::createEnvironment()
{
    auto* environment = createKernelObject<IScriptEnvironment>(ClassID::SCRIPT_ENVIRONMENT);
    if (!environment) return nullptr;
    // The parameter creates the record that recordOf looks up, so it has to be added before the
    // first lookup.
    environment->addParameter(SCRIPT_PARAMETER_NATIVE_STRUCT, RECORD_NAME);
    cEditorScriptNativeStruct* stmp = recordOf(environment, "cEditorScript::createEnvironment");
    if (!stmp) return environment;
    // Everything starts at zero: null pointers, no graphs, no pressed buttons. Later code relies
    // on it, for instance when freeSettings runs before the first settings are read.
    std::memset(static_cast<void*>(stmp), 0, sizeof(*stmp));
    stmp->keyCodes.data = std::calloc(KEY_CAPACITY, sizeof(uint16_t));
    stmp->keyCodes.capacity = KEY_CAPACITY;
    stmp->keyCodes.elementSize = sizeof(uint16_t);
    // The input component writes keys and modifier state straight into the record. It must lose
    // these addresses before the record goes, which destroyEnvironment sees to.
    inputComponent->setTargets(&stmp->keyCodes, &stmp->controlState);
    return environment;
}

void cEditorScript::destroyEnvironment(IScriptEnvironment* environment)
{
    if (cEditorScriptNativeStruct* stmp = recordOf(environment, "cEditorScript::destroyEnvironment")) {
        // The component is detached before the buffer is freed, so a key that arrives later has no
        // freed memory to land in.
        inputComponent->setTargets(nullptr, nullptr);
        std::free(stmp->keyCodes.data);
        stmp->keyCodes.data = nullptr;
        stmp->keyCodes.count = stmp->keyCodes.capacity = 0;
    }
    releaseKernelObject(environment);
}

// Needs the record's level, and expects the camera and render target to be filled in as well if
// they are to be used. Without a level it returns early, with no input registered and no line
// objects made.
void cEditorScript::init(IScriptEnvironment* environment)
{
    cEditorScriptNativeStruct* stmp = recordOf(environment, "cEditorScript::init");
    if (!stmp || !stmp->level) return;
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
        // The index is kept in 8 bits; exit sets it to 255 once the component is unregistered.
        stmp->inputComponentIndex = uint8_t(input->registerInputComponent(inputComponent, 1));
        input->setActiveInputComponent(1, stmp->inputComponentIndex);
    }
    // Read before the rest because the 2D switch and the line widths used further down come from
    // these settings.
    readSettings(stmp, SETTINGS_FILE);
    if (stmp->useEditorMode2D) {
        // Flat layers that stand apart in z, seen from either side: ordered by
        // z, no face culled.
        if (stmp->renderTarget) stmp->renderTarget->setSortMode(IRenderTarget::SORT_BY_Z);
        if (auto* render = kernelService<IRender>(ClassID::RENDER)) render->setCullingEnabled(false);
    }
    stmp->level->loadObject(BOX_FILE_NAME);
    // These fields are set again here, although the record started zeroed, so that init gives the
    // same start if it follows an earlier exit on the same record.
    stmp->mode = MODE_QUICK_TRANSFORM;
    stmp->selectAction = stmp->moveAction = stmp->rotateAction = stmp->scaleAction = nullptr;
    stmp->actionEnabled = false;
    stmp->showBackground = true;
    stmp->cameraTransformMode = CAMERA_NONE;
    if (stmp->camera) {
        // The camera's place and zoom at this moment are what resetCamera goes back to, so any
        // framing of the level has to happen before init.
        const Vector3 p = stmp->camera->getPosition();
        stmp->defaultCameraPos[0] = p.x;
        stmp->defaultCameraPos[1] = p.y;
        stmp->defaultCameraPos[2] = p.z;
        stmp->defaultCameraZoom = stmp->camera->getZoom();
    }
    stmp->autoSelectEnabled = true;
    stmp->collectivePivotEnabled = true;
    // The selection box and the rubber band each get one line object that lives until exit.
    // Drawing clears and refills its geometry instead of making new objects.
    createLineObject(stmp, stmp->boundingBoxLingGeometryWidth, &stmp->boundingBoxLineObject,
                     &stmp->boundingBoxLineGeometry);
    createLineObject(stmp, stmp->selectorRectangleLineWidth, &stmp->selectorRectangleLineObject,
                     &stmp->selectorRectangleLineGeometry);
}

// Builds a drawable out of line geometry, level-of-detail data and a render component, held by one
// object, and registers it with the render target. *object and *geometry are written on success
// alone, so the caller sets them to null beforehand. releaseLineObject is the counterpart.
void cEditorScript::createLineObject(cEditorScriptNativeStruct* stmp, float width, IObject** object,
                                     ILineGeometry** geometry)
{
    auto* lines = createKernelObject<ILineGeometry>(ClassID::LINE_GEOMETRY);
    // Each step runs only if the one before it succeeded, so testing the last pointer covers the
    // whole chain. On failure the parts are given back in the reverse order of their making.
    auto* holder = lines ? createKernelObject<IObject>(ClassID::OBJECT) : nullptr;
    auto* lod = holder ? createKernelObject<ILodData>(ClassID::LOD_DATA) : nullptr;
    auto* render = lod ? createKernelObject<IRenderComponent>(ClassID::RENDER_COMPONENT) : nullptr;
    if (!render) {
        KLOG_ERR(MODULE_APPLICATION, "cEditorScript::init", "Cannot make the editor's lines");
        releaseKernelObject(lod);
        releaseKernelObject(holder);
        releaseKernelObject(lines);
        return;
    }
    lines->setLineWidth(width);
    lines->setLineNormal(Vector4(0.0f, 0.0f, 1.0f, 0.0f));
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    // The material taken here is given back by releaseLineObject, which fetches it from the
    // level-of-detail data again. Whoever changes the material of such an object has to keep that
    // pairing.
    IMaterial* material = materials ? materials->getMaterial("editorLine", LOD_KEY_DEFAULT) : nullptr;
    lod->setLevel(LOD_KEY_DEFAULT, lines, material);
    render->setLodData(lod);
    render->setColor(1.0f, 0.8f, 0.0f, 1.0f);
    holder->setComponent(OBJECT_RENDER_COMPONENT, render);
    if (stmp->renderTarget) stmp->renderTarget->addRenderComponent(render);
    *object = holder;
    *geometry = lines;
}

// Accepts pointers that are already null, as after a failed createLineObject, and leaves both
// null, so a second call does nothing.
void cEditorScript::releaseLineObject(cEditorScriptNativeStruct* stmp, IObject** object, ILineGeometry** geometry)
{
    if (*object) {
        // The render component, its level-of-detail data and the material are reached through the
        // object, so they are collected before the object is released.
        auto* render = dynamic_cast<IRenderComponent*>((*object)->getComponent(OBJECT_RENDER_COMPONENT));
        ILodData* lod = render ? render->getLodData() : nullptr;
        IMaterial* material = lod ? lod->getMaterial(LOD_KEY_DEFAULT) : nullptr;
        // The render target lets go of the component before the object is released, so that no
        // later frame draws a component that is gone.
        if (render && stmp->renderTarget) stmp->renderTarget->removeRenderComponent(render);
        releaseKernelObject(*object);
        releaseKernelObject(lod);
        if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); material && materials)
            materials->releaseMaterial(material);
    }
    if (*geometry) {
        // The renderer may still have this geometry bound from the last drawing, so the binding is
        // taken away before the geometry is released.
        if (auto* renderer = kernelService<IRender>(ClassID::RENDER)) renderer->unbindGeometry(*geometry);
        releaseKernelObject(*geometry);
    }
    *object = nullptr;
    *geometry = nullptr;
}

// The input component fills the key list between steps; this is where the list is worked off.
void cEditorScript::step(IScriptEnvironment* environment)
{
    if (cEditorScriptNativeStruct* stmp = recordOf(environment, "cEditorScript::step")) stepKeys(stmp);
}

// Undoes what init and the editing built up, but keeps the record and its key buffer, which
// destroyEnvironment frees. Line objects are released here while the render target, the renderer
// and the material manager can still be reached.
void cEditorScript::exit(IScriptEnvironment* environment)
{
    cEditorScriptNativeStruct* stmp = recordOf(environment, "cEditorScript::exit");
    if (!stmp) return;
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->unregisterInputComponent(inputComponent, 1);
    stmp->inputComponentIndex = 255;
    freeSettings(stmp);
    std::free(stmp->selectedObjectsBackup);
    stmp->selectedObjectsBackup = nullptr;
    stmp->nSelectedObjectsBackup = 0;
    std::free(stmp->lastKmfPath);
    stmp->lastKmfPath = nullptr;
    // A move made by the arrow keys is on the undo queue while moveAction still points at it.
    // dropEdit tells such an action from an unfinished one, so the queue's action is not released
    // here.
    dropEdit(stmp->selectAction);
    dropEdit(stmp->moveAction);
    dropEdit(stmp->rotateAction);
    dropEdit(stmp->scaleAction);
    releaseLineObject(stmp, &stmp->boundingBoxLineObject, &stmp->boundingBoxLineGeometry);
    releaseLineObject(stmp, &stmp->selectorRectangleLineObject, &stmp->selectorRectangleLineGeometry);
    while (stmp->nGraphs) removeGraphGeometry(stmp, 0);
}

// ---- settings ------------------------------------------------------------------

void cEditorScript::readSettings(cEditorScriptNativeStruct* stmp, const char* fileName)
{
    // Frees the earlier settings first, so the method may run again on the same record without
    // leaking them.
    freeSettings(stmp);
    cConfigReader reader;
    // A missing file leaves every key at its default.
    reader.load(fileName, false);
    char key[64];
    const int32_t nFrozen = std::max(0, reader.getInt("nFrozenObjects", 0));
    // The count is held between 0 and 65535 because the fields have 16 bits. The default count
    // remembers how many entries come from the settings; unFreezeAll passes it on, and freezing by
    // the user changes the other count.
    stmp->nFrozenInstanceIds = stmp->defaultNumOfFrozenInstances = uint16_t(std::min(nFrozen, 65535));
    if (stmp->nFrozenInstanceIds) {
        stmp->frozenInstanceIds = static_cast<uint32_t*>(std::calloc(stmp->nFrozenInstanceIds, sizeof(uint32_t)));
        for (uint16_t u = 0; u < stmp->nFrozenInstanceIds; ++u) {
            std::snprintf(key, sizeof(key), "frozenObject_%u", unsigned(u));
            char* name = reader.getString(key, "");
            IObject* object = stmp->level && name && *name ? stmp->level->getInstanceByName(name) : nullptr;
            // A name that the level does not have still takes up its slot, with NO_INSTANCE in it.
            // The array thus stays as long as the count says, and entry u belongs to the key with
            // the number u.
            stmp->frozenInstanceIds[u] = object ? idOf(object) : cAction::NO_INSTANCE;
            // The reader's strings come from new[], so they are deleted here and anything that has
            // to last is copied first.
            delete[] name;
        }
    }
    const int32_t nNotToSave = std::max(0, reader.getInt("nObjectNamesNotToSave", 0));
    // The extra zeroed slot ends the list: two names take three slots, the third being null.
    // freeSettings and the level's save routine get no count and depend on this end mark.
    stmp->objectNamesNotToSave = static_cast<char**>(std::calloc(size_t(nNotToSave) + 1, sizeof(char*)));
    for (int32_t u = 0; u < nNotToSave; ++u) {
        std::snprintf(key, sizeof(key), "objectNameNotToSave_%u", unsigned(u));
        char* name = reader.getString(key, "");
        // A missing key becomes an empty string and not null, since a null in the middle would end
        // the list early and hide the names behind it.
        stmp->objectNamesNotToSave[u] = duplicateString(name ? name : "");
        delete[] name;
    }
    stmp->useEditorMode2D = reader.getInt("useEditorMode2D", 0) == 1;
    stmp->graphLineGeometryWidth = reader.getFloat("graphLineGeometryWidth", 1.0f);
    stmp->boundingBoxLingGeometryWidth = reader.getFloat("boundingBoxLingGeometryWidth", 1.0f);
    stmp->showGraphArrows = reader.getInt("showGraphArrows", 1) == 1;
    stmp->scaleIncrement = reader.getFloat("scaleIncrement", 0.1f);
    // The file holds degrees and the actions work in radians: the default of 15 becomes about
    // 0.2618.
    stmp->rotationIncrement = reader.getFloat("rotationIncrement", 15.0f) * DEGREES_TO_RADIANS;
    stmp->selectorRectangleLineWidth = reader.getFloat("selectorRectangleLineWidth", 1.0f);
}

void cEditorScript::freeSettings(cEditorScriptNativeStruct* stmp)
{
    // The id array is freed with std::free. The freeze actions are given the address of this
    // pointer, so an array put in its place has to come from the same allocator.
    std::free(stmp->frozenInstanceIds);
    stmp->frozenInstanceIds = nullptr;
    stmp->nFrozenInstanceIds = stmp->defaultNumOfFrozenInstances = 0;
    if (stmp->objectNamesNotToSave) {
        // Walks to the null end mark. The strings are deleted with delete[] and the list itself
        // with std::free, matching the way readSettings made them.
        for (char** n = stmp->objectNamesNotToSave; *n; ++n) delete[] *n;
        std::free(stmp->objectNamesNotToSave);
    }
    stmp->objectNamesNotToSave = nullptr;
}

// ---- messages --------------------------------------------------------------------

int32_t cEditorScript::callFunction(IScriptEnvironment* environment, const char* function, const char* text)
{
    cEditorScriptNativeStruct* stmp = recordOf(environment, "cEditorScript::callFunction");
    if (!stmp || !function) return 0;
    // The answer tells the sender what became of the message: 0 for an unknown name, 1 for one
    // that was handled or does not apply now, and -1 for one that was refused or failed.
    const int32_t answer = handleMessage(stmp, function, text);
    // Mouse-over messages only store the pointer's place, so the work of rebuilding graph lines,
    // boxes and panel fields is saved for them.
    if (std::strcmp(function, "onMouseOver") != 0) redraw(stmp);
    return answer;
}

// Keys come through here as well as outside messages. Those from the keys skip callFunction, and
// stepKeys redraws once after the whole batch. A branch without a return of its own ends in the 1
// at the bottom.
int32_t cEditorScript::handleMessage(cEditorScriptNativeStruct* stmp, const char* function, const char* text)
{
    static const char* method = "cEditorScript::callFunction";
    auto is = [function](const char* name) { return std::strcmp(function, name) == 0; };
    const bool textTrue = text && std::strcmp(text, "true") == 0;
    if (is("deleteKmf")) {
        deleteKmf(stmp);
    } else if (is("displayHelp")) {
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::displayHelp", DBG_0, "%s", helpText());
    } else if (is("duplicateInstance")) {
        duplicateInstance(stmp, text);
    } else if (is("freezeSelectedObjects")) {
        freezeSelectedObjects(stmp);
    } else if (is("insertKmf")) {
        return insertKmf(stmp, text);
    } else if (is("newLevel")) {
        KLOG_WRN(MODULE_APPLICATION, "cEditorScript::newLevel", "TODO: implement NewLevel feature");
    } else if (is("objectInstanceNameChanged")) {
        if (!stmp->editorIsActive || !stmp->inputFieldInstanceName) return 1;
        cSelectionList* selection = selectionList();
        char* typed = stmp->inputFieldInstanceName->getText();
        // The name changes only if exactly one object is selected, the text is not empty and no
        // instance of the level has that name yet. Graph nodes and the settings find objects by
        // name, so names have to stay unique.
        if (selection && selection->getCount() == 1 && typed && *typed && stmp->level &&
            !stmp->level->getInstanceByName(typed))
            if (IObject* object = selection->getSelected(0)) object->setObjectName(typed);
    } else if (is("objectGroupChanged")) {
    } else if (is("objectPositionChanged")) {
        return objectPositionChanged(stmp, text);
    } else if (is("objectRotationChanged")) {
        return objectRotationChanged(stmp, text);
    } else if (is("objectScaleChanged")) {
        return objectScaleChanged(stmp, text);
    } else if (is("shapeDepthChanged")) {
        shapeDepthChanged(stmp);
    } else if (is("shapeVertexWeightChanged")) {
        shapeVertexWeightChanged(stmp);
    } else if (is("onMouseClick") || is("onMouseMove")) {
        float x = 0.0f, y = 0.0f;
        int buttons = 0;
        // A text such as "x=12.5; y=40; buttonState=1;" fills all three values. The message is
        // parsed and checked even in play mode, where it then has no effect.
        const int result = text ? std::sscanf(text, "x=%f; y=%f; buttonState=%d;", &x, &y, &buttons) : 0;
        KASSERT(MODULE_APPLICATION, method, result == 3);
        if (!stmp->editorIsActive) return 1;
        if (is("onMouseClick"))
            onMouseClick(stmp, x, y, uint8_t(buttons));
        else
            onMouseMove(stmp, x, y, uint8_t(buttons));
    } else if (is("onMouseOver")) {
        if (!stmp->editorIsActive) return 1;
        float x = 0.0f, y = 0.0f;
        const int result = text ? std::sscanf(text, "x=%f; y=%f", &x, &y) : 0;
        KASSERT(MODULE_APPLICATION, method, result == 2);
        storeMouse(stmp, x, y);
    } else if (is("onMouseRelease")) {
        int buttons = 0;
        // The asterisks make sscanf read the coordinates without storing them, and such fields are
        // not counted, hence the expected result of 1.
        const int result = text ? std::sscanf(text, "x=%*f; y=%*f; buttonState=%d;", &buttons) : 0;
        KASSERT(MODULE_APPLICATION, method, result == 1);
        if (!stmp->editorIsActive) return 1;
        onMouseRelease(stmp, uint8_t(buttons));
    } else if (is("openLevelCB")) {
        cEditor::scheduleOpenLevel();
    } else if (is("pauseUnpauseGame")) {
        if (stmp->editorIsActive)
            cEditor::unpauseGame();
        else
            cEditor::pauseGame();
    } else if (is("redo")) {
        // A held button can mean a half-finished drag. Undoing beneath it would change the objects
        // the open action is working on, so the request is refused.
        if (stmp->prevMouseButtonState != 0) return -1;
        redo(stmp);
    } else if (is("removeGraphLinks")) {
        if (stmp->mode != MODE_GRAPH) return 1;
        removeGraphLinks(stmp);
    } else if (is("resetCamera")) {
        if (stmp->actionEnabled) return -1;
        resetCamera(stmp);
    } else if (is("showHidePspResolutionPreview")) {
        if (stmp->actionEnabled) return -1;
        if (stmp->camera) stmp->camera->setZoom(1.0f);
        // The flag tells which size is showing now, so the other one is chosen: 480 x 272 when the
        // preview is off, 1280 x 800 when it is on. The zoom went to 1 before, so that one unit is
        // one pixel in the new size.
        if (stmp->view)
            stmp->view->setSize(stmp->resolutionPreviewIsActive ? 1280 : 480, stmp->resolutionPreviewIsActive ? 800 : 272);
        stmp->resolutionPreviewIsActive = !stmp->resolutionPreviewIsActive;
    } else if (is("resetGame")) {
        cEditor::resetGame();
    } else if (is("resetTransform")) {
        resetTransform(stmp);
    } else if (is("flipObjects")) {
        if (stmp->actionEnabled) return -1;
        flipObjects(stmp);
    } else if (is("saveLevel")) {
        saveLevel(stmp);
    } else if (is("saveLevelAs")) {
        saveLevelAs(stmp);
    } else if (is("saveRenderTarget")) {
        saveRenderTarget(stmp);
    } else if (is("setEditorMode")) {
        return setEditorMode(stmp, text);
    } else if (is("setGraphType")) {
        uint8_t type = 0;
        // The number is checked before the mode, so a bad type answers -1 in any mode, while a
        // good one outside graph mode is ignored with 1.
        if (!readByte(text, &type) || type >= cEditorScriptNativeStruct::NUM_GRAPH_TYPES) return -1;
        if (stmp->mode != MODE_GRAPH) return 1;
        stmp->graphType = type;
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::setGraphType", DBG_0, "Graph type: %s", GRAPH_TYPE_NAMES[type]);
    } else if (is("showGraphs")) {
    } else if (is("showBoundingBox")) {
        if (stmp->level && stmp->boundingBoxLineObject) {
            if (textTrue)
                stmp->level->showObject(stmp->boundingBoxLineObject, 0);
            else
                stmp->level->hideObject(stmp->boundingBoxLineObject, 0);
        }
    } else if (is("showHideBackground")) {
        stmp->showBackground = !stmp->showBackground;
        // The background belongs to the level's own script, so the switch is passed on to it. For
        // a level without a script only the flag changes.
        if (auto* level = dynamic_cast<cLevel*>(stmp->level); level && level->getLevelScript())
            if (auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM))
                scripts->callFunction(level->getLevelScript(), "setBackgroundVisible",
                                      stmp->showBackground ? "true" : "false");
    } else if (is("showHideGraphLinkTypes")) {
        stmp->showGraphArrows = !stmp->showGraphArrows;
    } else if (is("switchQickTransformSelectionState")) {
        stmp->autoSelectEnabled = !stmp->autoSelectEnabled;
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::switchQickTransformSelectionState", DBG_0,
                 "Selection during quick transform is %s.", onOff(stmp->autoSelectEnabled));
    } else if (is("undo")) {
        if (stmp->prevMouseButtonState != 0) return -1;
        undo(stmp);
    } else if (is("unFreezeAll")) {
        unFreezeAll(stmp);
    } else if (is("updateUI")) {
        updateUI(stmp);
    } else if (is("saveMap")) {
        return saveMap(stmp, text) ? 1 : -1;
    } else {
        return 0;
    }
    return 1;
}

int32_t cEditorScript::setEditorMode(cEditorScriptNativeStruct* stmp, const char* text)
{
    uint8_t mode = 0;
    // Numbers above the last mode are refused here, which is what keeps the lookup in MODE_NAMES
    // within its bounds.
    if (!readByte(text, &mode) || mode > MODE_QUICK_TRANSFORM) return -1;
    if (mode == stmp->mode) return 1;
    stmp->mode = mode;
    if (mode == MODE_GRAPH)
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::setEditorMode", DBG_0, "Graph mode (Graph type: %s)",
                 GRAPH_TYPE_NAMES[stmp->graphType % cEditorScriptNativeStruct::NUM_GRAPH_TYPES]);
    else
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::setEditorMode", DBG_0, "%s", MODE_NAMES[mode]);
    return 1;
}

void cEditorScript::undo(cEditorScriptNativeStruct* stmp)
{
    if (cActionQueue* queue = actionQueue()) queue->undo();
    // An arrow-key move may still be open for more steps. Forgetting it keeps the next arrow key
    // from adding to an action that has just been undone; the queue owns it, so it is not
    // released.
    stmp->moveAction = nullptr;
    refreshGraphs(stmp);
}

void cEditorScript::redo(cEditorScriptNativeStruct* stmp)
{
    if (cActionQueue* queue = actionQueue()) queue->redo();
    // As in undo, the next arrow key has to start an action of its own and not continue one from
    // the queue's history.
    stmp->moveAction = nullptr;
    refreshGraphs(stmp);
}

// ---- keys --------------------------------------------------------------------------

void cEditorScript::stepKeys(cEditorScriptNativeStruct* stmp)
{
    // Modifier keys are looked at now and not when the key was pressed, since the input component
    // keeps controlState as the present state for the whole batch.
    const auto* codes = static_cast<const uint16_t*>(stmp->keyCodes.data);
    for (uint32_t i = 0; codes && i < stmp->keyCodes.count; ++i) handleKey(stmp, codes[i]);
    if (stmp->keyCodes.count) redraw(stmp);
    // Setting the count back empties the list; the buffer stays for the next keys.
    stmp->keyCodes.count = 0;
}

void cEditorScript::handleKey(cEditorScriptNativeStruct* stmp, uint16_t code)
{
    // controlState is a set of bits: 1 for Ctrl, 4 for Shift, 5 for both. Bit 2 marks the camera
    // gestures of the mouse, and no key is served while it is set. A combination without a case
    // here does nothing, so a plain shortcut cannot fire while a modifier is held.
    switch (stmp->controlState) {
    case 1: // Ctrl
        switch (code) {
        case KEY_E: handleMessage(stmp, "saveRenderTarget", nullptr); break;
        case KEY_Y:
            if (stmp->prevMouseButtonState == 0) redo(stmp);
            break;
        case KEY_S: handleMessage(stmp, "saveLevel", nullptr); break;
        case KEY_D: handleMessage(stmp, "duplicateInstance", nullptr); break;
        case KEY_L: handleMessage(stmp, "showHideGraphLinkTypes", nullptr); break;
        case KEY_Z:
            if (stmp->prevMouseButtonState == 0) undo(stmp);
            break;
        case KEY_B: handleMessage(stmp, "showHideBackground", nullptr); break;
        case KEY_N: handleMessage(stmp, "newLevel", nullptr); break;
        default: break;
        }
        return;
    case 5: // Ctrl and Shift
        if (code == KEY_S) handleMessage(stmp, "saveLevelAs", nullptr);
        return;
    case 4: // Shift
        if (code == KEY_F) handleMessage(stmp, "unFreezeAll", nullptr);
        return;
    case 0: break;
    default: return;
    }
    char digit[4];
    switch (code) {
    case KEY_ESCAPE:
    case KEY_BACK: cancelAction(stmp); break;
    case KEY_1:
    case KEY_2:
    case KEY_3:
    case KEY_4:
    case KEY_5:
    case KEY_6:
    case KEY_7:
    case KEY_8:
    case KEY_9:
        // The digit keys must have consecutive codes, as the type is the distance from KEY_1: key
        // 4 gives "3", which is "wall". setGraphType then ignores it outside graph mode.
        std::snprintf(digit, sizeof(digit), "%u", unsigned(code - KEY_1));
        handleMessage(stmp, "setGraphType", digit);
        break;
    // The digits are mode numbers in the order of MODE_NAMES: Q asks for 5, quick transform, and V
    // for 0, select.
    case KEY_Q: setEditorMode(stmp, "5"); break;
    case KEY_W: setEditorMode(stmp, "1"); break;
    case KEY_E: setEditorMode(stmp, "3"); break;
    case KEY_R: setEditorMode(stmp, "2"); break;
    case KEY_G: setEditorMode(stmp, "4"); break;
    case KEY_V: setEditorMode(stmp, "0"); break;
    case KEY_U:
        if (stmp->mode == MODE_GRAPH) handleMessage(stmp, "removeGraphLinks", nullptr);
        break;
    case KEY_I:
    case KEY_INSERT: handleMessage(stmp, "insertKmf", nullptr); break;
    case KEY_P:
        // The pivot may not change in the middle of a drag, because rotating and scaling read it
        // again on each mouse move.
        if (!stmp->actionEnabled) {
            stmp->collectivePivotEnabled = !stmp->collectivePivotEnabled;
            KLOG_DBG(MODULE_APPLICATION, "cEditorScript::toggleCollectivePivot", DBG_0, "Collective pivot is %s.",
                     onOff(stmp->collectivePivotEnabled));
        }
        break;
    case KEY_F: handleMessage(stmp, "freezeSelectedObjects", nullptr); break;
    case KEY_H: handleMessage(stmp, "displayHelp", nullptr); break;
    case KEY_L: linkObjects(stmp); break;
    case KEY_X:
        if (!stmp->actionEnabled) handleMessage(stmp, "flipObjects", nullptr);
        break;
    case KEY_N: handleMessage(stmp, "switchQickTransformSelectionState", nullptr); break;
    case KEY_MULTIPLY:
        if (!stmp->actionEnabled) handleMessage(stmp, "resetCamera", nullptr);
        break;
    case KEY_F11:
        if (!stmp->actionEnabled) handleMessage(stmp, "showHidePspResolutionPreview", nullptr);
        break;
    case KEY_SUBTRACT: stepVertexWeight(stmp, false); break;
    case KEY_ADD: stepVertexWeight(stmp, true); break;
    case KEY_DIVIDE: handleMessage(stmp, "resetTransform", nullptr); break;
    case KEY_UPARROW: nudge(stmp, 0.0f, 1.0f); break;
    case KEY_DOWNARROW: nudge(stmp, 0.0f, -1.0f); break;
    case KEY_LEFTARROW: nudge(stmp, -1.0f, 0.0f); break;
    case KEY_RIGHTARROW: nudge(stmp, 1.0f, 0.0f); break;
    case KEY_DELETE: handleMessage(stmp, "deleteKmf", nullptr); break;
    default: break;
    }
}

// Moves the selection by one unit for an arrow key. A run of presses shares one action, so a
// single undo takes back the whole run. The run ends when moveAction is cleared, which a mouse
// press, undo and redo do.
void cEditorScript::nudge(cEditorScriptNativeStruct* stmp, float dx, float dy)
{
    if (stmp->actionEnabled) return;
    if (stmp->mode != MODE_SELECT && stmp->mode != MODE_MOVE && stmp->mode != MODE_QUICK_TRANSFORM) return;
    cSelectionList* selection = selectionList();
    if (!selection) return;
    Vector3 centre = selectionCentre();
    if (!stmp->moveAction) {
        stmp->moveAction = newAction();
        if (!stmp->moveAction) return;
        // The action goes on the queue at the first press, since no button release will come to
        // finish it. moveAction keeps pointing at it although the queue is now the owner, which is
        // why cancelAction and dropEdit look for it there.
        if (cActionQueue* queue = actionQueue()) queue->push(stmp->moveAction);
        stmp->moveAction->move(selection, stmp->level, centre, cAction::MOVE_ALL_AXES);
    } else {
        stmp->moveAction->move(selection, stmp->level, centre, cAction::MOVE_ALL_AXES);
    }
    // Rounding puts the centre on whole units: from 10.3 the right arrow gives round(11.3) = 11
    // and the left one round(9.3) = 9. An axis that the key does not move keeps its fraction.
    if (dx != 0.0f) centre.x = std::round(centre.x + dx);
    if (dy != 0.0f) centre.y = std::round(centre.y + dy);
    stmp->moveAction->move(selection, stmp->level, centre, cAction::MOVE_ALL_AXES);
    refreshGraphs(stmp);
}

// Takes back the edit in progress for Esc, Backspace or left and right pressed together. The mode
// decides which action that is; in quick transform mode it is the first one open in the order
// select, move, rotate, scale.
void cEditorScript::cancelAction(cEditorScriptNativeStruct* stmp)
{
    IAction** edit = nullptr;
    switch (stmp->mode) {
    case MODE_SELECT: edit = &stmp->selectAction; break;
    case MODE_MOVE: edit = &stmp->moveAction; break;
    case MODE_ROTATE: edit = &stmp->rotateAction; break;
    case MODE_SCALE: edit = &stmp->scaleAction; break;
    case MODE_QUICK_TRANSFORM:
        for (IAction** a : {&stmp->selectAction, &stmp->moveAction, &stmp->rotateAction, &stmp->scaleAction})
            if (*a) {
                edit = a;
                break;
            }
        break;
    default: break;
    }
    if (!edit || !*edit) return;
    // A nudge's action is on the queue already: the queue undoes it, and
    // drops it with the next push.
    cActionQueue* queue = actionQueue();
    // Only the action on top of the queue counts as queued, because undo works on the top. An
    // empty queue has a top below 0 and is not asked for an action.
    const bool queued = queue && queue->getTop() >= 0 && queue->getAction(queue->getTop()) == *edit;
    if (stmp->selectorRectangleLineGeometry) stmp->selectorRectangleLineGeometry->clear();
    if (queued) {
        queue->undo();
        *edit = nullptr;
    } else {
        (*edit)->undo();
        // An edit that was not queued has no other owner, so it is undone directly and then
        // released.
        dropAction(*edit);
    }
    // Mouse moves no longer change the objects, even with the button still down, until the next
    // press starts something.
    stmp->actionEnabled = false;
}

// ---- mouse -------------------------------------------------------------------------

void cEditorScript::storeMouse(cEditorScriptNativeStruct* stmp, float x, float y)
{
    float w, h;
    viewSize(stmp, &w, &h);
    // Stored as fractions of the view: x = 320 in a 1280 wide view gives 0.25. The picker and
    // screenToWorld take this form, so it does not depend on the view's size.
    stmp->mouseScreenPosX = x / w;
    stmp->mouseScreenPosY = y / h;
}

Vector4 cEditorScript::mouseWorldPosition(cEditorScriptNativeStruct* stmp)
{
    // screenToWorld converts the point in place. Without a render target the fractions themselves
    // come back.
    Vector4 p(stmp->mouseScreenPosX, stmp->mouseScreenPosY, 0.0f, 1.0f);
    if (stmp->renderTarget) stmp->renderTarget->screenToWorld(&p);
    return p;
}

bool cEditorScript::isPickable(cEditorScriptNativeStruct* stmp, IObject* candidate)
{
    if (!candidate || !stmp->level) return false;
    const uint32_t id = idOf(candidate);
    // The lookup by id must return the very same object. This sorts out objects that are drawn but
    // are not instances of the level, such as the editor's own lines.
    if (stmp->level->getInstanceById(id) != candidate) return false;
    for (uint16_t i = 0; i < stmp->nFrozenInstanceIds; ++i)
        if (stmp->frozenInstanceIds && stmp->frozenInstanceIds[i] == id) return false;
    // In graph mode just the node boxes can be hit, so an object lying over a node does not get in
    // the way.
    if (stmp->mode == MODE_GRAPH) {
        const char* name = candidate->getObjectName();
        return name && std::strncmp(name, GRAPH_NODE_PREFIX, std::strlen(GRAPH_NODE_PREFIX)) == 0;
    }
    return true;
}

IObject* cEditorScript::pickObject(cEditorScriptNativeStruct* stmp)
{
    cObjectPicker* picker = stmp->renderTarget ? stmp->renderTarget->getObjectPicker() : nullptr;
    if (!picker) return nullptr;
    IObject* found[MAX_PICKED] = {};
    const Vector4 at(stmp->mouseScreenPosX, stmp->mouseScreenPosY, 0.0f, 1.0f);
    // The picker reports up to MAX_PICKED objects under the mouse. The first that may be picked
    // wins, so a frozen object does not block the one behind it.
    const uint16_t n = picker->select(&at, found, MAX_PICKED);
    for (uint16_t i = 0; i < n && i < MAX_PICKED; ++i)
        if (isPickable(stmp, found[i])) return found[i];
    return nullptr;
}

// Remembers the selection and the mouse position at the start of a rubber band. doSelect adds this
// selection to whatever the rectangle covers on each move.
void cEditorScript::backupSelection(cEditorScriptNativeStruct* stmp)
{
    cSelectionList* selection = selectionList();
    std::free(stmp->selectedObjectsBackup);
    stmp->selectedObjectsBackup = nullptr;
    stmp->nSelectedObjectsBackup = selection ? selection->getCount() : 0;
    if (stmp->nSelectedObjectsBackup) {
        stmp->selectedObjectsBackup = static_cast<IObject**>(std::calloc(stmp->nSelectedObjectsBackup, sizeof(IObject*)));
        for (uint16_t i = 0; i < stmp->nSelectedObjectsBackup; ++i)
            stmp->selectedObjectsBackup[i] = selection->getSelected(i);
    }
    // actionStartX and actionStartY change their unit with the gesture: fractions of the view
    // here, pixels for panning and zooming, world units for scaling. They are only valid for the
    // gesture that set them.
    stmp->actionStartX = stmp->mouseScreenPosX;
    stmp->actionStartY = stmp->mouseScreenPosY;
}

// With start set, a press replaces or extends the selection; without it, a mouse move updates the
// rubber band. Entries of candidates may be null and are skipped, which lets the caller strike out
// objects without closing the gaps.
void cEditorScript::doSelect(cEditorScriptNativeStruct* stmp, IObject** candidates, uint16_t count, bool start,
                             bool additive)
{
    static const char* method = "cEditorScript::doSelect";
    cSelectionList* selection = selectionList();
    if (!selection) return;
    if (!start) {
        KASSERT(MODULE_APPLICATION, method, stmp->selectAction != NULL);
        // The selection is built anew on each move from the objects in the rectangle and those
        // selected before. An object that the shrinking rectangle leaves is therefore dropped
        // again, unless it was selected at the start.
        selection->clearSelection();
        for (uint16_t i = 0; i < count; ++i)
            if (candidates[i]) selection->select(candidates[i]);
        for (uint16_t i = 0; i < stmp->nSelectedObjectsBackup; ++i)
            if (stmp->selectedObjectsBackup[i]) selection->select(stmp->selectedObjectsBackup[i]);
        return;
    }
    KASSERT(MODULE_APPLICATION, method, stmp->selectAction == NULL);
    // A press on empty ground clears the selection but leaves selectAction open and unpushed. The
    // open action is the sign for onMouseMove to draw the rubber band, and finishSelection closes
    // it.
    if (count == 0) {
        dropAction(stmp->selectAction);
        stmp->selectAction = newAction();
        if (stmp->selectAction) stmp->selectAction->select(selection, stmp->level);
        // The action is asked to take in the selection once before and once after the clearing, so
        // that it knows both states.
        if (selection->getCount()) {
            selection->clearSelection();
            if (stmp->selectAction) stmp->selectAction->select(selection, stmp->level);
        }
        backupSelection(stmp);
        return;
    }
    const bool oneNull = count == 1 && !candidates[0];
    if (oneNull && (stmp->mode == MODE_MOVE || stmp->mode == MODE_ROTATE || stmp->mode == MODE_SCALE)) {
        stmp->actionEnabled = true;
        return;
    }
    // If the candidates are exactly what is selected, there is nothing to change and no action is
    // made, which keeps empty steps out of the undo history.
    if (count == selection->getCount()) {
        bool all = true;
        for (uint16_t i = 0; i < count; ++i) all = all && candidates[i] && selection->isSelected(candidates[i]);
        if (all) return;
        if (stmp->mode != MODE_SELECT) stmp->actionEnabled = true;
    }
    dropAction(stmp->selectAction);
    stmp->selectAction = newAction();
    if (!stmp->selectAction) return;
    stmp->selectAction->select(selection, stmp->level);
    // A flag is cleared for an object that was just deselected, so the loop below does not select
    // it again. Adding takes out at most one selected candidate and then stops looking.
    std::vector<bool> flags(count, true);
    bool deselected = false;
    if (additive) {
        for (uint16_t i = 0; i < count; ++i)
            if (candidates[i] && selection->isSelected(candidates[i])) {
                selection->deselect(candidates[i]);
                flags[i] = false;
                deselected = true;
                break;
            }
    } else {
        selection->clearSelection();
    }
    for (uint16_t i = 0; i < count; ++i)
        if (flags[i] && candidates[i]) selection->select(candidates[i]);
    // The second call gives the action the selection as it is after the change; the one before the
    // change was given above.
    stmp->selectAction->select(selection, stmp->level);
    if (deselected) {
        push(stmp->selectAction);
        // An object that was taken out of the selection must not start a drag. In the other case
        // the same press may go on to move what it selected.
        stmp->actionEnabled = false;
    } else if (additive && oneNull) {
        stmp->actionEnabled = false;
    } else {
        push(stmp->selectAction);
        stmp->actionEnabled = true;
    }
    if (oneNull) backupSelection(stmp);
}

void cEditorScript::finishSelection(cEditorScriptNativeStruct* stmp)
{
    if (!stmp->selectAction) return;
    // A false answer means there is nothing worth keeping, so the action is released and no undo
    // step appears. This covers a click on empty ground with nothing selected.
    if (stmp->selectAction->select(selectionList(), stmp->level))
        push(stmp->selectAction);
    else
        dropAction(stmp->selectAction);
    stmp->selectAction = nullptr;
    if (stmp->selectorRectangleLineGeometry) stmp->selectorRectangleLineGeometry->clear();
}

namespace {

void beginRotate(cEditorScriptNativeStruct* stmp, const Vector4& world)
{
    const Vector3 c = selectionCentre();
    stmp->selectionCenterAtStart[0] = c.x;
    stmp->selectionCenterAtStart[1] = c.y;
    stmp->selectionCenterAtStart[2] = c.z;
    // The angle from the selection's centre to the mouse is the zero point of the turn. A press at
    // 30 degrees followed by a move to 75 turns the selection by 45 degrees, and it does not jump
    // at the first move.
    stmp->startAngleZ = cAction::getAngle(Vector4(world.x - c.x, world.y - c.y, 0.0f, 0.0f));
    stmp->actionEnabled = true;
}

void beginScale(cEditorScriptNativeStruct* stmp, const Vector4& world)
{
    const Vector3 c = selectionCentre();
    // With the mouse exactly on the centre there is no starting distance to compare later ones
    // with, so no scaling begins.
    if (world.x == c.x && world.y == c.y) return;
    stmp->selectionCenterAtStart[0] = c.x;
    stmp->selectionCenterAtStart[1] = c.y;
    stmp->selectionCenterAtStart[2] = c.z;
    // World units here, since onMouseMove measures the starting distance from the centre with
    // them.
    stmp->actionStartX = world.x;
    stmp->actionStartY = world.y;
    stmp->actionEnabled = true;
}

} // namespace

void cEditorScript::onMouseClick(cEditorScriptNativeStruct* stmp, float x, float y, uint8_t buttons)
{
    storeMouse(stmp, x, y);
    const Vector4 world = mouseWorldPosition(stmp);
    cSelectionList* selection = selectionList();
    // Left and right together cancel the edit. The new state is stored before leaving, so the
    // later release is compared with the right buttons.
    if (buttons == 3) {
        cancelAction(stmp);
        stmp->prevMouseButtonState = buttons;
        return;
    }
    // A press ends a run of arrow-key moves. The queue owns that action, so the pointer is only
    // cleared; a drag makes a new one.
    stmp->moveAction = nullptr;
    // Leaves the buttons that were not down before: with left held (1) and middle added (5), the
    // result is 4. Two buttons pressed in the same message match none of the branches.
    const uint8_t newButtons = uint8_t(buttons & ~stmp->prevMouseButtonState);
    const uint8_t c = stmp->controlState;
    if (newButtons == 1 && selection) {
        if (c == 1) {
            IObject* picked = pickObject(stmp);
            const uint8_t m = stmp->mode;
            // In these modes Ctrl on empty ground does not draw a rubber band but starts dragging
            // the present selection.
            if (!picked && (m == MODE_MOVE || m == MODE_ROTATE || m == MODE_SCALE)) {
                stmp->actionEnabled = true;
            } else if (!(selection->getCount() == 1 && picked && selection->isSelected(picked))) {
                // Ctrl on the one selected object does nothing, so the toggle cannot empty the
                // selection. The test around this block keeps that case out.
                if (selection->getCount() == 1 && picked && m != MODE_SELECT) stmp->actionEnabled = true;
                dropAction(stmp->selectAction);
                stmp->selectAction = newAction();
                if (stmp->selectAction) {
                    stmp->selectAction->select(selection, stmp->level);
                    // Read before the toggle, because the answer decides below whether a drag may
                    // start: an object just added can be dragged, one just removed cannot.
                    const bool wasSelected = picked && selection->isSelected(picked);
                    if (picked) {
                        if (wasSelected)
                            selection->deselect(picked);
                        else
                            selection->select(picked);
                    }
                    stmp->selectAction->select(selection, stmp->level);
                    if (picked) {
                        push(stmp->selectAction);
                        stmp->actionEnabled = !wasSelected;
                    } else {
                        stmp->actionEnabled = false;
                        // Ctrl on empty ground keeps the selection and leaves the action open, so
                        // the rubber band that follows adds to what is selected.
                        backupSelection(stmp);
                    }
                }
            }
        } else if (c == 2) {
            stmp->cameraTransformMode = CAMERA_PAN;
            stmp->actionStartX = x;
            stmp->actionStartY = y;
            if (stmp->camera) {
                const Vector3 p = stmp->camera->getPosition();
                // Elements 12 to 14 are where a 4 x 4 matrix keeps its translation. Panning uses
                // just these and leaves the rest of the array alone.
                stmp->prevCameraTransform[12] = p.x;
                stmp->prevCameraTransform[13] = p.y;
                stmp->prevCameraTransform[14] = p.z;
            }
        } else if (c == 0 || c == 4) {
            switch (stmp->mode) {
            case MODE_SELECT:
            case MODE_QUICK_TRANSFORM: {
                // With auto select switched off, a press anywhere drags the present selection,
                // even if another object lies under the mouse.
                if (stmp->mode == MODE_QUICK_TRANSFORM && !stmp->autoSelectEnabled) {
                    stmp->actionEnabled = true;
                    break;
                }
                IObject* picked = pickObject(stmp);
                // Pressing an object that is already selected keeps the whole selection, so
                // several objects can be dragged by any one of them.
                if (picked && selection->isSelected(picked)) {
                    if (stmp->mode == MODE_QUICK_TRANSFORM) stmp->actionEnabled = true;
                    break;
                }
                IObject* candidates[1] = {picked};
                // An empty spot is passed as a count of 0 and not as one null candidate, which is
                // how doSelect recognises the start of a rubber band.
                doSelect(stmp, candidates, picked ? 1 : 0, true, false);
                break;
            }
            case MODE_MOVE: stmp->actionEnabled = true; break;
            case MODE_GRAPH: graphLeftClick(stmp); break;
            case MODE_ROTATE: beginRotate(stmp, world); break;
            case MODE_SCALE: beginScale(stmp, world); break;
            default: break;
            }
        }
    } else if (newButtons == 2) {
        if ((c == 0 || c == 4) && stmp->mode == MODE_QUICK_TRANSFORM) beginRotate(stmp, world);
        if ((c == 0 || c == 4) && stmp->mode == MODE_GRAPH) graphRightClick(stmp);
        if (c == 2) stmp->cameraTransformMode = CAMERA_RIGHT_DRAG;
    } else if (newButtons == 4) {
        if ((c == 0 || c == 4) && stmp->mode == MODE_QUICK_TRANSFORM) beginScale(stmp, world);
        if (c == 2) {
            stmp->cameraTransformMode = CAMERA_ZOOM;
            stmp->actionStartX = x;
            stmp->actionStartY = y;
            stmp->prevZoom = stmp->camera ? stmp->camera->getZoom() : 1.0f;
        }
    }
    // Stored last, since the test for newly pressed buttons above needs the state from before this
    // message.
    stmp->prevMouseButtonState = buttons;
}

void cEditorScript::onMouseMove(cEditorScriptNativeStruct* stmp, float x, float y, uint8_t buttons)
{
    storeMouse(stmp, x, y);
    const Vector4 world = mouseWorldPosition(stmp);
    cSelectionList* selection = selectionList();
    // A camera gesture takes the mouse for itself: as long as it lasts, neither the selection nor
    // an edit sees the movement.
    switch (stmp->cameraTransformMode) {
    case CAMERA_PAN:
        if (buttons != 1) return;
        if (stmp->camera) {
            const float zoom = stmp->camera->getZoom();
            // Pixels become world units through the zoom: at zoom 2 a drag of 100 pixels to the
            // right moves the camera 50 units to the left, so the level follows the mouse. The sum
            // starts from the position at the press, so rounding does not add up.
            stmp->camera->setPosition(Vector3(stmp->prevCameraTransform[12] - (x - stmp->actionStartX) / zoom,
                                              stmp->prevCameraTransform[13] - (y - stmp->actionStartY) / zoom,
                                              stmp->prevCameraTransform[14]));
        }
        return;
    case CAMERA_RIGHT_DRAG: return;
    case CAMERA_ZOOM:
        if (buttons != 4) return;
        // The zoom changes by powers of two: 200 pixels upwards give 200 * 0.005 = 1 and double
        // it, 200 downwards halve it. The floor of 0.1 keeps it above zero, which the division in
        // panning needs.
        if (stmp->camera)
            stmp->camera->setZoom(
                std::max(0.1f, stmp->prevZoom * std::pow(2.0f, (y - stmp->actionStartY) * 0.005f)));
        return;
    default: break;
    }
    if (!selection) return;
    if (!stmp->actionEnabled) {
        const uint8_t m = stmp->mode;
        // The rubber band needs an open selectAction, which a press on empty ground leaves behind.
        // Without one the movement has no effect.
        if ((m == MODE_SELECT || m == MODE_GRAPH || m == MODE_QUICK_TRANSFORM) && buttons == 1 && stmp->selectAction) {
            cObjectPicker* picker = stmp->renderTarget ? stmp->renderTarget->getObjectPicker() : nullptr;
            if (!picker) return;
            // Sorting the corners lets the band be drawn in any direction; a always has the
            // smaller and b the larger coordinates.
            const Vector4 a(std::min(stmp->actionStartX, stmp->mouseScreenPosX),
                            std::min(stmp->actionStartY, stmp->mouseScreenPosY), 1.0f, 1.0f);
            const Vector4 b(std::max(stmp->actionStartX, stmp->mouseScreenPosX),
                            std::max(stmp->actionStartY, stmp->mouseScreenPosY), 1.0f, 1.0f);
            if (ILineGeometry* band = stmp->selectorRectangleLineGeometry) {
                Vector4 p0(a.x, a.y, 0.0f, 1.0f), p1(b.x, b.y, 0.0f, 1.0f);
                if (stmp->renderTarget) {
                    stmp->renderTarget->screenToWorld(&p0);
                    stmp->renderTarget->screenToWorld(&p1);
                }
                // The band's corners are lifted to z = 1 after the conversion, so the rectangle
                // lies in one plane whatever depth screenToWorld returned.
                p0.z = p1.z = 1.0f;
                p0.w = p1.w = 1.0f;
                band->clear();
                band->addLine(p0, Vector4(p1.x, p0.y, 1.0f, 1.0f));
                band->addLine(Vector4(p1.x, p0.y, 1.0f, 1.0f), p1);
                band->addLine(p1, Vector4(p0.x, p1.y, 1.0f, 1.0f));
                band->addLine(Vector4(p0.x, p1.y, 1.0f, 1.0f), p0);
            }
            std::vector<IObject*> found(MAX_RECTANGLE_PICKED);
            const uint16_t n = picker->selectByRectangle(&a, &b, found.data(), MAX_RECTANGLE_PICKED);
            // Objects that may not be picked are set to null in place, and doSelect passes over
            // them. The count n therefore covers struck-out entries too.
            for (uint16_t i = 0; i < n; ++i)
                if (!isPickable(stmp, found[i])) found[i] = nullptr;
            doSelect(stmp, found.data(), n, false, true);
        }
        return;
    }
    const uint8_t m = stmp->mode;
    const Vector3 start(stmp->selectionCenterAtStart[0], stmp->selectionCenterAtStart[1],
                        stmp->selectionCenterAtStart[2]);
    if (m == MODE_MOVE || (m == MODE_QUICK_TRANSFORM && buttons == 1)) {
        // The action is made at the first movement and not at the press, so a click without a drag
        // leaves nothing to undo.
        if (!stmp->moveAction) stmp->moveAction = newAction();
        if (stmp->moveAction)
            stmp->moveAction->move(selection, stmp->level, Vector3(world.x, world.y, world.z),
                                   stmp->controlState == 4 ? cAction::MOVE_DOMINANT_AXIS : cAction::MOVE_ALL_AXES);
    } else if (m == MODE_ROTATE || (m == MODE_QUICK_TRANSFORM && buttons == 2)) {
        if (!stmp->rotateAction) stmp->rotateAction = newAction();
        if (!stmp->rotateAction) return;
        // Measured against the angle at the press and the centre stored then, so the result is the
        // whole turn since the start and not the change since the last move.
        const float angle =
            cAction::getAngle(Vector4(world.x - start.x, world.y - start.y, 0.0f, 0.0f)) - stmp->startAngleZ;
        const uint32_t flags = (stmp->controlState == 4 ? cAction::ROTATE_SNAP : 0u) |
                               (stmp->collectivePivotEnabled ? 0u : cAction::ROTATE_OWN_PIVOT);
        // If the action refuses the turn it is dropped, and the next movement begins with a new
        // one. Shift asks for steps of rotationIncrement, and a switched-off collective pivot lets
        // the objects turn about their own.
        if (!stmp->rotateAction->rotate(selection, stmp->level, angle, flags, stmp->rotationIncrement))
            dropAction(stmp->rotateAction);
    } else if (m == MODE_SCALE || (m == MODE_QUICK_TRANSFORM && buttons == 4)) {
        if (!stmp->scaleAction) stmp->scaleAction = newAction();
        if (!stmp->scaleAction) return;
        const float d1 = std::hypot(world.x - start.x, world.y - start.y);
        if (!(d1 > 0.0f)) return;
        const float d0 = std::hypot(stmp->actionStartX - start.x, stmp->actionStartY - start.y);
        // The factor is the ratio of the distances from the centre: pressed at 10 units and moved
        // to 25, the selection is scaled by 2.5 in x and y. Depth stays at 1. A distance of zero
        // was turned away above, so the factor stays positive.
        const float f = d0 > 0.0f ? d1 / d0 : 1.0f;
        const uint32_t flags = (stmp->controlState == 4 ? 7u : 3u) | (stmp->collectivePivotEnabled ? 0u : 0x10u);
        if (!stmp->scaleAction->scale(selection, stmp->level, Vector3(f, f, 1.0f), 0.1f, flags, stmp->scaleIncrement))
            dropAction(stmp->scaleAction);
    }
    refreshGraphs(stmp);
}

void cEditorScript::onMouseRelease(cEditorScriptNativeStruct* stmp, uint8_t buttons)
{
    // Any release ends a camera gesture. It returns before the edits are looked at, because a
    // camera drag must not push or close one.
    if (stmp->cameraTransformMode != CAMERA_NONE) {
        stmp->cameraTransformMode = CAMERA_NONE;
        stmp->prevMouseButtonState = buttons;
        return;
    }
    // The counterpart to the test for new buttons: with left and right down before (3) and left
    // still down (1), the result is 2, so right was released.
    const uint8_t released = uint8_t(stmp->prevMouseButtonState & ~buttons);
    const bool left = released & 1, right = released & 2, middle = released & 4;
    switch (stmp->mode) {
    case MODE_SELECT:
    case MODE_GRAPH:
        if (left) finishSelection(stmp);
        break;
    case MODE_MOVE:
        // push ignores a null pointer, so a click that moved nothing adds no step.
        if (left) push(stmp->moveAction);
        break;
    case MODE_ROTATE:
        if (left) push(stmp->rotateAction);
        break;
    case MODE_SCALE:
        if (left) push(stmp->scaleAction);
        break;
    case MODE_QUICK_TRANSFORM:
        if (left) {
            // The left button serves both selecting and moving in this mode. Whichever action is
            // open gets finished, and the other call finds null.
            finishSelection(stmp);
            push(stmp->moveAction);
        } else if (right && stmp->rotateAction) {
            push(stmp->rotateAction);
        } else if (middle && stmp->scaleAction) {
            push(stmp->scaleAction);
        }
        break;
    default: break;
    }
    // A release that frees no button leaves the drag running.
    if (released) stmp->actionEnabled = false;
    stmp->prevMouseButtonState = buttons;
}

// ---- graphs ----------------------------------------------------------------------

bool cEditorScript::nextGraphName(ILevel* level, uint8_t graphType, char* out, uint32_t outSize)
{
    if (!level || graphType >= cEditorScriptNativeStruct::NUM_GRAPH_TYPES) return false;
    // Takes the first free number, so gaps are filled: with 0000 and 0002 in use the result is
    // 0001. The answer is false once all 10000 numbers of a type are taken.
    for (unsigned counter = 0; counter < 10000; ++counter) {
        std::snprintf(out, outSize, "graph.%s.%04u", GRAPH_TYPE_NAMES[graphType], counter);
        if (!level->getGraph(out)) return true;
    }
    return false;
}

// The left button in graph mode has three outcomes: on a node it selects, with a node already
// selected it adds a node to that graph, and otherwise it starts a new graph. The new node lands
// under the mouse at depth 1.
void cEditorScript::graphLeftClick(cEditorScriptNativeStruct* stmp)
{
    static const char* method = "cEditorScript::graphLeftClick";
    cSelectionList* selection = selectionList();
    if (!selection) return;
    IObject* picked = pickObject(stmp);
    Vector4 world = mouseWorldPosition(stmp);
    world.z = 1.0f;
    char selectedGraph[128] = {};
    uint32_t nodeId = 0;
    IObject* first = selection->getCount() ? selection->getSelected(0) : nullptr;
    // The first selected object's name tells which graph to extend, since a node's box carries the
    // graph name and node index in its name.
    const bool hasSelectedNode =
        first && cAction::parseNodeName(first->getObjectName(), selectedGraph, sizeof(selectedGraph), &nodeId);
    if (picked) {
        IObject* candidates[1] = {picked};
        doSelect(stmp, candidates, 1, true, false);
    } else if (!hasSelectedNode) {
        KASSERT(MODULE_APPLICATION, method, stmp->graphType < cEditorScriptNativeStruct::NUM_GRAPH_TYPES);
        // The longest type name gives "graph.lava_dark_background.0000", which is 31 characters
        // and the end mark, so it fills this buffer exactly. A longer type name needs more room
        // here.
        char name[32];
        if (!nextGraphName(stmp->level, stmp->graphType, name, sizeof(name))) return;
        IAction* action = newAction();
        if (!action) return;
        // push clears the pointer it is given, so a copy is passed and action can still be used
        // for the work below.
        IAction* kept = action;
        push(kept);
        action->createGraph(selection, stmp->level, name, Vector3(world.x, world.y, world.z));
    } else {
        IAction* action = newAction();
        if (!action) return;
        IAction* kept = action;
        push(kept);
        action->addGraphNode(selection, stmp->level, selectedGraph, Vector3(world.x, world.y, world.z));
    }
    refreshGraphs(stmp);
}

void cEditorScript::graphRightClick(cEditorScriptNativeStruct* stmp)
{
    static const char* method = "cEditorScript::graphRightClick";
    cSelectionList* selection = selectionList();
    if (!selection) return;
    IObject* picked = pickObject(stmp);
    char graphName[128] = {};
    uint32_t nodeId = 0;
    if (picked) {
        if (!cAction::parseNodeName(picked->getObjectName(), graphName, sizeof(graphName), &nodeId)) return;
        IAction* action = newAction();
        if (!action) return;
        // Links the selected nodes to the one under the mouse. If no link results, the action is
        // dropped and leaves no undo step.
        if (action->addGraphLink(selection, stmp->level, graphName, nodeId))
            push(action);
        else
            dropAction(action);
    } else if (selection->getCount() > 0) {
        IObject* first = selection->getSelected(0);
        if (!cAction::parseNodeName(first ? first->getObjectName() : nullptr, graphName, sizeof(graphName), &nodeId))
            return;
        IGraph* graph = stmp->level ? stmp->level->getGraph(graphName) : nullptr;
        KASSERT(MODULE_APPLICATION, method, graph != NULL);
        if (!graph) return;
        if (graph->getNNodes() > 1) {
            // doSelect expects no open selection action when it starts, so a left-over one is
            // dropped first.
            dropAction(stmp->selectAction);
            doSelect(stmp, nullptr, 0, true, false);
            // Closed at once, because in graph mode only the release of the left button finishes a
            // selection, and this press came from the right one.
            finishSelection(stmp);
        } else if (selection->getCount() == 1) {
            // A graph with a single node has no links to keep, so a right click on empty ground
            // removes that node instead of deselecting it.
            deleteKmf(stmp);
        }
    }
    refreshGraphs(stmp);
}

void cEditorScript::removeGraphLinks(cEditorScriptNativeStruct* stmp)
{
    cSelectionList* selection = selectionList();
    // A link joins two nodes, so with fewer than two selected there is none to remove.
    if (!selection || selection->getCount() < 2) return;
    IAction* action = newAction();
    if (!action) return;
    if (action->removeGraphLinks(selection, stmp->level))
        push(action);
    else
        dropAction(action);
}

// Graphs come first because refreshGraphs also moves the nodes to where their boxes are now; the
// selection boxes and the panel are drawn from the finished state.
void cEditorScript::redraw(cEditorScriptNativeStruct* stmp)
{
    refreshGraphs(stmp);
    updateBoundingBoxGeometry(stmp);
}

void cEditorScript::updateBoundingBoxGeometry(cEditorScriptNativeStruct* stmp)
{
    // The right panel follows the selection as the box does.
    updateUI(stmp);
    ILineGeometry* lines = stmp->boundingBoxLineGeometry;
    cSelectionList* selection = selectionList();
    // The panel is filled before this test, so it keeps working even if the line object could not
    // be made.
    if (!lines || !selection) return;
    lines->clear();
    auto box = [lines](const Vector3 c[8]) {
        // Bit 0 of a corner's number stands for x, bit 1 for y and bit 2 for z. The twelve edges
        // join the corners that differ in a single bit, such as 5 and 7.
        static const int EDGES[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                         {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : EDGES)
            lines->addLine(Vector4(c[e[0]].x, c[e[0]].y, c[e[0]].z, 1.0f), Vector4(c[e[1]].x, c[e[1]].y, c[e[1]].z, 1.0f));
    };
    // The limits start the wrong way round, so the first corner replaces both of them.
    Vector3 lo(3.4e38f, 3.4e38f, 3.4e38f), hi(-3.4e38f, -3.4e38f, -3.4e38f);
    bool any = false;
    for (uint16_t i = 0; i < selection->getCount(); ++i) {
        IObject* object = selection->getSelected(i);
        auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
        KASSERT(MODULE_APPLICATION, "cEditorScript::updateBoundingBoxGeometry", render != NULL);
        ILodData* lod = render ? render->getLodData() : nullptr;
        IGeometry* geometry = lod ? lod->getGeometry(LOD_KEY_DEFAULT) : nullptr;
        ITransform* transform = object ? object->getTransform() : nullptr;
        if (!geometry || !transform) continue;
        Vector4 mn, mx;
        geometry->getMinMax(&mn, &mx);
        Matrix4 m;
        // Registering and unregistering at once serves as a single read of the world matrix. The
        // pointer must not stay registered, since m is a local that ends with this pass of the
        // loop.
        transform->registerUpdatePointer(&m, UPDATE_WORLD_MATRIX);
        transform->unRegisterUpdatePointer(&m);
        Vector3 c[8];
        // All eight corners are transformed, not just the minimum and maximum, because the box of
        // a turned object no longer lies along the axes.
        for (int k = 0; k < 8; ++k) {
            const Vector4 local((k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z, 1.0f);
            const Vector4 w = m * local;
            c[k] = Vector3(w.x, w.y, w.z);
            lo = Vector3(std::min(lo.x, c[k].x), std::min(lo.y, c[k].y), std::min(lo.z, c[k].z));
            hi = Vector3(std::max(hi.x, c[k].x), std::max(hi.y, c[k].y), std::max(hi.z, c[k].z));
        }
        box(c);
        any = true;
    }
    if (!any) return;
    Vector3 c[8];
    // A second box along the world axes surrounds the whole selection. It is drawn for a single
    // object as well, where it coincides with the object's own box if that is not turned.
    for (int k = 0; k < 8; ++k) c[k] = Vector3((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
    box(c);
}

bool cEditorScript::graphColour(const char* name, float rgba[4])
{
    // The rows follow the order of GRAPH_TYPE_NAMES, so a new type needs a row at the same
    // position.
    static const float COLOURS[cEditorScriptNativeStruct::NUM_GRAPH_TYPES][3] = {
        {1, 1, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
    // A name without the "graph." prefix gets white.
    if (!name || std::strncmp(name, "graph.", 6) != 0) return true;
    for (uint8_t t = 0; t < cEditorScriptNativeStruct::NUM_GRAPH_TYPES; ++t) {
        const size_t n = std::strlen(GRAPH_TYPE_NAMES[t]);
        // The full stop after the type name tells similar types apart: in
        // "graph.lava_dark_background.0001" the text "lava_dark" matches, but an underscore
        // follows it, so the search goes on to the longer name.
        if (std::strncmp(name + 6, GRAPH_TYPE_NAMES[t], n) == 0 && name[6 + n] == '.') {
            for (int c = 0; c < 3; ++c) rgba[c] = COLOURS[t][c];
            return true;
        }
    }
    // Another type name keeps the render component's own colour.
    return false;
}

void cEditorScript::addGraphGeometry(cEditorScriptNativeStruct* stmp, const char* name)
{
    // Names, objects and geometries are three arrays that share one index and one count, so they
    // grow together here and shrink together in removeGraphGeometry.
    const uint32_t n = stmp->nGraphs + 1;
    auto* names = static_cast<char**>(std::realloc(stmp->graphNames, n * sizeof(char*)));
    // Each new pointer is stored straight away, as realloc has already freed the old block. If one
    // of the three fails, the count stays as it was and the larger arrays remain usable.
    if (names) stmp->graphNames = names;
    auto* objects = static_cast<IObject**>(std::realloc(stmp->graphLineObjects, n * sizeof(IObject*)));
    if (objects) stmp->graphLineObjects = objects;
    auto* geometries = static_cast<ILineGeometry**>(std::realloc(stmp->graphLineGeometries, n * sizeof(ILineGeometry*)));
    if (geometries) stmp->graphLineGeometries = geometries;
    if (!names || !objects || !geometries) return;
    stmp->graphNames[stmp->nGraphs] = duplicateString(name);
    // Set to null first because createLineObject writes nothing on failure. Such a graph stays in
    // the list without lines, and refreshGraphs checks for that.
    stmp->graphLineObjects[stmp->nGraphs] = nullptr;
    stmp->graphLineGeometries[stmp->nGraphs] = nullptr;
    createLineObject(stmp, stmp->graphLineGeometryWidth, &stmp->graphLineObjects[stmp->nGraphs],
                     &stmp->graphLineGeometries[stmp->nGraphs]);
    float rgba[4];
    IObject* object = stmp->graphLineObjects[stmp->nGraphs];
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    if (render && graphColour(name, rgba)) render->setColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    // Raised last, once the new entry is filled in.
    stmp->nGraphs = n;
}

void cEditorScript::removeGraphGeometry(cEditorScriptNativeStruct* stmp, uint32_t index)
{
    if (index >= stmp->nGraphs) return;
    delete[] stmp->graphNames[index];
    releaseLineObject(stmp, &stmp->graphLineObjects[index], &stmp->graphLineGeometries[index]);
    // The last entry moves into the gap: with four entries, removing number 1 puts number 3 in its
    // place. The order changes, and a loop that removes has to look at the same index again.
    const uint32_t last = stmp->nGraphs - 1;
    stmp->graphNames[index] = stmp->graphNames[last];
    stmp->graphLineObjects[index] = stmp->graphLineObjects[last];
    stmp->graphLineGeometries[index] = stmp->graphLineGeometries[last];
    stmp->nGraphs = last;
    // With the last graph gone the arrays go too, so exit merely has to remove entry 0 until none
    // is left.
    if (last == 0) {
        std::free(stmp->graphNames);
        std::free(stmp->graphLineObjects);
        std::free(stmp->graphLineGeometries);
        stmp->graphNames = nullptr;
        stmp->graphLineObjects = nullptr;
        stmp->graphLineGeometries = nullptr;
    }
}

// Brings the line objects into line with the level's graphs: new graphs get one, vanished graphs
// lose theirs, and the lines of the rest are rebuilt. Running it after each edit means the actions
// need not report which graphs they touched.
void cEditorScript::refreshGraphs(cEditorScriptNativeStruct* stmp)
{
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    if (!level) return;
    for (uint32_t g = 0; g < level->getNGraph(); ++g) {
        const char* name = level->getGraphName(g);
        bool known = false;
        for (uint32_t b = 0; b < stmp->nGraphs && !known; ++b) known = std::strcmp(stmp->graphNames[b], name) == 0;
        if (!known) addGraphGeometry(stmp, name);
    }
    for (uint32_t b = 0; b < stmp->nGraphs;) {
        IGraph* graph = level->getGraph(stmp->graphNames[b]);
        if (!graph) {
            removeGraphGeometry(stmp, b);
            // b stays as it is, since removeGraphGeometry has put another graph into this slot.
            continue;
        }
        ILineGeometry* lines = stmp->graphLineGeometries[b];
        ++b;
        if (lines) lines->clear();
        for (uint32_t i = 0; i < graph->getNNodes(); ++i) {
            IGraphNode* node = graph->getNodes()[i];
            // A node's user data points to the id of the box that stands for it in the level. The
            // node takes over the box's place, which is how dragging a box reshapes the graph.
            const auto* boxId = node ? static_cast<const uint32_t*>(node->getUserData()) : nullptr;
            IObject* box = boxId ? level->getInstanceById(*boxId) : nullptr;
            ITransform* transform = box ? box->getTransform() : nullptr;
            if (!transform) continue;
            Matrix4 m;
            transform->registerUpdatePointer(&m, UPDATE_WORLD_MATRIX);
            transform->unRegisterUpdatePointer(&m);
            // The fourth column of the matrix holds the translation, here the box's place in the
            // world.
            node->setPosition(Vector4(m.col[3].x, m.col[3].y, m.col[3].z, 0.0f));
        }
        // The lines need a loop of their own: a link may lead to a node further on in the list,
        // whose position has to be updated before the line is drawn.
        for (uint32_t i = 0; lines && i < graph->getNNodes(); ++i) {
            IGraphNode* node = graph->getNodes()[i];
            Vector4 p;
            node->getPosition(p);
            p.w = 1.0f;
            for (uint32_t k = 0; k < node->getNLinks(); ++k) {
                Vector4 q;
                node->getLinks()[k]->getPosition(q);
                q.w = 1.0f;
                lines->addLine(p, q);
                const Vector3 d3(q.x - p.x, q.y - p.y, q.z - p.z);
                const float len = length(d3);
                // A link of no length has no direction, and dividing by it would spoil the arrow,
                // so it gets no arrow head.
                if (!stmp->showGraphArrows || !(len > 0.0f)) continue;
                const Vector3 d = d3 * (1.0f / len), side(-d.y, d.x, 0.0f);
                // The arrow head sits two thirds along the link. From (0, 0, 0) to (30, 0, 0) its
                // tip is at (20, 0, 0) and its two strokes end at (10, -2.5, 0) and (10, 2.5, 0),
                // so it points away from the node that owns the link.
                const Vector3 tip = Vector3(p.x, p.y, p.z) + d3 * (2.0f / 3.0f);
                const Vector3 a = tip - d * 10.0f - side * 2.5f, c = tip - d * 10.0f + side * 2.5f;
                lines->addLine(Vector4(tip.x, tip.y, tip.z, 1.0f), Vector4(a.x, a.y, a.z, 1.0f));
                lines->addLine(Vector4(tip.x, tip.y, tip.z, 1.0f), Vector4(c.x, c.y, c.z, 1.0f));
            }
        }
    }
}

// ---- object commands -------------------------------------------------------------

int32_t cEditorScript::insertKmf(cEditorScriptNativeStruct* stmp, const char* text)
{
    // "true" places the objects in the middle of the view; any other text, or none as from the
    // keys, places them under the mouse.
    const bool atCentre = text && std::strcmp(text, "true") == 0;
    if (!stmp->lastKmfPath) {
        char folder[cEditorScriptNativeStruct::MAX_PATH_TEXT];
        std::snprintf(folder, sizeof(folder), "%s/%s", rootDirectory(), "objects");
        stmp->lastKmfPath = static_cast<char*>(std::malloc(std::strlen(folder) + 1));
        if (stmp->lastKmfPath) std::strcpy(stmp->lastKmfPath, folder);
    }
    cWin32FileDialog* dialog = newDialog();
    if (!dialog) return 1;
    // The dialog expects pairs of label and pattern, each ended by a zero, and one more zero at
    // the end. The literal's own end mark supplies that last one.
    static const char FILTER[] = "Korvane Objects (*.kmf;*.kbf)\0*.kmf;*.kbf\0";
    const char* const* paths = dialog->getOpenFileNames(FILTER, 1, stmp->lastKmfPath, "Open Korvane Object", true);
    std::vector<std::string> kept;
    for (uint32_t i = 0; paths && paths[i]; ++i) {
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::insertKmf", DBG_0, "File to open: %s", paths[i]);
        // Files outside an "objects" folder are passed over, because the level refers to objects
        // by their path below it.
        const char* objects = std::strstr(paths[i], "/objects/");
        if (!objects) continue;
        if (kept.empty()) {
            // The next dialog opens in the folder of the first accepted file. A slash is sure to
            // be found, as the path contains "/objects/".
            const char* last = std::strrchr(paths[i], '/');
            const size_t n = size_t(last - paths[i]);
            char* folder = static_cast<char*>(std::malloc(n + 1));
            if (folder) {
                std::memcpy(folder, paths[i], n);
                folder[n] = '\0';
                std::free(stmp->lastKmfPath);
                stmp->lastKmfPath = folder;
            }
        }
        // Only the folder's name is cut off and the slash after it stays:
        // "D:/data/objects/trees/oak.kmf" is kept as "/trees/oak.kmf".
        kept.emplace_back(objects + std::strlen("/objects"));
    }
    if (!kept.empty()) {
        float w, h;
        viewSize(stmp, &w, &h);
        Vector3 position(w * 0.5f, h * 0.5f, 0.0f);
        if (!atCentre) {
            const Vector4 world = mouseWorldPosition(stmp);
            position = Vector3(world.x, world.y, PLACEMENT_DEPTH);
        }
        // The pointers are collected once kept is complete, since a vector that still grows may
        // move its strings and leave the pointers behind.
        std::vector<const char*> files;
        for (const std::string& k : kept) files.push_back(k.c_str());
        insertFiles(stmp, files.data(), uint16_t(files.size()), position);
    }
    releaseKernelObject(dialog);
    return 1;
}

void cEditorScript::insertFiles(cEditorScriptNativeStruct* stmp, const char* const* files, uint16_t count,
                                const Vector3& position)
{
    // Inserting is called on the concrete action class, so the interface that newAction returns is
    // cast first.
    auto* action = dynamic_cast<cAction*>(newAction());
    if (!action) return;
    IAction* pushed = action;
    // One action covers all the files, so a single undo takes back the whole insertion. The extra
    // pointer is the one push clears.
    push(pushed);
    action->insertObjects(selectionList(), stmp->level, files, count, position, stmp->useEditorMode2D);
}

void cEditorScript::deleteKmf(cEditorScriptNativeStruct* stmp)
{
    cSelectionList* selection = selectionList();
    if (!selection || selection->getCount() == 0) return;
    auto* action = dynamic_cast<cAction*>(newAction());
    if (!action) return;
    IAction* pushed = action;
    push(pushed);
    KLOG_DBG(MODULE_APPLICATION, "cEditorScript::deleteKmf", DBG_0, "%s",
             selection->getCount() == 1 ? "Delete object" : "Delete objects");
    // The action is on the queue already and does the deleting itself, so the removed instances
    // are its concern from here on.
    action->deleteInstances(selection, stmp->level);
}

void cEditorScript::duplicateInstance(cEditorScriptNativeStruct* stmp, const char* text)
{
    cSelectionList* selection = selectionList();
    // Refused during a drag, because the copies would be taken from objects that are still being
    // changed.
    if (stmp->actionEnabled || !selection || selection->getCount() == 0) return;
    Vector3 target;
    if (text && std::strcmp(text, "true") == 0) {
        float w, h;
        viewSize(stmp, &w, &h);
        target = Vector3(w * 0.5f, h * 0.5f, 0.0f);
    } else {
        const Vector4 world = mouseWorldPosition(stmp);
        // Copies dropped under the mouse get the fixed depth PLACEMENT_DEPTH in place of the depth
        // that the conversion gives.
        target = Vector3(world.x, world.y, PLACEMENT_DEPTH);
    }
    duplicateAt(stmp, target);
}

void cEditorScript::duplicateAt(cEditorScriptNativeStruct* stmp, const Vector3& target)
{
    auto* action = dynamic_cast<cAction*>(newAction());
    if (!action) return;
    IAction* pushed = action;
    push(pushed);
    KLOG_DBG(MODULE_APPLICATION, "cEditorScript::duplicateInstance", DBG_0, "Duplicate instances");
    action->duplicateInstances(selectionList(), stmp->level, target);
}

void cEditorScript::freezeSelectedObjects(cEditorScriptNativeStruct* stmp)
{
    cSelectionList* selection = selectionList();
    if (!selection || selection->getCount() == 0) return;
    IAction* action = newAction();
    if (!action) return;
    // The action receives the addresses of the array and its count, so it can change the very list
    // that isPickable reads. Frozen objects can then no longer be picked.
    if (action->freeze(selection, stmp->level, &stmp->frozenInstanceIds, &stmp->nFrozenInstanceIds)) {
        push(action);
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::freezeSelectedObjects", DBG_0, "Freeze objects");
    } else {
        dropAction(action);
    }
}

void cEditorScript::unFreezeAll(cEditorScriptNativeStruct* stmp)
{
    IAction* action = newAction();
    if (!action) return;
    // The default count says how many entries readSettings put at the start of the list, as
    // opposed to those frozen by the user.
    if (action->unFreezeAll(&stmp->frozenInstanceIds, &stmp->nFrozenInstanceIds, stmp->defaultNumOfFrozenInstances)) {
        push(action);
        KLOG_DBG(MODULE_APPLICATION, "cEditorScript::unFreezeAll", DBG_0, "Unfreeze all");
    } else {
        dropAction(action);
    }
}

// Gives object2 the number of object1 and keeps the rest of its name. With "gate.007(0001)",
// "gate" and "key.001(0002)" the result is "key.007(0002)". A name that lacks the full stop, the
// number or the parenthesis makes it return false.
bool cEditorScript::buildLinkedName(const char* object1, const char* word1, const char* object2, char* out,
                                    uint32_t outSize)
{
    static const char* method = "cEditorScript::linkObjects";
    if (!KCHECK(MODULE_APPLICATION, method, object1 != NULL) || !KCHECK(MODULE_APPLICATION, method, object2 != NULL))
        return false;
    const char* o1NameEnd = std::strstr(object1, word1);
    if (!KCHECK(MODULE_APPLICATION, method, o1NameEnd != NULL)) return false;
    // The search starts behind word1, since a word such as "graph.path" has a full stop of its
    // own.
    const char* o1CounterStr = std::strchr(o1NameEnd + std::strlen(word1), '.');
    if (!KCHECK(MODULE_APPLICATION, method, o1CounterStr != NULL)) return false;
    unsigned counter = 0;
    const int result = std::sscanf(o1CounterStr + 1, "%u", &counter);
    if (!KCHECK(MODULE_APPLICATION, method, result == 1)) return false;
    const char* o2CounterStr = std::strchr(object2, '.');
    if (!KCHECK(MODULE_APPLICATION, method, o2CounterStr != NULL)) return false;
    const char* o2Parenthesis = std::strchr(object2, '(');
    if (!KCHECK(MODULE_APPLICATION, method, o2Parenthesis != NULL)) return false;
    // The prefix runs up to and including the full stop: 4 characters for "key.001(0002)".
    const int prefix = int(o2CounterStr - object2 + 1);
    const int n = std::snprintf(out, outSize, "%.*s%03u%s", prefix, object2, counter, o2Parenthesis);
    // snprintf returns the length it would have needed, so a result that was cut short is refused
    // too.
    return n > 0 && uint32_t(n) < outSize;
}

void cEditorScript::linkObjects(cEditorScriptNativeStruct* stmp)
{
    static const char* method = "cEditorScript::linkObjects";
    // The first word of a pair names the object whose number is taken over, the second the object
    // that gets renamed.
    static const char* const PAIRS[][2] = {{"gate", "key"}, {"graph.path", "patrol"}};
    cSelectionList* selection = selectionList();
    if (!selection || selection->getCount() != 2) {
        KLOG_DBG(MODULE_APPLICATION, method, DBG_0, "Linking needs exactly 2 selected objects.");
        return;
    }
    IObject* objects[2] = {selection->getSelected(0), selection->getSelected(1)};
    for (const auto& pair : PAIRS) {
        IObject* side[2] = {nullptr, nullptr};
        for (IObject* o : objects) {
            const char* name = o ? o->getObjectName() : nullptr;
            if (!name) continue;
            // The order of selection does not matter: an object takes the first free side whose
            // word its name contains. The break keeps one object from filling both sides.
            for (int s = 0; s < 2; ++s)
                if (!side[s] && std::strstr(name, pair[s])) {
                    side[s] = o;
                    break;
                }
        }
        if (!side[0] || !side[1]) continue;
        char newName[cEditorScriptNativeStruct::MAX_PATH_TEXT];
        if (!buildLinkedName(side[0]->getObjectName(), pair[0], side[1]->getObjectName(), newName, sizeof(newName)))
            return;
        IAction* action = newAction();
        if (!action) return;
        push(action);
        KLOG_DBG(MODULE_APPLICATION, method, DBG_0, "Linking %s to %s.", pair[1], pair[0]);
        // Renaming works on the selection, so the object that supplies the number is left out for
        // the moment and selected again afterwards.
        selection->deselect(side[0]);
        // push has cleared the pointer, so the action is fetched back from the top of the queue,
        // where it was just put.
        IAction* top = actionQueue() ? actionQueue()->getAction(actionQueue()->getTop()) : nullptr;
        if (top) top->rename(selection, stmp->level, newName);
        selection->select(side[0]);
        return;
    }
    KLOG_DBG(MODULE_APPLICATION, method, DBG_0, "None of the linkable pairs have been found in the selection.");
    KLOG_DBG(MODULE_APPLICATION, method, DBG_0, "Available linkable pairs:");
    for (const auto& pair : PAIRS) KLOG_DBG(MODULE_APPLICATION, method, DBG_0, "%s, %s", pair[0], pair[1]);
}

bool cEditorScript::saveLevel(cEditorScriptNativeStruct* stmp)
{
    KLOG_DBG(MODULE_APPLICATION, "cEditorScript::saveLevel", DBG_0, "Saving level file to: %s", stmp->levelFileName);
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    if (!level) return false;
    // The list of names to leave out has no count; the save routine finds its end by the null that
    // readSettings left there.
    return level->saveToKlf(stmp->levelFileName, const_cast<const char**>(stmp->objectNamesNotToSave));
}

void cEditorScript::saveLevelAs(cEditorScriptNativeStruct* stmp)
{
    cWin32FileDialog* dialog = newDialog();
    if (!dialog) return;
    char folder[cEditorScriptNativeStruct::MAX_PATH_TEXT];
    std::snprintf(folder, sizeof(folder), "%s/levels", rootDirectory());
    static const char FILTER[] = "Korvane Level File (*.klf)\0*.klf\0";
    if (const char* path = dialog->getSaveFileName(FILTER, 1, folder, "Save Korvane Level File As")) {
        // The chosen path replaces the level's file name, so a plain save from now on writes to
        // the new file. Cancelling the dialog changes nothing.
        std::snprintf(stmp->levelFileName, sizeof(stmp->levelFileName), "%s", path);
        saveLevel(stmp);
    }
    releaseKernelObject(dialog);
}

void cEditorScript::saveRenderTarget(cEditorScriptNativeStruct* stmp)
{
    cWin32FileDialog* dialog = newDialog();
    if (!dialog) return;
    char folder[cEditorScriptNativeStruct::MAX_PATH_TEXT];
    std::snprintf(folder, sizeof(folder), "%s/levels", rootDirectory());
    static const char FILTER[] = "Truevision TGA (*.tga)\0*.tga\0";
    // The dialog is released only after the path has been used, since the path comes from it.
    if (const char* path = dialog->getSaveFileName(FILTER, 1, folder, "Export level to TGA"))
        if (auto* render = kernelService<IRender>(ClassID::RENDER); render && stmp->renderTarget)
            render->saveRenderTargetTextureToFile(stmp->renderTarget, path);
    releaseKernelObject(dialog);
}

void cEditorScript::resetTransform(cEditorScriptNativeStruct* stmp)
{
    static const char* method = "cEditorScript::resetTransform";
    cSelectionList* selection = selectionList();
    if (!selection || (selection->getCount() == 0 && stmp->actionEnabled)) return;
    IAction* action = nullptr;
    // The mode decides what is reset: scale mode sets the scale to 1, rotate mode the angle to 0,
    // and quick transform mode uses the action's own orientation reset. Other modes just log a
    // hint.
    switch (stmp->mode) {
    case MODE_SCALE:
        if ((action = newAction())) {
            action->scale(selection, stmp->level, Vector3(1.0f, 1.0f, 1.0f), 0.1f, cAction::SCALE_ABSOLUTE, 0.0f);
            push(action);
            KLOG_MSG(MODULE_APPLICATION, method, "Scale reset.");
        }
        break;
    case MODE_ROTATE:
        if ((action = newAction())) {
            action->rotate(selection, stmp->level, 0.0f, cAction::ROTATE_ABSOLUTE, 0.0f);
            push(action);
            KLOG_MSG(MODULE_APPLICATION, method, "Rotation reset.");
        }
        break;
    case MODE_QUICK_TRANSFORM:
        if ((action = newAction())) {
            // If there was nothing to reset, the action is dropped and neither a step nor a
            // message appears.
            if (!action->resetOrientation(selection, stmp->level)) {
                dropAction(action);
                return;
            }
            push(action);
            KLOG_MSG(MODULE_APPLICATION, method, "Orientation reset.");
        }
        break;
    default:
        KLOG_DBG(MODULE_APPLICATION, method, DBG_0, "Scale or Rotate mode is required to reset transform.");
        break;
    }
}

bool cEditorScript::saveMap(cEditorScriptNativeStruct* stmp, const char* text)
{
    auto* level = dynamic_cast<cLevel*>(stmp->level);
    auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM);
    if (!level || !level->getLevelScript() || !scripts) {
        // Only a level's rules script draws its background into a file.
        KLOG_ERR(MODULE_APPLICATION, "cEditorScript::saveMap", "The level has no script to export its background.");
        return false;
    }
    handleMessage(stmp, "showGraphs", "false");
    // The selection boxes are hidden so that they do not end up in the exported picture, and shown
    // again below whether the export worked or not.
    handleMessage(stmp, "showBoundingBox", "false");
    bool exported = true;
    {
        if (text && *text) {
            // With a text, that text goes to the script as it is and one file is written. Success
            // means the script answers exactly 1.
            exported = scripts->callFunction(level->getLevelScript(), "exportBackgroundToFile", text) == 1;
        } else {
            // Both pictures go under the data root, not to a fixed drive.
            exported =
                scripts->callFunction(level->getLevelScript(), "exportBackgroundToFile", "background_b.ktf 0.7") == 1;
            // Combining the results with &= lets the second export run even if the first one
            // failed, while the overall answer is true only if both worked.
            exported &=
                scripts->callFunction(level->getLevelScript(), "exportBackgroundToFile", "background.ktf 1.0") == 1;
        }
    }
    handleMessage(stmp, "showGraphs", "true");
    handleMessage(stmp, "showBoundingBox", "true");
    if (!exported) KLOG_ERR(MODULE_APPLICATION, "cEditorScript::saveMap", "The level's background was not exported.");
    return exported;
}

void cEditorScript::flipObjects(cEditorScriptNativeStruct* stmp)
{
    IAction* action = newAction();
    if (!action) return;
    action->flip(selectionList(), stmp->level);
    push(action);
}

void cEditorScript::resetCamera(cEditorScriptNativeStruct* stmp)
{
    if (stmp->camera) {
        // Returns to the place and zoom that init stored, not to the origin. A look-down view
        // works as well, since its position holds the same two ground coordinates.
        stmp->camera->setPosition(Vector3(stmp->defaultCameraPos[0], stmp->defaultCameraPos[1], stmp->defaultCameraPos[2]));
        stmp->camera->setZoom(stmp->defaultCameraZoom);
    }
    KLOG_DBG(MODULE_APPLICATION, "cEditorScript::resetCamera", DBG_0, "Camera transform is reset.");
}

// ---- help ------------------------------------------------------------------------

const char* cEditorScript::helpText()
{
    // This text is kept by hand, so a key changed in handleKey or a mouse gesture changed in
    // onMouseClick needs its line changed here. It is a string literal, so callers may keep the
    // pointer and must not free it.
    return "\n\nEditor Controls\n===============\n"
           "H  \t\t - Print help to the console window\n"
           "F1 \t\t - Start/Stop game\n"
           "F2 \t\t - Reset game\n"
           "Insert / I \t - Insert object\n"
           "Delete \t\t - Delete object\n"
           "V \t\t - Switch to Select mode\n"
           "Q \t\t - Switch to Quick transform mode\n"
           "W \t\t - Switch to Move mode\n"
           "E \t\t - Switch to Scale mode\n"
           "R \t\t - Switch to Rotate mode\n"
           "N \t\t - Enable/Disable Auto Select Mode\n"
           "G \t\t - Switch to Graph mode\n"
           "X \t\t - Flip selected object(s)\n"
           "P \t\t - Enable/Disable collective pivot point\n"
           "F \t\t - Freeze selected object(s)\n"
           "Shift + F \t - Unfreeze all\n"
           "Ctrl + Z \t - Undo\n"
           "Ctrl + Y \t - Redo\n"
           "Ctrl + D \t - Duplicate selected instance(s)\n"
           "Ctrl + L \t - Show/Hide graph direction arrows\n"
           "Ctrl + B \t - Show/Hide background\n"
           "Ctrl + N \t - New level\n"
           "Ctrl + O \t - Open\n"
           "Ctrl + S \t - Save\n"
           "Ctrl + Shift + S - Save as...\n"
           "Ctrl + E \t - Export level to TGA\n"
           "NUMPAD / \t - Reset rotation / Reset scale\n"
           "NUMPAD * \t - Reset camera transforms\n"
           "F11 \t\t - Show/Hide PSP resolution preview\n"
           "Arrow keys \t - Move by 1.0 in the desired direction\n"
           "Esc / Backspace\t - Cancel action\n"
           "\n[Graph mode]\n"
           "1\t\t - Select \"default\" graph type\n"
           "2\t\t - Select \"water\" graph type\n"
           "3\t\t - Select \"swamp\" graph type\n"
           "4\t\t - Select \"wall\" graph type\n"
           "5\t\t - Select \"water shape\" graph type\n"
           "6\t\t - Select \"hill-orc shape\" graph type\n"
           "7\t\t - Select \"hill-dark\" graph type\n"
           "8\t\t - Select \"lava-dark\" graph type\n"
           "9\t\t - Select \"lava-dark-background\" graph type\n"
           "MOUSE LEFT \t - Select node / Add new node to graph / Create new graph\n"
           "MOUSE RIGHT \t - Link selected graph node(s) to the clicked one / Deselect\n"
           "U \t\t - Unlink selected nodes\n"
           "\n[Camera transformations]\n"
           "Alt + MOUSE LEFT + Vertical/Horizontal movement\t - Camera pan\n"
           "Alt + MOUSE MIDDLE + Vertical movement \t\t - Camera zoom\n";
}
