// The special passes of the cascaded shadow-map, cube and gray-buffer
// targets, against a renderer that records what it is asked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "dx9/fakes.h"
#include "dx9/testgeometry.h"
#include "dx9/testresources.h"
#include "fakerender.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamera.h"
#include "render/camera/whitecamera.h"
#include "render/rendercomponent.h"
#include "render/rendertargettypes.h"
#include "support/logcapture.h"

using namespace rendertest;

namespace {

// A material whose answers the test sets by hand. preload() counts the request and loads nothing,
// so a texture stays absent until the test changes its state flags.
class cShadowMaterial : public cFakeMaterial {
public:
    IShader* shader = nullptr;
    std::vector<ITexture*> textures;
    int preloads = 0;
    // With 3 the piece casts a shadow; the tests set 6 for a flat surface, which the shadow pass
    // must leave out.
    uint32_t renderState = 3;
    void preload() override { ++preloads; }
    uint32_t getRenderState() override { return renderState; }
    uint8_t getNTexture() override { return uint8_t(textures.size()); }
    // An index past the end gives null rather than reading outside the vector.
    ITexture* getTexture(uint8_t i) override { return i < textures.size() ? textures[i] : nullptr; }
    IShader* getShader() override { return shader; }
};

// Counts load requests without changing the state flags, so a request by itself cannot make the
// texture usable.
class cCountingTexture : public cTestTexture {
public:
    int preloads = 0;
    void preload() override { ++preloads; }
};

// Lets a test tell whether a pass asked the geometry itself to load, apart from what it asked of
// the material.
class cCountingGeometry : public cTestGeometry {
public:
    int preloads = 0;
    void preload() override { ++preloads; }
};

// A two-metre box about its origin.
class cBoxGeometry : public cTestGeometry {
public:
    void getMinMax(Vector4* low, Vector4* high) override
    {
        *low = Vector4(-1.0f, -1.0f, -1.0f, 1.0f);
        *high = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    }
};

// One geometry and material for every level; records the levels asked for.
class cShadowLod : public ILodData {
public:
    // Both pointers are borrowed; piece() fills them in and keeps the material alive beside this
    // object.
    IGeometry* geometry = nullptr;
    IMaterial* material = nullptr;
    // The keys passed to getMaterial() and getGeometry(), in call order. They pile up until a test
    // clears them.
    std::vector<float> asked, askedGeometry;
    void setLevel(float, IGeometry*, IMaterial*) override {}
    void removeLevel(float) override {}
    void setMaxDistance(float) override {}
    // Kept tiny so that a piece placed 5000 units away is beyond it by any measure.
    float getMaxDistance() override { return 1.0f; }
    IGeometry* getGeometry(float key) override
    {
        askedGeometry.push_back(key);
        return geometry;
    }
    IMaterial* getMaterial(float key) override
    {
        asked.push_back(key);
        return material;
    }
    IMaterial* getMaterialByIndex(uint8_t) override { return nullptr; }
    void preload() override {}
    void preloadGeometries() override {}
    void unbind() override {}
    void setLodModifier(float) override {}
    void setOffModifier(float) override {}
};

// A camera with fixed matrices. The translation sits in the last row, and the scales and offsets
// differ per axis, so a transposed matrix or a swapped product gives a visibly different result.
class cSplitCamera : public tNodeState<ICamera> {
public:
    cTransform transform;
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -2, 1, 1};
    float projection[16] = {0.1f, 0, 0, 0, 0, 0.2f, 0, 0, 0, 0, -0.05f, 0, -0.5f, 0.25f, 0.75f, 1};
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return &transform; }
    const float* getViewMatrix() override { return view; }
    // The arguments are ignored: the projection is the same whatever range or size the pass asks
    // for.
    const float* getProjectionMatrix(float, float, float, float) override { return projection; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }
};

