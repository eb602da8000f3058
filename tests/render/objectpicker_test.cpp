// Picking the objects of a render target by a screen point or rectangle seen
// through a fixed camera, and the target keeping the picker's candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "base/object/object.h"
#include "base/scene/transform.h"
#include "dx9/fakes.h"
#include "dx9/testgeometry.h"
#include "fakerender.h"
#include "implementation/base/iloddata.h"
#include "implementation/kernel/kernelcontext.h"
#include "render/camera/fixedcamera.h"
#include "render/objectpicker.h"
#include "render/rendercomponent.h"
#include "render/rendertarget.h"
#include "support/logcapture.h"

using namespace rendertest;

namespace {

// Reports a settable box. The base class leaves getMinMax empty, so a caller would read outputs
// that were never written.
class alignas(16) cBoxGeometry : public cTestGeometry {
public:
    // In the geometry's own space; the component's world matrix moves the box to its place.
    Vector4 boxMin, boxMax;
    void getMinMax(Vector4* min, Vector4* max) override
    {
        *min = boxMin;
        *max = boxMax;
    }
};

// Answers with the same geometry and material at each distance, and owns neither.
class cOneLevelLod : public ILodData {
public:
    IGeometry* geometry = nullptr;
    IMaterial* material = nullptr;
    void setLevel(float, IGeometry*, IMaterial*) override {}
    void removeLevel(float) override {}
    void setMaxDistance(float) override {}
    // Large enough that distance doesn't rule an object out in these scenes.
    float getMaxDistance() override { return 1e30f; }
    IGeometry* getGeometry(float) override { return geometry; }
    IMaterial* getMaterial(float) override { return material; }
    IMaterial* getMaterialByIndex(uint8_t) override { return nullptr; }
    void preload() override {}
    void preloadGeometries() override {}
    void unbind() override {}
    void setLodModifier(float) override {}
    void setOffModifier(float) override {}
};

class ObjectPicker : public testing::Test {
protected:
    ObjectPicker()
    {
        // The context, the transform factory and the render service are set up before the target,
        // camera and objects are constructed.
        createKernelContext();
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelService(ClassID::RENDER, &render);
        cRenderTarget::restartSerials();
        target.reset(new cRenderTarget());
        target->setType(1);
        target->setWidth(64);
        target->setHeight(64);
        // Level, ten units behind the origin, looking along +z.
        camera.reset(new cFixedCamera());
        Vector3 angles(90.0f, 0.0f, 0.0f);
        Vector4 position(0.0f, 0.0f, -10.0f, 1.0f);
        camera->setRotationAngles(&angles);
        camera->setPosition(&position);
        target->setCamera(camera.get());
        // The pose must be resolved and the transform updated before the target takes its
        // matrices, or worldAt and the picks would work from an older pose.
        camera->resolve();
        camera->getTransform()->update();
        target->updateCameraMatrices(nullptr);
    }
    ~ObjectPicker() override
    {
        // The target goes first because it holds plain pointers to the camera and the components.
        // All of them are dropped here, not left to member destruction, so that they end while the
        // render service and the context still exist.
        target.reset();
        camera.reset();
        pieces.clear();
        setKernelService(ClassID::RENDER, nullptr);
        destroyKernelContext();
    }

    // The world point under a screen position (the picker's own conversion).
    Vector4 worldAt(float sx, float sy)
    {
        // The conversion works in place: the vector goes in as a screen position and comes out as
        // a world point.
        Vector4 p(sx, sy, 0.0f, 0.0f);
        target->screenToWorld(&p);
        return p;
    }

