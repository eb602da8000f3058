/*
 * Starts and stops one running game and wires its level, player, camera and render target
 * together. The constructor publishes the global pointer and registers scripts and records; init
 * sets up the shared services and hands the level path to initGame, which loads the level and
 * fills the game and player records. Links in the dependency graph set the update order: keys
 * before the player, the level script before the camera, the camera before the render target.
 * killGame undoes initGame, and shutdown calls it before taking down the rest.
 */
#include "game/tarmol3/tarmol3.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "base/level/level.h"
#include "base/menu/menu.h"
#include "base/resource/materialmanager.h"
#include "base/resource/renderbinding.h"
#include "base/resource/shadermanager.h"
#include "base/text/fontmanager.h"
#include "game/common/optionalfield.h"
#include "game/common/tarmolcamera.h"
#include "game/common/tarmolcapturearea.h"
#include "game/common/tarmolsound.h"
#include "game/tarmol3/tarmol3catapultscript.h"
#include "game/tarmol3/tarmol3dragonscript.h"
#include "game/tarmol3/tarmol3gamescript.h"
#include "game/tarmol3/tarmol3giantscript.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "game/tarmol3/tarmol3playercontrolscriptinputcomponent.h"
#include "game/tarmol3/tarmol3towerscript.h"
#include "implementation/base/icursor.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irenderresources.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/kerneltimer.h"
#include "script/nativestructcontainer.h"
#include "script/registeronce.h"
#include "script/scriptsystem.h"
#include "window/perspective.h"

cTarmol3* tarmol3 = nullptr;

namespace {

constexpr const char* PLAYER_MODEL = "/game/player.kmf";
constexpr const char* PLAYER_CURSOR_MODEL = "/game/playerCursor.kmf";
constexpr float CURSOR_SIZE = 0.8f;
constexpr uint32_t SHADER_KIND = 7;

// Each call asks the kernel again instead of keeping a pointer, and the result is tested for null
// before it is dereferenced.
cDependencyGraph* graph() { return kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH); }
cScriptSystem* scriptSystem() { return kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM); }
cMaterialManager* materials() { return kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); }

// A missing component is passed on as a null environment, so callers need one null test for
// component and record alike.
template <typename Record>
Record* recordOf(IScriptComponent* component, const char* name)
{
    return optionalField<Record>(component ? component->getEnvironment() : nullptr, name);
}

// Finds the script object behind the name, not the component on the player. The key input node and
// the user defined dependents hang on this object, so setup and teardown both come through here.
// It depends on registerScripts having run.
cTarmol3PlayerControlScript* playerScript()
{
    cScriptSystem* scripts = scriptSystem();
    IScriptResource* resource = scripts ? scripts->getScriptResource(cTarmol3PlayerControlScript::SCRIPT_NAME) : nullptr;
    return resource ? dynamic_cast<cTarmol3PlayerControlScript*>(resource->getScript()) : nullptr;
}

} // namespace

cTarmol3::cTarmol3()
{
    classId = ClassID::GAME;
    // The check comes before the assignment, or it would see this object instead of an earlier
    // one.
    KASSERT(MODULE_GAME, "cTarmol3::cTarmol3", tarmol3 == NULL);
    tarmol3 = this;
    // Done here so that the names are known before initGame loads a level and playerScript and
    // recordOf look them up.
    registerScripts();
    registerNativeStructs();
}

cTarmol3::~cTarmol3()
{
    // If another instance has taken the pointer since, its entry must survive the end of this one.
    if (tarmol3 == this) tarmol3 = nullptr;
}

ICamera* cTarmol3::getCamera() { return camera; }

