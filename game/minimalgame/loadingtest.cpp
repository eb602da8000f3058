/*
 * Starts a level load that goes on after init returns and finishes it in a callback. init makes
 * the camera, links the timer to the loader, registers the scripts and then asks for the level;
 * once that is loaded, loadingTestLevelLoaded writes the settings path into the record of each
 * giant script through memberOf. The scripts come before the load because the level refers to them
 * by name. The ledger holds the undo steps for camera, input and links, while the destructor
 * unloads the level itself.
 */
#include "game/minimalgame/loadingtest.h"

#include <cstring>
#include <new>

#include "base/level/level.h"
#include "game/tarmol3/tarmol3dragonscript.h"
#include "game/tarmol3/tarmol3gamescript.h"
#include "game/tarmol3/tarmol3giantscript.h"
#include "game/tarmol3/tarmol3playercontrolscript.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/script/inativestruct.h"
#include "implementation/script/iscriptcomponent.h"
#include "implementation/script/iscriptenvironment.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "script/nativestructcontainer.h"
#include "script/scriptsystem.h"

IRenderTarget* loadingTestRenderTarget = nullptr;

namespace {

const char* const METHOD = "cLoadingTest::init";
constexpr uint32_t LOG_FORMAT_FLAGS = 128;

// Where a named member of a script's record lies in its environment, and
// how many bytes it has; null when the record or the member is unknown.
char* memberOf(IScriptComponent* component, const char* structName, const char* memberName, uint32_t* size)
{
    IScriptEnvironment* environment = component ? component->getEnvironment() : nullptr;
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    INativeStruct* description = structs ? structs->getStruct(structName) : nullptr;
    if (!description || !environment || !environment->hasParameter(structName)) return nullptr;
    // A record's parameter carries no size of its own: its description has it.
    const uint32_t recordSize = description->getStructSize();
    // Its size is known only at run time, so the accessors' one check is called directly.
    auto* record = static_cast<char*>(environment->checkedField(
        structName, scriptTypeBit(SCRIPT_PARAMETER_NATIVE_STRUCT), recordSize, "a record", METHOD));
    if (!record) return nullptr;
    for (uint16_t i = 0; i < description->getNMember(); ++i) {
        if (std::strcmp(description->getMemberName(i), memberName) != 0) continue;
        const uint32_t offset = description->getMemberOffset(i), bytes = description->getMemberSize(i);
        // The second test subtracts instead of adding, so it cannot wrap around: in a record of
        // 100 bytes, offset 96 with 8 bytes fails, since 8 is more than the 4 left.
        if (offset > recordSize || bytes > recordSize - offset) return nullptr;
        *size = bytes;
        return record + offset;
    }
    return nullptr;
}

} // namespace

cLoadingTest::~cLoadingTest()
{
    // The ledger does not hold the level, so it is unloaded here, before the ledger takes back the
    // camera and links. shutdown does nothing, which leaves the clean-up to this place.
    if (level)
        if (auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER)) loader->unloadLevel(level);
    ledger.undoAll();
    // The global is cleared just when it still names this view's target, so a value set for
    // another view stays.
    if (loadingTestRenderTarget && loadingTestRenderTarget == (view ? view->getRenderTarget() : nullptr))
        loadingTestRenderTarget = nullptr;
}

ICamera* cLoadingTest::getCamera()
{
    return freeCamera;
}

void cLoadingTest::init(const char*, cPerspective* newPerspective, IView* newView)
{
    perspective = newPerspective;
    view = newView;
    if (globalLog) globalLog->setFormatFlags(LOG_FORMAT_FLAGS);
    ledger.setGraph(kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH));
    loadingTestRenderTarget = view ? view->getRenderTarget() : nullptr;
    // Without the view's target there is nothing to draw into: the camera
    // and the level's target list are left out, the level still loads.
    KASSERT(MODULE_GAME, METHOD, loadingTestRenderTarget != NULL);
    createCamera(loadingTestRenderTarget);

    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    if (!KCHECK(MODULE_GAME, METHOD, loader != NULL)) return;
    ledger.link(kernelService<IDependencyNode>(ClassID::TIMER), loader);
    registerTarmol3Scripts();
    // The object travels as the user pointer and comes back as the callback's game argument, so it
    // must outlive the load or unload the level first, as the destructor does.
    level = loader->loadKlfAnimated(LEVEL_FILE, loadingTestLevelLoaded, this, nullptr);
    if (!KCHECK(MODULE_GAME, METHOD, level != NULL)) return;
    if (loadingTestRenderTarget) {
        IRenderTarget* targets[] = {loadingTestRenderTarget, nullptr};
        level->setRenderTargets(targets);
    }
    level->setObjectFolder("objects");
    level->setActiveGroups(nullptr);
    KLOG_MSG(MODULE_GAME, METHOD, "Loading <%s>", LEVEL_FILE);
}