    // Members are destroyed in reverse order, so the component goes before the level data,
    // geometry and object it points to.
    struct tPiece {
        std::unique_ptr<cObject> object;
        std::unique_ptr<cBoxGeometry> geometry;
        std::unique_ptr<cOneLevelLod> lod;
        std::unique_ptr<cRenderComponent> component;
    };
    // A component whose box spans halfX by halfY around (x, y) at depth z,
    // listed in the target.
    cRenderComponent* place(float x, float y, float z, float halfX, float halfY, bool line = false)
    {
        tPiece p;
        p.object.reset(new cObject());
        p.geometry.reset(new cBoxGeometry());
        // Each box reaches one unit before and behind its z, so place at z = 3 covers 2 to 4.
        p.geometry->boxMin = Vector4(-halfX, -halfY, -1.0f, 1.0f);
        p.geometry->boxMax = Vector4(halfX, halfY, 1.0f, 1.0f);
        // The box is kept, so a line differs from a pickable object by its class ID alone.
        if (line) p.geometry->classId = ClassID::LINE_GEOMETRY;
        p.lod.reset(new cOneLevelLod());
        p.lod->geometry = p.geometry.get();
        p.lod->material = &material;
        p.component.reset(new cRenderComponent());
        p.component->setLodData(p.lod.get());
        p.component->setObject(p.object.get());
        Matrix4 world = Matrix4::translation(Vector3(x, y, z));
        // The position is written straight into the component's world matrix; the object itself
        // isn't moved.
        for (int i = 0; i < 16; ++i) p.component->getWorldMatrix()[i] = world.data()[i];
        target->addRenderComponent(p.component.get());
        // Moving a piece moves just its unique_ptrs. The objects stay where they are, so the
        // pointers held by the target stay valid when the vector grows.
        pieces.push_back(std::move(p));
        return pieces.back().component.get();
    }
    IObject* owner(cRenderComponent* component) { return component->getObject(); }

    std::vector<IObject*> pick(float sx, float sy, uint16_t max = 8)
    {
        // At least one element, so the picker gets a usable pointer even for a maximum of 0.
        std::vector<IObject*> out(max ? max : 1, nullptr);
        Vector4 p(sx, sy, 0.0f, 0.0f);
        // The picker returns how many entries it wrote, and the resize cuts the unused nulls so
        // results compare directly with an expected list.
        out.resize(target->getObjectPicker()->select(&p, out.data(), max));
        return out;
    }
    std::vector<IObject*> pickRect(float x0, float y0, float x1, float y1, uint16_t max = 8)
    {
        std::vector<IObject*> out(max, nullptr);
        Vector4 a(x0, y0, 0.0f, 0.0f), b(x1, y1, 0.0f, 0.0f);
        out.resize(target->getObjectPicker()->selectByRectangle(&a, &b, out.data(), max));
        return out;
    }

    cRecordingRender render;
    cFakeMaterial material;
    std::unique_ptr<cFixedCamera> camera;
    std::unique_ptr<cRenderTarget> target;
    std::vector<tPiece> pieces;
};

} // namespace

TEST_F(ObjectPicker, PointPicksBoxesUnderItNearestZFirst)
{
    const Vector4 centre = worldAt(0.5f, 0.5f);
    const float half = 0.01f;
    // Placed farthest first, so the expected order can't come from the order of insertion.
    cRenderComponent* far = place(centre.x, centre.y, 3.0f, half, half);
    cRenderComponent* elsewhere = place(worldAt(0.2f, 0.2f).x, worldAt(0.2f, 0.2f).y, 0.0f, half, half);
    cRenderComponent* near = place(centre.x, centre.y, -2.0f, half, half);
    place(centre.x, centre.y, -5.0f, half, half, true); // a line: never picked

    // The line at z = -5 would lead this list if its class didn't exclude it.
    EXPECT_EQ(pick(0.5f, 0.5f), (std::vector<IObject*>{owner(near), owner(far)}));
    EXPECT_EQ(pick(0.2f, 0.2f), (std::vector<IObject*>{owner(elsewhere)}));
    EXPECT_TRUE(pick(0.8f, 0.5f).empty());
}

TEST_F(ObjectPicker, ScreenPointIsClampedAndNanIsZero)
{
    // The box is tiny and sits on the corner at (1, 0). It is hit just when 1.5 and 7 become 1,
    // and NaN and -3 become 0.
    const Vector4 corner = worldAt(1.0f, 0.0f);
    cRenderComponent* c = place(corner.x, corner.y, 0.0f, 0.001f, 0.001f);
    EXPECT_EQ(pick(1.5f, std::numeric_limits<float>::quiet_NaN()), (std::vector<IObject*>{owner(c)}));
    EXPECT_EQ(pick(7.0f, -3.0f), (std::vector<IObject*>{owner(c)}));
}

