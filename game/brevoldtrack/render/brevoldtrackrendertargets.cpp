// The racing game's render-target network: the scene and its glow into one
// multi target, its depth, the two glow blurs, the minimap, the reflection
// cubes, the cascaded shadow splits, the split-screen halves and the
// anti-aliasing target, with the displays that put them together on screen.
// The options read at start-up decide which of them exist.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/config/configreader.h"
#include "base/config/options.h"
#include "base/resource/materialmanager.h"
#include "base/resource/shadermanager.h"
#include "base/resource/textureloader.h"
#include "base/resource/volumetextureloader.h"
#include "base/scene/cameracontainer.h"
#include "game/brevoldtrack/brevoldtrack.h"
#include "game/brevoldtrack/race/brevoldtrackraceconfig.h"
#include "game/brevoldtrack/render/colourgrading.h"
#include "game/common/setupledger.h"
#include "implementation/base/idisplay.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/render/irender.h"
#include "implementation/render/irendertarget.h"
#include "implementation/window/iview.h"
#include "kernel/dependencygraph.h"
#include "render/camera/cubemapcamera.h"
#include "render/camera/suncameracascaded.h"
#include "render/rendertargettexture.h"
#include "window/perspective.h"

namespace {

constexpr uint16_t BLUR_SIZE = 256;
constexpr uint16_t MINIMAP_SIZE = 256;
constexpr uint8_t DISPLAY_MODE = 2;
// The three splits are also written out one by one where the scene targets receive their shadow
// inputs, so a change here has to be carried there and to the arrays of shadow targets.
constexpr uint8_t NUM_SPLIT = 3;
constexpr uint8_t NUM_FACES = 6;
const char* const SHADOW_SPLIT_NAMES[NUM_SPLIT] = {"shadowRenderTargetSubRT 0", "shadowRenderTargetSubRT 1",
                                                   "shadowRenderTargetSubRT 2"};

// A missing display, object or component gives null, so callers can pass the result of a failed
// creation straight in.
IRenderComponent* quadRenderOf(IDisplay* display)
{
    IObject* object = display ? display->getDisplayObject() : nullptr;
    return object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
}

// The display must not be null. Without a shader manager its shader is left alone, but the render
// state is still set.
void setShader(IDisplay* display, const char* name)
{
    if (auto* shaders = kernelService<cShaderManager>(ClassID::SHADER_MANAGER))
        display->setShader(shaders->getShader(name));
    display->setRenderState(DISPLAY_MODE);
}

// A full-screen pass drawn into `target`: inserted with its quad, whose
// render component the target draws. Its input targets go into the graph
// with it, so they leave it again with it.
IDisplay* makeDisplay(cSetupLedger& ledger, IRenderTarget* target, IRenderTarget* const* inputs, uint32_t nInput,
                      const char* shader)
{
    // Without a target the display comes back bare: no inputs, no shader and not inserted in the
    // graph.
    auto* display = ledger.make<IDisplay>(ClassID::DISPLAY);
    if (!display || !target) return display;
    for (uint32_t i = 0; i < nInput; ++i)
        if (inputs[i]) display->addRenderTarget(inputs[i]);
    setShader(display, shader);
    // The undo step copies the input pointers, because the caller's array is a local that is gone
    // by then. It holds two at most, which covers the calls in this file; a pass with a third
    // input needs a third capture.
    if (cDependencyGraph* graph = ledger.getGraph())
        ledger.onUndo([graph, inputs0 = nInput > 0 ? inputs[0] : nullptr, inputs1 = nInput > 1 ? inputs[1] : nullptr] {
            for (IRenderTarget* input : {inputs0, inputs1})
                if (input) input->remove(graph);
        });
    ledger.insert(display);
    ledger.addRenderComponent(target, quadRenderOf(display));
    return display;
}

cCameraSunCascaded_v2* asSun(ICamera* camera) { return dynamic_cast<cCameraSunCascaded_v2*>(camera); }

} // namespace

// Tells whether a grading volume is the identity: the texel at (x, y, z) must hold those
// coordinates scaled to 0..255, give or take one. Whatever cannot be judged, such as a null
// volume, another format or a volume that is not a cube, counts as not identity, so
// buildColorDisplay keeps the grading lookup for it.
bool mapsColoursOntoThemselves(ITexture* volume)
{
    if (!volume) return false;
    if (!(volume->getStateFlags() & RESOURCE_LOADED)) volume->preload();
    // A volume that did not load has no texels and no format to ask for.
    const auto* texels = static_cast<const uint8_t*>(volume->getData(0, 0));
    if (!texels || volume->getFormat() != ITexture::VOLUME_RGB) return false;
    const uint32_t side = volume->getWidth();
    // A side below 2 would make the lambda divide by zero. The size test keeps the loops inside
    // the data: a side of 32 needs 32 * 32 * 32 * 3 = 98304 bytes.
    if (side < 2 || volume->getHeight() != side || volume->getDataSize() < side * side * side * 3) return false;
    auto near = [side](uint8_t value, uint32_t at) {
        // Adding half the divisor rounds to the nearest value. For side 32 and position 3 this is
        // (765 + 15) / 31 = 25, so 24, 25 and 26 are accepted.
        const int expected = int((at * 255 + (side - 1) / 2) / (side - 1));
        return std::abs(int(value) - expected) <= 1;
    };
    for (uint32_t z = 0; z < side; ++z)
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                // x runs fastest and z slowest, with three bytes per texel: for side 32 the texel
                // (1, 2, 3) starts at ((3 * 32 + 2) * 32 + 1) * 3 = 9411.
                const uint8_t* t = texels + ((size_t(z) * side + y) * side + x) * 3;
                if (!near(t[0], x) || !near(t[1], y) || !near(t[2], z)) return false;
            }
    return true;
}