// A white camera with a grid the test fills with gray cameras.
class cGridCamera : public tNodeState<ICameraWhite> {
public:
    // Marks the fake as a white camera by its class id; cSplitCamera sets no such id, which makes
    // it the ordinary camera in the tests below.
    cGridCamera() { classId = ClassID::CAMERA_WHITE; }
    // The grid is a single row: addCell() raises nx, while ny and nz stay 1. With no cells nx is
    // 0, and so is the number of grid positions.
    uint8_t nx = 0, ny = 1, nz = 1;
    std::vector<std::unique_ptr<cGrayCamera>> cells;
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return nullptr; }
    const float* getViewMatrix() override { return identity; }
    const float* getProjectionMatrix(float, float, float, float) override { return identity; }
    void setTimer(ITimer*) override {}
    void setFov(float) override {}
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }
    void setSplitDistance(float, uint8_t) override {}
    void setZDistance(float) override {}
    void setShadowZBias(float, uint8_t) override {}
    void setMainCamera(ICamera*) override {}
    void setResolution(uint8_t, uint8_t, uint8_t) override {}
    void getResolution(uint8_t* x, uint8_t* y, uint8_t* z) override { *x = nx, *y = ny, *z = nz; }
    void setLight(cLightComponent*) override {}
    // Only x selects a cell, which is enough for a grid one cell high and deep. Past the end the
    // answer is null.
    cGrayCamera* getGrayCamera(uint8_t x, uint8_t, uint8_t) override { return x < cells.size() ? cells[x].get() : nullptr; }

    // A cell at `position` with an orthographic projection, or an empty one.
    cGrayCamera* addCell(const Vector3& position, bool empty, float bias = 0.0f)
    {
        // The grid owns the cell; the returned pointer stays good when more cells are added,
        // because the vector moves the owners and not the cameras.
        cells.emplace_back(new cGrayCamera());
        cGrayCamera* cell = cells.back().get();
        cell->getTransform()->setPosition(Vector4(position, 0.0f));
        const float ortho[16] = {0.1f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 0.01f, 0, 0.2f, -0.1f, 0.5f, 1};
        const float zero[16] = {};
        // An all-zero projection is how a cell says that it has nothing to show; the white pass is
        // expected to skip it.
        cell->setProjection(empty ? zero : ortho);
        cell->setShadowZBias(bias);
        // The reported resolution has to follow the vector, or the white pass would not visit the
        // new cell.
        nx = uint8_t(cells.size());
        return cell;
    }

    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

// p x M for 16 row-major floats.
Vector4 rowTimes(const Vector4& p, const float* m)
{
    Vector4 out;
    // The point is a row vector, so column c of the matrix gives component c, and m[12] to m[14]
    // are the translation, applied in proportion to p.w. To apply A and then B, nest the calls as
    // rowTimes(rowTimes(p, A), B).
    for (int c = 0; c < 4; ++c) out[c] = p.x * m[c] + p.y * m[4 + c] + p.z * m[8 + c] + p.w * m[12 + c];
    return out;
}

// Gives each test a fresh kernel context with a recording renderer in it, and builds pieces:
// components complete with object, LOD data and material. Tests hand the pieces to a target, call
// resolve(), and then read the renderer's records.
class RenderTargetTypes : public testing::Test {
protected:
    RenderTargetTypes()
    {
        // The context comes first, since the factory and the service are registered in it.
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelService(ClassID::RENDER, &render);
        // Shader and shared geometry start loaded and bound, so a piece is drawable at once and
        // any bindGeometry call a test counts comes from a geometry of its own.
        shader.flags = RESOURCE_LOADED | RESOURCE_BINDED;
        geometry.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
        cRenderTarget::restartSerials();
    }
    ~RenderTargetTypes() override
    {
        // Members are destroyed after this body has run, so the pieces are released here by hand
        // while the kernel context and the renderer are still there.
        pieces.clear();
        // The renderer is a member of the fixture, so the context must not keep its address.
        setKernelService(ClassID::RENDER, nullptr);
        destroyKernelContext();
    }

    // Members are destroyed in reverse order: the component goes before the LOD data and object it
    // points to, and the LOD data before its material. Keep the order when adding a member.
    struct tPiece {
        std::unique_ptr<cObject> object;
        std::unique_ptr<cShadowMaterial> material;
        std::unique_ptr<cShadowLod> lod;
        std::unique_ptr<cRenderComponent> component;
    };
    // Builds a piece that would be drawn as it stands; tests then spoil one property at a time.
    // The reference stays valid when further pieces are made, because the vector holds pointers to
    // them.
    tPiece& piece(IGeometry* pieceGeometry = nullptr)
    {
        auto p = std::make_unique<tPiece>();
        p->object.reset(new cObject());
        p->material.reset(new cShadowMaterial());
        p->material->shader = &shader;
        p->lod.reset(new cShadowLod());
        // Without an argument the pieces share one geometry, so they are told apart by their world
        // matrices and not by what they draw.
        p->lod->geometry = pieceGeometry ? pieceGeometry : &geometry;
        p->lod->material = p->material.get();
        p->component.reset(new cRenderComponent());
        p->component->setLodData(p->lod.get());
        p->component->setObject(p->object.get());
        pieces.push_back(std::move(p));
        return *pieces.back();
    }
    size_t drawnCount(cRenderComponent* c) const
    {
        size_t n = 0;
        // A draw is recognised by the address of the component's world matrix, not by its values,
        // so two pieces at the same place are still counted apart. The count covers all passes
        // since render.drawn was last cleared.
        for (const Matrix4* w : render.drawn) n += w == c->getWorldMatrix4() ? 1 : 0;
        return n;
    }

