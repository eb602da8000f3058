/*
 * Runs the level editor: it opens a level, shows it through its own camera and script, and
 * switches between editing and play. One static instance holds the shared state, which callbacks
 * such as the pause hotkey reach through static methods. init sets up cursor, script and UI, loads
 * a level directly or through a game made from the level's script property, then builds the
 * camera, fills the script's record and pauses. unpauseGame saves selection and placements and
 * restarts the level; pauseGame restarts it and puts them back. openLevel swaps the level.
 */
#include "application/editor/editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "application/editor/editorcamera.h"
#include "application/editor/editorscript.h"
#include "base/actionqueue.h"
#include "base/config/xmlprocessor.h"
#include "base/level/level.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "base/scene/selectionlist.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/script/iscriptsystem.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/game.h"
#include "kernel/hotkeys.h"
#include "kernel/kerneltimer.h"
#include "kernel/scheduler.h"
#include "kernel/win32/filedialog.h"
#include "kernel/win32/filemanager.h"
#include "script/nativestructcontainer.h"
#include "script/scriptcomponentmaker.h"
#include "script/scriptsystem.h"
#include "window/perspective.h"

namespace {

constexpr uint32_t MESSAGE_ONLY_FORMAT = 128;
constexpr float CURSOR_SCALE = 0.8f;
constexpr const char* LEVELS_FOLDER = "/levels/";
constexpr uint32_t CASTLE_SHADER_KIND = 7;

// Gives null when the component or its environment is missing, so callers test the result before
// they write to the record.
cEditorScriptNativeStruct* editorRecordOf(IScriptComponent* component, const char* method)
{
    IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
    return environment ? environment->fieldAddress<cEditorScriptNativeStruct>(cEditorScript::RECORD_NAME, method)
                       : nullptr;
}

cDependencyGraph* graph()
{
    return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH);
}

// Has the shape of a scheduler task, so that init can queue the stop and return when no level was
// chosen.
void stopScheduler(uint32_t, void*)
{
    if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->stop();
}

void openLevelTask(uint32_t, void*)
{
    cEditor::openLevel();
}

void hotkeyPause(void*)
{
    cEditor::pauseGame();
}

void hotkeyUnpause(void*)
{
    cEditor::unpauseGame();
}

void hotkeyReset(void*)
{
    cEditor::resetGame();
}

void hotkeyOpen(void*)
{
    cEditor::scheduleOpenLevel();
}

struct tHotkeyRow {
    uint8_t scope;
    uint16_t key;
    uint8_t modifiers;
    tHotkeyCallback callback;
};

// Scope 0 is active during play and scope 1 while editing, which is how F1 can pause in one and
// resume in the other. registerHotkeys walks this table both to add and to remove, and removal
// goes by scope, key and modifiers, so no two rows may share all three. F7 and Alt+F7 differ in
// their modifiers.
const tHotkeyRow HOTKEYS[] = {
    {0, KEY_F1, 0, hotkeyPause},
    {0, KEY_F2, 0, hotkeyReset},
    {1, KEY_F1, 0, hotkeyUnpause},
    {1, KEY_F2, 0, hotkeyReset},
    {1, KEY_O, MOD_CTRL, hotkeyOpen},
    {1, KEY_F9, 0, hotkeyReloadResources},
    {1, KEY_F7, 0, hotkeyReloadConfiguration},
    {1, KEY_F7, MOD_ALT, reloadTextures},
};

} // namespace

cEditor* cEditor::instance = nullptr;
// May be null: loadLevelAndInitGame then makes no game and loads the level through the level
// loader.
cEditor::tGameMaker cEditor::gameMaker = nullptr;

// A second editor leaves the first one registered. Its own init and destructor then return at
// once, because both compare this with instance.
cEditor::cEditor()
{
    if (instance) {
        KLOG_ERR(MODULE_APPLICATION, "cEditor::cEditor", "Multiple editor instances.");
        return;
    }
    instance = this;
}