TEST_F(ObjectPicker, ResultsAreLimitedAndTheLimitLoggedOnce)
{
    LogScope log;
    const Vector4 centre = worldAt(0.5f, 0.5f);
    place(centre.x, centre.y, 3.0f, 0.01f, 0.01f);
    place(centre.x, centre.y, 1.0f, 0.01f, 0.01f);
    place(centre.x, centre.y, 2.0f, 0.01f, 0.01f);
    // Three boxes lie under the point and one is returned.
    EXPECT_EQ(pick(0.5f, 0.5f, 1).size(), 1u);
    // Two boxes are over the limit, but the message appears once per pick, not once per box left
    // out.
    EXPECT_EQ(log->count("Number of objects to pick is limited by nMaxNumObjects."), 1u);
    // Without this the second pick would bring the count to 2.
    log->clear();
    EXPECT_EQ(pickRect(0.4f, 0.4f, 0.6f, 0.6f, 2).size(), 2u);
    EXPECT_EQ(log->count("Number of objects to pick is limited by nMaxNumObjects."), 1u);
}

TEST_F(ObjectPicker, RectangleFindsBoxesByCornerContainmentAndCrossing)
{
    const Vector4 lo = worldAt(0.4f, 0.4f), hi = worldAt(0.6f, 0.6f);
    // Sizes below are fractions of the rectangle's extent, so the cases hold whatever the camera's
    // scale. As place takes half sizes, w * 0.1 makes a box a fifth of the rectangle wide, and w *
    // 5 a bar ten times as wide.
    const float w = hi.x - lo.x, h = hi.y - lo.y;
    const float cx = (lo.x + hi.x) * 0.5f, cy = (lo.y + hi.y) * 0.5f;
    // (a) a small box wholly inside the rectangle.
    cRenderComponent* inside = place(cx, cy, 4.0f, w * 0.1f, h * 0.1f);
    // (b) a box twice the rectangle's size: no box corner in it.
    cRenderComponent* around = place(cx, cy, 2.0f, w, h);
    // (c) a long thin bar across the rectangle: neither holds a corner of the other.
    cRenderComponent* bar = place(cx, cy, -1.0f, w * 5.0f, h * 0.05f);
    // Outside, beside the rectangle.
    place(hi.x + w, cy, 0.0f, w * 0.1f, h * 0.1f);
    // A line across it.
    place(cx, cy, -3.0f, w, h, true);

    // Ordered by z: -1, 2, 4. The line at -3 would come first if it counted.
    EXPECT_EQ(pickRect(0.4f, 0.4f, 0.6f, 0.6f), (std::vector<IObject*>{owner(bar), owner(around), owner(inside)}));
    // In screen terms the large box covers 0.3 to 0.7 and the bar stays within 0.49 to 0.51
    // vertically, so neither reaches this corner.
    EXPECT_TRUE(pickRect(0.0f, 0.0f, 0.05f, 0.05f).empty());
}

TEST_F(ObjectPicker, RectangleCrossingOfARotatedBox)
{
    // A bar turned 45 degrees, off the rectangle's diagonal by a quarter of
    // its width: it cuts two corners off the rectangle without any corner of
    // either lying inside the other.
    const Vector4 lo = worldAt(0.45f, 0.45f), hi = worldAt(0.55f, 0.55f);
    const float w = hi.x - lo.x;
    // Relative to the rectangle's centre, the turned bar follows y = x - w / 2 and crosses the
    // edges at (0, -w / 2) and (w / 2, 0). The nearest corner, (w / 2, -w / 2), is about 0.35 w
    // from that line, far beyond the bar's half thickness of 0.02 w.
    const float cx = (lo.x + hi.x) * 0.5f + w * 0.25f, cy = (lo.y + hi.y) * 0.5f - w * 0.25f;
    cRenderComponent* bar = place(0.0f, 0.0f, 0.0f, w * 10.0f, w * 0.02f);
    Matrix4 world = Matrix4::fromRotation(Matrix3::rotationZ(0.7853982f), Vector3(cx, cy, 0.0f));
    // Replaces the matrix that place wrote, so the bar is turned and moved in one step.
    for (int i = 0; i < 16; ++i) bar->getWorldMatrix()[i] = world.data()[i];
    EXPECT_EQ(pickRect(0.45f, 0.45f, 0.55f, 0.55f), (std::vector<IObject*>{owner(bar)}));
}

