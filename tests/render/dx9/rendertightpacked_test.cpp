// Model geometries that share one packed vertex layout on the device.
#include <gtest/gtest.h>

#include <memory>

#include "base/resource/tightpackedgeometry.h"
#include "fixture.h"
#include "implementation/kernel/kernelcontext.h"
#include "render/win32/dx9/win32dx9renderresourcecontainer.h"

using namespace rendertest;

namespace {

// A quad of two triangles with one texture channel, offset along x.
std::unique_ptr<cKmfGeometryTightPacked> quad(float x)
{
    // Both quads of a test get the same triangles and UVs and differ just in vertex x, so they
    // agree in layout but not in positions.
    auto g = std::make_unique<cKmfGeometryTightPacked>();
    // Column is v % 2 and row is v / 2, so vertex 3 of quad(10) lands at (11, 1, 0).
    for (uint32_t v = 0; v < 4; ++v) g->setVertexPosition(v, x + float(v % 2), float(v / 2), 0.0f);
    const uint32_t corners[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (uint32_t t = 0; t < 2; ++t) {
        g->addTriangle();
        for (uint32_t c = 0; c < 3; ++c) {
            uint32_t v = corners[t][c];
            g->addVertexToTriangle(t, c, v);
            g->addUV(t, c, &v, 0, float(v % 2), float(v / 2));
        }
    }
    return g;
}

class RenderTightPacked : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 64, 64));
        setKernelService(ClassID::RENDER, fx.render);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when the ASSERT in SetUp failed, so the kernel context may
        // not exist here.
        if (kernelContext) setKernelService(ClassID::RENDER, nullptr);
        fx.close();
    }
    tRenderFixture fx;
};

} // namespace

TEST_F(RenderTightPacked, DeletingTheGeometryThatBoundALayoutLeavesNoRecordOfIt)
{
    auto first = quad(0), second = quad(10);
    first->preload();
    second->preload();
    // Without a shared buffer ID the deletion of one geometry could say nothing about the other.
    ASSERT_EQ(first->getSharedBufferId(), second->getSharedBufferId());
    cWin32DX9RenderResourceContainer* container = fx.render->getResourceContainer();
    // Counted after both preloads but before the bind, so equality later means that whatever the
    // bind added is gone.
    const uint32_t resourcesBefore = container->getResourceCount();
    fx.render->bindGeometry(first.get());
    // Only the first geometry was bound, yet the flag shows on the second, because the bound state
    // follows the shared layout.
    ASSERT_NE(second->getStateFlags() & RESOURCE_BINDED, 0);

    // The layout's device copy was filed under the first geometry.
    first.reset();
    EXPECT_EQ(container->getResourceCount(), resourcesBefore);
    EXPECT_EQ(second->getStateFlags() & RESOURCE_BINDED, 0);
    fx.render->reset();

    // The survivor packs and binds its layout again.
    if (!(second->getStateFlags() & RESOURCE_LOADED)) second->preload();
    fx.render->bindGeometry(second.get());
    EXPECT_NE(second->getStateFlags() & RESOURCE_BINDED, 0);
    EXPECT_NE(second->getRenderData(), nullptr);
    fx.render->reset();
    EXPECT_EQ(second->getStateFlags() & RESOURCE_BINDED, 0);
}