    cRecordingRender render;
    cFakeShader shader;
    cTestGeometry geometry;
    std::vector<std::unique_ptr<tPiece>> pieces;
};

} // namespace

TEST_F(RenderTargetTypes, ShadowPassDrawsCastersWithTheShadowLevelAndPublishesItsMatrix)
{
    cRenderTargetCascadedShadowMap_v2 target;
    target.setType(5);
    cSplitCamera camera;
    target.setCamera(&camera);
    EXPECT_EQ(target.getCamera(), &camera);

    tPiece& plain = piece();
    tPiece& hidden = piece();
    hidden.component->setHidden(true);
    tPiece& kind2 = piece();
    kind2.component->toggleDrawKind();
    // Far beyond the LOD data's maximum distance: the shadow pass does not cull.
    tPiece& far = piece();
    // Only z is changed; the LOD data gives 1 as its maximum distance, so a pass that culled by
    // distance would drop this piece.
    far.object->getTransform()->setPosition(Vector4(0, 0, 5000, 0));
    // Narrowed onto a line it casts nothing; nor does a flat (unlit) surface.
    tPiece& line = piece();
    // Elements 5 and 10 are the y and z scale on the diagonal. With both at zero, the geometry
    // collapses onto the x axis.
    line.component->getWorldMatrix()[5] = 0.0f;
    line.component->getWorldMatrix()[10] = 0.0f;
    tPiece& flat = piece();
    flat.material->renderState = 6;
    for (tPiece* p : {&plain, &hidden, &kind2, &far, &line, &flat}) target.addRenderComponent(p->component.get());

    // Requests made before the pass, such as while the components were added, must not be mistaken
    // for requests of the pass itself.
    plain.lod->asked.clear();
    plain.lod->askedGeometry.clear();
    render.calls.clear();
    EXPECT_TRUE(target.resolve());
    EXPECT_TRUE(target.isValid());
    const std::vector<std::string> start = {"setRenderTarget", "setColorWriteMask 0000",
                                            "setShadowMatrix " + std::to_string(target.getSplitIndex()),
                                            "setViewMatrix", "setProjectionMatrix"};
    // Stops the test if there are too few calls; the next line would otherwise read past the end
    // of the vector.
    ASSERT_GE(render.calls.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(render.calls.begin(), render.calls.begin() + 5), start);
    // A shadow pass writes depth without colour, so it has to switch the colour mask on again or
    // later passes would draw nothing visible.
    EXPECT_EQ(render.calls.back(), "setColorWriteMask 1111");
    EXPECT_EQ(render.currentTarget, &target);
    EXPECT_EQ(drawnCount(plain.component.get()), 1u);
    EXPECT_EQ(drawnCount(far.component.get()), 1u);
    EXPECT_EQ(drawnCount(hidden.component.get()), 0u);
    EXPECT_EQ(drawnCount(kind2.component.get()), 0u);
    EXPECT_EQ(drawnCount(line.component.get()), 0u);
    EXPECT_EQ(drawnCount(flat.component.get()), 0u);
    EXPECT_EQ(render.count("reserved0"), 0u);
    // Only the shadow level is asked for.
    for (const std::vector<float>* asked : {&plain.lod->asked, &plain.lod->askedGeometry}) {
        // Without this check the loop below would pass on an empty list.
        EXPECT_FALSE(asked->empty());
        for (float key : *asked) EXPECT_EQ(key, -3.0f);
    }

    // Shadow matrix = V x P x then clip space to texture space.
    const Matrix4* shadow = target.getShadowMatrix();
    const float* s = shadow->data();
    // 64 bytes are the 16 floats of the matrix: the renderer must have received exactly the
    // published one, in the slot of this split.
    EXPECT_EQ(std::memcmp(render.shadowMatrices[target.getSplitIndex()].data(), s, 64), 0);
    const Vector4 p(2.0f, -1.0f, 7.0f, 1.0f);
    // Traced: the view moves (2, -1, 7) to (5, -3, 8), and the projection gives clip (0, -0.35,
    // 0.35, 1). Texture space is then x = 0.5, y = 0.175 + 0.5 = 0.675, z = 0.35. The y axis is
    // flipped because texture rows run downwards.
    const Vector4 clip = rowTimes(rowTimes(p, camera.view), camera.projection);
    const Vector4 tex = rowTimes(p, s);
    EXPECT_NEAR(tex.x, 0.5f * clip.x + 0.5f * clip.w, 1e-5f);
    EXPECT_NEAR(tex.y, -0.5f * clip.y + 0.5f * clip.w, 1e-5f);
    EXPECT_NEAR(tex.z, clip.z, 1e-5f);
    EXPECT_NEAR(tex.w, clip.w, 1e-5f);
    // The camera's own matrices go to the renderer as they are.
    EXPECT_EQ(std::memcmp(render.view.data(), camera.view, 64), 0);
    EXPECT_EQ(std::memcmp(render.projection.data(), camera.projection, 64), 0);
}

