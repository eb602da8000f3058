// The level editor's window: the level in a 1280 x 800 view at the bottom
// left, the toolbar along the top and the right panel beside the level. The
// buttons and input fields are objects of two small levels; clicks and typed
// texts go to the editor script.
#include <cstring>
#include <vector>

#include "application/editor/editor.h"
#include "application/editor/editorscript.h"
#include "base/level/level.h"
#include "base/text/fontmanager.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "window/perspective.h"
#include "window/widgets.h"

namespace {

constexpr const char* UI_FONT = "EditorTahoma";
constexpr uint16_t GAME_WIDTH = 1280, GAME_HEIGHT = 800, TOOLBAR_HEIGHT = 40;
constexpr uint8_t TOOLBAR_SLOT = 2, PANEL_SLOT = 3;
// Our fonts measure one unit per line: the panel's texts are 12 pixels high.
constexpr float FIELD_MARGIN = 3.0f, FIELD_TEXT_SCALE = 12.0f;

// One toolbar button: the name of its object in the toolbar level, and the script function with
// its optional text that callback 0 sends.
struct tButtonRow {
    const char* object;
    const char* function;
    const char* argument;
};

// The setEditorMode digits match the MODE_ values of cEditorScript, from "0" for MODE_SELECT to
// "4" for MODE_GRAPH, so the table and the enum have to change together.
const tButtonRow BUTTONS[] = {
    {"btNew", "newLevel", nullptr},
    {"btOpen", "openLevelCB", nullptr},
    {"btSave", "saveLevel", nullptr},
    {"btSaveAs", "saveLevelAs", nullptr},
    {"btExport", "saveRenderTarget", nullptr},
    {"btPlay", "pauseUnpauseGame", nullptr},
    {"btReset", "resetGame", nullptr},
    {"btSelect", "setEditorMode", "0"},
    {"btMove", "setEditorMode", "1"},
    {"btRotate", "setEditorMode", "2"},
    {"btScale", "setEditorMode", "3"},
    {"btResetTransform", "resetTransform", nullptr},
    {"btGraph", "setEditorMode", "4"},
    {"btGraphDefault", "setGraphType", "0"},
    {"btGraphWater", "setGraphType", "1"},
    {"btGraphSwamp", "setGraphType", "2"},
    {"btGraphWall", "setGraphType", "3"},
    {"btGraphDirection", "showHideGraphLinkTypes", nullptr},
    {"btInsert", "insertKmf", "true"},
    {"btDelete", "deleteKmf", nullptr},
    {"btDuplicate", "duplicateInstance", "true"},
    {"btFreeze", "freezeSelectedObjects", nullptr},
    {"btUnfreeze", "unFreezeAll", nullptr},
    {"btShowBackground", "showHideBackground", nullptr},
    {"btUndo", "undo", nullptr},
    {"btRedo", "redo", nullptr},
    {"btHelp", "displayHelp", nullptr},
};

// Where a field's pointer goes in the editor record.
enum tFieldSlot : uint8_t { GROUP, NAME, DEPTH, WEIGHT, POSITION, SCALE, ROTATION };

// One input field of the right panel. The axis is an index into the three-element arrays of the
// editor record and is read only for POSITION, SCALE and ROTATION; the other slots hold a single
// pointer.
struct tFieldRow {
    const char* object;
    uint32_t length;
    const char* function;
    const char* argument;
    tFieldSlot slot;
    uint8_t axis;
};

// The argument and the axis of a row have to name the same coordinate: "y" goes with 1, since the
// script gets the letter while the record is filled by the number.
const tFieldRow FIELDS[] = {
    {"ifObjctGroup", 255, "objectGroupChanged", nullptr, GROUP, 0},
    {"ifInstanceName", 255, "objectInstanceNameChanged", nullptr, NAME, 0},
    {"ifShapeDepth", 255, "shapeDepthChanged", nullptr, DEPTH, 0},
    {"ifShapeVertexWeight", 255, "shapeVertexWeightChanged", nullptr, WEIGHT, 0},
    {"inputPosX", 9, "objectPositionChanged", "x", POSITION, 0},
    {"inputPosY", 9, "objectPositionChanged", "y", POSITION, 1},
    {"inputPosZ", 9, "objectPositionChanged", "z", POSITION, 2},
    {"ifScaleX", 9, "objectScaleChanged", "x", SCALE, 0},
    {"ifScaleY", 9, "objectScaleChanged", "y", SCALE, 1},
    {"ifScaleZ", 9, "objectScaleChanged", "z", SCALE, 2},
    {"ifRotationX", 9, "objectRotationChanged", "x", ROTATION, 0},
    {"ifRotationY", 9, "objectRotationChanged", "y", ROTATION, 1},
    {"ifRotationZ", 9, "objectRotationChanged", "z", ROTATION, 2},
};

cDependencyGraph* graph()
{
    return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
}

// installTimers registers this node and removeTimers clears it. The links made in initUI therefore
// need installTimers to have run, and destroyUI can only take them out again before removeTimers.
IDependencyNode* editorTimer()
{
    return kernelService<IDependencyNode>(ClassID::KERNEL_TIMER_NODE);
}

// Returns null, with a log entry, when the view cannot be made. Without a perspective the view
// still exists but occupies no slot. destroyUI releases it.
IView* makeView(ClassID id, cPerspective* perspective, uint8_t slot, uint16_t w, uint16_t h, int16_t x, int16_t y)
{
    IView* view = toView(createKernelObject<cBase>(id));
    if (!view) {
        KLOG_ERR(MODULE_APPLICATION, "cEditor::initUI", "Cannot make a view for slot %d", int(slot));
        return nullptr;
    }
    view->setSize(w, h);
    view->setPosition(x, y);
    if (perspective) perspective->setView(slot, view);
    return view;
}

void setFieldPointer(cEditorScriptNativeStruct* stmp, const tFieldRow& row, IInputField* field)
{
    switch (row.slot) {
    case GROUP: stmp->inputFieldGroupName = field; break;
    case NAME: stmp->inputFieldInstanceName = field; break;
    case DEPTH: stmp->inputFieldShapeDepth = field; break;
    case WEIGHT: stmp->inputFieldShapeVertexWeight = field; break;
    case POSITION: stmp->inputFieldPosition[row.axis] = field; break;
    case SCALE: stmp->inputFieldScale[row.axis] = field; break;
    case ROTATION: stmp->inputFieldRotation[row.axis] = field; break;
    }
}

} // namespace

