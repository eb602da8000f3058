/*
 * Draws still pictures and animated loading screens as textured quads added to the render target.
 * Each create method first releases the screen before it, then fills the records through make(),
 * which builds an object, its render component and its material. The caller then passes elapsed
 * time and progress to animateLoadingScreen(), which works on whichever frames and bar the screen
 * has. release() undoes what make() did and empties the record, so the delete methods can run on
 * screens that were never built.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenuloading.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/resource/materialmanager.h"
#include "base/scene/emittersupport.h"
#include "game/brevoldtrack/render/brevoldtrackgeometry.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/irendertarget.h"
#include "implementation/sound/isound.h"
#include "kernel/dependencygraph.h"

#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

// The pictures are 910 of 1024 texels wide.
constexpr float PICTURE_FAR_U = 0.8886719f;
// One sixteenth of the texture's height: the tips are stacked in equal rows, and row i starts at v
// = i * TIP_ROW.
constexpr float TIP_ROW = 0.0625f;
// 50 of 1024 texels, the height of one animation frame in the column to the right of a picture.
constexpr float PICTURE_FRAME_ROW = 0.048828125f;

// The fields stand in the order of makeScreenQuad()'s parameters; the constants below are filled
// by position, so reordering them would swap coordinates without a compile error.
struct tQuad {
    float farU, farV, width, height, nearU, nearV;
};
constexpr tQuad ELEMENTS_QUAD = {0.9013672f, 0.98925781f, 0.41767678f, 0.033203125f, 0.09375f, 0.97265625f};
// Same size and u range as ELEMENTS_QUAD, with only the v strip differing, so the two cover the
// same rectangle when placed at one point.
constexpr tQuad BAR_QUAD = {0.9013672f, 0.96728516f, 0.41767678f, 0.033203125f, 0.09375f, 0.95068359f};

cBrevoldTrackGeometry* quadOf(const tQuad& q) { return makeScreenQuad(q.farU, q.farV, q.width, q.height, q.nearU, q.nearV); }

cMaterialManager* materialManager() { return kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER); }

// A command's text of blanks alone names no picture.
bool names(const char* text)
{
    // Null and empty text end the loop at once and count as no name.
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t') return true;
    return false;
}

} // namespace

// The quad starts at its local origin and reaches to (width, height); the near texture corner
// belongs to the origin and the far one to the opposite corner. The position on screen comes from
// the object's transform, which lets several objects share one quad.
cBrevoldTrackGeometry* makeScreenQuad(float farU, float farV, float width, float height, float nearU, float nearV)
{
    auto* quad = new cBrevoldTrackGeometry();
    const float corners[4][4] = {{0.0f, 0.0f, nearU, nearV},
                                 {width, 0.0f, farU, nearV},
                                 {0.0f, height, nearU, farV},
                                 {width, height, farU, farV}};
    for (const auto& c : corners) {
        const uint32_t i = quad->addVertex(c[0], c[1], 0.1f);
        quad->addVertexProperty(c[2], c[3], i);
    }
    // The triangles share the diagonal 1-2 and are listed so that both wind the same way. The
    // indices count on the corners being the first four vertices of a new geometry.
    quad->addTriangle(0, 1, 2);
    quad->addTriangle(3, 2, 1);
    return quad;
}

// Releasing goes through the render target and the graph, so both must still exist here if they
// are set.
cBrevoldTrackMenuScreens::~cBrevoldTrackMenuScreens()
{
    deleteImageObject();
    deleteLoadingScreen();
}

// Takes over the geometry when ownsGeometry is set, even on failure, where it is deleted before an
// empty record is returned. A missing material only logs a warning: the object is still made, with
// a null material.
cBrevoldTrackMenuScreens::tScreenObject cBrevoldTrackMenuScreens::make(const char* materialName,
                                                                       cBrevoldTrackGeometry* geometry, float x,
                                                                       float y, float z, bool shown, bool ownsGeometry)
{
    static const char* method = "cBrevoldTrackMenuScreens::make";
    tScreenObject made;
    made.geometry = geometry;
    made.ownsGeometry = ownsGeometry;
    made.object = createKernelObject<IObject>(ClassID::OBJECT);
    made.render = made.object ? createEmitterRenderComponent("menu screen renderComponent") : nullptr;
    if (!made.render) {
        KLOG_ERR(MODULE_GAME, method, "No object for the screen picture <%s>", materialName ? materialName : "");
        releaseKernelObject(made.object);
        if (ownsGeometry) delete geometry;
        return {};
    }
    cMaterialManager* materials = materialManager();
    made.material = materials && materialName ? materials->getMaterial(materialName, LOD_KEY_DEFAULT) : nullptr;
    if (!made.material)
        KLOG_WRN(MODULE_GAME, method, "No material <%s> for a screen picture", materialName ? materialName : "");
    if (ILodData* lod = made.render->getLodData()) lod->setLevel(LOD_KEY_DEFAULT, geometry, made.material);
    made.object->setComponent(OBJECT_RENDER_COMPONENT, made.render);
    if (ITransform* transform = made.object->getTransform()) transform->setPosition(Vector4(x, y, z, 0.0f));
    // The graph is optional; release() makes the same test before removing the object.
    if (graph) made.object->insert(graph, 1);
    KCHECK(MODULE_GAME, method, renderTarget != NULL);
    // Going through show() keeps the shown flag in step with what the render target holds.
    if (shown) show(made, true);
    return made;
}

// The flag test makes repeated calls harmless: a component is not added twice, nor removed when it
// was not added.
void cBrevoldTrackMenuScreens::show(tScreenObject& screenObject, bool on)
{
    if (!screenObject.render || !renderTarget || screenObject.shown == on) return;
    if (on)
        renderTarget->addRenderComponent(screenObject.render);
    else
        renderTarget->removeRenderComponent(screenObject.render);
    screenObject.shown = on;
}

// The order matters: the component leaves the render target first, then its level drops the
// geometry and material, and only then is the geometry destroyed, so nothing still drawn refers to
// it.
void cBrevoldTrackMenuScreens::release(tScreenObject& screenObject)
{
    if (!screenObject.object) return;
    show(screenObject, false);
    // Emptying the level gives its material back to the manager.
    if (ILodData* lod = screenObject.render ? screenObject.render->getLodData() : nullptr)
        lod->setLevel(LOD_KEY_DEFAULT, nullptr, nullptr);
    else if (screenObject.material)
        if (cMaterialManager* materials = materialManager()) materials->releaseMaterial(screenObject.material);
    if (screenObject.ownsGeometry) destroyEmitterGeometry(screenObject.geometry);
    if (graph) screenObject.object->remove(graph);
    releaseEmitterObject(screenObject.object);
    // An emptied record makes a second release return at the first test.
    screenObject = {};
}

void cBrevoldTrackMenuScreens::createImageObject(const char* materialName)
{
    static const char* method = "cBrevoldTrackMenuScript::createImageObject";
    // The old picture must go first, since assigning over its record would lose the object while
    // it is still in the render target.
    deleteImageObject();
    // Only this picture leaves the right edge of its texture unused, so its quad stops at
    // PICTURE_FAR_U; others use the full width.
    const bool ending = materialName && std::strcmp(materialName, "custom/ending") == 0;
    image = make(materialName, makeScreenQuad(ending ? PICTURE_FAR_U : 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f,
                 0.0f, true);
    KLOG_TRG(MODULE_GAME, method, "Image loaded <%s>", materialName ? materialName : "");
}

void cBrevoldTrackMenuScreens::deleteImageObject() { release(image); }

void cBrevoldTrackMenuScreens::makeFlames(float x, float y, float width, float height, bool shown)
{
    // The frames share one quad; the last frame's object destroys it.
    cBrevoldTrackGeometry* quad = makeScreenQuad(1.0f, 1.0f, width, height, 0.0f, 0.0f);
    // Counting starts at 1 because the material names do, the first ending in _01. The frames lie
    // on the same spot, and animateLoadingScreen() hides all but one.
    for (uint8_t i = 1; i <= NUM_FLAME_FRAMES; ++i) {
        char name[64];
        std::snprintf(name, sizeof(name), "custom/animflame_tiled_loading_frame_%02u", unsigned(i));
        frames.push_back(make(name, quad, x, y, 2.0f, shown, i == NUM_FLAME_FRAMES));
    }
}

// With shown false the records are still built but stay out of the render target, so animating and
// fading can address them without drawing them.
void cBrevoldTrackMenuScreens::makeBarAndElements(float x, float y, bool shown)
{
    elements = make("custom/loading_elems", quadOf(ELEMENTS_QUAD), x, y, 2.0f, shown);
    progressBar = make("custom/loading_elems_scroll", quadOf(BAR_QUAD), x, y, 3.0f, shown);
}

void cBrevoldTrackMenuScreens::createMenuLoadingScreen()
{
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) sound->stopMusic();
    deleteLoadingScreen();
    background = make("custom/loading_race", makeScreenQuad(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1.0f, true);
    makeBarAndElements(0.2911616f, 0.7f, true);
    makeFlames(0.24141414f, 0.2f, 0.5171717f, 0.5f, true);
    // Starting again from zero makes the first animation step pick frame 0.
    loadingTime = 0.0f;
}

void cBrevoldTrackMenuScreens::createGameLoadingScreen()
{
    deleteLoadingScreen();
    background =
        make("custom/copyright_info", makeScreenQuad(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1.0f, true);
    makeFlames(0.33030304f, 0.62207031f, 0.35353535f, 0.32714844f, true);
    loadingTime = 0.0f;
}

// A name that is null or blank gives the general screen with bar, tip and flames. Otherwise the
// named picture fills the screen and its own small frames provide the animation.
void cBrevoldTrackMenuScreens::createRaceLoadingScreen(const char* pictureName)
{
    deleteLoadingScreen();
    const bool withPicture = names(pictureName);
    if (!withPicture) {
        background =
            make("custom/loading_race", makeScreenQuad(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1.0f, true);
        makeBarAndElements(0.2911616f, 0.7f, true);
        // The cast to unsigned comes before the remainder, so a negative random number cannot give
        // a negative row.
        tipIndex = int32_t(uint32_t(krvRand()) % NUM_TIPS);
        // Tip 3, for example, shows v from 0.1875 to 0.25.
        const float top = float(tipIndex) * TIP_ROW;
        tip = make("custom/loading_elems", makeScreenQuad(1.0f, top + TIP_ROW, 0.5171717f, 0.125f, 0.0f, top),
                   0.24141414f, 0.75f, 8.0f, true);
        makeFlames(0.24141414f, 0.2f, 0.5171717f, 0.5f, true);
    } else {
        background = make(pictureName, makeScreenQuad(PICTURE_FAR_U, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1.0f,
                          true);
        makeBarAndElements(0.1f, 0.83007812f, false);
        cBrevoldTrackGeometry* quad = nullptr;
        for (uint8_t i = 0; i < NUM_PICTURE_FRAMES; ++i) {
            // Frames are cut from the same material as the background, right of its 910 used
            // texels: u runs from 0.88964844 (911/1024) to 1, and frame 2 takes v from 0.09765625
            // to 0.146484375.
            const float top = float(i) * PICTURE_FRAME_ROW;
            quad = makeScreenQuad(1.0f, top + PICTURE_FRAME_ROW, 0.11979166f, 0.048828125f, 0.88964844f, top);
            frames.push_back(make(pictureName, quad, 0.011805556f, 0.89160156f, 2.0f, true));
        }
    }
    loadingTime = 0.0f;
}

void cBrevoldTrackMenuScreens::createSimulatorLoadingScreen(const char* pictureName)
{
    deleteLoadingScreen();
    const bool withPicture = names(pictureName);
    background = make("custom/loading_race", makeScreenQuad(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f, 1.0f, true);
    // The picture fills the middle third of the width over the background, its z of 1.5 lying
    // between the background's 1 and the frames' 2. Without a name the general material stands in,
    // at its full texture width.
    picture = make(withPicture ? pictureName : "custom/loading_race",
                   makeScreenQuad(withPicture ? PICTURE_FAR_U : 1.0f, 1.0f, 0.33333334f, 0.8126984f, 0.0f, 0.0f),
                   0.33333334f, 0.0936508f, 1.5f, true);
    if (withPicture) {
        makeBarAndElements(0.1f, 0.83007812f, false);
        for (uint8_t i = 0; i < NUM_PICTURE_FRAMES; ++i) {
            const float top = float(i) * PICTURE_FRAME_ROW;
            // The frames start at the picture's left edge and lie within its height, smaller than
            // on the race screen to suit the inset.
            frames.push_back(make(pictureName,
                                  makeScreenQuad(1.0f, top + PICTURE_FRAME_ROW, 0.045634922f, 0.039682541f,
                                                 0.88964844f, top),
                                  0.33333334f, 0.8174603f, 2.0f, true));
        }
    } else {
        makeBarAndElements(0.2911616f, 0.7f, true);
        tipIndex = int32_t(uint32_t(krvRand()) % NUM_TIPS);
        const float top = float(tipIndex) * TIP_ROW;
        tip = make("custom/loading_elems", makeScreenQuad(1.0f, top + TIP_ROW, 0.5171717f, 0.125f, 0.0f, top),
                   0.24141414f, 0.75f, 8.0f, true);
        makeFlames(0.24141414f, 0.2f, 0.5171717f, 0.5f, true);
    }
    loadingTime = 0.0f;
}

// Leaves the picture of createImageObject() alone; that has its own delete method. Parts the
// current screen did not use are empty records and are skipped.
void cBrevoldTrackMenuScreens::deleteLoadingScreen()
{
    for (tScreenObject* o : {&background, &elements, &progressBar, &tip, &picture}) release(*o);
    // The flames share their quad, which the last one owns: it goes last.
    for (tScreenObject& frame : frames) release(frame);
    frames.clear();
    shownFrame = -1;
}

void cBrevoldTrackMenuScreens::animateLoadingScreen(float frameTime, float newProgress)
{
    loadingTime += frameTime;
    const size_t n = frames.size();
    if (n > 0) {
        // One full cycle takes one unit of loadingTime whatever the number of frames. With 8
        // frames and a time of 1.3, 10.4 is floored to 10, and the remainder by 8 selects frame 2.
        const double at = std::floor(double(loadingTime) * double(n));
        // A negative or non-finite time falls back to frame 0, which also keeps the integer cast
        // within range.
        shownFrame = std::isfinite(at) && at >= 0.0 ? int32_t(std::fmod(at, double(n))) : 0;
        for (size_t i = 0; i < n; ++i)
            if (frames[i].render) frames[i].render->setHidden(int32_t(i) != shownFrame);
    }
    // The bar grows from its left end with the progress.
    progress = std::isfinite(newProgress) ? (newProgress < 0.0f ? 0.0f : newProgress > 1.0f ? 1.0f : newProgress)
                                          : 0.0f;
    // The matrix is used as a scale along x, not a turn. The quad's left edge is at local x = 0
    // and so stays put: a progress of 0.5 halves the width, and 0 collapses it.
    if (ITransform* transform = progressBar.object ? progressBar.object->getTransform() : nullptr)
        transform->setRotation(Matrix3(Vector3(progress, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                       Vector3(0.0f, 0.0f, 1.0f)));
}

// The factor goes into all four colour channels, so 1 leaves a part at full colour and 0 takes it
// to zero in each channel. The background and the inset picture are not touched.
void cBrevoldTrackMenuScreens::fadeLoadingScreen(float factor)
{
    for (tScreenObject& frame : frames)
        if (frame.render) frame.render->setColor(factor, factor, factor, factor);
    for (tScreenObject* o : {&progressBar, &tip, &elements})
        if (o->render) o->render->setColor(factor, factor, factor, factor);
}
