// The polygon emitter end to end: the ribbons its geometry builds from the
// ring are uploaded and drawn as they are by the renderer's polygon-emitter
// path; the smoke emitter's soft-particle depth texture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/resource/loddata.h"
#include "base/resource/material.h"
#include "base/resource/polygonemittergeometry.h"
#include "base/resource/shadermanager.h"
#include "base/scene/particleemitter.h"
#include "base/scene/polygonemitter.h"
#include "base/scene/transform.h"
#include "fixture.h"
#include "render/rendercomponent.h"
#include "render/rendertargettexture.h"
#include "support/logcapture.h"
#include "support/nullrendertarget.h"

using namespace rendertest;

namespace {

// The ribbon vertex as the polygon-emitter geometry lays it out: position,
// colour (set 0), texture coordinates (set 1).
struct tRibbonVertex {
    float position[3], colour[4], uv[2];
};
// Nine floats of four bytes. The vertices are copied raw out of the device buffer, so padding here
// would shift each vertex after the first; the test also checks the geometry's stride against the
// same 36.
static_assert(sizeof(tRibbonVertex) == 36);

// The factories that the emitters of both tests rely on. A kernel context must exist first, so it
// is called after fx.open in the fixture and after createKernelContext in the smoke test.
void registerObjectClasses()
{
    setKernelFactory(ClassID::OBJECT, createObject);
    setKernelFactory(ClassID::TRANSFORM, createTransform);
    setKernelFactory(ClassID::RENDER_COMPONENT, createRenderComponent);
    setKernelFactory(ClassID::LOD_DATA, createLodData);
    setKernelFactory(ClassID::MATERIAL, createMaterial);
}

class PolygonEmitterDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx.open(d3d9::eBackend::Recording, 64, 64));
        registerObjectClasses();
        // Publishes the fixture's renderer as the kernel's render service; TearDown withdraws it
        // before the renderer is deleted.
        setKernelService(ClassID::RENDER, fx.render);
    }
    void TearDown() override
    {
        // The order matters: the renderer lets go of the emitter's geometry before the emitter is
        // released, and the emitter is released while the render service is still registered.
        fx.render->setGeometry(nullptr);
        releaseKernelObject(emitter);
        setKernelService(ClassID::RENDER, nullptr);
        fx.close();
    }
    // Copies the first n vertices from the device's buffer, not from the geometry, so it shows
    // what was really uploaded. The buffer must hold at least n. Without a device record, or if
    // the lock fails, the result is empty, which the caller's size check catches.
    std::vector<tRibbonVertex> vertices(uint32_t n)
    {
        std::vector<tRibbonVertex> out(n);
        auto* data = static_cast<tGeometryRenderData*>(emitter->getGeometry()->getRenderData());
        void* locked = nullptr;
        if (!data || FAILED(data->vertexBuffer->Lock(0, 0, &locked, 0))) return {};
        std::memcpy(out.data(), locked, n * sizeof(tRibbonVertex));
        data->vertexBuffer->Unlock();
        return out;
    }

    tRenderFixture fx;
    cPolygonEmitter* emitter = nullptr;
};

} // namespace