// The order matters. The script exits while the level, camera and cursor in its record still
// exist. The camera goes before the game, because renderTarget() may answer with the game's
// target. releaseLevel runs while game is still set, since it uses that pointer to tell who owns
// the level; with the game deleted first, the game's level would be handed to the loader as well.
cEditor::~cEditor()
{
    if (instance != this) return;
    destroyEditorScript();
    registerHotkeys(false);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->releaseMouse();
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (cursor) {
        // The perspective drops the cursor before it is released, and the material is released
        // after the cursor that uses it.
        if (perspective) perspective->setCursor(nullptr);
        releaseKernelObject(cursor);
        cursor = nullptr;
    }
    if (cursorMaterial && materials) materials->releaseMaterial(cursorMaterial);
    cursorMaterial = nullptr;
    destroyCamera();
    if (auto* selection = kernelService<cSelectionList>(ClassID::SELECTION_LIST)) selection->clearSelection();
    if (auto* queue = kernelService<cActionQueue>(ClassID::ACTION_QUEUE)) queue->clear();
    dropPlacements();
    releaseLevel();
    if (game) {
        game->shutdown();
        delete game;
        game = nullptr;
    }
    destroyUI();
    std::free(savedSelection);
    savedSelection = nullptr;
    if (editorLineMaterial && materials) materials->releaseMaterial(editorLineMaterial);
    editorLineMaterial = nullptr;
    removeTimers();
    instance = nullptr;
}

// The answer can change when a game is made, initialised or shut down. Code that undoes work on
// the target, such as destroyCamera, therefore has to run before the game changes.
IRenderTarget* cEditor::renderTarget() const
{
    // A game draws its level into its own target, which its display shows.
    if (game && game->getRenderTarget()) return game->getRenderTarget();
    return gameView3d ? gameView3d->getRenderTarget() : nullptr;
}

// Splits the value after "-loadLevel " at its first "/levels/". For example,
// D:\game\levels\one.klf gives the root "D:/game" and the name "levels/one.klf". A value such as
// levels/one.klf fails, because the match needs a slash before the folder. Once the arguments are
// accepted, both outputs are emptied, so a later failure leaves empty strings.
bool cEditor::splitLevelPath(const char* commandLine, char* root, uint32_t rootSize, char* name, uint32_t nameSize)
{
    if (!commandLine || !root || !name || rootSize == 0 || nameSize == 0) return false;
    root[0] = name[0] = '\0';
    const char* at = std::strstr(commandLine, "-loadLevel ");
    if (!at) return false;
    at += std::strlen("-loadLevel ");
    while (*at == ' ' || *at == '\t') ++at;
    char word[MAX_NAME] = {};
    uint32_t n = 0;
    if (*at == '"') {
        // A quoted value may hold spaces; it ends at the closing quote.
        ++at;
        while (*at && *at != '"' && n + 1 < sizeof(word)) word[n++] = *at++;
    } else {
        while (*at && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n' && n + 1 < sizeof(word))
            word[n++] = *at++;
    }
    word[n] = '\0';
    // Backslashes are turned before the search, as LEVELS_FOLDER is written with forward slashes.
    for (char* c = word; *c; ++c)
        if (*c == '\\') *c = '/';
    const char* levels = std::strstr(word, LEVELS_FOLDER);
    if (!levels) return false;
    std::snprintf(root, rootSize, "%.*s", int(levels - word), word);
    // The + 1 skips the slash that starts the match, so the name is relative to the root.
    std::snprintf(name, nameSize, "%s", levels + 1);
    return true;
}

bool cEditor::setRootDirectoryFromLevelFile(const char* path)
{
    const char* levels = path ? std::strstr(path, LEVELS_FOLDER) : nullptr;
    if (!levels) {
        KLOG_ERR(MODULE_APPLICATION, "cEditor::setRootDirectoryFromLevelFile",
                 "Level file name doesn't contain 'levels' directory: %s", path ? path : "");
        return false;
    }
    char root[MAX_NAME];
    std::snprintf(root, sizeof(root), "%.*s", int(levels - path), path);
    if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER)) files->setRootDirectory(root);
    // A castle game's data root has its own flat shader.
    if (std::strstr(path, "Tarmol"))
        if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
            shaders->reloadShader("flat", "flat", CASTLE_SHADER_KIND);
    return true;
}