// Creates the targets, cameras and blur passes that the options ask for and records each step in
// renderTargetLedger, which killRenderTargets undoes. The four scene targets are required. Most
// optional parts may fail and leave their field null, and the later methods test these fields
// rather than the options to learn what exists.
void cBrevoldTrack::initRenderTargets()
{
    static const char* method = "cBrevoldTrack::initRenderTargets";
    // The ledger doubles as the sign that the network exists. A second run would overwrite the
    // fields while the first targets are still in use; killRenderTargets clears the ledger, after
    // which the network can be built again.
    if (renderTargetLedger) {
        KLOG_ERR(MODULE_GAME, method, "The render targets exist already");
        return;
    }
    if (!render) {
        KLOG_ERR(MODULE_GAME, method, "There is no renderer: the race draws nothing");
        return;
    }
    renderTargetLedger = new cSetupLedger();
    cSetupLedger& ledger = *renderTargetLedger;
    ledger.setGraph(dependencyGraph);
    const uint16_t w = screenWidth, h = screenHeight;
    const bool motionBlur = options && options->getMotionBlur();
    const bool splitScreen = options && options->getSplitScreen();
    const bool antiAliasing = options && options->getAntiAliasing();
    const uint8_t reflection = options ? options->getRealReflection() : 0;
    const uint8_t shadow = options ? options->getShadow() : 0;
    IDependencyNode* physics = kernelService<IDependencyNode>(ClassID::PHYSICS);

    renderTarget3D = ledger.makeRenderTarget(w, h, RENDER_TARGET_3D, "renderTarget3D");
    glowRenderTarget = ledger.makeRenderTarget(w, h, RENDER_TARGET_GLOW, "glowRenderTarget");
    depthRenderTarget = ledger.makeRenderTarget(w, h, motionBlur ? RENDER_TARGET_DEPTH_STENCIL : RENDER_TARGET_DEPTH,
                                                "depthRenderTarget");
    // This target is the view's own and is not made through the ledger, so the teardown only
    // forgets the pointer.
    view3dRenderTarget = view ? view->getRenderTarget() : nullptr;
    if (view3dRenderTarget) view3dRenderTarget->setName("view3dRenderTarget");
    multiRenderTarget = ledger.makeRenderTarget(w, h, RENDER_TARGET_MULTI, "multiRenderTarget");
    horizontalRenderTarget = ledger.makeRenderTarget(BLUR_SIZE, BLUR_SIZE, RENDER_TARGET_COLOR, "horizontalRenderTarget");
    verticalRenderTarget = ledger.makeRenderTarget(BLUR_SIZE, BLUR_SIZE, RENDER_TARGET_COLOR, "verticalRenderTarget");
    // Targets made before the failure are recorded already, so the normal teardown removes them
    // and sets the fields back to null. The blur targets are not required here, since makeDisplay
    // copes with a missing target.
    if (!multiRenderTarget || !renderTarget3D || !glowRenderTarget || !depthRenderTarget) {
        KLOG_ERR(MODULE_GAME, method, "The renderer made no scene targets");
        killRenderTargets();
        return;
    }
    multiRenderTarget->addSubRenderTarget(renderTarget3D);
    multiRenderTarget->addSubRenderTarget(glowRenderTarget);

    if (splitScreen) {
        // For a height of 720 each half is 360 high, the first starting at y = 0 and the second at
        // y = 360.
        const uint16_t h2 = uint16_t(h >> 1);
        // The entries hold references to the class's own pointer fields, so assigning half.scene
        // in the loop fills splitScreenPlayerOneRenderTarget3D or its counterpart for player two.
        // The cube and sun tables further down work the same way.
        struct tHalf {
            IRenderTarget*& main;
            IRenderTarget*& scene;
            IRenderTarget*& glow;
            int32_t y;
            const char* mainName;
            const char* sceneName;
        } halves[2] = {{splitScreenPlayerOneMainRenderTarget, splitScreenPlayerOneRenderTarget3D,
                        splitScreenPlayerOneGlowRenderTarget, 0, "splitScreenPlayerOneMainRenderTarget",
                        "splitScreenPlayerOneRenderTarget3D"},
                       {splitScreenPlayerTwoMainRenderTarget, splitScreenPlayerTwoRenderTarget3D,
                        splitScreenPlayerTwoGlowRenderTarget, h2, "splitScreenPlayerTwoMainRenderTarget",
                        "splitScreenPlayerTwoRenderTarget3D"}};
        for (tHalf& half : halves) {
            half.scene = ledger.makeRenderTarget(w, h2, RENDER_TARGET_3D, half.sceneName);
            half.glow = ledger.makeRenderTarget(w, h2, RENDER_TARGET_GLOW, nullptr);
            half.main = ledger.makeRenderTarget(w, h2, RENDER_TARGET_MULTI, half.mainName);
            for (IRenderTarget* t : {half.scene, half.glow, half.main})
                if (t) t->setY(half.y);
            if (half.main && half.scene) half.main->addSubRenderTarget(half.scene);
            if (half.main && half.glow) half.main->addSubRenderTarget(half.glow);
        }
    }

    if (reflection != 0) {
        // options needs no test here: without options reflection is 0 and this block is skipped.
        const uint16_t s = options->getRealReflectionTextureSize();
        struct tCube {
            IRenderTarget*& target;
            ICamera*& camera;
            const char* name;
        } cubes[2] = {{cubeRenderTarget, cubeCamera, "cubeRenderTarget"},
                      {splitScreenCubeRenderTarget, splitScreenCubeCamera, "splitScreenCubeRenderTarget"}};
        // One picture needs one cube. With a split screen the second cube serves the lower half,
        // while the first serves the upper half as well as the whole-screen target.
        for (uint8_t c = 0; c < (splitScreen ? 2 : 1); ++c) {
            tCube& cube = cubes[c];
            cube.target = ledger.makeRenderTarget(s, s, RENDER_TARGET_CUBE, cube.name);
            auto* camera = dynamic_cast<cCubemapCamera*>(ledger.make<ICamera>(ClassID::CAMERA_CUBEMAP));
            cube.camera = camera;
            if (!cube.target || !camera) {
                KLOG_ERR(MODULE_GAME, method, "No reflection cube <%s>", cube.name);
                continue;
            }
            // The cube camera follows physics only while the race draws; addRaceDrawLink keeps the
            // pair and setRaceDrawing adds or removes it.
            addRaceDrawLink(physics, camera);
            cube.target->setCamera(camera);
            cube.target->setFramePhaseStopped(reflection == 1);
            ledger.insert(camera);
            // Each face is a target of its own with its own camera. The space partition gets that
            // camera so it can collect what the face sees, and the links put the camera before its
            // face and the face before the scene that reflects it. A face that cannot be made is
            // left out and the others go on.
            for (uint8_t i = 0; i < NUM_FACES; ++i) {
                IRenderTarget* face = ledger.makeRenderTarget(s, s, RENDER_TARGET_CUBE_FACE, "cubeFaceRenderTarget");
                ICamera* faceCamera = camera->getFaceCamera(i);
                if (!face || !faceCamera) continue;
                cube.target->addSubRenderTarget(face);
                face->setCamera(faceCamera);
                ledger.addCamera(spacePartitionManager, faceCamera, face);
                addRaceDrawLink(spacePartitionManager, faceCamera);
                ledger.link(faceCamera, face);
                ledger.link(face, multiRenderTarget);
                // Both pointers are captured by value, since face is a loop variable that has
                // ended when the undo runs. The face lets go of its camera here because that
                // camera comes from the cubemap camera and not from the face.
                ledger.onUndo([graph = dependencyGraph, face] {
                    if (graph) face->remove(graph);
                    face->setCamera(nullptr);
                });
            }
            ledger.link(camera, cube.target);
            // The renderer frees a face with its destruction, and unbinding
            // the cube reaches its faces: the cube is unbound before they go.
            ledger.onUndo([render = render, cube = cube.target] { render->unBindRenderTarget(cube); });
        }
    }

    if (antiAliasing) {
        // The view's target moves to mainViewRenderTarget and an off-screen target takes its place
        // in view3dRenderTarget. Code that draws to view3dRenderTarget from here on then draws off
        // screen without knowing it, and initAntiAliasingDisplay brings the result to the view.
        // This has to come before the minimap link and the colour display, which both use the
        // swapped pointer.
        mainViewRenderTarget = view3dRenderTarget;
        antiAliasingRenderTarget = ledger.makeRenderTarget(w, h, RENDER_TARGET_3D, "AntiAliasingRenderTarget");
        if (antiAliasingRenderTarget) {
            view3dRenderTarget = antiAliasingRenderTarget;
            ledger.link(antiAliasingRenderTarget, mainViewRenderTarget);
        } else {
            // A null here tells initAntiAliasingDisplay that there is nothing to resolve;
            // view3dRenderTarget is still the view's own target, so the picture goes there
            // directly.
            mainViewRenderTarget = nullptr;
        }
    }

    minimapRenderTarget = ledger.makeRenderTarget(MINIMAP_SIZE, MINIMAP_SIZE, RENDER_TARGET_3D, "minimapRenderTarget");
    addRaceDrawLink(spacePartitionManager, minimapRenderTarget);
    ledger.link(minimapRenderTarget, view3dRenderTarget);

    for (IRenderTarget* t : {depthRenderTarget, multiRenderTarget}) {
        if (!splitScreen && globalCameraContainer) {
            globalCameraContainer->addRenderTarget(t);
            // The container is a global and may be gone when the undo runs, so it is tested again
            // then instead of being captured.
            ledger.onUndo([t] {
                if (globalCameraContainer) globalCameraContainer->removeRenderTarget(t);
            });
        }
        t->setCamera(freeCamera);
        ledger.onUndo([t] { t->setCamera(nullptr); });
    }
    if (splitScreen) {
        ledger.link(splitScreenPlayerOneMainRenderTarget, perspective);
        ledger.link(splitScreenPlayerTwoMainRenderTarget, perspective);
    }
    ledger.link(multiRenderTarget, perspective);

    // The blur runs in two passes: the first reads the full-size glow and scene into a 256 by 256
    // target, the second reads that result. The vertical display takes the horizontal target as
    // its input, so that target has to exist first.
    IRenderTarget* blurInputs[2] = {glowRenderTarget, renderTarget3D};
    horizontalBlurDisplay = makeDisplay(ledger, horizontalRenderTarget, blurInputs, 2, "horizontalBlur");
    IRenderTarget* verticalInputs[1] = {horizontalRenderTarget};
    verticalBlurDisplay = makeDisplay(ledger, verticalRenderTarget, verticalInputs, 1, "verticalBlur");
    // The whole screen's glow is the scene target's, which neither player's
    // camera draws: with two players each half's glow comes from its own
    // glow target, blurred into its half of the split blur targets.
    if (splitScreenPlayerOneGlowRenderTarget && splitScreenPlayerTwoGlowRenderTarget) {
        splitScreenHorizontalRenderTarget =
            ledger.makeRenderTarget(BLUR_SIZE, BLUR_SIZE, RENDER_TARGET_COLOR, "splitScreenHorizontalRenderTarget");
        splitScreenVerticalRenderTarget =
            ledger.makeRenderTarget(BLUR_SIZE, BLUR_SIZE, RENDER_TARGET_COLOR, "splitScreenVerticalRenderTarget");
        // The upper half's glow comes first and the lower half's second, the same order in which
        // buildColorDisplay adds the two scenes.
        IRenderTarget* halfGlows[2] = {splitScreenPlayerOneGlowRenderTarget, splitScreenPlayerTwoGlowRenderTarget};
        splitScreenHorizontalBlurDisplay =
            makeDisplay(ledger, splitScreenHorizontalRenderTarget, halfGlows, 2, "horizontalBlur_split_screen");
        IRenderTarget* splitVerticalInputs[1] = {splitScreenHorizontalRenderTarget};
        splitScreenVerticalBlurDisplay =
            makeDisplay(ledger, splitScreenVerticalRenderTarget, splitVerticalInputs, 1, "verticalBlur_split_screen");
    }

    // Setting 1 gives 2048-texel splits and setting 2 gives 1024, a quarter of the texels. Any
    // other value makes no sun camera and no shadow targets.
    if (shadow == 1 || shadow == 2) {
        const uint16_t size = shadow == 1 ? 2048 : 1024;
        // The first sun serves the whole-screen target and the upper half, the second only the
        // lower half. Without a split screen the upper half's target is null, and the loop over
        // feeds skips it.
        struct tSun {
            ICamera*& camera;
            IRenderTarget** targets;
            IRenderTarget* feeds[2];
        } suns[2] = {{sunCamera, shadowRenderTargets, {multiRenderTarget, splitScreenPlayerOneMainRenderTarget}},
                     {splitScreenSunCamera, splitScreenShadowRenderTargets, {splitScreenPlayerTwoMainRenderTarget, nullptr}}};
        for (uint8_t v = 0; v < (splitScreen ? 2 : 1); ++v) {
            tSun& sun = suns[v];
            cCameraSunCascaded_v2* camera = asSun(ledger.make<ICamera>(ClassID::CAMERA_SUN));
            sun.camera = camera;
            // A missing camera ends the loop, so if the first sun fails the second is not tried.
            if (!camera) {
                KLOG_ERR(MODULE_GAME, method, "No sun camera: the race has no shadows");
                break;
            }
            // The container has one place for a sun camera, and the first sun takes it.
            if (v == 0 && globalCameraContainer) {
                globalCameraContainer->setSunCamera(camera);
                ledger.onUndo([] {
                    if (globalCameraContainer) globalCameraContainer->setSunCamera(nullptr);
                });
            }
            ledger.link(camera, spacePartitionManager);
            for (uint8_t i = 0; i < NUM_SPLIT; ++i) {
                IRenderTarget* split =
                    ledger.makeRenderTarget(size, size, RENDER_TARGET_SHADOW_DEPTH, SHADOW_SPLIT_NAMES[i]);
                sun.targets[i] = split;
                if (!split) continue;
                // Each split works with two cameras: this one draws it, while the one handed to
                // the space partition below decides what is collected for it.
                split->setCamera(camera->getCameraSplitForRender(i));
                ledger.onUndo([split] { split->setCamera(nullptr); });
                ledger.addCamera(spacePartitionManager, camera->getCameraSplitForSceneManager(i), split);
                // Only the first fed target is linked to the split. The upper half still comes
                // after it, because initStartupLinks links multiRenderTarget to each half.
                ledger.link(split, sun.feeds[0]);
                addRaceDrawLink(spacePartitionManager, split);
            }
            // A split that could not be made is passed on as null. The undo clears the three
            // inputs so that no scene target keeps a pointer to a shadow target that has gone.
            for (IRenderTarget* fed : sun.feeds) {
                if (!fed) continue;
                fed->setShadowSplitRenderTarget0(sun.targets[0]);
                fed->setShadowSplitRenderTarget1(sun.targets[1]);
                fed->setShadowSplitRenderTarget2(sun.targets[2]);
                ledger.onUndo([fed] {
                    fed->setShadowSplitRenderTarget0(nullptr);
                    fed->setShadowSplitRenderTarget1(nullptr);
                    fed->setShadowSplitRenderTarget2(nullptr);
                });
            }
            // The camera gets its main camera and distances before it enters the graph. options is
            // known to exist here, since shadow is 0 without it.
            camera->setMainCamera(freeCamera);
            camera->setShadowDistance(options->getShadowDistance());
            camera->setShadowSplitDistance(options->getShadowSplitDistance());
            ledger.insert(camera);
        }
    }
    KLOG_MSG(MODULE_GAME, method, "Render targets for %ux%u: shadow %u, reflection %u, motion blur %d, split screen %d, anti-aliasing %d",
             unsigned(w), unsigned(h), unsigned(shadow), unsigned(reflection), int(motionBlur), int(splitScreen),
             int(antiAliasing));
}