TEST_F(PolygonEmitterDraw, RibbonsFromTheRingAreDrawnAsBuilt)
{
    emitter = static_cast<cPolygonEmitter*>(createPolygonEmitter());
    const Vector4 up(0, 1, 0, 0), red(1, 0, 0, 1);
    emitter->addPoint(Vector4(0, 0, 0, 0), up, red);
    emitter->addPoint(Vector4(1, 0, 0, 0), up, red);
    emitter->addPoint(Vector4(2, 0, 0, 0), up, red);
    // Starts a new ribbon, so no segment joins (2, 0, 0) to (0, 0, 5).
    emitter->beginStrip();
    emitter->addPoint(Vector4(0, 0, 5, 0), up, red);
    emitter->addPoint(Vector4(0, 0, 6, 0), up, red);
    emitter->resolve();
    cPolygonEmitterGeometry* g = emitter->getGeometry();
    // Three points make two segments and two points make one. Three segments of six entries give
    // 18; a joined ribbon would have four segments and 24.
    ASSERT_EQ(g->getBufferLength(IGeometry::INDEX_BUFFER), 18u);

    fx.render->bindGeometry(g);
    ASSERT_TRUE(g->getStateFlags() & RESOURCE_BINDED);
    EXPECT_EQ(static_cast<tGeometryRenderData*>(g->getRenderData())->stride, 36u);
    // Making a dirty geometry current is what uploads it, so the flag must be clear afterwards.
    fx.render->setGeometry(g);
    EXPECT_FALSE(g->getStateFlags() & RESOURCE_DIRTY) << "uploaded";
    // Forgets the calls of the upload so that only the draw is compared. The expected call is a
    // triangle list from vertex 0 with 18 / 3 = 6 triangles.
    d3d9::recorder().clear();
    fx.render->setBlendMode(4);
    fx.render->renderMesh();
    // Both strips in one list: six vertices a segment, three segments.
    EXPECT_EQ(d3d9::recorder().matching("DrawPrimitive("), std::vector<std::string>{"DrawPrimitive(4, 0, 6)"});

    // The first segment joins point 0 and point 1, one unit to each side.
    std::vector<tRibbonVertex> v = vertices(18);
    ASSERT_EQ(v.size(), 18u);
    EXPECT_FLOAT_EQ(v[0].position[0], 0.0f);
    // The strip runs along x with up along y, so its width lies along z. The absolute value leaves
    // open which side comes first.
    EXPECT_NEAR(std::abs(v[0].position[2]), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v[1].position[0], 1.0f);
    EXPECT_FLOAT_EQ(v[0].uv[0], 1.0f);
    EXPECT_FLOAT_EQ(v[0].uv[1], 1.0f);
    EXPECT_FLOAT_EQ(v[3].uv[0], 0.0f);
    EXPECT_FLOAT_EQ(v[0].colour[0], 1.0f);
    EXPECT_FLOAT_EQ(v[0].colour[3], 1.0f);
    // Vertices 0 to 11 belong to the two segments of the first strip, so 12 opens the second, at z
    // = 5.
    EXPECT_NEAR(v[12].position[2], 5.0f, 1e-5f) << "the second strip follows";

    // An empty ring draws nothing.
    emitter->clearPoint(1);
    emitter->clearPoint(4);
    for (uint32_t i = 0; i < cPolygonEmitterGeometry::RING_POINTS; ++i)
        emitter->setPointPosition(i, Vector4(0, 0, 0, 0));
    emitter->resolve();
    // Setting the geometry that is already current could be skipped, so it is taken away first to
    // make the emptied ribbon count.
    fx.render->setGeometry(nullptr);
    fx.render->setGeometry(g);
    d3d9::recorder().clear();
    fx.render->renderMesh();
    EXPECT_TRUE(d3d9::recorder().matching("DrawPrimitive(").empty());
}

namespace {

// Offers a depth texture of its own, so the test can recognise by address which target a material
// texture came from.
class cDepthTarget : public cNullRenderTarget {
public:
    cRenderTargetTexture* getDepthTexture() override { return &depth; }
    cRenderTargetTexture depth;
};

} // namespace

TEST(SmokeEmitter, EachDepthTargetAddsItsTextureForSoftParticles)
{
    createKernelContext();
    registerObjectClasses();
    setKernelService(ClassID::SHADER_MANAGER, createShaderManager());
    {
        // The inner scope destroys the emitter and the targets before the kernel context goes.
        cParticleEmitterOld smoke;
        ASSERT_NE(smoke.getMaterial(), nullptr);
        cDepthTarget first, second;
        smoke.setDepthRenderTarget(&first);
        smoke.setDepthRenderTarget(&second);
        // The material has one texture before the targets are added; each target appends one, at
        // index 1 and then 2, and the second does not replace the first.
        ASSERT_EQ(smoke.getMaterial()->getNTexture(), 3);
        EXPECT_EQ(smoke.getMaterial()->getTexture(1), &first.depth);
        EXPECT_EQ(smoke.getMaterial()->getTexture(2), &second.depth);
        EXPECT_EQ(smoke.getMaterial()->getTextureAddressMode(2), 0u);
        IShader* shader = smoke.getMaterial()->getShader();
        ASSERT_NE(shader, nullptr);
        ASSERT_GE(shader->getNDefine(), 1);
        // The define shows that the shader was switched to its soft-particle variant, not merely
        // given more textures.
        EXPECT_STREQ(shader->getDefines()[0], "SOFT_PARTICLE");
    }
    unregisterKernelClass(ClassID::SHADER_MANAGER);
    destroyKernelContext();
}
