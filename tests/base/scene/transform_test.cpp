/*
 * Checks what a transform writes into memory registered with it, and when it does so. Targets are
 * registered for one or more kinds, the transform is moved, turned or given a parent, and the
 * targets are compared with matrices worked out separately. A transform's own setters rewrite its
 * targets at once, while a parent's move reaches the child's targets only when the child updates.
 * The other tests cover the list of registrations, the deletion of either end of a parent link,
 * and the replay transform's lock.
 */
#include <cstring>

#include "scenetestsupport.h"
#include "support/logcapture.h"

namespace {

using Transform = SceneFixture;

// Every kind's target, with the alignment the aligned kinds need.
struct alignas(16) tTargets {
    // The trailing numbers are the update kinds, in the order registerAll registers the members.
    Matrix4 worldAligned;        // 1
    float world[16];             // 2
    float inverseLocal[16];      // 3
    float parent[16];            // 4
    float local[16];             // 5
    float angles[3];             // 6
    alignas(16) Vector4 translation; // 7
    float position[3];           // 8
    Matrix3 rotation;            // 9
    float rotationFloats[9];     // 10
    float quaternion[4];         // 11
};

// Registering writes the current value at once, so on return the targets are filled, except the
// angles, which wait for setRotationAngles. The transform keeps the addresses and writes to them
// on later changes, so x must stay in place for as long as t is changed.
void registerAll(ITransform* t, tTargets& x)
{
    t->registerUpdatePointer(&x.worldAligned, UPDATE_WORLD_MATRIX);
    t->registerUpdatePointer(x.world, UPDATE_WORLD_MATRIX_FLOATS);
    t->registerUpdatePointer(x.inverseLocal, UPDATE_INVERSE_LOCAL_MATRIX);
    t->registerUpdatePointer(x.parent, UPDATE_PARENT_MATRIX);
    t->registerUpdatePointer(x.local, UPDATE_LOCAL_MATRIX);
    t->registerUpdatePointer(x.angles, UPDATE_ROTATION_ANGLES);
    t->registerUpdatePointer(&x.translation, UPDATE_WORLD_TRANSLATION);
    t->registerUpdatePointer(x.position, UPDATE_WORLD_POSITION_FLOATS);
    t->registerUpdatePointer(&x.rotation, UPDATE_WORLD_ROTATION);
    t->registerUpdatePointer(x.rotationFloats, UPDATE_WORLD_ROTATION_FLOATS);
    t->registerUpdatePointer(x.quaternion, UPDATE_QUATERNION);
}

} // namespace

// The child is fully placed before anything is registered, so the first checks see what
// registering alone writes. The calls at the end check what a later rotation change rewrites.
TEST_F(Transform, EveryKindUnderAParent)
{
    cTransform parent, child;
    parent.setRotationAngles(Vector3(0, 0, 1.5707964f));
    parent.setPosition(Vector4(10, 0, 0, 0));
    child.setParent(&parent);
    child.setRotationQuaternion(Quat::rotation(0.5f, Vector3(1, 0, 0)));
    child.setPosition(Vector4(1, 2, 3, 0));

    tTargets x;
    // The pattern makes a target that was never written stand out. Four 0x7f bytes form a huge but
    // finite float, about 3.4e38, so the saved value still compares equal to itself, which a NaN
    // would not.
    std::memset(static_cast<void*>(&x), 0x7f, sizeof(x));
    const float untouched = x.angles[0];
    registerAll(&child, x);

    Matrix4 parentWorld = parent.getWorldMatrix();
    Matrix4 local = Matrix4::fromRotation(Matrix3(Quat::rotation(0.5f, Vector3(1, 0, 0))), Vector3(1, 2, 3));
    // With column vectors the local matrix applies first, so the parent stands on the left.
    // Swapping the factors would rotate the wrong offset.
    Matrix4 world = parentWorld * local;
    // (1,2,3) rotated 90 degrees about z is (-2,1,3), then moved by 10 in x.
    EXPECT_NEAR(world.col[3].x, 8.0f, 1e-5f);
    EXPECT_NEAR(world.col[3].y, 1.0f, 1e-5f);

    expectMatrixNear(x.worldAligned.data(), world);
    expectMatrixNear(x.world, world);
    // The inverse gets a wider tolerance than the directly composed matrices.
    expectMatrixNear(x.inverseLocal, inverse(local), 1e-4f);
    expectMatrixNear(x.parent, parentWorld);
    expectMatrixNear(x.local, local);
    EXPECT_EQ(x.angles[0], untouched) << "kind 6 is written only by setRotationAngles";
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(x.translation[i], world.col[3][i], 1e-5f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x.position[i], world.col[3][i], 1e-5f);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(x.rotation.col[c][r], world.col[c][r], 1e-5f);
            // The nine floats are stored column by column, so column c, row r lies at 3 * c + r.
            EXPECT_NEAR(x.rotationFloats[3 * c + r], world.col[c][r], 1e-5f);
        }
    Quat q = Quat::rotation(0.5f, Vector3(1, 0, 0));
    EXPECT_FLOAT_EQ(x.quaternion[0], q.x);
    EXPECT_FLOAT_EQ(x.quaternion[3], q.w);

    child.setRotationAngles(Vector3(0.1f, 0.2f, 0.3f));
    EXPECT_FLOAT_EQ(x.angles[2], 0.3f);
    EXPECT_FLOAT_EQ(x.quaternion[0], q.x) << "angles leave the stored quaternion alone";
    // The identity replaces the angles but keeps the position, which leaves the local matrix a
    // pure translation. The quaternion target still holds w = cos(0.25), about 0.969, where a
    // refreshed one would show 1.
    child.setRotation(Matrix3::identity());
    EXPECT_FLOAT_EQ(x.quaternion[3], q.w);
    expectMatrixNear(x.local, Matrix4::translation(Vector3(1, 2, 3)));
}