// The result and the name tell three cases apart. False means the dialog was missing or gave no
// file. True with an empty name means a file was chosen whose path has no "/levels/" in it. True
// with a name means the root directory has already been moved to the chosen file's root. out must
// have room for MAX_NAME characters, as all of them are cleared first.
bool cEditor::getLevelFileName(char* out)
{
    std::memset(out, 0, MAX_NAME);
    auto* dialog = createKernelObject<cWin32FileDialog>(ClassID::FILE_DIALOG);
    if (!dialog) return false;
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    char folder[MAX_NAME + 16];
    std::snprintf(folder, sizeof(folder), "%s/levels", files && files->getRootDirectory() ? files->getRootDirectory() : ".");
    // The written \0 and the literal's own terminator together form the double null that ends a
    // Windows filter list.
    static const char FILTER[] = "Korvane Level (*.klf)\0*.klf\0";
    const char* const* chosen = dialog->getOpenFileNames(FILTER, 1, folder, "Open Korvane Level", false);
    const bool ok = chosen && chosen[0];
    if (ok) {
        KLOG_DBG(MODULE_APPLICATION, "cEditor::getLevelFileName", DBG_0, "File to open: %s", chosen[0]);
        if (const char* levels = std::strstr(chosen[0], LEVELS_FOLDER)) {
            setRootDirectoryFromLevelFile(chosen[0]);
            std::snprintf(out, MAX_NAME, "%s", levels + 1);
        }
    }
    releaseKernelObject(dialog);
    return ok;
}

// Safe to repeat, since the pointer is cleared. With a game present, the editor just forgets the
// level.
void cEditor::releaseLevel()
{
    if (!level) return;
    // A game's level is the game's to release.
    if (!game)
        if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER)) loader->releaseLevel(level);
    level = nullptr;
}

// Looks through the children of "properties" for the first property whose key is "script" and
// copies its value. True means that the key was found, even when it has no value; out is then
// empty, so the caller tests the text as well. The copy is made before the XML object is released.
bool cEditor::readLevelScript(const char* levelFile, char* out, uint32_t outSize)
{
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    auto* xml = levelFile ? createKernelObject<IXmlProcessor>(ClassID::XML_PROCESSOR) : nullptr;
    if (!xml) return false;
    bool found = false;
    IXmlProcessor::IXmlNode* root = xml->parseFromFile(levelFile) ? xml->getRootNode() : nullptr;
    IXmlProcessor::IXmlNode* properties = root ? root->getChild("properties") : nullptr;
    for (uint32_t i = 0; properties && !found && i < properties->getNChilds(); ++i) {
        IXmlProcessor::IXmlNode* property = properties->getChild(i);
        const char* name = property ? property->getName() : nullptr;
        if (!name || std::strcmp(name, "property") != 0 || !property->isProperty("key")) continue;
        const char* key = property->getPropertyString("key");
        if (!key || std::strcmp(key, "script") != 0) continue;
        found = true;
        if (property->isProperty("value"))
            if (const char* value = property->getPropertyString("value")) std::snprintf(out, outSize, "%s", value);
    }
    releaseKernelObject(xml);
    return found;
}