void cLoadingTest::createCamera(IRenderTarget* viewTarget)
{
    cBase* made = getKernelObject(ClassID::CAMERA_FREE);
    // An object that turns out to be no free camera leaves freeCamera null, so it has to be given
    // back through made.
    freeCamera = dynamic_cast<ICameraFree*>(made);
    if (!freeCamera) {
        releaseKernelObject(made);
        return;
    }
    ledger.own(freeCamera);
    if (viewTarget) {
        viewTarget->setCamera(freeCamera);
        ledger.onUndo([viewTarget] { viewTarget->setCamera(nullptr); });
    }
    IInput* in = kernelService<IInput>(ClassID::INPUT);
    IInputComponent* component = freeCamera->getInputComponent();
    // An index of 255 stands for no registration; the active component is then left as it was.
    const uint8_t index = ledger.registerInput(in, component, 0);
    if (in) {
        in->setActiveScope(0);
        if (index != 255) in->setActiveInputComponent(0, index);
        in->captureMouse();
        ledger.onUndo([in] { in->releaseMouse(); });
    }
    // The three links make a chain from input through component and camera to the target, so a
    // pass moves the camera before the target uses it.
    ledger.link(in, component);
    ledger.link(component, freeCamera);
    ledger.link(freeCamera, viewTarget);
    const Vector4 start(0.0f, 0.0f, -6.0f, 0.0f);
    freeCamera->setPosition(&start);
}

// The third castle game's scripts, for levels that name them; the giant
// under its class name. A name already taken keeps what holds it.
void cLoadingTest::registerTarmol3Scripts()
{
    auto* scripts = kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM);
    auto* structs = kernelService<cNativeStructContainer>(ClassID::NATIVE_STRUCT_CONTAINER);
    if (!KCHECK(MODULE_GAME, "cLoadingTest::registerTarmol3Scripts", scripts != NULL && structs != NULL)) return;
    auto script = [scripts](IScriptResource* resource, const char* name) {
        if (!resource) return;
        // Registers and then looks the name up again: if it leads to another object or to none,
        // because the name was taken or the registration failed, the new resource has no holder
        // and is deleted here. Otherwise it stays with the script system.
        if (!scripts->getScriptResource(name)) scripts->registerScriptResource(resource, name);
        if (scripts->getScriptResource(name) != resource) delete resource;
    };
    script(new (std::nothrow) cTarmol3DragonScriptResource(), cTarmol3DragonScript::SCRIPT_NAME);
    script(new (std::nothrow) cTarmol3GameScriptResource(), cTarmol3GameScript::SCRIPT_NAME);
    script(new (std::nothrow) cTarmol3GiantScriptResource(), GIANT_SCRIPT);
    script(new (std::nothrow) cTarmol3PlayerControlScriptResource(), cTarmol3PlayerControlScript::SCRIPT_NAME);
    auto record = [structs](INativeStruct* description, const char* name) {
        if (!description) return;
        // The same ownership rule as for the scripts: a description that the container does not
        // give back under its name is deleted.
        if (!structs->getStruct(name)) structs->registerStruct(description, name);
        if (structs->getStruct(name) != description) delete description;
    };
    record(new (std::nothrow) cTarmol3DragonScriptNativeStructDescription(), cTarmol3DragonScript::RECORD_NAME);
    record(new (std::nothrow) cTarmol3GameScriptNativeStructDescription(), cTarmol3GameScript::RECORD_NAME);
    record(new (std::nothrow) cTarmol3GiantScriptNativeStructDescription(), GIANT_STRUCT);
    record(new (std::nothrow) cTarmol3PlayerControlScriptNativeStructDescription(),
           cTarmol3PlayerControlScript::RECORD_NAME);
}

void cLoadingTest::loadingTestLevelLoaded(ILevel* loaded, void* game)
{
    auto* self = static_cast<cLoadingTest*>(game);
    if (self && self->level == loaded) self->levelLoaded = true;
    KLOG_MSG(MODULE_GAME, "loadingTestLevelLoaded", "Level loaded <%s>", LEVEL_FILE);
    auto* full = dynamic_cast<cLevel*>(loaded);
    if (!full) return;
    const uint32_t n = full->getNScriptComponent(GIANT_SCRIPT);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t size = 0;
        char* field = memberOf(full->getScriptComponent(GIANT_SCRIPT, i), GIANT_STRUCT, "iniFileName", &size);
        // A size of 0 must be skipped: size - 1 is unsigned and would wrap to the largest uint32_t
        // value.
        if (!field || size == 0) continue;
        // Copied within the field, cut to fit and always ended.
        std::strncpy(field, GIANT_INI, size - 1);
        // strncpy writes no end mark when the source fills the count: the path has 21 characters,
        // so a 16-byte field gets 15 of them and this zero, while a 64-byte field is padded with
        // zeros.
        field[size - 1] = '\0';
    }
}