// The next pass clears only what this one drew on: the casters' boxes as
// the sun sees them, whole when a caster's box cannot be trusted.
TEST_F(RenderTargetTypes, ShadowPassReportsThePartOfTheSplitItsCastersCover)
{
    cRenderTargetCascadedShadowMap_v2 target;
    target.setType(5);
    // The size turns texture coordinates into pixels: 0 to 1 across the split becomes 0 to 400.
    target.setWidth(400);
    target.setHeight(400);
    cSplitCamera camera;
    target.setCamera(&camera);
    cBoxGeometry box;
    box.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    tPiece& caster = piece(&box);
    target.addRenderComponent(caster.component.get());

    ASSERT_TRUE(target.resolve());
    // This points at the renderer's own array, in the order left, top, right, bottom, so the
    // checks after each later resolve() see the new rectangle without fetching it again.
    const int* r = render.drawnRect;
    ASSERT_LT(r[0], r[2]);
    ASSERT_LT(r[1], r[3]);
    // For a box left at the origin, the camera gives x from 0.35 to 0.45 and y from 0.475 to
    // 0.675, or about 40 by 80 pixels. That is 3200 against a limit of 40000, which leaves room
    // for a margin around the box.
    EXPECT_LT((r[2] - r[0]) * (r[3] - r[1]), 400 * 400 / 4) << "a small caster covers a small part";
    const float* s = target.getShadowMatrix()->data();
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is binary
        // 101, so (1, -1, 1).
        const Vector4 local(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f, 1.0f);
        const Vector4 tex = rowTimes(rowTimes(local, caster.component->getWorldMatrix4()->data()), s);
        // Dividing by w and scaling by the width gives the pixel the corner lands on; the reported
        // rectangle must contain all eight.
        EXPECT_GE(tex.x / tex.w * 400.0f, float(r[0])) << corner;
        EXPECT_LE(tex.x / tex.w * 400.0f, float(r[2])) << corner;
        EXPECT_GE(tex.y / tex.w * 400.0f, float(r[1])) << corner;
        EXPECT_LE(tex.y / tex.w * 400.0f, float(r[3])) << corner;
    }

    // Skinned, the box no longer bounds what is drawn.
    caster.component->setSkinData(reinterpret_cast<ISkinData*>(&box));
    ASSERT_TRUE(target.resolve());
    // The rectangle falls back to the whole 400 by 400 target, which clears too much rather than
    // leaving old shadow behind.
    EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 0, 400, 400}));

    // Nothing drawn, nothing to clear the next time.
    caster.component->setSkinData(nullptr);
    caster.component->setHidden(true);
    ASSERT_TRUE(target.resolve());
    // A left edge at or beyond the right edge means an empty rectangle.
    EXPECT_GE(r[0], r[2]);
}

// A shadow material is used by the shadow pass alone, so the pass asks it to
// load: left alone it would never cast.
TEST_F(RenderTargetTypes, ShadowPassBindsWhatIsLoadedAndAsksItsMaterialsToLoad)
{
    cRenderTargetCascadedShadowMap_v2 target;
    cSplitCamera camera;
    target.setCamera(&camera);

    cCountingTexture loadedTexture, absentTexture;
    // Loaded but not yet bound: the pass has to bind it before drawing. A state of 0 is neither,
    // so the piece must wait.
    loadedTexture.setStateFlags(RESOURCE_LOADED);
    absentTexture.setStateFlags(0);
    cCountingGeometry loadedGeometry, absentGeometry;
    loadedGeometry.setStateFlags(RESOURCE_LOADED);
    absentGeometry.setStateFlags(0);

    tPiece& withLoadedTexture = piece();
    withLoadedTexture.material->textures = {&loadedTexture};
    tPiece& withAbsentTexture = piece();
    withAbsentTexture.material->textures = {&absentTexture};
    tPiece& withLoadedGeometry = piece(&loadedGeometry);
    tPiece& withAbsentGeometry = piece(&absentGeometry);
    for (tPiece* p : {&withLoadedTexture, &withAbsentTexture, &withLoadedGeometry, &withAbsentGeometry})
        target.addRenderComponent(p->component.get());

    render.calls.clear();
    target.resolve();
    EXPECT_EQ(drawnCount(withLoadedTexture.component.get()), 1u);
    EXPECT_EQ(drawnCount(withLoadedGeometry.component.get()), 1u);
    EXPECT_EQ(drawnCount(withAbsentTexture.component.get()), 0u);
    EXPECT_EQ(drawnCount(withAbsentGeometry.component.get()), 0u);
    // One bind each: the shared shader and geometry were bound from the start, and absent
    // resources are not bound at all.
    EXPECT_EQ(render.count("bindTexture"), 1u);
    EXPECT_EQ(render.count("bindGeometry"), 1u);
    // The texture is what is missing, but the request goes to the material that holds it, once for
    // the pass.
    EXPECT_EQ(withAbsentTexture.material->preloads, 1);
    // The geometry is the scene pass's to load.
    EXPECT_EQ(absentGeometry.preloads, 0);

    // Once loaded, the material casts on the next pass.
    absentTexture.setStateFlags(RESOURCE_LOADED);
    target.resolve();
    // render.drawn still holds the first pass, where this piece was missing, so a total of one
    // means it was drawn just now.
    EXPECT_EQ(drawnCount(withAbsentTexture.component.get()), 1u);
}

