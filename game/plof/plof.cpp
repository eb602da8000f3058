/*
 * Sets up a third-person game in one long init and takes it down through a ledger of undo steps.
 * init makes cameras and render targets, builds the glow passes, loads the level and adds the sun;
 * setUpCharacter then joins skin, weapon, physics, camera, script and keys, and the glow is
 * inserted last. Steps record their undo where they are made, so an early return leaves a state
 * that shutdown can clear. The undo steps read the members when they run, so those must stay set
 * until undoAll has returned.
 */
#include "game/plof/plof.h"

#include <cstring>

#include "base/config/configloader.h"
#include "base/object/objectholders.h"
#include "base/object/objecttreecomponent.h"
#include "base/scene/bone.h"
#include "base/scene/cameracontainer.h"
#include "base/scene/skinanim.h"
#include "base/scene/spacepartitioncomponent.h"
#include "game/common/glowposteffect.h"
#include "game/plof/plofcharactercontrolscriptscomponent.h"
#include "game/plof/plofscripts.h"
#include "implementation/base/iconfigresource.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/ilevelloader.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/keycodes.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/iphysics.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "kernel/hotkeys.h"
#include "kernel/kerneltimer.h"
#include "physics/physx/ncharacterphysicscomponent.h"
#include "physics/physx/nphysics.h"
#include "render/camera/thirdpersoncamera.h"
#include "script/scriptsystem.h"
#include "window/perspective.h"

namespace {

const char* const METHOD = "cPlof::init";
// Stands for no keymap index: registerInput's result is compared with it before a component is
// made active, and the third-person camera is registered with it.
constexpr uint8_t NO_INPUT = 255;
constexpr uint16_t GLOW_SIZE = 512;
constexpr uint16_t SHADOW_SIZE = 4096;
const Vector3 CHARACTER_START(6.205f, 12.57f, -66.0f);
// Over the character's shoulder; the camera orbits it at 4 units.
const Vector4 CAMERA_OFFSET(0.0f, 1.5f, 0.0f, 0.0f);

ILightComponent* lightOf(IObject* object)
{
    return object ? dynamic_cast<ILightComponent*>(object->getComponent(OBJECT_LIGHT_COMPONENT)) : nullptr;
}

cSpacePartitionComponent* spaceOf(IObject* object)
{
    return object ? dynamic_cast<cSpacePartitionComponent*>(object->getComponent(OBJECT_SPACE_PARTITION_COMPONENT))
                  : nullptr;
}

} // namespace

cPlof::cPlof() = default;

cPlof::~cPlof()
{
    // Covers a game that is destroyed without shutdown having run.
    ledger.undoAll();
}

ICamera* cPlof::getCamera()
{
    return freeCamera;
}

// Accepts two builds of character: one that carries the skin animation itself, and one whose tree
// holds the skin as a child.
cSkinAnimComponent* cPlof::findSkinAnim(IObject* character)
{
    if (!character) return nullptr;
    if (auto* own = dynamic_cast<cSkinAnimComponent*>(character->getComponent(OBJECT_SKINANIM_COMPONENT))) return own;
    auto* otmp = dynamic_cast<cObjectTreeComponent*>(character->getComponent(OBJECT_TREE_COMPONENT));
    // Exactly two children are expected, with the skin as the second, index 1; another count gives
    // null instead of a guess.
    if (!KCHECK(MODULE_GAME, METHOD, otmp != NULL && otmp->getNChild() == 2)) return nullptr;
    IObject* skin = otmp->getChild(1);
    auto* skinAnim = skin ? dynamic_cast<cSkinAnimComponent*>(skin->getComponent(OBJECT_SKINANIM_COMPONENT)) : nullptr;
    KASSERT(MODULE_GAME, METHOD, skinAnim != NULL);
    return skinAnim;
}

cBone* cPlof::findHand(cSkinAnimComponent* skin)
{
    // A null skin ends the loop before it starts, and bones without a name are passed over. The
    // match is exact, case included, and the first one wins.
    for (uint32_t i = 0; skin && i < skin->getNumBones(); ++i) {
        cBone* bone = skin->getBone(i);
        const char* name = bone ? bone->getObjectName() : nullptr;
        if (name && std::strcmp(name, "rhd") == 0) return bone;
    }
    return nullptr;
}