// The name is relative to the root directory, which must be set beforehand. The script property is
// read just while there is no game. If the loader fails, level stays null, and init relies on that
// to ask for another file.
void cEditor::loadLevelAndInitGame(const char* name)
{
    static const char* method = "cEditor::loadLevelAndInitGame";
    if (!game) {
        releaseLevel();
        char script[MAX_NAME];
        if (readLevelScript(name, script, sizeof(script)) && script[0]) {
            game = gameMaker ? gameMaker(script) : nullptr;
            if (!game) KLOG_WRN(MODULE_APPLICATION, method, "Not supported level script <%s>", script);
        }
    }
    if (game) {
        // A game keeps its class for every level opened after the first.
        level = nullptr;
        // A game that gameMaker has just returned passes here too, so shutdown has to cope with a
        // game that was never initialised.
        game->shutdown();
        // The switch with its space takes 11 characters, so the 16 extra leave room for the
        // longest name of MAX_NAME - 1 characters and the terminator.
        char commandLine[MAX_NAME + 16];
        std::snprintf(commandLine, sizeof(commandLine), "-loadLevel %s", name);
        game->perspective = perspective;
        game->view = gameView3d;
        game->init(commandLine, perspective, gameView3d);
        level = game->getLevel();
        return;
    }
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    ILevel* loaded = loader ? loader->loadKlf(name, nullptr, nullptr) : nullptr;
    if (!loaded) return;
    level = loaded;
    static const char* GROUPS[] = {"__JOKER__", nullptr};
    // The list ends with null, as GROUPS does. Folder, groups and targets are all set before
    // loadAll, so that they are in place when the objects load.
    IRenderTarget* targets[] = {renderTarget(), nullptr};
    level->setObjectFolder("objects");
    level->setActiveGroups(GROUPS);
    level->setRenderTargets(targets);
    level->loadAll();
    if (auto* lods = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) lods->preload();
}

// Copies each instance's local matrix into a transform that the editor owns. The instance id is
// stored in place of a pointer, because play may remove the object. Earlier copies are released
// first, so a repeated call does not leak them. A level that is not a cLevel keeps nothing.
void cEditor::keepPlacements()
{
    dropPlacements();
    auto* full = dynamic_cast<cLevel*>(level);
    for (uint32_t i = 0; full && i < full->getNInstance(); ++i) {
        IObject* object = full->getInstance(i);
        ITransform* transform = object ? object->getTransform() : nullptr;
        auto* copy = transform ? createKernelObject<ITransform>(ClassID::TRANSFORM) : nullptr;
        if (!copy) continue;
        transform->copyLocalMatrixTo(copy);
        placements.push_back({uint32_t(object->getUserValue()), copy});
    }
}

// The list is emptied at the end, so the placements go back once. On the first pause from init
// nothing has been kept yet and this does nothing.
void cEditor::restorePlacements()
{
    for (const tPlacement& placement : placements) {
        // An instance the game took away during play has nothing to restore.
        IObject* object = level ? level->getInstanceById(placement.instanceId) : nullptr;
        ITransform* transform = object ? object->getTransform() : nullptr;
        if (!transform) continue;
        placement.local->copyLocalMatrixTo(transform);
        transform->update();
    }
    dropPlacements();
}

void cEditor::dropPlacements()
{
    for (const tPlacement& placement : placements) releaseKernelObject(placement.local);
    placements.clear();
}

// Call after the level is loaded: the target may be the game's, and the top view is measured from
// the instances. destroyCamera is the counterpart and must run before another call, as the old
// camera pointer is overwritten here.
void cEditor::initCamera()
{
    KASSERT(MODULE_APPLICATION, "cEditor::initCamera", gameView3d != NULL);
    if (!gameView3d) return;
    IRenderTarget* target = renderTarget();
    uint16_t w = 0, h = 0;
    gameView3d->getSize(w, h);
    // The target's size wins over the view's when it has one. With a view of 1420 by 840 and a
    // target of 1024 by 768, the camera is made for 1024 by 768.
    if (target && target->getWidth()) {
        w = target->getWidth();
        h = target->getHeight();
    }
    camera = new cEditorCamera(w, h);
    camera->setZoomDepthFactor(0.0f);
    // A level without a game of its own is a racing level: it lies in the
    // ground plane with y up, which the flat view would see edge-on.
    if (!game) lookDownOnLevel();
    cDependencyGraph* g = graph();
    if (g) {
        camera->insert(g, 1);
        if (editorTimerNode) g->addLink(editorTimerNode, camera, 1, 0);
    }
    if (target) {
        target->setCamera(camera);
        // The links run from the editor's timer node to the camera and from there to the target,
        // so the camera is resolved before the target draws with it.
        if (g) g->addLink(camera, target, 1, 0);
    }
}