// Adds the links and insertions that order the drawing: reflection cubes and depth before the
// scene, and the scene before the halves. It needs the targets of initRenderTargets and does
// nothing without their ledger.
void cBrevoldTrack::initStartupLinks()
{
    if (!renderTargetLedger) return;
    cSetupLedger& ledger = *renderTargetLedger;
    const bool reflection = cubeRenderTarget != nullptr;
    // The frame nodes put the scene targets into the graph; they leave it
    // before anything they draw goes.
    if (dependencyGraph)
        ledger.onUndo([this] {
            for (IRenderTarget* t : {multiRenderTarget, splitScreenPlayerOneMainRenderTarget,
                                     splitScreenPlayerTwoMainRenderTarget, renderTarget3D, glowRenderTarget,
                                     minimapRenderTarget})
                if (t) t->remove(dependencyGraph);
        });
    if (reflection) {
        // Each cube is drawn before the target that reflects it: the first before the whole-screen
        // target, and so before the upper half too, the second before the lower half.
        // initReflectionInputs hands out the cube textures by the same pairing.
        ledger.link(cubeRenderTarget, multiRenderTarget);
        ledger.insert(cubeRenderTarget);
        if (splitScreenCubeRenderTarget) {
            ledger.link(splitScreenCubeRenderTarget, splitScreenPlayerTwoMainRenderTarget);
            ledger.insert(splitScreenCubeRenderTarget);
        }
    }
    // The wait for the space partition holds only while the race draws, whereas depth before scene
    // holds for as long as the network exists.
    addRaceDrawLink(spacePartitionManager, depthRenderTarget);
    ledger.link(depthRenderTarget, multiRenderTarget);
    if (splitScreenPlayerOneMainRenderTarget && splitScreenPlayerTwoMainRenderTarget) {
        for (IRenderTarget* half : {splitScreenPlayerOneMainRenderTarget, splitScreenPlayerTwoMainRenderTarget}) {
            ledger.link(multiRenderTarget, half);
            addRaceDrawLink(spacePartitionManager, half);
        }
    }
    ledger.insert(depthRenderTarget);
    if (render && splitScreenPlayerOneMainRenderTarget && splitScreenPlayerTwoMainRenderTarget) {
        IRenderTarget* halves[2] = {splitScreenPlayerOneMainRenderTarget, splitScreenPlayerTwoMainRenderTarget};
        render->linkRenderTargets(multiRenderTarget, 0, 2, halves);
    }
}

