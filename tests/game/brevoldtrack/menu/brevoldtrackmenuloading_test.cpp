// The menu's flat pictures: what each load-sequence picture puts into the
// view's target, the flame's frame clock and what deleting takes back.
#include <cmath>
#include <set>

#include "base/object/object.h"
#include "base/resource/materialmanager.h"
#include "base/resource/loddata.h"
#include "base/scene/transform.h"
#include "game/brevoldtrack/render/brevoldtrackgeometry.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuloading.h"
#include "implementation/base/iloddata.h"
#include "game/brevoldtrack/racegamefixture.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"

namespace {

// A target that keeps the render components handed to it.
class cKeepingTarget : public cRenderTarget {
public:
    std::set<IRenderComponent*> held;
    int nAdded = 0;
    void addRenderComponent(IRenderComponent* c) override
    {
        ++nAdded;
        held.insert(c);
    }
    // erase returns 0 for a component that is not held, so taking one out twice, or one that was
    // not added, fails the test.
    void removeRenderComponent(IRenderComponent* c) override { EXPECT_EQ(held.erase(c), 1u) << "removed twice"; }
};

class MenuScreens : public cBrevoldTrackRaceGameFixture {
protected:
    // The screens build their pictures from these kernel classes, so the factories are registered
    // before any picture is asked for.
    MenuScreens()
    {
        setKernelFactory(ClassID::OBJECT, createObject);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::LOD_DATA, createLodData);
        setKernelFactory(ClassID::RENDER_COMPONENT, createRenderComponent);
        screens.setRenderTarget(&target);
        screens.setGraph(graph);
    }
    // Runs before the destructor of the base fixture, so the pictures are given back while what it
    // set up is still there. After a test that has already deleted them, both calls find nothing
    // and must do nothing. The target is declared before the screens and so outlives them.
    ~MenuScreens() override
    {
        screens.deleteImageObject();
        screens.deleteLoadingScreen();
    }
    cKeepingTarget target;
    cBrevoldTrackMenuScreens screens;
};

} // namespace

// The third to fifth arguments are the width, the height and the depth. The other values differ
// from these, so mixing up the order would show in the bounds.
TEST(MenuScreenQuad, CornersFromTheOriginToTheSizeAtOneDepth)
{
    cBrevoldTrackGeometry* quad = makeScreenQuad(0.9f, 0.8f, 0.5f, 0.25f, 0.1f, 0.2f);
    EXPECT_EQ(quad->getNVertex(), 4u);
    EXPECT_EQ(quad->getNIndex(), 6u);
    Vector4 lo, hi;
    quad->getMinMax(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 0.0f);
    EXPECT_FLOAT_EQ(lo.y, 0.0f);
    EXPECT_FLOAT_EQ(hi.x, 0.5f);
    EXPECT_FLOAT_EQ(hi.y, 0.25f);
    EXPECT_FLOAT_EQ(lo.z, 0.1f);
    EXPECT_FLOAT_EQ(hi.z, 0.1f);
    // The caller owns the quad that makeScreenQuad returns.
    delete quad;
}

TEST_F(MenuScreens, ASecondImageReplacesTheFirst)
{
    screens.createImageObject("logo");
    ASSERT_TRUE(screens.hasImage());
    IRenderComponent* first = screens.getImage().render;
    EXPECT_EQ(target.held, std::set<IRenderComponent*>{first});
    EXPECT_TRUE(log->contains("Image loaded <logo>"));
    // The count and the new component are checked and not the old address, which a new object
    // might take over once the first is freed.
    screens.createImageObject("custom/ending");
    EXPECT_EQ(target.held.size(), 1u);
    EXPECT_EQ(target.held.count(screens.getImage().render), 1u);
    screens.deleteImageObject();
    EXPECT_FALSE(screens.hasImage());
    EXPECT_TRUE(target.held.empty());
    // Deleting what is not there does nothing.
    screens.deleteImageObject();
    screens.deleteLoadingScreen();
    EXPECT_TRUE(target.held.empty());
}