void cEditor::lookDownOnLevel()
{
    auto* full = dynamic_cast<cLevel*>(level);
    if (!full || !camera) return;
    bool any = false;
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0, maxY = 0;
    for (uint32_t i = 0; i < full->getNInstance(); ++i) {
        IObject* object = full->getInstance(i);
        ITransform* transform = object ? object->getTransform() : nullptr;
        if (!transform) continue;
        float p[3] = {0, 0, 0};
        // The transform writes its world position into p during update(). p lives for one pass of
        // the loop, so it is unregistered straight away; a pointer left behind would let a later
        // update write into dead stack memory.
        transform->registerUpdatePointer(p, UPDATE_WORLD_POSITION_FLOATS);
        transform->update();
        transform->unRegisterUpdatePointer(p);
        // The first instance sets the bounds instead of being compared with the zeros. For
        // instances at x 100 and 300 the range is 100 to 300, not 0 to 300.
        minX = any ? std::min(minX, p[0]) : p[0];
        maxX = any ? std::max(maxX, p[0]) : p[0];
        maxY = any ? std::max(maxY, p[1]) : p[1];
        minZ = any ? std::min(minZ, p[2]) : p[2];
        maxZ = any ? std::max(maxZ, p[2]) : p[2];
        any = true;
    }
    // The eye stands above the highest instance, close enough that the
    // ground lies well inside the view's depth.
    camera->lookDown(maxY + LOOK_DOWN_CLEARANCE);
    // A margin around the instances keeps the objects at the edges whole.
    const float marginX = (maxX - minX) * 0.05f, marginZ = (maxZ - minZ) * 0.05f;
    // With x from 0 to 200 the margin is 10 on either side, so the camera frames -10 to 210.
    camera->frameGround(minX - marginX, minZ - marginZ, maxX + marginX, maxZ + marginZ);
    KLOG_MSG(MODULE_APPLICATION, "cEditor::lookDownOnLevel", "Top view of the level: x %.1f to %.1f, z %.1f to %.1f",
             double(minX), double(maxX), double(minZ), double(maxZ));
}

// Undoes initCamera. The target loses its pointer and the graph its links before the camera is
// deleted, so neither keeps a dead address. renderTarget() must still give the target that
// initCamera used.
void cEditor::destroyCamera()
{
    if (!camera) return;
    cDependencyGraph* g = graph();
    if (IRenderTarget* target = renderTarget()) {
        target->setCamera(nullptr);
        if (g) g->removeLink(camera, target);
    }
    if (g) {
        if (editorTimerNode) g->removeLink(editorTimerNode, camera);
        camera->remove(g);
    }
    delete camera;
    camera = nullptr;
}

// Makes the component and puts it in the graph but does not start it. The start waits for
// initEditorScript, when there is a level and a camera to hand over.
void cEditor::createEditorScript()
{
    static const char* method = "cEditor::createEditorScript";
    KASSERT(MODULE_APPLICATION, method, editorScriptComponent == NULL);
    IScriptComponent* component = makeRegisteredScriptComponent(cEditorScript::NAME, method);
    if (!component) return;
    insertScriptComponent(component, graph(), kernelService<IDependencyNode>(ClassID::KERNEL_TIMER_NODE));
    editorScriptComponent = component;
}