// Adds a component to each scene target that exists; the halves are null without a split screen.
// removeFromSceneViews walks the same three targets, so a target added to one list belongs in the
// other.
void cBrevoldTrack::addToSceneViews(IRenderComponent* component)
{
    if (!component) return;
    for (IRenderTarget* view :
         {multiRenderTarget, splitScreenPlayerOneMainRenderTarget, splitScreenPlayerTwoMainRenderTarget})
        if (view) view->addRenderComponent(component);
}

void cBrevoldTrack::removeFromSceneViews(IRenderComponent* component)
{
    if (!component) return;
    for (IRenderTarget* view :
         {multiRenderTarget, splitScreenPlayerOneMainRenderTarget, splitScreenPlayerTwoMainRenderTarget})
        if (view) view->removeRenderComponent(component);
}

// Rebuilds the list from the current fields, with no gaps: missing targets are skipped and not
// stored as null, which would end the list early. One screen with a reflection cube and three
// shadow splits gives multi, depth, cube and the splits, six entries in all. Targets beyond the
// room in the list are dropped.
void cBrevoldTrack::updateRenderTargetList()
{
    for (IRenderTarget*& entry : renderTargetList) entry = nullptr;
    uint32_t n = 0;
    auto append = [&](IRenderTarget* t) {
        // The last entry stays null: the list is read up to its first null.
        if (t && n + 1 < RENDER_TARGET_LIST_SIZE) renderTargetList[n++] = t;
    };
    // With two players the halves stand in for the whole-screen target, and the depth target is
    // left out with it.
    if (splitScreenPlayerOneMainRenderTarget && splitScreenPlayerTwoMainRenderTarget) {
        append(splitScreenPlayerOneMainRenderTarget);
        append(splitScreenPlayerTwoMainRenderTarget);
    } else {
        append(multiRenderTarget);
        append(depthRenderTarget);
    }
    append(cubeRenderTarget);
    append(splitScreenCubeRenderTarget);
    for (IRenderTarget* t : shadowRenderTargets) append(t);
    for (IRenderTarget* t : splitScreenShadowRenderTargets) append(t);
}

