// The renderer makes each kind of render target with its own class, and the
// white target's pass clears its colour to white once, on the recording back end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/scene/transform.h"
#include "fixture.h"
#include "implementation/kernel/kernelcontext.h"
#include "render/camera/whitecamera.h"
#include "render/rendertarget.h"
#include "render/rendertargettypes.h"

using namespace rendertest;

namespace {

// Each test opens its own recording device and registers the factories and the render service, so
// no target or service outlives the test.
class RenderTargetKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, which is why that
        // checks fx.render before using it.
        ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 128, 128));
        cRenderTarget::restartSerials();
        setKernelFactory(ClassID::RENDER_TARGET, createGenericRenderTarget);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelService(ClassID::RENDER, fx.render);
    }
    void TearDown() override
    {
        if (fx.render) {
            // The targets go back through the renderer, so this has to come before fx.close().
            for (IRenderTarget* t : made) fx.render->destroyRenderTarget(t);
            setKernelService(ClassID::RENDER, nullptr);
        }
        fx.close();
    }
    // Keeps each target that was made for TearDown to destroy; a refused creation returns null and
    // is not kept.
    IRenderTarget* make(uint16_t w, uint16_t h, int32_t type)
    {
        IRenderTarget* t = fx.render->createRenderTarget(w, h, 0, 0, type);
        if (t) made.push_back(t);
        return t;
    }

    tRenderFixture fx;
    std::vector<IRenderTarget*> made;
};

} // namespace

TEST_F(RenderTargetKinds, EachKindGetsItsClass)
{
    // A dynamic_cast of null gives null, so a refused creation fails these checks as well as a
    // wrong class does.
    EXPECT_NE(dynamic_cast<cRenderTargetCascadedShadowMap_v2*>(make(64, 64, 4)), nullptr);
    EXPECT_NE(dynamic_cast<cRenderTargetCascadedShadowMap_v2*>(make(64, 64, 5)), nullptr);
    EXPECT_NE(dynamic_cast<cRenderTargetCube*>(make(32, 32, 7)), nullptr);
    EXPECT_NE(dynamic_cast<cRenderTargetGrayBuffer*>(make(32, 32, RENDER_TARGET_GRAY_BUFFER)), nullptr);
    EXPECT_NE(dynamic_cast<cRenderTargetWhite*>(make(64, 64, 14)), nullptr);
    for (int32_t type : {0, 1, 8}) {
        IRenderTarget* t = make(16, 16, type);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(dynamic_cast<cRenderTargetCascadedShadowMap_v2*>(t), nullptr);
        EXPECT_EQ(dynamic_cast<cRenderTargetCube*>(t), nullptr);
        EXPECT_EQ(dynamic_cast<cRenderTargetWhite*>(t), nullptr);
        EXPECT_EQ(t->getType(), type);
    }
    // Five special targets and three plain ones make 8, so no creation was refused.
    EXPECT_EQ(made.size(), 8u);
}

TEST_F(RenderTargetKinds, WhitePassClearsToWhiteOnce)
{
    auto* white = static_cast<cRenderTargetWhite*>(make(64, 64, 14));
    IRenderTarget* gray = make(64, 64, RENDER_TARGET_GRAY_BUFFER);
    ASSERT_TRUE(white && gray);
    white->addSubRenderTarget(gray);

    cWhiteCamera whiteCamera;
    // Two cells along the first axis, matching the loop below.
    whiteCamera.setResolution(2, 1, 1);
    white->setCamera(&whiteCamera);
    // Two cells with a projection of their own.
    const float ortho[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0.5f, 1};
    for (uint8_t i = 0; i < 2; ++i) {
        cGrayCamera* cell = whiteCamera.getGrayCamera(i, 0, 0);
        ASSERT_NE(cell, nullptr);
        // This matrix takes x = 10 to 1, and z from -50..50 to 0..1.
        cell->setProjection(ortho);
    }

    // Drops the calls made during set-up, so the count below covers resolve() alone.
    d3d9::recorder().clear();
    EXPECT_TRUE(white->resolve());
    // Flags 3 are colour and depth together. With two cells a clear for each cell would count 2.
    EXPECT_EQ(d3d9::recorder().count("Clear(0, 3, 0xFFFFFFFF"), 1u);
}