// Fills the record before initScript, so that the script finds its pointers set when it starts. It
// has to run again after a level change, because the level, camera and target stored here are then
// different ones. scriptInitialised is set last and tells the teardown whether exitScript is due.
void cEditor::initEditorScript(const char* levelFileName)
{
    static const char* method = "cEditor::initEditorScript";
    KASSERT(MODULE_APPLICATION, method, editorScriptComponent != NULL);
    cEditorScriptNativeStruct* stmp = editorRecordOf(editorScriptComponent, method);
    if (!stmp) return;
    stmp->cursor = cursor;
    stmp->view = gameView3d;
    stmp->renderTarget = renderTarget();
    stmp->level = level;
    stmp->camera = camera;
    std::snprintf(stmp->levelFileName, sizeof(stmp->levelFileName), "%s", levelFileName ? levelFileName : "");
    if (auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM)) scripts->initScript(editorScriptComponent);
    scriptInitialised = true;
}

// The script exits first, while its component is still whole; then the view and the graph let go
// of it, and the release comes last.
void cEditor::destroyEditorScript()
{
    if (!editorScriptComponent) return;
    if (scriptInitialised)
        if (auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM)) scripts->exitScript(editorScriptComponent);
    scriptInitialised = false;
    if (gameView3d && gameView3d->getScriptComponent() == editorScriptComponent) gameView3d->setScriptComponent(nullptr);
    if (cDependencyGraph* g = graph()) {
        if (auto* timer = kernelService<IDependencyNode>(ClassID::KERNEL_TIMER_NODE))
            g->removeLink(timer, editorScriptComponent);
        editorScriptComponent->remove(g);
    }
    releaseKernelObject(editorScriptComponent);
    editorScriptComponent = nullptr;
}

void cEditor::registerHotkeys(bool on)
{
    auto* input = kernelService<IInput>(ClassID::INPUT);
    if (!input) return;
    for (const tHotkeyRow& row : HOTKEYS) {
        if (on)
            input->registerHotkey(row.scope, row.callback, row.key, row.modifiers, KEY_PRESSED, nullptr);
        else
            input->unregisterHotkey(row.scope, row.key, row.modifiers);
    }
}