void cBrevoldTrack::initRenderTargetList()
{
    updateRenderTargetList();
    // The first split stands for the whole shadow set: without it the materials get neither the
    // split textures nor the shader define.
    if (!shadowRenderTargets[0]) return;
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    if (!materials) return;
    for (auto id : {ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_0, ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_1,
                       ClassIDs::SHADOW_SPLIT_INPUT_TEXTURE_2})
        if (auto* texture = kernelService<ITexture>(id)) materials->addShadowSplitTexture(texture);
    materials->setShadowDefine("PER_SPLIT_TEXTURE_SHADOW");
}

// Records an ordering that holds only while the race draws. The pair is kept even when the race is
// not drawing, so that setRaceDrawing can add it later; if the race already draws, the link goes
// into the graph at once. A pair with a null end is ignored.
void cBrevoldTrack::addRaceDrawLink(IDependencyNode* before, IDependencyNode* after)
{
    if (!before || !after) return;
    raceDrawLinks.emplace_back(before, after);
    if (raceDrawing && dependencyGraph) dependencyGraph->addLink(before, after, 1, 0);
}

void cBrevoldTrack::setRaceDrawing(bool on)
{
    // The early return keeps the links balanced: a repeated call with true would add each of them
    // a second time.
    if (on == raceDrawing) return;
    raceDrawing = on;
    if (!dependencyGraph) return;
    // The menu's graph may be compressed, its pass-through nodes (the space
    // partition among them) bypassed: the links go to the nodes' own places.
    if (on) dependencyGraph->decompress();
    for (const auto& [before, after] : raceDrawLinks) {
        if (on)
            dependencyGraph->addLink(before, after, 1, 0);
        else
            dependencyGraph->removeLink(before, after);
    }
}