// A split no caster reaches is cleared once and then left alone, until a
// caster comes or the device drops the split's texture.
TEST_F(RenderTargetTypes, ShadowSplitWithoutCastersIsClearedOnlyOnce)
{
    cRenderTargetCascadedShadowMap_v2 target;
    cSplitCamera camera;
    target.setCamera(&camera);
    // Marks the split's own texture as present. Without the bound flag the target would count as
    // dropped, which by itself calls for a new clear.
    target.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    // Runs n passes and returns how many of them touched the split: a pass that leaves it alone
    // does not even set the render target. Earlier entries in render.drawn are kept.
    auto passes = [&](int n) {
        render.calls.clear();
        for (int i = 0; i < n; ++i) target.resolve();
        return render.count("setRenderTarget");
    };
    EXPECT_EQ(passes(3), 1u) << "empty";
    tPiece& lamp = piece();
    lamp.material->renderState = 6;
    target.addRenderComponent(lamp.component.get());
    EXPECT_EQ(passes(2), 0u) << "a flat surface alone keeps the split empty";

    tPiece& caster = piece();
    target.addRenderComponent(caster.component.get());
    // With a caster present each pass redraws the split, so two passes set the target twice.
    EXPECT_EQ(passes(2), 2u) << "a caster";
    EXPECT_EQ(drawnCount(caster.component.get()), 2u);

    caster.component->setHidden(true);
    // The first of the three passes wipes the old shadow; the other two find the split already
    // empty.
    EXPECT_EQ(passes(3), 1u) << "the caster hidden: its last shadow is cleared away";

    // Losing the bound flag means the cleared contents are gone too, so the split must be cleared
    // again although no caster has come.
    target.setStateFlags(RESOURCE_LOADED);
    EXPECT_EQ(passes(1), 1u) << "dropped by the device";
}

// Casters no surface looks at are not drawn: the split is cleared once and
// left alone until a surface samples it again.
TEST_F(RenderTargetTypes, ShadowSplitThatNoSurfaceReadsDrawsNoCasters)
{
    cRenderTargetCascadedShadowMap_v2 target;
    cSplitCamera camera;
    target.setCamera(&camera);
    target.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    tPiece& caster = piece();
    target.addRenderComponent(caster.component.get());
    auto passes = [&](int n) {
        render.calls.clear();
        // The draw list is cleared as well here, so the counts below belong to the latest call
        // alone.
        render.drawn.clear();
        for (int i = 0; i < n; ++i) target.resolve();
        return render.count("setRenderTarget");
    };
    // The renderer now answers that no surface samples the split; the caster itself stays visible
    // and attached.
    render.splitRead = false;
    EXPECT_EQ(passes(3), 1u) << "no reader";
    EXPECT_EQ(drawnCount(caster.component.get()), 0u);
    render.splitRead = true;
    EXPECT_EQ(passes(2), 2u) << "read again";
    EXPECT_EQ(drawnCount(caster.component.get()), 2u);
}