void cEditor::init(const char* commandLine, cPerspective* i_perspective, IView* i_view)
{
    if (instance != this) return;
    if (globalLog) globalLog->setFormatFlags(MESSAGE_ONLY_FORMAT);
    perspective = i_perspective;
    mainView = i_view;
    gameView3d = i_view;

    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    cursor = createKernelObject<ICursor>(ClassID::CURSOR);
    if (cursor) {
        cursorMaterial = materials ? materials->getMaterial("cursor", LOD_KEY_DEFAULT) : nullptr;
        if (cursorMaterial) cursorMaterial->preload();
        cursor->setMaterial(cursorMaterial);
        cursor->setScale(CURSOR_SCALE);
        cursor->setCursorState(1);
        if (perspective) perspective->setCursor(cursor);
    }
    editorLineMaterial = materials ? materials->getMaterial("editorLine", LOD_KEY_DEFAULT) : nullptr;
    if (editorLineMaterial) editorLineMaterial->preload();

    installTimers();
    if (auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
        scripts && !scripts->getScriptResource(cEditorScript::NAME))
        scripts->registerScriptResource(new cEditorScriptResource(), cEditorScript::NAME);
    // Each name is looked up before it is registered, so an editor made after an earlier one adds
    // no duplicate. This has to come before createEditorScript, which makes its component by the
    // registered name.
    if (auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER)) {
        if (!structs->getStruct(cEditorScript::RECORD_NAME))
            structs->registerStruct(new cEditorScriptNativeStructDescription(), cEditorScript::RECORD_NAME);
        if (!structs->getStruct(cEditorScript::PANEL_RECORD_NAME))
            structs->registerStruct(new cEditorRightPanelScriptNativeStructDescription(),
                                    cEditorScript::PANEL_RECORD_NAME);
    }
    createEditorScript();
    initUI();

    char root[MAX_NAME], name[MAX_NAME];
    if (splitLevelPath(commandLine, root, sizeof(root), name, sizeof(name))) {
        if (auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER)) files->setRootDirectory(root);
        loadLevelAndInitGame(name);
    }
    // Asks until a level has loaded. A file outside a levels folder gives an empty name and a
    // failed load leaves level null; both bring the dialog back. When no file is chosen, the stop
    // is queued and init returns without camera or hotkeys.
    while (!level) {
        if (!getLevelFileName(name)) {
            if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER))
                scheduler->addTask(0, stopScheduler, nullptr, false);
            return;
        }
        if (name[0]) loadLevelAndInitGame(name);
    }

    initCamera();
    initEditorScript(name);
    registerHotkeys(true);
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->setActiveScope(0);
    // pauseGame below selects whatever ids are saved, so the list is emptied before the editor
    // enters edit mode for the first time.
    std::free(savedSelection);
    savedSelection = nullptr;
    nSavedSelection = 0;
    pauseGame();

    if (const char* exportSwitch = commandLine ? std::strstr(commandLine, "-exportBackground ") : nullptr) {
        // A level without a rules script has no background to export, and a
        // picture that could not be written is no export: the process says so
        // by its exit code.
        bool exported = false;
        // Everything after the switch, up to the end of the command line, is passed to saveMap as
        // one argument, so the switch has to come last. A result of exactly 1 counts as success.
        if (auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM); scripts && editorScriptComponent)
            exported = scripts->callFunction(editorScriptComponent, "saveMap",
                                             exportSwitch + std::strlen("-exportBackground ")) == 1;
        endProcess(exported ? 0 : 1);
    }
}

// Enters edit mode, both at start-up and from play. Without the script component it changes
// nothing.
void cEditor::pauseGame()
{
    if (!instance || !instance->editorScriptComponent) return;
    // The game's start turns and places what it starts (a dragon takes a new
    // heading each time): the placements go back after it, so edit mode shows
    // the level as it stood before play.
    resetGame();
    instance->restorePlacements();
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) {
        input->releaseMouse();
        input->setActiveScope(1);
    }
    if (instance->cursor) {
        instance->cursor->setCursorState(1);
        if (instance->perspective) instance->perspective->setCursor(instance->cursor);
    }
    setGameTimerEnabled(false);
    // The game's target showed the game's camera during play; this gives the view back to the
    // editor's camera.
    if (IRenderTarget* target = instance->renderTarget()) target->setCamera(instance->camera);
    instance->editorIsActive = true;
    cEditorScriptNativeStruct* stmp = editorRecordOf(instance->editorScriptComponent, "cEditor::pauseGame");
    if (stmp) stmp->editorIsActive = true;
    auto* selection = kernelService<cSelectionList>(ClassID::SELECTION_LIST);
    // The selection is found again by id, and an id whose object is gone is skipped.
    for (uint16_t i = 0; selection && instance->level && i < instance->nSavedSelection; ++i)
        if (IObject* object = instance->level->getInstanceById(instance->savedSelection[i])) selection->select(object);
    if (auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM)) {
        scripts->callFunction(instance->editorScriptComponent, "showGraphs", "true");
        scripts->callFunction(instance->editorScriptComponent, "showBoundingBox", "true");
        scripts->callFunction(instance->editorScriptComponent, "updateUI", nullptr);
    }
    KLOG_DBG(MODULE_APPLICATION, "cEditor::pauseGame", DBG_0, "Stop");
}