// Takes the network down from the outside in: race links, then the displays that read the targets,
// then the targets themselves, and the pointers last. It also serves a half-built network, because
// each step accepts that its part was never made.
void cBrevoldTrack::killRenderTargets()
{
    // Switching off walks raceDrawLinks to remove the links, so it has to run before the list is
    // cleared and while the linked nodes still exist.
    setRaceDrawing(false);
    raceDrawLinks.clear();
    killAntiAliasingDisplay();
    killColorDisplay();
    if (renderTargetLedger) {
        // The undo steps still read fields such as multiRenderTarget, so this runs before the
        // fields are set to null below.
        renderTargetLedger->undoAll();
        delete renderTargetLedger;
        renderTargetLedger = nullptr;
    }
    for (IRenderTarget** t :
         {&view3dRenderTarget, &mainViewRenderTarget, &renderTarget3D, &glowRenderTarget, &depthRenderTarget,
          &multiRenderTarget, &horizontalRenderTarget, &verticalRenderTarget, &minimapRenderTarget, &cubeRenderTarget,
          &splitScreenCubeRenderTarget, &splitScreenPlayerOneMainRenderTarget, &splitScreenPlayerOneRenderTarget3D,
          &splitScreenPlayerOneGlowRenderTarget, &splitScreenPlayerTwoMainRenderTarget,
          &splitScreenPlayerTwoRenderTarget3D, &splitScreenPlayerTwoGlowRenderTarget, &antiAliasingRenderTarget})
        *t = nullptr;
    splitScreenHorizontalRenderTarget = splitScreenVerticalRenderTarget = nullptr;
    for (uint8_t i = 0; i < NUM_SPLIT; ++i) shadowRenderTargets[i] = splitScreenShadowRenderTargets[i] = nullptr;
    sunCamera = splitScreenSunCamera = cubeCamera = splitScreenCubeCamera = nullptr;
    horizontalBlurDisplay = verticalBlurDisplay = nullptr;
    splitScreenHorizontalBlurDisplay = splitScreenVerticalBlurDisplay = nullptr;
    for (IRenderTarget*& entry : renderTargetList) entry = nullptr;
}

// Loads the grading volume that the environment names, or the default when there is no
// environment, no name or an empty one. The result is null when there is no volume loader.
ITexture* cBrevoldTrack::loadColorCorrectionTexture(cConfigReader* environment, const char* defaultName)
{
    char textureName[160];
    std::snprintf(textureName, sizeof(textureName), "%s", defaultName);
    if (environment) {
        char* name = environment->getString("colorCorrectionTexture_filename", defaultName);
        // A name of 160 characters or more does not fit with its terminator, and the default is
        // kept instead of a shortened name that would point to another file.
        if (name && *name && std::strlen(name) < sizeof(textureName))
            std::snprintf(textureName, sizeof(textureName), "%s", name);
        // The returned string belongs to the caller. delete[] accepts null, so no test is needed.
        delete[] name;
    }
    // One byte longer than the name buffer, for the leading slash: "3d.tga" becomes "/3d.tga".
    char volumeName[sizeof(textureName) + 1];
    std::snprintf(volumeName, sizeof(volumeName), "/%s", textureName);
    auto* volumes = kernelService<cVolumeTextureLoader>(ClassID::VOLUME_TEXTURE_LOADER);
    return volumes ? volumes->load(volumeName) : nullptr;
}

