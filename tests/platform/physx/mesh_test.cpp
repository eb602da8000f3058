/*
 * Cooks triangle and convex meshes into memory streams, loads them through the SDK and tests the
 * resulting shapes in a stepped scene. Data goes from a descriptor that points into local arrays,
 * through the cooking library into a byte vector, and from there into a mesh that shapes refer to.
 * The tests cover damaged streams, refused descriptors, sliding over inner edges, friction and
 * body controls. Cooking works between init and close, which the fixture calls around a test. A
 * mesh can be released once no actor uses it.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "physxfixture.h"

using physxtest::PhysXScene;

namespace {

// A stream over a byte vector: stores append, reads take from the front and
// answer zeros past the end.
class cVectorStream : public NxStream {
public:
    NxU8 readByte() const override { return read<NxU8>(); }
    NxU16 readWord() const override { return read<NxU16>(); }
    NxU32 readDword() const override { return read<NxU32>(); }
    NxF32 readFloat() const override { return read<NxF32>(); }
    double readDouble() const override { return read<double>(); }
    // Running past the end is not reported; missing bytes become zero. A loader reading this
    // stream has to notice a cut from the values it gets.
    void readBuffer(void* buffer, NxU32 size) const override
    {
        for (NxU32 i = 0; i < size; ++i)
            static_cast<NxU8*>(buffer)[i] = cursor < bytes.size() ? bytes[cursor++] : 0;
    }
    NxStream& storeByte(NxU8 b) override { return storeBuffer(&b, 1); }
    // The sizes given here must match the argument types, since raw bytes are copied from the
    // variable's address in the machine's own byte order.
    NxStream& storeWord(NxU16 w) override { return storeBuffer(&w, 2); }
    NxStream& storeDword(NxU32 d) override { return storeBuffer(&d, 4); }
    NxStream& storeFloat(NxF32 f) override { return storeBuffer(&f, 4); }
    NxStream& storeDouble(double f) override { return storeBuffer(&f, 8); }
    NxStream& storeBuffer(const void* buffer, NxU32 size) override
    {
        const auto* b = static_cast<const NxU8*>(buffer);
        // Appending does not move the read cursor, so a stream can be written and then read from
        // its start without a rewind.
        bytes.insert(bytes.end(), b, b + size);
        return *this;
    }

    std::vector<NxU8> bytes;
    // Mutable because the read methods are const in the interface. It stays where the last read
    // ended, and copying the stream copies it, so a second read of the same bytes needs it set
    // back to 0.
    mutable size_t cursor = 0;

private:
    template <typename T>
    T read() const
    {
        T value{};
        readBuffer(&value, sizeof(T));
        return value;
    }
};

// A square of two triangles in the plane y = height, half size h.
struct tQuad {
    // The corners go round the square: (-h, -h), (h, -h), (h, h), (-h, h) in x and z.
    explicit tQuad(float h, float height = 0.0f)
        : points{-h, height, -h, h, height, -h, h, height, h, -h, height, h}
    {
    }
    float points[12];
    // Wound so that both normals point up: for 0, 2, 1 the cross product of the edges 0-2 and 0-1
    // has a positive y.
    NxU32 triangles[6] = {0, 2, 1, 0, 3, 2};
};

// A flat square of n x n cells of one metre around the origin in the plane
// y = 0, each cell two triangles facing up (or down, wound the other way).
struct tGrid {
    explicit tGrid(int n, bool facingUp = true)
    {
        // Stores the points row by row, x running fastest, which the index function below relies
        // on. Subtracting n / 2 centres the grid: n = 24 gives 625 points from -12 to 12.
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) {
                points.push_back(float(x) - 0.5f * float(n));
                points.push_back(0.0f);
                points.push_back(float(z) - 0.5f * float(n));
            }
        // A row holds n + 1 points, one more than its cells; with n = 24, the point at x = 0, z =
        // 1 has index 25.
        auto at = [n](int x, int z) { return NxU32(z * (n + 1) + x); };
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                NxU32 cell[6] = {at(x, z), at(x + 1, z + 1), at(x + 1, z), at(x, z), at(x, z + 1), at(x + 1, z + 1)};
                // Swapping the last two corners of a triangle reverses its normal. The comma keeps
                // both swaps under the one condition; a semicolon there would turn the second
                // triangle of the cell in either case.
                if (!facingUp) std::swap(cell[1], cell[2]), std::swap(cell[4], cell[5]);
                triangles.insert(triangles.end(), cell, cell + 6);
            }
    }
    std::vector<float> points;
    std::vector<NxU32> triangles;
};

// A cube of half size h around the origin, with one point inside.
struct tCube {
    explicit tCube(float h)
    {
        int n = 0;
        // The three low bits of i choose the signs of x, y and z, so i = 5 (binary 101) gives (h,
        // -h, h).
        for (int i = 0; i < 8; ++i) {
            points[n++] = (i & 1) ? h : -h;
            points[n++] = (i & 2) ? h : -h;
            points[n++] = (i & 4) ? h : -h;
        }
        // The ninth point, inside the cube, gives the hull computation something to discard.
        points[n++] = 0.1f * h, points[n++] = 0.0f, points[n++] = 0.0f;
    }
    float points[27];
};

class PhysXCooking : public PhysXScene {
protected:
    void SetUp() override
    {
        PhysXScene::SetUp();
        cooking = NxGetCookingLib(NX_PHYSICS_SDK_VERSION);
        ASSERT_NE(cooking, nullptr);
        ASSERT_TRUE(cooking->NxInitCooking(nullptr, &stream));
    }
    // Closes cooking before the base class takes down the rest. A test that closes it early has to
    // open it again.
    void TearDown() override
    {
        cooking->NxCloseCooking();
        PhysXScene::TearDown();
    }

    // The descriptor keeps pointers into quad and copies nothing, so the quad must outlive it.
    // Taking a non-const reference prevents passing a temporary.
    NxTriangleMeshDesc quadDesc(tQuad& quad)
    {
        NxTriangleMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.pointStrideBytes = 12;
        desc.triangleStrideBytes = 12;
        desc.points = quad.points;
        desc.triangles = quad.triangles;
        return desc;
    }
    // As with the quad, the points stay in the caller's cube. No triangles are given; the flag
    // asks cooking to compute the hull from the nine points.
    NxConvexMeshDesc cubeDesc(tCube& cube)
    {
        NxConvexMeshDesc desc;
        desc.numVertices = 9;
        desc.pointStrideBytes = 12;
        desc.points = cube.points;
        desc.flags = NX_CF_COMPUTE_CONVEX;
        return desc;
    }
    // A static triangle-mesh floor whose surface lies at y = 0.
    NxActor* meshFloor(NxTriangleMesh* mesh, NxMaterialIndex material = 0)
    {
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        shape.materialIndex = material;
        NxActorDesc desc;
        // The descriptor has no body, which makes the actor static, as a triangle mesh requires.
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }

    NxCookingInterface* cooking = nullptr;
};

TEST_F(PhysXCooking, ABoxComesToRestOnACookedTriangleMesh)
{
    tQuad quad(20.0f);
    cVectorStream cooked;
    ASSERT_TRUE(cooking->NxCookTriangleMesh(quadDesc(quad), cooked));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    // The second argument selects what is counted: 0 the points, 1 the triangles.
    EXPECT_EQ(mesh->getCount(0, 0), 4u);
    EXPECT_EQ(mesh->getCount(0, 1), 2u);
    NxActor* floor = meshFloor(mesh);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getShapes()[0]->getType(), NX_SHAPE_MESH);
    // One shape uses the mesh now; this count is what the release further down depends on.
    EXPECT_EQ(mesh->getReferenceCount(), 1u);

    NxActor* b = box(NxVec3(3.0f, 2.0f, -4.0f), NxVec3(0.5f, 0.25f, 0.5f));
    // Three seconds at 0.01 s a step, enough to fall, settle and fall asleep. The centre then lies
    // at the half height, 0.25.
    step(300);
    EXPECT_NEAR(b->getGlobalPosition().y, 0.25f, 0.02f);
    EXPECT_NEAR(b->getGlobalPosition().x, 3.0f, 0.01f);
    EXPECT_TRUE(b->isSleeping());

    // A ray finds the mesh like any shape.
    NxRaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(NxRay(NxVec3(-7.0f, 5.0f, 2.0f), NxVec3(0.0f, -1.0f, 0.0f)), NX_ALL_SHAPES,
                                         hit),
              floor->getShapes()[0]);
    EXPECT_NEAR(hit.worldImpact.y, 0.0f, 1e-4f);

    // A mesh still in use stays; released after its actor.
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 1u);
    scene->releaseActor(*floor);
    // The first release had no effect while the floor used the mesh. With the actor gone, the same
    // call removes it.
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
}

TEST_F(PhysXCooking, ACookedConvexHullFallsOnAFloorAndRestsOnItsFace)
{
    tCube cube(0.5f);
    cVectorStream cooked;
    ASSERT_TRUE(cooking->NxCookConvexMesh(cubeDesc(cube), cooked));
    NxConvexMesh* mesh = sdk->createConvexMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    // The inner point is not part of the hull.
    EXPECT_EQ(mesh->getCount(0, 0), 8u);

    floor();
    NxConvexShapeDesc shape;
    shape.meshData = mesh;
    NxBodyDesc body;
    body.mass = 100.0f;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    desc.body = &body;
    desc.globalPose.t = NxVec3(0.0f, 3.0f, 0.0f);
    NxActor* hull = scene->createActor(desc);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getMass(), 100.0f);
    step(300);
    // Resting flat on a face puts the centre at the half size, 0.5; balanced on an edge it would
    // be about 0.71.
    EXPECT_NEAR(hull->getGlobalPosition().y, 0.5f, 0.02f);
}

TEST_F(PhysXCooking, StreamsThatAreCutShortOrOfTheWrongKindAreRefused)
{
    tQuad quad(1.0f);
    cVectorStream cooked;
    ASSERT_TRUE(cooking->NxCookTriangleMesh(quadDesc(quad), cooked));
    const size_t full = cooked.bytes.size();
    // Magic, kind and version, 4 points, 2 triples and the end mark.
    EXPECT_EQ(full, 4u + 2u + 4u + 48u + 4u + 24u + 4u);

    // Of 90 bytes, 3 ends inside the magic, 6 before the point count, 10 after it, 45 among the
    // points, 86 loses the whole end mark and 89 its last byte.
    const size_t cuts[] = {0, 3, 6, 10, full / 2, full - 4, full - 1};
    for (size_t cut : cuts) {
        cVectorStream shorter;
        shorter.bytes.assign(cooked.bytes.begin(), cooked.bytes.begin() + ptrdiff_t(cut));
        // Clearing the list ties the one expected message to this cut and not to an earlier one.
        stream.errors.clear();
        EXPECT_EQ(sdk->createTriangleMesh(shorter), nullptr) << cut;
        ASSERT_EQ(stream.errors.size(), 1u) << cut;
        EXPECT_NE(stream.errors[0].message.find("not a complete cooked triangle mesh"), std::string::npos);
    }

    // An index beyond the points, written into a good stream.
    cVectorStream hostile = cooked;
    NxU32 bad = 99;
    // Offset 62 lies past the header, the 48 bytes of points and the triangle count, so this
    // overwrites the first index. The mesh has points 0 to 3.
    std::memcpy(&hostile.bytes[4 + 2 + 4 + 48 + 4], &bad, 4);
    EXPECT_EQ(sdk->createTriangleMesh(hostile), nullptr);
    // A triangle mesh is not a convex one.
    cooked.cursor = 0;
    EXPECT_EQ(sdk->createConvexMesh(cooked), nullptr);
    // None of the refused loads may leave a mesh registered in the SDK.
    EXPECT_EQ(sdk->getNbTriangleMeshes() + sdk->getNbConvexMeshes(), 0u);

    // The whole stream still reads.
    cooked.cursor = 0;
    // The failed convex load moved the cursor, which is why it is set back before this read.
    EXPECT_NE(sdk->createTriangleMesh(cooked), nullptr);
}

TEST_F(PhysXCooking, CookingRefusesBadDescriptorsAndDynamicTriangleMeshes)
{
    tQuad quad(1.0f);
    struct tCase {
        const char* what;
        // Takes both arguments because some faults lie in the descriptor and others in the arrays
        // it points to.
        void (*spoil)(NxTriangleMeshDesc&, tQuad&);
    };
    const tCase cases[] = {
        {"no points", [](NxTriangleMeshDesc& d, tQuad&) { d.points = nullptr; }},
        {"no triangles", [](NxTriangleMeshDesc& d, tQuad&) { d.numTriangles = 0; }},
        {"stride below a point", [](NxTriangleMeshDesc& d, tQuad&) { d.pointStrideBytes = 8; }},
        {"index beyond the points", [](NxTriangleMeshDesc&, tQuad& q) { q.triangles[4] = 4; }},
        {"a point not finite", [](NxTriangleMeshDesc&, tQuad& q) { q.points[5] = NAN; }},
    };
    for (const tCase& c : cases) {
        // A new quad for a case keeps its damage out of the next one. It must live as long as
        // desc, which points into it.
        tQuad spoilt(1.0f);
        NxTriangleMeshDesc desc = quadDesc(spoilt);
        c.spoil(desc, spoilt);
        cVectorStream out;
        EXPECT_FALSE(cooking->NxCookTriangleMesh(desc, out)) << c.what;
        // A refusal must come before the first byte is written, or the caller would be left with
        // part of a mesh.
        EXPECT_TRUE(out.bytes.empty()) << c.what;
    }

    // Points on one line span no hull.
    float line[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0};
    NxConvexMeshDesc flat;
    flat.numVertices = 3;
    flat.pointStrideBytes = 12;
    flat.points = line;
    flat.flags = NX_CF_COMPUTE_CONVEX;
    cVectorStream out;
    EXPECT_FALSE(cooking->NxCookConvexMesh(flat, out));

    // Cooking only runs between init and close.
    cooking->NxCloseCooking();
    EXPECT_FALSE(cooking->NxCookTriangleMesh(quadDesc(quad), out));
    // The fixture's TearDown closes cooking again, and the mesh below still has to be cooked.
    cooking->NxInitCooking(nullptr, &stream);

    cVectorStream cooked;
    ASSERT_TRUE(cooking->NxCookTriangleMesh(quadDesc(quad), cooked));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(cooked);
    NxTriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    NxBodyDesc body;
    body.mass = 1.0f;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    // Attaching a body makes the actor dynamic, and that is the reason for the refusal; the mesh
    // itself is valid.
    desc.body = &body;
    stream.errors.clear();
    EXPECT_EQ(scene->createActor(desc), nullptr);
    ASSERT_FALSE(stream.errors.empty());
    EXPECT_NE(stream.errors[0].message.find("cannot be dynamic"), std::string::npos);
}

// A frictionless box sent across a floor of many triangles passes their inner
// edges as if the floor were one plane: it keeps its speed and stays down.
TEST_F(PhysXCooking, ABoxSlidesAcrossInnerEdgesOfAMeshWithoutCatchingOrHopping)
{
    struct tCase {
        const char* what;
        bool facingUp;
        bool onCompound; // the mesh shape at a local pose
        NxReal yaw;      // the box turned about y, radians
        NxVec3 velocity;
    };
    const tCase cases[] = {
        {"along x", true, false, 0.0f, NxVec3(5.0f, 0.0f, 0.0f)},
        {"turned, across the diagonals", true, false, 0.5f, NxVec3(3.5f, 0.0f, -3.5f)},
        {"mesh on a compound", true, true, 0.0f, NxVec3(5.0f, 0.0f, 0.0f)},
        {"triangles wound downwards", false, false, 0.0f, NxVec3(5.0f, 0.0f, 0.0f)},
    };
    // Box and floor both get this material, so a loss of speed must come from contacts at the
    // inner edges and not from friction.
    NxMaterialDesc ice;
    ice.dynamicFriction = ice.staticFriction = 0.0f;
    ice.frictionCombineMode = NX_CM_MIN;
    NxMaterialIndex slippery = scene->createMaterial(ice)->getMaterialIndex();
    for (const tCase& c : cases) {
        // Covers 24 by 24 m. Its lines lie at whole metres, so the box, 1 m wide and starting at z
        // = 7.3, lies across several triangles.
        tGrid grid(24, c.facingUp);
        NxTriangleMeshDesc meshDesc;
        meshDesc.numVertices = NxU32(grid.points.size() / 3);
        meshDesc.numTriangles = NxU32(grid.triangles.size() / 3);
        meshDesc.pointStrideBytes = 12;
        meshDesc.triangleStrideBytes = 12;
        meshDesc.points = grid.points.data();
        meshDesc.triangles = grid.triangles.data();
        cVectorStream cooked;
        ASSERT_TRUE(cooking->NxCookTriangleMesh(meshDesc, cooked));
        NxTriangleMesh* mesh = sdk->createTriangleMesh(cooked);
        ASSERT_NE(mesh, nullptr);
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        shape.materialIndex = slippery;
        NxActorDesc floorDesc;
        if (c.onCompound) {
            // The two offsets cancel: the surface stays at y = 0, but the mesh now has a local
            // pose that contact handling must take into account.
            shape.localPose.t = NxVec3(0.0f, -1.0f, 0.0f);
            floorDesc.globalPose.t = NxVec3(0.0f, 1.0f, 0.0f);
        }
        floorDesc.shapes.push_back(&shape);
        NxActor* f = scene->createActor(floorDesc);
        ASSERT_NE(f, nullptr);

        // Starts 0.01 above its resting height of 0.25 so that it does not begin inside the floor.
        NxActor* b = box(NxVec3(-8.0f, 0.26f, 7.3f), NxVec3(0.5f, 0.25f, 0.5f), slippery);
        NxMat33 turn;
        turn.setRow(0, NxVec3(std::cos(c.yaw), 0.0f, std::sin(c.yaw)));
        turn.setRow(2, NxVec3(-std::sin(c.yaw), 0.0f, std::cos(c.yaw)));
        b->setGlobalOrientation(turn);
        // Settling before the speed is set keeps the landing out of the extremes recorded below.
        step(30); // settle
        b->setLinearVelocity(c.velocity);
        // Begins at the ideal speed and keeps the lowest value seen; the other two begin at 0 and
        // keep the highest.
        NxReal speed = c.velocity.magnitude(), slowest = speed, highest = 0.0f, fastestUp = 0.0f;
        for (int i = 0; i < 250; ++i) {
            // Stepping singly catches a brief hop or catch that the final state would not show.
            // The 250 steps last 2.5 s: at 5 m/s the box goes from x = -8 to 4.5, still on the
            // grid.
            step(1);
            NxVec3 v = b->getLinearVelocity();
            slowest = std::min(slowest, NxVec3(v.x, 0.0f, v.z).magnitude());
            fastestUp = std::max(fastestUp, std::fabs(v.y));
            highest = std::max(highest, b->getGlobalPosition().y);
        }
        // Using the box's own y in the subtraction cancels the height, leaving the distance along
        // the floor.
        NxVec3 travelled = b->getGlobalPosition() - NxVec3(-8.0f, b->getGlobalPosition().y, 7.3f);
        // For 5 m/s this asks for more than 0.98 * 5 * 2.5 = 12.25 m of the ideal 12.5.
        EXPECT_GT(travelled.magnitude(), 0.98f * speed * 2.5f) << c.what;
        EXPECT_GT(slowest, 0.98f * speed) << c.what;
        EXPECT_LT(fastestUp, 0.3f) << c.what;
        EXPECT_LT(highest, 0.255f) << c.what;
        // Box and floor go before the mesh, since a mesh in use would not be released and the next
        // case shares this scene.
        scene->releaseActor(*b);
        scene->releaseActor(*f);
        sdk->releaseTriangleMesh(*mesh);
    }
}

// The smoothing leaves real bends alone: a frictionless box sent along a
// mesh floor into a step of the same mesh stops at its wall, whichever way
// the triangles are wound.
TEST_F(PhysXCooking, AMeshStepStillStopsABoxSlidingIntoIt)
{
    // Floor up to x = 2, a wall facing -x up to y = 1, a ledge on top.
    float points[] = {-5, 0, -2, -5, 0, 2, 2, 0, -2, 2, 0, 2, 2, 1, -2, 2, 1, 2, 4, 1, -2, 4, 1, 2};
    NxMaterialDesc ice;
    ice.frictionCombineMode = NX_CM_MIN;
    NxMaterialIndex slippery = scene->createMaterial(ice)->getMaterialIndex();
    for (bool facingOut : {true, false}) {
        // Two triangles each for floor, wall and ledge. They share points along the bends, so wall
        // and floor are neighbours in one mesh, just like the flat triangles of the test above.
        NxU32 triangles[] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
        // Walks the indices in threes and reverses each triangle, turning floor, wall and ledge to
        // face the other way.
        if (!facingOut)
            for (int t = 0; t < 18; t += 3) std::swap(triangles[t + 1], triangles[t + 2]);
        NxTriangleMeshDesc meshDesc;
        meshDesc.numVertices = 8;
        meshDesc.numTriangles = 6;
        meshDesc.pointStrideBytes = 12;
        meshDesc.triangleStrideBytes = 12;
        meshDesc.points = points;
        meshDesc.triangles = triangles;
        cVectorStream cooked;
        ASSERT_TRUE(cooking->NxCookTriangleMesh(meshDesc, cooked));
        NxTriangleMesh* mesh = sdk->createTriangleMesh(cooked);
        NxActor* f = meshFloor(mesh, slippery);
        NxActor* b = box(NxVec3(-3.0f, 0.26f, 0.0f), NxVec3(0.5f, 0.25f, 0.5f), slippery);
        step(30);
        b->setLinearVelocity(NxVec3(5.0f, 0.0f, 0.0f));
        NxReal farthest = -3.0f, highest = 0.0f;
        // 1.5 s at 5 m/s would carry the box 7.5 m, well past the wall, which it reaches after 4.5
        // m.
        for (int i = 0; i < 150; ++i) {
            step(1);
            farthest = std::max(farthest, b->getGlobalPosition().x);
            highest = std::max(highest, b->getGlobalPosition().y);
        }
        // The half width of 0.5 stops the centre at 2 - 0.5 = 1.5. The lower bound shows that the
        // box did reach the wall, and the height limit that it did not ride up the 1 m step.
        EXPECT_LT(farthest, 1.55f) << facingOut;
        EXPECT_GT(farthest, 1.4f) << facingOut;
        EXPECT_LT(highest, 0.3f) << facingOut;
        scene->releaseActor(*b);
        scene->releaseActor(*f);
        sdk->releaseTriangleMesh(*mesh);
    }
}

// Sliding friction measured: a box pushed to 4 m/s on a mesh floor slows by
// mu * g, mu being the two dynamic frictions combined by the stronger mode.
TEST_F(PhysXCooking, FrictionIsCombinedByTheStrongerModeAtContactTime)
{
    // Large enough for the slide, and shared by the cases: a case releases its floor actor but
    // leaves the mesh.
    tQuad quad(50.0f);
    cVectorStream cooked;
    ASSERT_TRUE(cooking->NxCookTriangleMesh(quadDesc(quad), cooked));
    NxTriangleMesh* mesh = sdk->createTriangleMesh(cooked);

    struct tCase {
        NxReal boxFriction, floorFriction;
        NxCombineMode boxMode, floorMode;
        NxReal mu;
    };
    // For 0.2 and 0.6, average gives 0.4, min 0.2 and max 0.6; multiply gives 0.5 * 0.6 = 0.3. The
    // mixed rows fix the ranking: min and max beat average, and multiply beats min.
    const tCase cases[] = {
        {0.2f, 0.6f, NX_CM_AVERAGE, NX_CM_AVERAGE, 0.4f},
        {0.2f, 0.6f, NX_CM_MIN, NX_CM_AVERAGE, 0.2f},
        {0.2f, 0.6f, NX_CM_AVERAGE, NX_CM_MAX, 0.6f},
        {0.5f, 0.6f, NX_CM_MULTIPLY, NX_CM_MIN, 0.3f}, // multiply beats min
    };
    for (const tCase& c : cases) {
        NxMaterialDesc boxMaterial, floorMaterial;
        boxMaterial.dynamicFriction = boxMaterial.staticFriction = c.boxFriction;
        boxMaterial.frictionCombineMode = c.boxMode;
        floorMaterial.dynamicFriction = floorMaterial.staticFriction = c.floorFriction;
        floorMaterial.frictionCombineMode = c.floorMode;
        NxMaterial* bm = scene->createMaterial(boxMaterial);
        NxMaterial* fm = scene->createMaterial(floorMaterial);
        NxActor* f = meshFloor(mesh, fm->getMaterialIndex());
        NxActor* b = box(NxVec3(0.0f, 0.25f, -20.0f), NxVec3(0.5f, 0.25f, 0.5f), bm->getMaterialIndex());
        step(20); // settle
        b->setLinearVelocity(NxVec3(4.0f, 0.0f, 0.0f));
        // Takes the starting speed after one sliding step, so the step in which sliding begins is
        // not measured.
        step(1);
        NxReal v0 = b->getLinearVelocity().x;
        step(20);
        // 20 steps of 0.01 s. With mu = 0.4 and gravity taken as 19.81, the box loses about 1.58
        // m/s in that time; even at 0.6 it loses 2.38 and is still sliding at the end, as the
        // formula needs.
        NxReal deceleration = (v0 - b->getLinearVelocity().x) / 0.2f;
        EXPECT_NEAR(deceleration / 19.81f, c.mu, 0.1f * c.mu) << c.boxFriction << " " << c.floorFriction;
        // The actors go before the materials their shapes refer to.
        scene->releaseActor(*b);
        scene->releaseActor(*f);
        scene->releaseMaterial(*bm);
        scene->releaseMaterial(*fm);
    }
}

TEST_F(PhysXCooking, BodyFlagsFreezeAndForcesAtAPointSpin)
{
    floor();
    NxActor* b = box(NxVec3(0.0f, 3.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f));
    b->raiseBodyFlag(NX_BF_FROZEN);
    EXPECT_TRUE(b->readBodyFlag(NX_BF_FROZEN));
    step(10);
    // A frozen body must not move at all, so after ten steps the height still equals the starting
    // one.
    EXPECT_FLOAT_EQ(b->getGlobalPosition().y, 3.0f);
    b->clearBodyFlag(NX_BF_FROZEN);
    EXPECT_FALSE(b->readBodyFlag(NX_BF_FROZEN));
    step(1);
    EXPECT_LT(b->getGlobalPosition().y, 3.0f);

    // A push off the centre turns the body; the same push at the centre does not.
    NxActor* spun = box(NxVec3(10.0f, 3.0f, 0.0f), NxVec3(0.5f, 0.5f, 0.5f));
    // Without gravity, the velocities read below come from the applied force and torque.
    spun->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    // Acts 0.5 above the centre. The arm (0, 0.5, 0) crossed with the force (100, 0, 0) gives a
    // torque of -50 about z, hence the negative spin expected below.
    spun->addForceAtPos(NxVec3(100.0f, 0.0f, 0.0f), NxVec3(10.0f, 3.5f, 0.0f));
    step(1);
    // Force over mass times the step: 100 / 10 * 0.01 = 0.1 m/s. Acting off the centre does not
    // reduce the linear part.
    EXPECT_NEAR(spun->getLinearVelocity().x, 100.0f / 10.0f * 0.01f, 1e-4f);
    EXPECT_LT(spun->getAngularVelocity().z, 0.0f);
    spun->addTorque(NxVec3(0.0f, 50.0f, 0.0f));
    step(1);
    EXPECT_GT(spun->getAngularVelocity().y, 0.0f);

    // Mass changes keep the body's inertia in proportion; a bad mass is refused.
    spun->setMass(20.0f);
    EXPECT_EQ(spun->getMass(), 20.0f);
    stream.errors.clear();
    // The refused value must leave the mass at 20 and be reported once; the list was cleared just
    // before so that the count covers this call.
    spun->setMass(-1.0f);
    EXPECT_EQ(spun->getMass(), 20.0f);
    EXPECT_EQ(stream.errors.size(), 1u);
    spun->setMaxAngularVelocity(2.5f);
    EXPECT_EQ(spun->getMaxAngularVelocity(), 2.5f);
}

} // namespace