// Returns either a level that is loaded and connected to the view's render target, or null. A
// level that loads while the target is missing is released here, so the caller never holds a
// half-prepared one.
ILevel* cEditor::loadPanelLevel(const char* fileName, IView* view)
{
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    ILevel* loaded = loader ? loader->loadKlf(fileName, nullptr, nullptr) : nullptr;
    IRenderTarget* target = view ? view->getRenderTarget() : nullptr;
    if (!loaded || !target) {
        KLOG_ERR(MODULE_APPLICATION, "cEditor::initUI", "Cannot show the level <%s>", fileName);
        if (loaded) loader->releaseLevel(loaded);
        return nullptr;
    }
    // The list of targets is closed by a null entry.
    IRenderTarget* targets[] = {target, nullptr};
    loaded->setObjectFolder("objects");
    loaded->setRenderTargets(targets);
    loaded->loadAll();
    if (cDependencyGraph* g = graph()) {
        // The target enters the graph and is then linked below the editor timer, so the panel does
        // not depend on the game timer that can be paused. destroyUI undoes both steps in the
        // opposite order.
        target->insert(g, 1);
        if (IDependencyNode* timer = editorTimer()) g->addLink(timer, target, 1, 0);
    }
    return loaded;
}

// Builds from the outside in: font, views, panel levels, then the widgets, which need an object of
// a level and a view to be added to. Most parts are optional, and a missing one leaves out what
// depends on it.
void cEditor::initUI()
{
    // Without a perspective the size falls back to 1280 x 840, which puts the toolbar at y = 800
    // and leaves the right panel a width of 0.
    const uint16_t w = perspective ? perspective->getWindowWidth() : GAME_WIDTH;
    const uint16_t h = perspective ? perspective->getWindowHeight() : GAME_HEIGHT + TOOLBAR_HEIGHT;
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER)) {
        fonts->setKmfModelFolder("objects");
        fonts->setKbfModelFolder("objects");
        fonts->setFontFolder("fonts");
        fonts->loadFont(UI_FONT);
        // The lock lasts until destroyUI, so a call of releaseUnlockedObjects in between does not
        // take the font from the input fields.
        fonts->setFontLocked(UI_FONT, true);
    }
    // The tool's main view shows the level; the other two views hang on it.
    if (gameView3d) {
        gameView3d->setSize(GAME_WIDTH, GAME_HEIGHT);
        gameView3d->setPosition(0, 0);
        if (editorScriptComponent) gameView3d->setScriptComponent(editorScriptComponent);
    }
    toolbarView = makeView(ClassID::VIEW2D, perspective, TOOLBAR_SLOT, w, TOOLBAR_HEIGHT, 0, int16_t(h - TOOLBAR_HEIGHT));
    // A window 1600 wide leaves 320 for the panel. At 1280 or less the width is 0, because a
    // negative difference would wrap to a huge uint16_t.
    rightPanelView = makeView(ClassID::VIEW2D, perspective, PANEL_SLOT, uint16_t(w > GAME_WIDTH ? w - GAME_WIDTH : 0),
                              GAME_HEIGHT, int16_t(GAME_WIDTH), 0);
    if (gameView3d) {
        if (toolbarView) {
            toolbarView->setHook(gameView3d, IWindowComponent::EDGE_LEFT);
            toolbarView->setHook(gameView3d, IWindowComponent::EDGE_RIGHT);
            toolbarView->setHook(gameView3d, IWindowComponent::EDGE_TOP);
        }
        if (rightPanelView) {
            rightPanelView->setHook(gameView3d, IWindowComponent::EDGE_RIGHT);
            rightPanelView->setHook(gameView3d, IWindowComponent::EDGE_TOP);
            rightPanelView->setHook(gameView3d, IWindowComponent::EDGE_BOTTOM);
        }
    }
    if (perspective && gameView3d) perspective->setViewFocus(gameView3d);

    // A panel level is loaded only for a view that exists. The loops below rely on this: an object
    // found in a level implies that its view is not null, so they use the view without a check.
    toolbarLevel = toolbarView ? loadPanelLevel("levels/toolbar.klf", toolbarView) : nullptr;
    rightPanelLevel = rightPanelView ? loadPanelLevel("levels/rightPanel.klf", rightPanelView) : nullptr;
    if (auto* lods = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) lods->preload();

    for (const tButtonRow& row : BUTTONS) {
        IObject* object = toolbarLevel ? toolbarLevel->getInstanceByName(row.object) : nullptr;
        // A row whose object is not in the level is skipped, so the toolbar level may hold fewer
        // buttons than the table.
        if (!object) continue;
        auto* button = new cButton();
        button->setObject(object);
        if (editorScriptComponent) button->setCallback(0, editorScriptComponent, row.function, row.argument);
        // The play button is hooked to the left and bottom edges, every other button to the top
        // and left edges.
        const bool play = std::strcmp(row.object, "btPlay") == 0;
        button->setHook(toolbarView, play ? IWindowComponent::EDGE_LEFT : IWindowComponent::EDGE_TOP);
        button->setHook(toolbarView, play ? IWindowComponent::EDGE_BOTTOM : IWindowComponent::EDGE_LEFT);
        toolbarView->addComponent(button);
        // The list owns the button; the view only has it as a component, and destroyUI deletes it
        // through this list.
        buttons.push_back(button);
    }

    // The record lives in the environment of the script component. Without it the fields are still
    // made and shown, but the script gets no pointers to them.
    IScriptEnvironment* environment = editorScriptComponent ? editorScriptComponent->getEnvironment() : nullptr;
    auto* stmp = environment ? environment->fieldAddress<cEditorScriptNativeStruct>(cEditorScript::RECORD_NAME,
                                                                                     "cEditor::initUI")
                             : nullptr;
    static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const tFieldRow& row : FIELDS) {
        IObject* object = rightPanelLevel ? rightPanelLevel->getInstanceByName(row.object) : nullptr;
        if (!object) continue;
        auto* field = new cInputField();
        field->setObject(object);
        field->initFont(rightPanelLevel, UI_FONT, row.length, 0, FIELD_MARGIN, FIELD_TEXT_SCALE, WHITE, nullptr);
        if (editorScriptComponent)
            field->setCallback(IInputField::CALLBACK_CHANGE, editorScriptComponent, row.function, row.argument);
        field->setHook(rightPanelView, IWindowComponent::EDGE_LEFT);
        field->setHook(rightPanelView, IWindowComponent::EDGE_BOTTOM);
        rightPanelView->addComponent(field);
        // Unlike the buttons, each field is a node of the graph and hangs on the editor timer, so
        // it goes on being driven while the game is paused.
        if (cDependencyGraph* g = graph()) {
            field->insert(g, 1);
            if (IDependencyNode* timer = editorTimer()) g->addLink(timer, field, 1, 0);
        }
        // This list serves two purposes: destroyUI deletes the fields through it, and
        // isTypingInField searches it for the one being edited.
        inputFields.push_back(field);
        if (stmp) setFieldPointer(stmp, row, field);
    }
}