// The expected counts are written as sums of layers. A race screen without a picture has 1 + 2 + 1
// + 16 = 20 layers, of which 16 are animation frames; with a picture it has 1 + 3 = 4 and 3
// frames. A single space as the name counts as no picture.
TEST_F(MenuScreens, EachLoadingScreenShowsItsLayersAndTheDeleteTakesThemAll)
{
    struct tCase {
        const char* label;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*create)(cBrevoldTrackMenuScreens&);
        size_t shown;  // layers in the target
        size_t frames; // animation frames
    };
    const tCase cases[] = {
        {"menu", [](cBrevoldTrackMenuScreens& s) { s.createMenuLoadingScreen(); }, 1 + 2 + 16, 16},
        {"game", [](cBrevoldTrackMenuScreens& s) { s.createGameLoadingScreen(); }, 1 + 16, 16},
        {"race", [](cBrevoldTrackMenuScreens& s) { s.createRaceLoadingScreen(" "); }, 1 + 2 + 1 + 16, 16},
        {"race with a picture", [](cBrevoldTrackMenuScreens& s) { s.createRaceLoadingScreen("custom/ending"); }, 1 + 3,
         3},
        {"simulator", [](cBrevoldTrackMenuScreens& s) { s.createSimulatorLoadingScreen(nullptr); }, 2 + 2 + 1 + 16, 16},
        {"simulator with a picture",
         [](cBrevoldTrackMenuScreens& s) { s.createSimulatorLoadingScreen("custom/ending"); }, 2 + 3, 3},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.label);
        c.create(screens);
        EXPECT_EQ(target.held.size(), c.shown);
        EXPECT_EQ(screens.getFrames().size(), c.frames);
        EXPECT_EQ(screens.getLoadingTime(), 0.0f);
        // A second screen replaces the first one.
        c.create(screens);
        // No delete came between the two calls, so an unchanged count means that the second call
        // removed the layers of the first.
        EXPECT_EQ(target.held.size(), c.shown);
        screens.deleteLoadingScreen();
        EXPECT_TRUE(target.held.empty());
        EXPECT_FALSE(screens.hasLoadingScreen());
    }
    // The sample data has every picture the screens name.
    EXPECT_FALSE(log->contains("No material")) << log->all();
}

// Sixteen frames fill one second, so the frame is the time times 16, wrapped at 16. The steps add
// up to 0.03125, 0.09375, 0.5, 1.0 and 1.0625 seconds, which is 0.5, 1.5, 8, 16 and 17 frames and
// so shows frames 0, 1, 8, 0 and 1. The values are exact in binary, so no rounding disturbs the
// borders.
TEST_F(MenuScreens, TheFlameRunsOnceASecondAndTheTipIsOneOfThirteen)
{
    screens.createRaceLoadingScreen(nullptr);
    EXPECT_GE(screens.getTipIndex(), 0);
    EXPECT_LT(screens.getTipIndex(), 13);
    const struct {
        float step;
        int32_t frame;
    } steps[] = {{0.03125f, 0}, {0.0625f, 1}, {0.40625f, 8}, {0.5f, 0}, {0.0625f, 1}};
    for (const auto& s : steps) {
        screens.animateLoadingScreen(s.step, 0.5f);
        EXPECT_EQ(screens.getShownFrame(), s.frame) << screens.getLoadingTime();
    }
    // Progress outside 0-1 or not a number is held to the bar's ends.
    for (float progress : {-1.0f, 2.0f, std::nanf("")}) screens.animateLoadingScreen(0.01f, progress);
    screens.fadeLoadingScreen(0.5f);
    screens.deleteLoadingScreen();
    // -1 means that no frame is shown.
    EXPECT_EQ(screens.getShownFrame(), -1);
}

TEST_F(MenuScreens, EachPictureGivesItsMaterialBackOnce)
{
    // The elements and the tip share one material.
    auto* materials = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER);
    ASSERT_NE(materials, nullptr);
    // The test holds a reference of its own, which keeps the material alive and the pointer usable
    // while the screens come and go.
    IMaterial* shared = materials->getMaterial("custom/loading_elems", LOD_KEY_DEFAULT);
    ASSERT_NE(shared, nullptr);
    screens.createRaceLoadingScreen(nullptr);
    // One reference is the test's; the elements and the tip add one each. After the delete only
    // the test's is left, so a release too many or too few shows in the count.
    EXPECT_EQ(materials->getReferenceCount(shared), 3u);
    screens.deleteLoadingScreen();
    EXPECT_EQ(materials->getReferenceCount(shared), 1u);
    screens.createImageObject("custom/loading_elems");
    screens.deleteImageObject();
    EXPECT_EQ(materials->getReferenceCount(shared), 1u);
    // Gives back the reference taken at the start of the test.
    materials->releaseMaterial(shared);
}