TEST_F(ObjectPicker, TargetKeepsCandidatesInStep)
{
    cRenderComponent* a = place(0.0f, 0.0f, 0.0f, 0.01f, 0.01f);
    cRenderComponent* b = place(1.0f, 0.0f, 0.0f, 0.01f, 0.01f);
    // Asked for after a and b were listed, so the picker must take in components that were there
    // before it.
    cObjectPicker* picker = target->getObjectPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->classId, ClassID::OBJECT_PICKER);
    // Repeated calls return the same picker, so the pointer kept here can be used for the rest of
    // the test.
    EXPECT_EQ(target->getObjectPicker(), picker);
    EXPECT_EQ(picker->getCamera(), camera.get());
    EXPECT_EQ(picker->getRenderTarget(), target.get());
    ASSERT_EQ(picker->getComponentCount(), 2u);
    EXPECT_EQ(picker->getComponent(0), a);
    EXPECT_EQ(picker->getComponent(1), b);

    // Added while the picker exists, so this goes through the target's updates, not the first
    // fill.
    cRenderComponent* c = place(2.0f, 0.0f, 0.0f, 0.01f, 0.01f);
    target->addRenderComponent(c); // twice: still one candidate
    EXPECT_EQ(picker->getComponentCount(), 3u);

    target->removeRenderComponent(a);
    ASSERT_EQ(picker->getComponentCount(), 2u);
    // Removal closes the gap and keeps the order of the rest.
    EXPECT_EQ(picker->getComponent(0), b);
    EXPECT_EQ(picker->getComponent(1), c);

    // Hiding a component withdraws it from the candidates, although the target isn't told to
    // remove it.
    target->setRenderComponentVisible(b, false, 10.0f);
    EXPECT_EQ(picker->getComponentCount(), 1u);
    target->setRenderComponentVisible(b, true, 10.0f);
    EXPECT_EQ(picker->getComponentCount(), 2u);
    // Showing it again appends it, so the order is now c, b instead of b, c.
    EXPECT_EQ(picker->getComponent(1), b);

    // A removed component is no longer picked.
    const Vector4 centre = worldAt(0.5f, 0.5f);
    cRenderComponent* d = place(centre.x, centre.y, 0.0f, 0.01f, 0.01f);
    EXPECT_EQ(pick(0.5f, 0.5f).size(), 1u);
    // The same point gave one hit just before, so an empty result can only come from this removal.
    target->removeRenderComponent(d);
    EXPECT_TRUE(pick(0.5f, 0.5f).empty());

    // The picker must drop its camera pointer too, since the camera may be destroyed while the
    // target lives on.
    target->setCamera(nullptr);
    EXPECT_EQ(picker->getCamera(), nullptr);
}

TEST_F(ObjectPicker, MoveToScreenPositionKeepsDepthAlongViewAxis)
{
    cObjectPicker* picker = target->getObjectPicker();
    Vector4 screen(0.7f, 0.3f, 0.0f, 0.0f);
    const Vector4 under = worldAt(0.7f, 0.3f);
    // Far from the target position in x and y, so a result that kept either would fail.
    Vector4 worldPoint(5.0f, -4.0f, 12.0f, 1.0f);
    Vector4 out;
    picker->moveToScreenPosition(&worldPoint, &screen, &out);
    // The expected x and y come from worldAt, which was given no depth, so a screen position must
    // map to the same x and y at z = 12.
    EXPECT_NEAR(out.x, under.x, 1e-4f);
    EXPECT_NEAR(out.y, under.y, 1e-4f);
    // The camera is level and looks along +z, so depth along its view axis is world z and the
    // original 12 must survive.
    EXPECT_NEAR(out.z, 12.0f, 1e-4f);
}