TEST_F(RenderTargetTypes, CascadedSplitIndicesAndSubTargets)
{
    LogScope log;
    auto a = std::make_unique<cRenderTargetCascadedShadowMap_v2>();
    auto b = std::make_unique<cRenderTargetCascadedShadowMap_v2>();
    auto c = std::make_unique<cRenderTargetCascadedShadowMap_v2>();
    auto d = std::make_unique<cRenderTargetCascadedShadowMap_v2>();
    // Read rather than assumed to be 0: new targets take 0, 1, 2 in turn, and where the turn
    // stands depends on the targets made before. If first is 2, b has 0, c has 1 and d has 2
    // again.
    const uint8_t first = a->getSplitIndex();
    EXPECT_EQ(b->getSplitIndex(), (first + 1) % 3);
    EXPECT_EQ(c->getSplitIndex(), (first + 2) % 3);
    EXPECT_EQ(d->getSplitIndex(), first);

    // Sub targets take their position as split index; the base parent fields stay unset.
    a->addSubRenderTarget(c.get());
    a->addSubRenderTarget(b.get());
    EXPECT_EQ(c->getSplitIndex(), 0);
    EXPECT_EQ(b->getSplitIndex(), 1);
    EXPECT_EQ(b->getCascadedParent(), a.get());
    EXPECT_TRUE(b->isSubRenderTarget());
    EXPECT_EQ(b->getParentRenderTarget(), nullptr);
    EXPECT_EQ(a->getNumSubRenderTargets(), 2);

    // A component goes to every sub target and the cascaded target itself.
    tPiece& p = piece();
    a->addRenderComponent(p.component.get());
    for (cRenderTarget* t : {a.get(), b.get(), c.get()}) EXPECT_EQ(t->getRenderComponentCount(), 1u);
    // d is not attached to a yet, so it must not receive the component.
    EXPECT_EQ(d->getRenderComponentCount(), 0u);
    a->removeRenderComponent(p.component.get());
    for (cRenderTarget* t : {a.get(), b.get(), c.get()}) EXPECT_EQ(t->getRenderComponentCount(), 0u);

    // A sub target still draws its own shadow pass.
    cSplitCamera camera;
    b->setCamera(&camera);
    render.calls.clear();
    b->resolve();
    EXPECT_EQ(render.count("setShadowMatrix 1"), 1u);

    a->addSubRenderTarget(nullptr);
    EXPECT_TRUE(log->contains("subRenderTarget != NULL"));
    cRenderTarget generic;
    a->addSubRenderTarget(&generic);
    EXPECT_TRUE(log->contains("is not a cascaded shadow map"));
    // Neither the null pointer nor the generic target was taken, so the next one still gets
    // position 2.
    EXPECT_EQ(a->getNumSubRenderTargets(), 2);
    auto e = std::make_unique<cRenderTargetCascadedShadowMap_v2>();
    // d and e fill positions 2 and 3, the last within the limit; f is the fifth and sets off the
    // assertion, yet still receives index 4.
    a->addSubRenderTarget(d.get());
    a->addSubRenderTarget(e.get());
    EXPECT_FALSE(log->contains("nSubRenderTarget < MAX_NUM_VIEW_FRUSTUM_SPLIT"));
    auto f = std::make_unique<cRenderTargetCascadedShadowMap_v2>();
    a->addSubRenderTarget(f.get());
    EXPECT_TRUE(log->contains("nSubRenderTarget < MAX_NUM_VIEW_FRUSTUM_SPLIT"));
    EXPECT_EQ(f->getSplitIndex(), 4);
}

TEST_F(RenderTargetTypes, CascadedPassWithoutCameraIsSkipped)
{
    LogScope log;
    cRenderTargetCascadedShadowMap_v2 target;
    target.addRenderComponent(piece().component.get());
    render.calls.clear();
    EXPECT_TRUE(target.resolve());
    EXPECT_TRUE(log->contains("camera != NULL"));
    EXPECT_TRUE(target.isValid());
    EXPECT_TRUE(render.drawn.empty());
    // Even without a camera the pass ends by restoring the colour mask, and the target counts as
    // valid.
    EXPECT_EQ(render.calls.back(), "setColorWriteMask 1111");
}

TEST_F(RenderTargetTypes, CubeForwardsComponentsToItsFacesAndDrawsNothing)
{
    LogScope log;
    cRenderTargetCube cube;
    cube.setType(7);
    std::vector<std::unique_ptr<cRenderTarget>> faces;
    for (int i = 0; i < 6; ++i) {
        faces.emplace_back(new cRenderTarget());
        faces.back()->setType(RENDER_TARGET_CUBE_FACE);
        cube.addSubRenderTarget(faces.back().get());
    }
    tPiece& p = piece();
    cube.addRenderComponent(p.component.get());
    EXPECT_EQ(cube.getRenderComponentCount(), 0u);
    // Each target has a bit in the component's membership mask; the cube's bit must stay clear
    // because only the faces hold the component.
    EXPECT_EQ(p.component->memberMask() & cube.getRenderTargetBit(), 0u);
    for (auto& face : faces) EXPECT_EQ(face->getRenderComponentCount(), 1u);

    // Makes the validity check below prove something: the flag can only come from the resolve() in
    // between.
    cube.invalidate();
    render.calls.clear();
    EXPECT_TRUE(cube.resolve());
    EXPECT_TRUE(cube.isValid());
    EXPECT_TRUE(render.calls.empty());
    // A face draws itself although it is a sub target.
    faces[3]->resolve();
    EXPECT_EQ(render.currentTarget, faces[3].get());
    EXPECT_EQ(drawnCount(p.component.get()), 1u);

    cube.removeRenderComponent(p.component.get());
    for (auto& face : faces) EXPECT_EQ(face->getRenderComponentCount(), 0u);
    cube.addRenderComponent(nullptr);
    EXPECT_TRUE(log->contains("component != NULL"));
}