bool cPlof::attachWeapon(cSkinAnimComponent* skin, IObject* weapon)
{
    // A missing weapon, skin or hand bone ends here as a null bone, before anything has been
    // changed.
    cBone* bone = weapon ? findHand(skin) : nullptr;
    if (!bone) return false;
    // A tree the bone already has is kept with its children; a new one is set on the bone before
    // the weapon is added.
    auto* tree = dynamic_cast<cObjectTreeComponent*>(bone->getComponent(OBJECT_TREE_COMPONENT));
    if (!tree) {
        tree = createKernelObject<cObjectTreeComponent>(ClassID::OBJECT_TREE_COMPONENT);
        if (!tree) return false;
        bone->setComponent(OBJECT_TREE_COMPONENT, tree);
    }
    tree->addChild(weapon);
    // The level placed the weapon in the yard; in the hand it sits at the hand.
    if (ITransform* t = weapon->getTransform()) t->setPosition(Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    return true;
}

void cPlof::registerHotkeys()
{
    static const cSetupLedger::tHotkey keys[] = {
        {KEY_ESCAPE, 0, hotkeyQuit},
        {KEY_F8, 0, hotkeyToggleMouseCapture},
        {KEY_F, MOD_CTRL, hotkeySetFullscreen},
        {KEY_F9, 0, hotkeyReloadResources},
        {KEY_F7, 0, hotkeyReloadConfiguration},
        {KEY_F1, 0, hotkeyReplayF1},
        {KEY_F2, 0, hotkeyReplayF2},
        {KEY_F3, 0, hotkeyReplayF3},
        {KEY_F4, 0, hotkeyReplayF4},
        {KEY_F5, 0, hotkeyReplayF5},
        {KEY_F6, 0, hotkeyTakeScreenshot},
        {KEY_NUMPAD0, 0, hotkeyStartFrameCapture},
        {KEY_NUMPAD1, 0, hotkeyStopFrameCapture},
        {KEY_C, MOD_ALT, hotkeySwitchInputComponent},
    };
    // The count comes from the table itself, 14 rows now, so a new row needs no other change. The
    // ledger takes the keys out again.
    ledger.registerHotkeys(kernelService<IInput>(ClassID::INPUT), 0, keys, sizeof(keys) / sizeof(keys[0]));
}

// Where the character and the weapon come from is the game's own choice: the
// walled yard of the sample data holds both, by the names the game gives them.
void cPlof::loadLevel()
{
    auto* loader = kernelService<ILevelLoader>(ClassID::LEVEL_LOADER);
    level = loader ? loader->loadLevel(LEVEL_FILE, 0, 0, 0) : nullptr;
    if (!level) {
        KLOG_ERR(MODULE_GAME, METHOD, "Failed to load level file <%s>", LEVEL_FILE);
        return;
    }
    ledger.onUndo([this, loader] {
        // The level releases the character's skin animation, which the
        // character's insert put into the graph.
        if (skinAnim && ledger.getGraph()) skinAnim->remove(ledger.getGraph());
        skinAnim = nullptr;
        // The skin animation has to leave the graph before this call, which releases it; the
        // pointers into the level are cleared after it.
        loader->unloadLevel(level);
        level = nullptr;
        character = weapon = nullptr;
    });
    IRenderTarget* targets[] = {mainTarget, nullptr};
    level->setObjectFolder("objects");
    level->setRenderTargets(targets);
    // Folder and targets are set before this call so that they hold for what it loads, and the
    // instances are looked up by name after it.
    level->loadAll();
    character = level->getInstanceByName("character");
    weapon = level->getInstanceByName("weapon");
}

// The character, its weapon, its physics, camera and control; false (with
// the assertion logged) when the character cannot walk.
bool cPlof::setUpCharacter()
{
    IInput* in = kernelService<IInput>(ClassID::INPUT);
    if (!KCHECK(MODULE_GAME, METHOD, character != NULL)) return false;
    character->setObjectName("character");
    skinAnim = findSkinAnim(character);
    if (!skinAnim) return false;
    // A missing weapon is no reason to stop: the check skips this block and the character goes on
    // unarmed.
    if (KCHECK(MODULE_GAME, METHOD, weapon != NULL)) {
        weapon->setObjectName("weapon");
        if (attachWeapon(skinAnim, weapon)) {
            // The skeleton belongs to the model and outlives the level's weapon.
            ledger.onUndo([this] {
                // Goes through the bones instead of asking for the hand again, and takes a null
                // skinAnim as nothing to do, since the level's undo step sets it to null.
                for (uint32_t i = 0; skinAnim && i < skinAnim->getNumBones(); ++i)
                    if (cBone* bone = skinAnim->getBone(i))
                        if (auto* tree = dynamic_cast<cObjectTreeComponent*>(bone->getComponent(OBJECT_TREE_COMPONENT)))
                            tree->removeChild(weapon);
            });
            // The weapon takes up the hand's place each pass, after the hand has moved.
            ledger.link(findHand(skinAnim), weapon);
        }
    }

    auto* physics = dynamic_cast<cNPhysics*>(kernelService<IPhysics>(ClassID::PHYSICS));
    characterPhysics = ledger.make<cNCharacterPhysicsComponent>(ClassID::PHYSICS_CHARACTER_COMPONENT);
    // A false return from here on leaves the earlier work in place; its undo steps are in the
    // ledger and run at shutdown.
    if (!KCHECK(MODULE_GAME, METHOD, characterPhysics != NULL && physics != NULL)) return false;
    characterPhysics->create(physics, 1);
    characterPhysics->setObject(character);
    characterPhysics->setPosition(CHARACTER_START);
    physics->addComponent(characterPhysics);
    ledger.onUndo([physics, this] { physics->removeComponent(characterPhysics); });

    thirdCamera = ledger.make<c3rdCamera>(ClassID::CAMERA_3RD);
    if (!KCHECK(MODULE_GAME, METHOD, thirdCamera != NULL)) return false;
    thirdCamera->setObject(character);
    thirdCamera->setOffset(&CAMERA_OFFSET);
    ledger.link(character, thirdCamera);
    thirdCamera->setName("3rd Person Camera");
    // The free camera would look at the yard from the origin, far from the
    // character: the window shows the third-person view.
    mainTarget->setCamera(thirdCamera);
    ledger.onUndo([this] { mainTarget->setCamera(freeCamera); });
    ledger.addCamera(kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER), thirdCamera, mainTarget);
    if (cameraContainer) {
        cameraContainer->registerCamera(thirdCamera, NO_INPUT, nullptr);
        ledger.onUndo([this] { cameraContainer->unregisterCamera(thirdCamera); });
    }

    characterScriptResource = new cPlofCharacterControlScriptResource();
    ledger.onUndo([this] {
        // The resource is made with plain new and not through the ledger's make, so this step has
        // to delete it.
        delete characterScriptResource;
        characterScriptResource = nullptr;
    });
    // init has put the game's own factory under this class ID, so the component comes from
    // createPlofCharacterControlScriptComponent.
    characterScript = ledger.make<cCharacterControlScriptComponent>(ClassID::CHARACTER_SCRIPT_COMPONENT);
    if (!KCHECK(MODULE_GAME, METHOD, characterScript != NULL)) return false;
    characterScript->setName("plofControlScriptComponent");
    characterScript->trackCameraMatrix(thirdCamera);
    // The component binds its owner into the environment its resource makes.
    characterScript->setResource(characterScriptResource);
    characterScript->setObject(character);
    characterScript->setCharacterPhysics(characterPhysics);
    characterPhysics->bindEnvironment(kernelService<cScriptSystem>(ClassID::SCRIPT_SYSTEM), characterScript);
    ledger.onUndo([this] { characterPhysics->bindEnvironment(nullptr, nullptr); });
    ledger.link(characterScript, character);
    // Together with the links to the character, the camera and the keys this gives one order for a
    // pass: timer and keys, script, character, camera. A key press thus moves the character and
    // its view in the same pass.
    ledger.link(kernelService<IDependencyNode>(ClassID::TIMER), characterScript);

    // Without a script or its input component, keys stays null and the character is set up all the
    // same, but takes no input.
    auto* script = static_cast<cPlofCharacterControlScript*>(characterScriptResource->getScript());
    cPlofCharacterControlScriptInputComponent* keys = script ? script->getInputComponent() : nullptr;
    if (keys) {
        keys->setName("character inputComponent");
        keys->setCamera(thirdCamera);
        ledger.link(keys, characterScript);
        // The keys reach the character only from an active keymap: the
        // character's is made the active one of scope 0.
        const uint8_t index = ledger.registerInput(in, keys, 0);
        // Takes over from the free camera's keymap, which init made active in the same scope.
        if (in && index != NO_INPUT) in->setActiveInputComponent(0, index);
    }

    // The inserts come after the last early return, so a character set-up that fails has not
    // reached one of them.
    ledger.insert(character);
    if (auto* service = kernelService<IPhysics>(ClassID::PHYSICS)) ledger.insert(service);
    ledger.insert(characterPhysics);
    ledger.insert(keys);
    ledger.insert(thirdCamera);
    ledger.insert(characterScript);
    return true;
}