// Takes the window apart in the reverse order of initUI. The widgets go first because they refer
// to objects of the panel levels and are components of the views; the levels follow, then the
// views whose targets they draw to.
void cEditor::destroyUI()
{
    cDependencyGraph* g = graph();
    IDependencyNode* timer = editorTimer();
    for (cInputField* field : inputFields) {
        if (rightPanelView) rightPanelView->removeComponent(field);
        if (g) {
            // The link from the timer and the node itself are taken out before the delete, so the
            // graph keeps no pointer to a dead field.
            if (timer) g->removeLink(timer, field);
            field->remove(g);
        }
        delete field;
    }
    inputFields.clear();
    for (cButton* button : buttons) {
        if (toolbarView) toolbarView->removeComponent(button);
        delete button;
    }
    buttons.clear();
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    // The member is cleared after the release, so a second call finds nothing left to release.
    for (ILevel** panel : {&toolbarLevel, &rightPanelLevel}) {
        if (*panel && loader) loader->releaseLevel(*panel);
        *panel = nullptr;
    }
    for (IView** view : {&toolbarView, &rightPanelView}) {
        if (!*view) continue;
        // The target is reached through the view, so it has to leave the graph before the view is
        // released.
        if (IRenderTarget* target = (*view)->getRenderTarget(); target && g) {
            if (timer) g->removeLink(timer, target);
            target->remove(g);
        }
        // makeView created the object as a cBase, so it is cast back to that type for the release.
        releaseKernelObject(dynamic_cast<cBase*>(*view));
        *view = nullptr;
    }
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER)) {
        // Unlocking comes first, since the release on the next line passes over fonts that are
        // still locked.
        fonts->setFontLocked(UI_FONT, false);
        fonts->releaseUnlockedObjects();
    }
}