// Each face draws on the cube's first pass, then one face a pass in turn;
// faces made again (the device dropped them) all draw once more.
TEST_F(RenderTargetTypes, CubeFacesTakeTurnsAfterTheirFirstPass)
{
    cRenderTargetCube cube;
    cube.setType(7);
    // The loaded and bound flags say that the cube's texture exists; taking the bound flag away
    // further down plays the part of the device dropping it.
    cube.setStateFlags(RESOURCE_LOADED | RESOURCE_BINDED);
    std::vector<std::unique_ptr<cRenderTarget>> faces;
    for (int i = 0; i < 6; ++i) {
        faces.emplace_back(new cRenderTarget());
        faces.back()->setType(RENDER_TARGET_CUBE_FACE);
        cube.addSubRenderTarget(faces.back().get());
    }
    // The cube resolves before its faces, as one frame would do it. It draws nothing itself, so
    // the count is the number of faces that drew in this pass.
    auto pass = [&] {
        render.calls.clear();
        cube.resolve();
        for (auto& face : faces) face->resolve();
        return render.count("setRenderTarget");
    };
    EXPECT_EQ(pass(), 6u) << "the first pass";
    std::set<cRenderTarget*> drawn;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pass(), 1u);
        // Just one face drew in this pass, so the renderer's current target is that face.
        drawn.insert(static_cast<cRenderTarget*>(render.currentTarget));
    }
    // Six passes with one face each and six different faces leave no room for a face drawn twice
    // or left out.
    EXPECT_EQ(drawn.size(), 6u) << "every face in six passes";
    cube.setStateFlags(RESOURCE_LOADED);
    EXPECT_EQ(pass(), 6u) << "made again";
}

TEST_F(RenderTargetTypes, GrayBufferHoldsComponentsButDrawsNothingItself)
{
    cRenderTargetGrayBuffer gray;
    gray.setType(RENDER_TARGET_GRAY_BUFFER);
    gray.addRenderComponent(piece().component.get());
    // Unlike the cube, the gray buffer keeps the component itself, since the white target draws it
    // from there.
    EXPECT_EQ(gray.getRenderComponentCount(), 1u);
    gray.invalidate();
    render.calls.clear();
    EXPECT_TRUE(gray.resolve());
    EXPECT_TRUE(gray.isValid());
    EXPECT_TRUE(render.calls.empty());
    EXPECT_TRUE(render.drawn.empty());
}