TEST_F(Transform, ParentChangesReachChildrenLazily)
{
    cTransform parent, child;
    child.setParent(&parent);
    float childWorld[16], childParent[16];
    child.registerUpdatePointer(childWorld, UPDATE_WORLD_MATRIX_FLOATS);
    child.registerUpdatePointer(childParent, UPDATE_PARENT_MATRIX);

    parent.setPosition(Vector4(5, 0, 0, 0));
    EXPECT_FLOAT_EQ(child.getParentMatrix().col[3].x, 5.0f) << "the parent writes the child's parent matrix at once";
    // Element 12 is the x translation in a column-major array of 16 floats.
    EXPECT_FLOAT_EQ(childWorld[12], 0.0f) << "the child's own targets wait for its update";
    child.update();
    EXPECT_FLOAT_EQ(childWorld[12], 5.0f);
    EXPECT_FLOAT_EQ(childParent[12], 5.0f);

    // Without a parent the last parent matrix stays.
    child.setParent(nullptr);
    // The link is gone, so the move to 9 is not seen. The child keeps the parent offset of 5 and
    // adds its own 1, which gives 6.
    parent.setPosition(Vector4(9, 0, 0, 0));
    child.setPosition(Vector4(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(childWorld[12], 6.0f);
    // A child's link takes a record in its parent's list, so an empty list shows that
    // setParent(nullptr) removed it.
    EXPECT_EQ(parent.getUpdatePointerCount(), 0u);
}

// Records are not merged: the same address and kind registered twice count as two and need two
// removals.
TEST_F(Transform, RegistrationRecords)
{
    LogScope log;
    cTransform t;
    float target[16];
    t.registerUpdatePointer(target, UPDATE_LOCAL_MATRIX);
    t.registerUpdatePointer(target, UPDATE_LOCAL_MATRIX);
    EXPECT_EQ(t.getUpdatePointerCount(), 2u);
    t.unRegisterUpdatePointer(target);
    EXPECT_EQ(t.getUpdatePointerCount(), 1u) << "only the first record goes";
    float other[16];
    // Removing an address that was never registered changes nothing and logs nothing, unlike the
    // null pointer below.
    t.unRegisterUpdatePointer(other);
    EXPECT_EQ(t.getUpdatePointerCount(), 1u);
    EXPECT_TRUE(log->lines().empty());
    t.unRegisterUpdatePointer(nullptr);
    EXPECT_TRUE(log->contains("data != NULL"));

    // An unknown kind stays listed and is never written.
    float idle[4] = {7, 7, 7, 7};
    t.registerUpdatePointer(idle, UPDATE_POINTER_KIND(42));
    t.setPosition(Vector4(1, 1, 1, 0));
    EXPECT_FLOAT_EQ(idle[0], 7.0f);
    EXPECT_FLOAT_EQ(target[12], 1.0f) << "registering writes at once, every change writes again";
}

TEST_F(Transform, EitherEndMayGoFirst)
{
    // A child that goes first leaves its parent; a parent that goes first
    // leaves its children parentless. Neither writes into freed storage.
    auto* parent = new cTransform();
    // Plain new and delete let the test choose which end is destroyed first.
    auto* child = new cTransform();
    child->setParent(parent);
    delete child;
    EXPECT_EQ(parent->getUpdatePointerCount(), 0u);
    // This move would write through a stale record if the deleted child had left one behind.
    parent->setPosition(Vector4(1, 0, 0, 0));

    child = new cTransform();
    child->setParent(parent);
    delete parent;
    EXPECT_EQ(child->getParent(), nullptr);
    child->setPosition(Vector4(2, 0, 0, 0));
    delete child;
}

TEST_F(Transform, ReplayTransformLock)
{
    cTransform plain;
    cReplayTransform replay;
    tTargets a, b;
    registerAll(&plain, a);
    registerAll(&replay, b);
    for (ITransform* t : {static_cast<ITransform*>(&plain), static_cast<ITransform*>(&replay)}) {
        t->setRotationAngles(Vector3(0.4f, 0.0f, 0.2f));
        t->setPosition(Vector4(3, 4, 5, 0));
    }
    // Comparing bytes rather than using a tolerance requires both classes to arrive at exactly the
    // same floats.
    EXPECT_EQ(std::memcmp(a.world, b.world, sizeof(a.world)), 0) << "unlocked it behaves as the plain transform";
    EXPECT_EQ(std::memcmp(a.angles, b.angles, sizeof(a.angles)), 0);

    cTransform parent;
    parent.setPosition(Vector4(100, 0, 0, 0));
    replay.setLocked(true);
    // While locked, the position and rotation setters have no effect, so x stays at the 3 set
    // earlier. The parent's 100 is then added on top, giving 103.
    replay.setPosition(Vector4(0, 0, 0, 0));
    replay.setRotationQuaternion(Quat::rotation(1.0f, Vector3(0, 1, 0)));
    EXPECT_FLOAT_EQ(b.world[12], 3.0f);
    replay.setParent(&parent);
    replay.update();
    EXPECT_FLOAT_EQ(b.world[12], 103.0f) << "parent and update still work while locked";

    LogScope log;
    replay.unRegisterUpdatePointer(nullptr);
    EXPECT_TRUE(log->contains("data != NULL"));
    replay.setParent(nullptr);
}