void cBrevoldTrack::initColorDisplay()
{
    char environmentFile[160];
    const char* environment = raceConfig ? raceConfig->getEnvironment() : nullptr;
    cConfigReader* reader = nullptr;
    // The text "NULL" counts as no environment. snprintf returns the length it needed, so a path
    // that would be cut short is rejected: the fixed part takes 20 characters, which leaves room
    // for names of up to 139. In these cases reader stays null and the default volume is used.
    if (environment && std::strcmp(environment, "NULL") != 0 &&
        std::snprintf(environmentFile, sizeof(environmentFile), "ini\\environment\\%s.ini", environment) <
            int(sizeof(environmentFile)))
        if ((reader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER))) reader->load(environmentFile, false);
    ITexture* colorCorrection = loadColorCorrectionTexture(reader, "3d.tga");
    releaseKernelObject(reader);
    buildColorDisplay(colorCorrection, nullptr, "cBrevoldTrack::initColorDisplay");
}

// Builds the pass that composes the final picture from scene, blurred glow, grading volume,
// overlay and depth, and draws it into view3dRenderTarget. The shader is chosen to match the
// inputs, so the order of the add calls and the shader name have to change together. A new display
// is refused until killColorDisplay has removed the old one.
void cBrevoldTrack::buildColorDisplay(ITexture* colorCorrection, IRenderTarget* overlay, const char* method,
                                      bool raceEffects)
{
    if (!KCHECK(MODULE_GAME, method, colorDisplay == NULL)) return;
    if (!view3dRenderTarget || !renderTarget3D) return;
    // A ledger can be left over from a call that made no display and returned early; deleting it
    // here keeps it from leaking.
    delete colorDisplayLedger;
    colorDisplayLedger = new cSetupLedger();
    cSetupLedger& ledger = *colorDisplayLedger;
    ledger.setGraph(dependencyGraph);

    colorDisplay = ledger.make<IDisplay>(ClassID::DISPLAY);
    if (!colorDisplay) return;
    // With two players the race's level draws into the halves, not into the
    // whole screen's scene target: the first player's picture is the upper
    // half's. The menu's scene is one picture in the scene target whatever the option.
    const bool splitPicture = raceEffects && splitScreenPlayerOneRenderTarget3D && splitScreenPlayerTwoRenderTarget3D;
    // One picture puts the scene first and the glow second. Two pictures put the upper half first,
    // the lower half second and the glow third, so the split screen has a shader of its own.
    colorDisplay->addRenderTarget(splitPicture ? splitScreenPlayerOneRenderTarget3D : renderTarget3D);
    if (splitPicture) colorDisplay->addRenderTarget(splitScreenPlayerTwoRenderTarget3D);
    IRenderTarget* glow =
        splitPicture && splitScreenVerticalRenderTarget ? splitScreenVerticalRenderTarget : verticalRenderTarget;
    if (glow) colorDisplay->addRenderTarget(glow);
    if (colorCorrection) colorDisplay->addTexture(colorCorrection);
    if (overlay) colorDisplay->addRenderTarget(overlay);
    if (depthRenderTarget) colorDisplay->addRenderTarget(depthRenderTarget);
    // The motion-blur and depth-of-field passes read one scene: two players'
    // pictures would land on their glow and grading inputs.
    const bool motionBlur = raceEffects && !splitPicture && options && options->getMotionBlur();
    const bool depthOfField = raceEffects && !splitPicture && options && options->getDepthOfField();
    const char* shader = nullptr;
    if (motionBlur) {
        if (auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER))
            motionBlurScreenMask = textures->load("/sets/common/motionblur_screenmask.ktf");
        // The mask goes in after the depth target, as the last input. The field keeps the pointer
        // because killColorDisplay has to give it back to the loader.
        if (motionBlurScreenMask) colorDisplay->addTexture(motionBlurScreenMask);
        shader = depthOfField ? "flatdisplay_glow_colorcorrect_motion_blur_depth_of_field_fade"
                              : "flatdisplay_glow_colorcorrect_motion_blur_fade";
    } else if (depthOfField) {
        shader = "flatdisplay_glow_colorcorrect_depth_of_field_fade";
    } else {
        shader =
            splitPicture ? "flatdisplay_glow_colorcorrect_fade_split_screen" : "flatdisplay_glow_colorcorrect_fade";
    }
    // The grading twins read the volume; with a volume that changes nothing
    // the same picture comes without its lookup in every pixel.
    std::string ungraded = shader;
    if (const size_t at = ungraded.find("_colorcorrect");
        at != std::string::npos && mapsColoursOntoThemselves(colorCorrection)) {
        // "flatdisplay_glow_colorcorrect_fade" becomes "flatdisplay_glow_fade". From here shader
        // points into the local string, which has to outlive the setShader call and the log line
        // below. The volume stays among the inputs, so the positions of the others do not move.
        ungraded.erase(at, std::strlen("_colorcorrect"));
        shader = ungraded.c_str();
    }
    setShader(colorDisplay, shader);
    KLOG_MSG(MODULE_GAME, method, "Colour display: %s", shader);
    // overlay is a parameter and is captured by value, while the other targets are read from the
    // fields when the undo runs. killRenderTargets calls killColorDisplay before it sets those
    // fields to null.
    ledger.onUndo([graph = dependencyGraph, this, overlay] {
        // The display put its inputs into the graph; the network keeps them.
        for (IRenderTarget* t : {renderTarget3D, splitScreenPlayerOneRenderTarget3D, splitScreenPlayerTwoRenderTarget3D,
                                 verticalRenderTarget, splitScreenVerticalRenderTarget, overlay, depthRenderTarget})
            if (t && graph) t->remove(graph);
    });
    ledger.insert(colorDisplay);
    IRenderComponent* quad = quadRenderOf(colorDisplay);
    ledger.addRenderComponent(view3dRenderTarget, quad);
    ledger.link(quad, view3dRenderTarget);
    // This pass reads the target that the colour display has just been attached to. When the
    // colour display is rebuilt the pass may exist already, and the call then changes nothing.
    if (options && options->getAntiAliasing()) initAntiAliasingDisplay();
}