TEST_F(RenderTargetTypes, WhiteTargetDrawsTheGrayBufferThenItselfPerNonEmptyCell)
{
    LogScope log;
    cRenderTargetWhite white;
    white.setType(14);
    cRenderTargetGrayBuffer gray;
    gray.setType(RENDER_TARGET_GRAY_BUFFER);
    white.addSubRenderTarget(&gray);
    EXPECT_EQ(white.getGrayBuffer(), &gray);
    EXPECT_TRUE(gray.isSubRenderTarget());
    EXPECT_FALSE(log->contains("ASSERT"));

    cGridCamera grid;
    // The one cell with something to show, placed off the origin with a different offset per axis
    // so that a wrong sign or axis is noticed. The second cell is empty.
    cGrayCamera* lit = grid.addCell(Vector3(4, 30, -2), false, 0.003f);
    grid.addCell(Vector3(0, 0, 0), true);
    white.setCamera(&grid);
    EXPECT_EQ(white.getWhiteCamera(), &grid);

    tPiece& caster = piece();
    tPiece& receiver = piece();
    // Casters belong to the gray buffer and receivers to the white target; the draw order checked
    // below follows from this split.
    gray.addRenderComponent(caster.component.get());
    white.addRenderComponent(receiver.component.get());

    render.calls.clear();
    white.invalidate();
    EXPECT_TRUE(white.resolve());
    EXPECT_TRUE(white.isValid());
    // The numbers are the x, y and z of the empty cell, the second in the row.
    EXPECT_TRUE(log->contains("skipped: 1 0 0"));
    // One depth clear for the one cell that is drawn; the empty cell adds none.
    EXPECT_EQ(render.count("clearDepth"), 1u);
    EXPECT_EQ(drawnCount(caster.component.get()), 1u);
    EXPECT_EQ(drawnCount(receiver.component.get()), 1u);
    // The gray buffer is drawn first, into itself, then the white target.
    ASSERT_EQ(render.drawn.size(), 2u);
    EXPECT_EQ(render.drawn[0], caster.component->getWorldMatrix4());
    EXPECT_EQ(render.count("setShadowMatrix 0"), 1u);
    EXPECT_EQ(render.count("setShadowMatrix 1"), 1u);
    EXPECT_FLOAT_EQ(render.shadowZBias, 0.003f);
    // The gray buffer draws through the cell's camera, which the white target has set on it.
    EXPECT_EQ(gray.getCamera(), lit);

    // Matrix 0 is the cell's view-projection, matrix 1 undoes its projection.
    const float* projection = lit->getProjectionMatrix(1, 1, 1, 1);
    const Vector4 p(10.0f, 2.0f, 5.0f, 1.0f);
    // The cell has no rotation, so its view just subtracts its position: (10, 2, 5) becomes (6,
    // -28, 7). With addCell()'s projection that is (0.8, -1.5, 0.57, 1).
    const Vector4 expected = rowTimes(Vector4(10.0f - 4.0f, 2.0f - 30.0f, 5.0f + 2.0f, 1.0f), projection);
    const Vector4 actual = rowTimes(p, render.shadowMatrices[0].data());
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], expected[c], 1e-4f) << c;
    const Vector4 back = rowTimes(rowTimes(p, projection), render.shadowMatrices[1].data());
    // The tolerance is wider than above because undoing a z scale of 0.01 enlarges rounding errors
    // a hundredfold.
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(back[c], p[c], 1e-3f) << c;
}

TEST_F(RenderTargetTypes, WhiteTargetWithOnlyEmptyCellsClearsAndDrawsNothing)
{
    cRenderTargetWhite white;
    cRenderTargetGrayBuffer gray;
    gray.setType(RENDER_TARGET_GRAY_BUFFER);
    white.addSubRenderTarget(&gray);
    cGridCamera grid;
    grid.addCell(Vector3(0, 0, 0), true);
    grid.addCell(Vector3(1, 0, 0), true);
    white.setCamera(&grid);
    white.addRenderComponent(piece().component.get());
    white.invalidate();
    render.calls.clear();
    EXPECT_TRUE(white.resolve());
    EXPECT_TRUE(white.isValid());
    // Empty cells cost no renderer call at all, not even a depth clear or a change of target.
    EXPECT_TRUE(render.calls.empty());
    EXPECT_TRUE(render.drawn.empty());

    // Without a gray buffer or a white camera the pass is skipped as well.
    cRenderTargetWhite bare;
    bare.invalidate();
    EXPECT_TRUE(bare.resolve());
    EXPECT_TRUE(bare.isValid());
    EXPECT_TRUE(render.calls.empty());
}

TEST_F(RenderTargetTypes, WhiteTargetKeepsItsWhiteCameraAndChecksItsGrayBuffer)
{
    LogScope log;
    cRenderTargetWhite white;
    cGridCamera grid;
    cSplitCamera other;
    white.setCamera(&grid);
    // An ordinary camera replaces getCamera() but not the white camera, and a null one leaves the
    // white camera in place too.
    white.setCamera(&other);
    EXPECT_EQ(white.getWhiteCamera(), &grid);
    EXPECT_EQ(white.getCamera(), &other);
    white.setCamera(nullptr);
    EXPECT_EQ(white.getWhiteCamera(), &grid);

    cRenderTarget plain;
    plain.setType(1);
    white.addSubRenderTarget(&plain);
    EXPECT_TRUE(log->contains("subRenderTarget->getType() == IRender::RENDER_TARGET_GRAY_BUFFER"));
    cRenderTargetGrayBuffer gray;
    gray.setType(RENDER_TARGET_GRAY_BUFFER);
    // The plain target was counted although it has the wrong type, so this one is no longer the
    // first and is reported. It becomes the gray buffer all the same.
    white.addSubRenderTarget(&gray);
    EXPECT_TRUE(log->contains("nSubRenderTarget == 0"));
    EXPECT_EQ(white.getGrayBuffer(), &gray);
    EXPECT_EQ(white.getNumSubRenderTargets(), 2);

    white.addRenderComponent(nullptr);
    white.removeRenderComponent(nullptr);
    // One message from adding null and one from removing it.
    EXPECT_EQ(log->count("component != NULL"), 2u);
}