// Enters play, which needs a game; for a level without one it logs a message and edit mode stays
// as it was.
void cEditor::unpauseGame()
{
    static const char* method = "cEditor::unpauseGame";
    if (!instance || !instance->editorScriptComponent) return;
    cGame* game = instance->game;
    if (!game) {
        KLOG_MSG(MODULE_APPLICATION, method, "Play is disabled when there is no game initialized.");
        return;
    }
    if (auto* input = kernelService<IInput>(ClassID::INPUT)) input->setActiveScope(0);
    setGameTimerEnabled(true);
    if (instance->perspective) instance->perspective->setCursor(game->getCursor());
    if (IRenderTarget* target = game->getRenderTarget()) target->setCamera(game->getCamera());
    instance->editorIsActive = false;
    if (cEditorScriptNativeStruct* stmp = editorRecordOf(instance->editorScriptComponent, method))
        stmp->editorIsActive = false;
    // The selection comes back after play by the objects' instance ids.
    auto* selection = kernelService<cSelectionList>(ClassID::SELECTION_LIST);
    const uint16_t count = selection ? selection->getCount() : 0;
    std::free(instance->savedSelection);
    instance->savedSelection = count ? static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))) : nullptr;
    // When the allocation fails the count becomes 0, so the loop below does not touch the null
    // array.
    instance->nSavedSelection = instance->savedSelection ? count : 0;
    for (uint16_t i = 0; i < instance->nSavedSelection; ++i) {
        IObject* object = selection->getSelected(i);
        instance->savedSelection[i] = object ? uint32_t(object->getUserValue()) : 0;
    }
    if (selection) selection->clearSelection();
    // The copies must be taken before resetGame, whose restart may already move the instances.
    instance->keepPlacements();
    if (auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM)) {
        scripts->callFunction(instance->editorScriptComponent, "showGraphs", "false");
        scripts->callFunction(instance->editorScriptComponent, "showBoundingBox", "false");
    }
    resetGame();
    KLOG_DBG(MODULE_APPLICATION, method, DBG_0, "Start");
}

// Restarts the level and leaves the mode alone. pauseGame and unpauseGame both use it as one of
// their steps, so a change here affects either switch.
void cEditor::resetGame()
{
    KASSERT(MODULE_APPLICATION, "cEditor::resetGame", instance != NULL);
    if (!instance || !instance->level) return;
    if (auto* bare = dynamic_cast<cLevel*>(instance->level)) bare->restart();
}

// Leaves the work to a scheduler task, so the level is not torn down from inside the hotkey's
// callback.
void cEditor::scheduleOpenLevel()
{
    if (auto* scheduler = kernelService<cScheduler>(ClassID::SCHEDULER)) scheduler->addTask(0, openLevelTask, nullptr, false);
}

// Replaces the open level. Giving up the dialog, or choosing a file outside a levels folder,
// returns before anything is released, so the current level stays.
void cEditor::openLevel()
{
    if (!instance) return;
    char name[MAX_NAME];
    if (!instance->getLevelFileName(name) || !name[0]) return;
    std::free(instance->savedSelection);
    instance->savedSelection = nullptr;
    instance->nSavedSelection = 0;
    if (auto* selection = kernelService<cSelectionList>(ClassID::SELECTION_LIST)) selection->clearSelection();
    // The script lets go of its edit in progress before the queue, which may
    // hold that edit, is emptied.
    if (instance->scriptInitialised)
        if (auto* scripts = kernelService<IScriptSystem>(ClassID::SCRIPT_SYSTEM))
            scripts->exitScript(instance->editorScriptComponent);
    instance->scriptInitialised = false;
    if (auto* queue = kernelService<cActionQueue>(ClassID::ACTION_QUEUE)) queue->clear();
    // This has to precede the load, which shuts down or creates the game and with it may change
    // what renderTarget() returns.
    instance->destroyCamera();
    // The kept ids belong to the old level; in the new one they could match other objects, which
    // pauseGame would then move.
    instance->dropPlacements();
    instance->loadLevelAndInitGame(name);
    instance->initCamera();
    instance->initEditorScript(name);
    pauseGame();
}