// Setting colorDisplay to null is what allows buildColorDisplay to run again. The anti-aliasing
// pass is left in place: it reads view3dRenderTarget, which outlives this display. The mask is
// released only after the display that used it has been undone.
void cBrevoldTrack::killColorDisplay()
{
    if (!colorDisplayLedger) return;
    colorDisplayLedger->undoAll();
    delete colorDisplayLedger;
    colorDisplayLedger = nullptr;
    colorDisplay = nullptr;
    // The mask goes back to the loader that counted it out.
    if (motionBlurScreenMask)
        if (auto* textures = kernelService<cTextureLoader>(ClassID::TEXTURE_LOADER))
            textures->releaseTexture(motionBlurScreenMask);
    motionBlurScreenMask = nullptr;
}

void cBrevoldTrack::initAntiAliasingDisplay()
{
    // An existing ledger means the pass is already there. mainViewRenderTarget is null when
    // anti-aliasing is off or its target could not be made, and the colour display then draws to
    // the view directly.
    if (antiAliasingLedger || !mainViewRenderTarget || !view3dRenderTarget) return;
    antiAliasingLedger = new cSetupLedger();
    cSetupLedger& ledger = *antiAliasingLedger;
    ledger.setGraph(dependencyGraph);
    IRenderTarget* inputs[1] = {view3dRenderTarget};
    // The direction is the reverse of the names' first impression: view3dRenderTarget is the
    // off-screen input and mainViewRenderTarget is the view's own target that receives the result.
    antiAliasingDisplay = makeDisplay(ledger, mainViewRenderTarget, inputs, 1, "anti_aliasing");
    ledger.link(quadRenderOf(antiAliasingDisplay), mainViewRenderTarget);
}

void cBrevoldTrack::killAntiAliasingDisplay()
{
    // No ledger means that the pass was never built or is already gone, so repeated calls do
    // nothing.
    if (!antiAliasingLedger) return;
    antiAliasingLedger->undoAll();
    delete antiAliasingLedger;
    antiAliasingLedger = nullptr;
    antiAliasingDisplay = nullptr;
}

void cBrevoldTrack::echoRenderTargets()
{
    static const char* method = "cBrevoldTrack::echoRenderTargets";
    for (IRenderTarget* t : {view3dRenderTarget, mainViewRenderTarget, multiRenderTarget, depthRenderTarget,
                             horizontalRenderTarget, verticalRenderTarget, minimapRenderTarget, cubeRenderTarget}) {
        // Targets that the options left out are null and produce no log line.
        if (!t) continue;
        KLOG_MSG(MODULE_GAME, method, "%s width: %d height: %d", t->getName() ? t->getName() : "?", int(t->getWidth()),
                 int(t->getHeight()));
    }
}

// Connects the finished cubes to the targets that show reflections. The upper half shares the
// first cube with the whole-screen target, and the lower half gets its own only if the second cube
// exists.
void cBrevoldTrack::initReflectionInputs()
{
    if (!cubeRenderTarget) return;
    if (auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER))
        materials->setReflectionTexture(kernelService<ITexture>(ClassIDs::RENDER_TARGET_INPUT_TEXTURE));
    ITexture* cube = cubeRenderTarget->getColorTexture();
    // multiRenderTarget needs no test: a cube is made only after initRenderTargets has confirmed
    // the scene targets.
    multiRenderTarget->setInputTexture(cube);
    if (splitScreenPlayerOneMainRenderTarget) splitScreenPlayerOneMainRenderTarget->setInputTexture(cube);
    if (splitScreenPlayerTwoMainRenderTarget && splitScreenCubeRenderTarget)
        splitScreenPlayerTwoMainRenderTarget->setInputTexture(splitScreenCubeRenderTarget->getColorTexture());
}