namespace {

// What the tool's timer drives that the editor timer drives instead.
std::vector<IDependencyNode*> timerDependents(cPerspective* perspective, IView* view)
{
    // The list is built anew on each call from the current perspective, input service and view.
    // installTimers and removeTimers move the same nodes only if these three stay the same between
    // the two calls.
    std::vector<IDependencyNode*> nodes;
    if (perspective) nodes.push_back(perspective);
    if (auto* input = kernelService<IDependencyNode>(ClassID::INPUT)) nodes.push_back(input);
    if (IRenderTarget* target = view ? view->getRenderTarget() : nullptr) nodes.push_back(target);
    return nodes;
}

} // namespace

// Puts two clocks in place of the tool's one. The editor timer becomes the root and drives window,
// input and main view; the pausable game timer hangs below it and is what a lookup of the TIMER
// service now finds. Pausing the game thus leaves the editor responsive.
void cEditor::installTimers()
{
    cDependencyGraph* g = graph();
    // Has to be read before the TIMER service is replaced below, because removeTimers restores
    // this node.
    toolTimer = kernelService<IDependencyNode>(ClassID::TIMER);
    editorTimerNode = new cKernelTimerNode();
    gameTimerNode = new cPausableKernelTimerNode();
    const std::vector<IDependencyNode*> nodes = timerDependents(perspective, mainView);
    if (g && toolTimer)
        for (IDependencyNode* node : nodes) g->removeLink(toolTimer, node);
    setKernelService(ClassID::TIMER, gameTimerNode);
    setKernelService(ClassID::KERNEL_TIMER_NODE, editorTimerNode);
    // Without a graph the services are still exchanged, and only the links are left out.
    if (!g) return;
    for (IDependencyNode* node : nodes) g->addLink(editorTimerNode, node, 1, 0);
    g->addLink(editorTimerNode, gameTimerNode, 1, 0);
    g->setRootNode(editorTimerNode);
}

void cEditor::removeTimers()
{
    // The editor timer pointer doubles as the installed flag: calling this without installTimers,
    // or a second time, does nothing.
    if (!editorTimerNode) return;
    cDependencyGraph* g = graph();
    const std::vector<IDependencyNode*> nodes = timerDependents(perspective, mainView);
    if (g) {
        for (IDependencyNode* node : nodes) g->removeLink(editorTimerNode, node);
        g->removeLink(editorTimerNode, gameTimerNode);
        if (toolTimer) {
            for (IDependencyNode* node : nodes) g->addLink(toolTimer, node, 1, 0);
            g->setRootNode(toolTimer);
        }
    }
    // The services are switched back before the deletes, so no lookup can return a deleted timer.
    setKernelService(ClassID::KERNEL_TIMER_NODE, nullptr);
    setKernelService(ClassID::TIMER, toolTimer);
    delete gameTimerNode;
    delete editorTimerNode;
    gameTimerNode = nullptr;
    editorTimerNode = nullptr;
}

// Does nothing without an editor or before installTimers. Only the game timer is switched; the
// editor timer above it keeps running.
void cEditor::setGameTimerEnabled(bool enabled)
{
    if (!instance || !instance->gameTimerNode) return;
    if (enabled)
        instance->gameTimerNode->enable();
    else
        instance->gameTimerNode->disable();
}

// handleKeyevent of the input component asks this before it stores a key. Without an editor the
// answer is false, so keys are then collected as usual.
bool cEditor::isTypingInField()
{
    if (!instance) return false;
    for (const cInputField* field : instance->inputFields)
        if (field && field->isEditing()) return true;
    return false;
}