void cPlof::init(const char*, cPerspective* newPerspective, IView* newView)
{
    perspective = newPerspective;
    view = newView;
    ledger.setGraph(kernelService<cDependencyGraph>(ClassID::DEPENDENCY_GRAPH));
    IInput* in = kernelService<IInput>(ClassID::INPUT);
    auto* space = kernelService<ISpacePartitionManager>(ClassID::SPACE_PARTITION_MANAGER);

    // The engine's default comes back at the next start; this process keeps ours.
    setKernelFactory(ClassID::CHARACTER_SCRIPT_COMPONENT, createPlofCharacterControlScriptComponent);
    registerHotkeys();
    if (perspective) {
        perspective->setWindowSize(1024, 768);
        perspective->setCursor(nullptr);
    }
    cameraContainer = ledger.make<cCameraContainer>(ClassID::CAMERA_CONTAINER);
    freeCamera = ledger.make<ICameraFree>(ClassID::CAMERA_FREE);

    mainTarget = ledger.makeRenderTarget(1024, 768, RENDER_TARGET_3D, "mainRenderTarget");
    shadowTarget = ledger.makeRenderTarget(SHADOW_SIZE, SHADOW_SIZE, RENDER_TARGET_SHADOW_MAP, "shadowRenderTarget");
    glowGaussian1 = ledger.makeRenderTarget(GLOW_SIZE, GLOW_SIZE, RENDER_TARGET_COLOR, "glowGaussian1RenderTarget");
    glowGaussian2 = ledger.makeRenderTarget(GLOW_SIZE, GLOW_SIZE, RENDER_TARGET_COLOR, "glowGaussian2RenderTarget");
    glowDownsample = ledger.makeRenderTarget(GLOW_SIZE, GLOW_SIZE, RENDER_TARGET_COLOR, "glowDownsampleRenderTarget");
    // Nothing can be shown without the main target: the set-up stops.
    if (!KCHECK(MODULE_GAME, METHOD, mainTarget != NULL)) return;

    // The check above lets the code from here on, loadLevel and setUpCharacter included, use
    // mainTarget without a null test.
    if (cameraContainer) cameraContainer->addRenderTarget(mainTarget);
    const uint8_t freeInput = ledger.registerInput(in, freeCamera ? freeCamera->getInputComponent() : nullptr, 0);
    if (cameraContainer && freeCamera) cameraContainer->registerCamera(freeCamera, freeInput, nullptr);
    if (freeCamera) {
        mainTarget->setCamera(freeCamera);
        ledger.onUndo([this] { mainTarget->setCamera(nullptr); });
    }
    if (in && freeInput != NO_INPUT) in->setActiveInputComponent(0, freeInput);

    IRenderTarget* viewTarget = view ? view->getRenderTarget() : nullptr;
    // The passes are built now, with the targets just made, and kept in glow until the end of
    // init, where they are inserted after the scene has been set up.
    const tGlowPasses glow =
        buildGlowPostEffect(ledger, tGlowTargets{mainTarget, glowDownsample, glowGaussian1, glowGaussian2}, viewTarget);
    sunCamera = ledger.make<ICamera>(ClassID::CAMERA_SUN);
    if (shadowTarget && sunCamera) {
        shadowTarget->setCamera(sunCamera);
        ledger.onUndo([this] { shadowTarget->setCamera(nullptr); });
    }
    // The same callback as the F8 key, called once by hand at the start; the undo step releases
    // the mouse whatever state the toggle was left in.
    hotkeyToggleMouseCapture(nullptr);
    if (in) ledger.onUndo([in] { in->releaseMouse(); });

    if (cameraContainer) cameraContainer->setSpacePartitionManager(space);
    ledger.addCamera(space, freeCamera, mainTarget);
    // The shadow map is linked ahead of the main target, so it is drawn before the picture that
    // uses it.
    ledger.link(shadowTarget, mainTarget);
    if (auto* physics = kernelService<IPhysics>(ClassID::PHYSICS)) {
        physics->setTimer(kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER));
        physics->setName("physics");
    }
    auto* configLoader = kernelService<cConfigLoader>(ClassID::CONFIG_LOADER);
    if (KCHECK(MODULE_GAME, METHOD, configLoader != NULL)) {
        levelConfig = configLoader->load("ini\\level_01.ini");
        // Handed to the ledger before its load runs, so the release does not hang on how that
        // ends.
        ledger.own(levelConfig);
        // The level values go to the renderer, which the resource knows by itself.
        if (levelConfig) levelConfig->load();
    }

    // The level comes before the light: the space partition hands lights
    // only to the components it already holds.
    loadLevel();
    auto* sun = ledger.make<cLight>(ClassID::LIGHT);
    if (IObject* object = sun ? sun->getObject() : nullptr) {
        if (ITransform* t = object->getTransform()) {
            t->setRotationAngles(Vector3(0.8975979f, 2.0943952f, 0.0f));
            t->setPosition(Vector4(-2.0f, -0.5f, -1.0f, 0.0f));
        }
        ledger.addSpaceComponent(space, spaceOf(object));
        ledger.addLight(space, lightOf(object), false);
    }

    // Without a character there is nothing to walk or follow: the rest of the
    // set-up is left out and the yard stands still.
    if (setUpCharacter()) KLOG_MSG(MODULE_GAME, METHOD, "The character stands in the yard");
    // Runs with or without a character: the glow passes built above go in either way.
    insertGlowPostEffect(ledger, glow);
    // Updated after the slow loading, so the next step is measured from here and not from before
    // it.
    if (auto* timer = kernelService<cWin32KernelTimer>(ClassID::KERNEL_TIMER)) timer->update();
}

void cPlof::shutdown()
{
    // The position is read before undoAll, which takes the physics component down.
    // characterPhysics is null when the set-up ended before making it.
    if (NxController* controller = characterPhysics ? characterPhysics->getController() : nullptr) {
        const NxExtendedVec3 at = controller->getPosition();
        KLOG_MSG(MODULE_GAME, "cPlof::shutdown", "Character position %.3f %.3f %.3f", at.x, at.y, at.z);
    }
    ledger.undoAll();
    // The ledger has let go of the objects behind these pointers. The members are cleared after it
    // and not before, as undo steps such as the cameras' still use them; level, character and
    // weapon are cleared by the level's own undo step.
    cameraContainer = nullptr;
    freeCamera = nullptr;
    sunCamera = nullptr;
    thirdCamera = nullptr;
    mainTarget = shadowTarget = glowGaussian1 = glowGaussian2 = glowDownsample = nullptr;
    levelConfig = nullptr;
    skinAnim = nullptr;
    characterPhysics = nullptr;
    characterScript = nullptr;
    view = nullptr;
    perspective = nullptr;
}