void cTarmol3::registerScripts()
{
    cScriptSystem* scripts = scriptSystem();
    if (!KCHECK(MODULE_GAME, "cTarmol3::registerScripts", scripts != NULL)) return;
    registerScriptResourceOnce<cTarmol3DragonScriptResource>(scripts, cTarmol3DragonScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol3GameScriptResource>(scripts, cTarmol3GameScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol3GiantScriptResource>(scripts, cTarmol3GiantScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol3PlayerControlScriptResource>(scripts, cTarmol3PlayerControlScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol3TowerScriptResource>(scripts, cTarmol3TowerScript::SCRIPT_NAME);
    registerScriptResourceOnce<cTarmol3CatapultScriptResource>(scripts, cTarmol3CatapultScript::SCRIPT_NAME);
}

// The names are the same constants that recordOf is asked for later; a different spelling here
// would leave the records unfound.
void cTarmol3::registerNativeStructs()
{
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    if (!KCHECK(MODULE_GAME, "cTarmol3::registerNativeStructs", structs != NULL)) return;
    registerNativeStructOnce<cTarmol3DragonScriptNativeStructDescription>(structs, cTarmol3DragonScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol3GameScriptNativeStructDescription>(structs, cTarmol3GameScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol3GiantScriptNativeStructDescription>(structs, cTarmol3GiantScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol3PlayerControlScriptNativeStructDescription>(
        structs, cTarmol3PlayerControlScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol3TowerScriptNativeStructDescription>(structs, cTarmol3TowerScript::RECORD_NAME);
    registerNativeStructOnce<cTarmol3CatapultScriptNativeStructDescription>(structs,
                                                                            cTarmol3CatapultScript::RECORD_NAME);
}

void cTarmol3::readLevelPath(const char* commandLine, char* out, uint32_t outSize)
{
    // Without room for a terminator nothing can be written; from the next line on, each way out
    // leaves a terminated string.
    if (!out || outSize == 0) return;
    out[0] = '\0';
    const char* at = commandLine ? std::strstr(commandLine, "-loadLevel ") : nullptr;
    // A null command line takes this branch too. snprintf shortens the default if the buffer is
    // too small for it.
    if (!at) {
        std::snprintf(out, outSize, "%s", DEFAULT_LEVEL);
        return;
    }
    at += std::strlen("-loadLevel ");
    while (*at && std::isspace(static_cast<unsigned char>(*at))) ++at;
    // n counts up to the next white space, inside quotes as well, so a quoted path must not
    // contain a space.
    size_t n = 0;
    while (at[n] && !std::isspace(static_cast<unsigned char>(at[n]))) ++n;
    // A word that does not fit is not taken: a shortened path would open another file.
    if (n == 0 || n >= outSize || n >= LEVEL_PATH_SIZE) return;
    const char* word = at;
    if (word[0] == '"') {
        // A lone quote has no partner to strip and leaves the empty path.
        if (n < 2) return;
        ++word;
        // Both quotes go: "a.klf" counts 7 with them, so the copy starts one further on and takes
        // 5.
        n -= 2;
    }
    std::memcpy(out, word, n);
    out[n] = '\0';
}

void cTarmol3::init(const char* commandLine, cPerspective* newPerspective, IView* newView)
{
    static const char* method = "cTarmol3::init";
    // A null view is accepted: renderTarget is then null, and the calls on it are guarded.
    renderTarget = newView ? newView->getRenderTarget() : nullptr;
    if (renderTarget) renderTarget->setUserValue(1);
    // The field is flat and seen whole: nothing is culled, and what is
    // nearer the camera is drawn later.
    if (IRender* render = getRender()) render->setCullingEnabled(false);
    if (renderTarget) renderTarget->setSortMode(IRenderTarget::SORT_BY_Z);
    perspective = newPerspective;
    view = newView;

    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER)) {
        // The directory comes first, since the reloads below name the shaders without a path.
        shaders->setShaderDirectory("shaders");
        // Read again in place: the materials made before (the level editor's
        // when it plays the game) keep their shader.
        for (const char* name : {"flat", "simple"}) shaders->reloadShader(name, name, SHADER_KIND);
    }

    cMaterialManager* manager = materials();
    // Kept as a member because shutdown gives it back to the manager.
    cursorMaterial = manager ? manager->getMaterial("cursor", -1.0f) : nullptr;
    if (cursorMaterial) cursorMaterial->preload();
    cursor = createKernelObject<ICursor>(ClassID::CURSOR);
    if (cursor) {
        cursor->setMaterial(cursorMaterial);
        cursor->setScale(CURSOR_SIZE);
        if (perspective) perspective->setCursor(cursor);
        cursor->setCursorState(1);
    }

    whiteFlashMaterial = manager ? manager->getMaterial("whiteFlash", -1.0f) : nullptr;
    // The material has to come without textures, because slot 0 is filled with our own just below.
    KASSERT(MODULE_GAME, method, whiteFlashMaterial != NULL && whiteFlashMaterial->getNTexture() == 0);
    whiteFlashTexture = new (std::nothrow) cTarmolPixelTexture();
    if (whiteFlashMaterial && whiteFlashTexture) whiteFlashMaterial->addTexture(whiteFlashTexture, 0);

    // Installed before initGame, so that capture areas requested while the level comes up already
    // use it; shutdown takes it out again.
    setKernelFactory(ClassID::CAPTURE_AREA, createCaptureArea);
    if (auto* in = kernelService<IInput>(ClassID::INPUT)) in->setActiveScope(0);
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER)) {
        fonts->setKmfModelFolder("objects");
        fonts->setKbfModelFolder("objects");
        fonts->setFontFolder("fonts");
    }
    // The menu below and the link made in initGame both use the camera, so it is created ahead of
    // them.
    createCamera();
    if (auto* menu = kernelService<cMenu>(ClassID::MENU)) {
        menu->setCursor(cursor);
        menu->setCamera(camera);
        if (renderTarget) menu->addRenderTarget(renderTarget);
        if (cDependencyGraph* g = graph()) {
            menu->insert(g, 1);
            // Remembered so that shutdown takes the menu out of the graph only if it was put
            // there.
            menuInserted = true;
        }
    }
    // The game's music and cues: the castle sound bank.
    tarmolStartSound(graph());

    // After a switch without a usable word the path is empty; initGame still tries it and logs an
    // error if no level comes back.
    char path[LEVEL_PATH_SIZE];
    readLevelPath(commandLine, path, sizeof(path));
    initGame(path);
}

// Puts the camera into the graph before linking it. If the allocation fails, camera stays null and
// the later links to it are skipped.
void cTarmol3::createCamera()
{
    camera = new (std::nothrow) cTarmolCamera(WIDTH, HEIGHT);
    if (!camera) return;
    cDependencyGraph* g = graph();
    if (g) camera->insert(g, 1);
    if (renderTarget) {
        renderTarget->setCamera(camera);
        if (g) g->addLink(camera, renderTarget, 1, 0);
    }
}

// Takes the camera out of the target and the graph before deleting it, so that neither is left
// with a pointer to freed memory. A second call does nothing.
void cTarmol3::destroyCamera()
{
    if (!camera) return;
    cDependencyGraph* g = graph();
    if (renderTarget) {
        renderTarget->setCamera(nullptr);
        if (g) g->removeLink(camera, renderTarget);
    }
    if (g) camera->remove(g);
    delete camera;
    camera = nullptr;
}

void cTarmol3::initGame(const char* levelPath)
{
    static const char* method = "cTarmol3::initGame";
    // A level that is already up is kept: changing it needs killGame first.
    if (level) return;
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    // The result goes into a local first, so level stays null on failure and a later call can try
    // again.
    ILevel* loaded = loader && levelPath ? loader->loadLevel(levelPath, 0, 0, 0) : nullptr;
    if (!loaded) {
        KLOG_ERR(MODULE_GAME, method, "Level load failed from <%s>", levelPath ? levelPath : "");
        return;
    }
    level = loaded;
    // Folder, groups and targets are set ahead of loadAll so that they hold while it loads.
    level->setObjectFolder("objects");
    level->setActiveGroups(nullptr);
    // No count is passed, so the null entry marks the end of the list.
    IRenderTarget* targets[] = {renderTarget, nullptr};
    level->setRenderTargets(targets);
    level->loadAll();
    // getLevelScript is asked of cLevel, not of the interface; another kind of level gives a null
    // script and ends the setup below.
    auto* full = dynamic_cast<cLevel*>(level);
    levelScriptComponent = full ? full->getLevelScript() : nullptr;
    KASSERT(MODULE_GAME, method, levelScriptComponent != NULL);
    // Without the rules there is nothing to play: the level stays on screen.
    if (!levelScriptComponent) return;
    cDependencyGraph* g = graph();
    if (g && camera) g->addLink(levelScriptComponent, camera, 1, 0);

    auto* rules = recordOf<cTarmol3GameScriptNativeStruct>(levelScriptComponent, cTarmol3GameScript::RECORD_NAME);
    // The level starts without this record too, but the rules then get no target, flash texture or
    // field bounds.
    if (rules) {
        rules->mainRenderTarget = renderTarget;
        rules->whiteFlashTexture = whiteFlashTexture;
        for (int i = 0; i < 2; ++i) {
            rules->gameAreaMin[i] = GAME_AREA_MIN[i];
            rules->gameAreaMax[i] = GAME_AREA_MAX[i];
        }
    }
    // Needs the level script, because the player's record takes that script's environment. The
    // lines below hand the player's environment to the rules in return, so each side can reach the
    // other.
    initPlayerObjectAndScript();
    if (rules && playerControlScriptComponent)
        rules->playerControlScriptEnvironment = playerControlScriptComponent->getEnvironment();

    // Loaded up front, because the catapult script makes its bullets as instances of this model
    // during play.
    if (full) full->loadObject(TARMOL3_BULLET_MODEL);
    if (auto* lods = kernelService<ILodDataContainer>(ClassID::LOD_DATA_CONTAINER)) lods->preload();
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) {
        timer->update();
        timer->update();
    }
    // levelPath cannot be null here, since a null path never gives a loaded level.
    KLOG_MSG(MODULE_GAME, method, "Level started <%s>", levelPath);
}

void cTarmol3::initPlayerObjectAndScript()
{
    static const char* method = "cTarmol3::initPlayerObjectAndScript";
    KASSERT(MODULE_GAME, method, levelScriptComponent != NULL);
    // Paired with removeUserDefinedDependent in killGame, which needs levelScriptComponent still
    // set to undo it.
    if (cTarmol3PlayerControlScript* script = playerScript(); script && levelScriptComponent)
        script->addUserDefinedDependent(levelScriptComponent);
    auto* full = dynamic_cast<cLevel*>(level);
    KASSERT(MODULE_GAME, method, level != NULL);
    if (!full) return;
    full->loadObject(PLAYER_MODEL);
    // The instance gets a name of its own; its starting place is looked up further down under
    // "player".
    IObject* player = full->duplicateInstance(PLAYER_MODEL, "playerObject");
    playerControlScriptComponent =
        player ? dynamic_cast<IScriptComponent*>(player->getComponent(OBJECT_SCRIPT_COMPONENT)) : nullptr;
    KASSERT(MODULE_GAME, method, playerControlScriptComponent != NULL);
    // The keys reach the record before the player's step.
    cDependencyGraph* g = graph();
    if (cTarmol3PlayerControlScript* script = playerScript(); script && g && playerControlScriptComponent)
        if (IDependencyNode* keys = script->getInputComponent()) {
            keys->insert(g, 1);
            g->addLink(keys, playerControlScriptComponent, 1, 0);
            // killGame takes the key node out of the graph only when this is set, so a setup that
            // stopped earlier is not undone twice.
            inputLinked = true;
        }
    auto* stmp = recordOf<cTarmol3PlayerControlScriptNativeStruct>(playerControlScriptComponent,
                                                                   cTarmol3PlayerControlScript::RECORD_NAME);
    // A null player ends here too, since it left the component null; that is why player is used
    // below without a test.
    if (!stmp) return;
    stmp->cursor = cursor;
    stmp->view = view;
    stmp->life = 1;
    stmp->gameScriptEnvironment = levelScriptComponent ? levelScriptComponent->getEnvironment() : nullptr;
    full->loadObject(PLAYER_CURSOR_MODEL);
    stmp->destinationCursorObj = full->duplicateInstance(PLAYER_CURSOR_MODEL, "playerCursor");

    // Origin and no rotation are the start values, in case the call below writes nothing.
    Vector4 position(0.0f, 0.0f, 0.0f, 0.0f);
    Matrix3 rotation = Matrix3::identity();
    level->getInstancePlacement("player", &position, &rotation);
    if (ITransform* transform = player->getTransform()) {
        transform->setPosition(position);
        transform->setRotation(rotation);
    }
    // The record keeps the starting place as plain floats, taken from the same values the
    // transform got.
    stmp->initPosition[0] = position.x;
    stmp->initPosition[1] = position.y;
    stmp->initPosition[2] = position.z;
    // Stored column by column: i = 5 is col[1][2], the third value of the second column.
    for (int i = 0; i < 9; ++i) stmp->initRotation[i] = rotation.col[i / 3][i % 3];
}

// Can be called without a level: the steps that use one test their pointer or flag first.
void cTarmol3::killGame()
{
    if (auto* in = kernelService<IInput>(ClassID::INPUT)) in->setActiveInputComponent(0, 255);
    cDependencyGraph* g = graph();
    // Links are removed while the level's components still exist; after the release the graph
    // could point to nodes that are gone.
    if (levelScriptComponent && g && camera) g->removeLink(levelScriptComponent, camera);
    if (cTarmol3PlayerControlScript* script = playerScript(); script && g && inputLinked) {
        if (IDependencyNode* keys = script->getInputComponent()) {
            if (playerControlScriptComponent) g->removeLink(keys, playerControlScriptComponent);
            // The key node comes from the script object, not from the level, so it has to be taken
            // out of the graph separately.
            keys->remove(g);
        }
    }
    inputLinked = false;
    if (level) {
        if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER)) loader->releaseLevel(level);
        // Cleared even when no loader is found, because initGame refuses to load while level is
        // set.
        level = nullptr;
    }
    if (levelScriptComponent) {
        if (cTarmol3PlayerControlScript* script = playerScript()) script->removeUserDefinedDependent(levelScriptComponent);
        levelScriptComponent = nullptr;
    }
    // The player was instanced in the level, so this pointer must not outlive it.
    playerControlScriptComponent = nullptr;
    // The manager holds these changes, not the level, so they are removed by name.
    if (cMaterialManager* manager = materials())
        for (const char* name : {"background", "background_b", "background_mask"}) manager->removeMaterialChange(name);
}

void cTarmol3::shutdown()
{
    // The level goes first: its script is linked to the camera and its record holds the flash
    // texture, and both are deleted further down.
    killGame();
    cDependencyGraph* g = graph();
    tarmolStopSound(g);
    if (auto* menu = kernelService<cMenu>(ClassID::MENU); menu && menuInserted && g) menu->remove(g);
    menuInserted = false;
    if (auto* fonts = kernelService<cFontManager>(ClassID::FONT_MANAGER)) fonts->releaseUnlockedObjects();
    if (auto* in = kernelService<IInput>(ClassID::INPUT)) in->releaseMouse();
    // Must run while renderTarget is still set, because the target has to let go of the camera.
    destroyCamera();

    // The flash texture is ours, not the texture loader's: the renderer lets
    // go of it before it is freed.
    if (whiteFlashTexture)
        if (IRenderResources* render = renderResources()) render->unbindTexture(whiteFlashTexture);
    if (cMaterialManager* manager = materials()) {
        // This material has the flash texture in slot 0, so it is released before the texture is
        // deleted.
        if (whiteFlashMaterial) manager->releaseMaterial(whiteFlashMaterial);
        if (cursorMaterial) manager->releaseMaterial(cursorMaterial);
    }
    whiteFlashMaterial = cursorMaterial = nullptr;
    delete whiteFlashTexture;
    whiteFlashTexture = nullptr;
    if (cursor) {
        // The perspective was given this cursor in init and has to drop it before it is released.
        if (perspective) perspective->setCursor(nullptr);
        const int32_t id = toInt(cursor->classId);
        if (id < 109 || id > 169) releaseKernelObject(cursor);
        cursor = nullptr;
    }
    setKernelFactory(ClassID::CAPTURE_AREA, nullptr);
    // The view's target and the renderer outlive the game: their defaults again.
    if (renderTarget) renderTarget->setSortMode(IRenderTarget::SORT_BY_DISTANCE);
    if (IRender* render = getRender()) render->setCullingEnabled(true);
    // Cleared last, since destroyCamera and the sort mode above need it; the target came from the
    // view and is not freed here.
    renderTarget = nullptr;
}
