/*
 * Turns raw point and triangle descriptors into a checked binary stream, and such streams back
 * into mesh objects a scene can use. Cooking packs the caller's strided arrays and refuses bad
 * values before it writes a byte; the SDK's create methods read the same layout through readMesh
 * and move the resulting vectors into a mesh object, which stays in the SDK's list until release.
 * Cooking needs NxInitCooking first, and release needs the mesh's reference count at zero. The
 * smoothing of contacts at inner triangle edges works from the edge data that makeShape builds on
 * first use.
 */
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cstring>

#include "platform/physx/btphysx.h"

// Cooked mesh stream, written and read value by value through NxStream:
//   "KMSH", kind byte (1 triangle mesh, 2 convex mesh), version byte 1,
//   vertex count (dword), three floats per vertex,
//   triangle count (dword), three dword indices per triangle (none for a
//   convex mesh, whose vertices are its hull),
//   "HSMK".
// The end mark is what tells a complete stream from one cut short, as a
// stream read past its end answers zeros.

namespace {

constexpr char MESH_MAGIC[4] = {'K', 'M', 'S', 'H'};
constexpr char MESH_END[4] = {'H', 'S', 'M', 'K'};
constexpr NxU8 KIND_TRIANGLE_MESH = 1;
constexpr NxU8 KIND_CONVEX_MESH = 2;
constexpr NxU8 MESH_VERSION = 1;
// Far beyond any level mesh; a count above it is a broken stream.
constexpr NxU32 MAX_MESH_VERTICES = 1u << 22;
// With both limits at 4194304, three times a count is at most 12582912, so counts and indices fit
// the int that Bullet takes.
constexpr NxU32 MAX_MESH_TRIANGLES = 1u << 22;

bool finitePoint(const btScalar* p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The descriptor's points packed at three floats; false when one is not finite.
bool gatherPoints(const void* points, NxU32 count, NxU32 stride, std::vector<btScalar>& out)
{
    // After a false return the vector is only partly filled, so callers must drop it.
    out.resize(size_t(count) * 3);
    const auto* bytes = static_cast<const uint8_t*>(points);
    for (NxU32 i = 0; i < count; ++i) {
        // Copied bytewise, as the stride may put a float at an unaligned address. With stride 16,
        // point 1 is read from bytes 16 to 27 and the padding at 12 to 15 is skipped. The copy
        // relies on btScalar being float, as in Bullet's single precision build.
        std::memcpy(&out[size_t(i) * 3], bytes + size_t(i) * stride, 3 * sizeof(float));
        if (!finitePoint(&out[size_t(i) * 3])) return false;
    }
    return true;
}

// The triples as 32-bit indices; false when one names no vertex.
bool gatherIndices(const void* triangles, NxU32 count, NxU32 stride, bool sixteenBit, NxU32 nVertex,
                   std::vector<int>& out)
{
    out.resize(size_t(count) * 3);
    const auto* bytes = static_cast<const uint8_t*>(triangles);
    for (NxU32 t = 0; t < count; ++t) {
        for (int c = 0; c < 3; ++c) {
            NxU32 index;
            if (sixteenBit) {
                NxU16 i16;
                std::memcpy(&i16, bytes + size_t(t) * stride + size_t(c) * 2, 2);
                index = i16;
            } else {
                std::memcpy(&index, bytes + size_t(t) * stride + size_t(c) * 4, 4);
            }
            // Compared while still unsigned, so a huge value cannot turn negative in the int
            // below. With 4 vertices, index 3 passes and index 4 refuses the whole mesh.
            if (index >= nVertex) return false;
            out[size_t(t) * 3 + size_t(c)] = int(index);
        }
    }
    return true;
}

// Kind goes before version, the order in which readMesh consumes them.
void writeHeader(NxStream& stream, NxU8 kind)
{
    stream.storeBuffer(MESH_MAGIC, 4);
    stream.storeByte(kind);
    stream.storeByte(MESH_VERSION);
}

void writePoints(NxStream& stream, const std::vector<btScalar>& points)
{
    // The count is in points, not floats: 12 values are written as 4.
    stream.storeDword(NxU32(points.size() / 3));
    for (btScalar value : points) stream.storeFloat(value);
}

struct tReadMesh {
    std::vector<btScalar> points;
    std::vector<int> indices;
};

// False for anything but a complete stream of that kind whose counts and
// indices hold.
bool readMesh(const NxStream& stream, NxU8 kind, tReadMesh& mesh)
{
    // Zeroed so that a read which delivers nothing compares as a mismatch instead of against stray
    // bytes.
    char magic[4] = {};
    stream.readBuffer(magic, 4);
    if (std::memcmp(magic, MESH_MAGIC, 4) != 0) return false;
    // Reading consumes the stream, so the order of these two calls is part of the format.
    if (stream.readByte() != kind || stream.readByte() != MESH_VERSION) return false;
    NxU32 nVertex = stream.readDword();
    // Checked before the resize, so a broken count cannot ask for more than 12582912 floats.
    if (nVertex == 0 || nVertex > MAX_MESH_VERTICES) return false;
    mesh.points.resize(size_t(nVertex) * 3);
    for (btScalar& value : mesh.points) value = stream.readFloat();
    for (NxU32 i = 0; i < nVertex; ++i)
        if (!finitePoint(&mesh.points[size_t(i) * 3])) return false;
    NxU32 nTriangle = stream.readDword();
    // A triangle mesh needs at least one triangle, while a convex mesh must state zero; a stream
    // that mixes the two is refused even when its kind byte matches.
    if (nTriangle > MAX_MESH_TRIANGLES || (kind == KIND_TRIANGLE_MESH && nTriangle == 0)) return false;
    if (kind == KIND_CONVEX_MESH && nTriangle != 0) return false;
    mesh.indices.resize(size_t(nTriangle) * 3);
    for (int& index : mesh.indices) {
        NxU32 value = stream.readDword();
        if (value >= nVertex) return false;
        index = int(value);
    }
    // A stream cut inside the indices reads the rest as index 0, which passes the check above, so
    // this comparison is what catches it.
    char end[4] = {};
    stream.readBuffer(end, 4);
    return std::memcmp(end, MESH_END, 4) == 0;
}

// Holds no mesh data between calls: the report stream and the initialised flag are its whole
// state, and each cook call builds its arrays locally.
class cCooking : public NxCookingInterface {
public:
    NxU32 getVersion() const override { return NX_PHYSICS_SDK_VERSION; }

    bool NxInitCooking(NxUserAllocator*, NxUserOutputStream* outputStream) override
    {
        // The stream is borrowed: it is used for reports until NxCloseCooking and is not deleted
        // here.
        stream = outputStream;
        initialised = true;
        return true;
    }
    void NxCloseCooking() override
    {
        initialised = false;
        stream = nullptr;
    }

    bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& out) override
    {
        if (!ready()) return false;
        if (!desc.isValid()) return refuse("NxCookTriangleMesh: invalid triangle mesh descriptor");
        std::vector<btScalar> points;
        std::vector<int> indices;
        if (!gatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
            return refuse("NxCookTriangleMesh: a point is not finite");
        if (!gatherIndices(desc.triangles, desc.numTriangles, desc.triangleStrideBytes,
                           (desc.flags & NX_MF_16_BIT_INDICES) != 0, desc.numVertices, indices))
            return refuse("NxCookTriangleMesh: an index names no vertex");
        // Swapping the last two indices reverses the winding, so (0, 1, 2) becomes (0, 2, 1). It
        // works on the gathered copy and leaves the caller's array as it was.
        if (desc.flags & NX_MF_FLIPNORMALS)
            for (size_t t = 0; t < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
        writeHeader(out, KIND_TRIANGLE_MESH);
        writePoints(out, points);
        out.storeDword(desc.numTriangles);
        for (int index : indices) out.storeDword(NxU32(index));
        out.storeBuffer(MESH_END, 4);
        return true;
    }

    bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& out) override
    {
        if (!ready()) return false;
        if (!desc.isValid()) return refuse("NxCookConvexMesh: invalid convex mesh descriptor");
        std::vector<btScalar> points;
        if (!gatherPoints(desc.points, desc.numVertices, desc.pointStrideBytes, points))
            return refuse("NxCookConvexMesh: a point is not finite");
        // Given triangles are checked but go no further: the hull is computed from the points in
        // either case, so the faces the caller listed have no effect on the cooked result.
        if (!(desc.flags & NX_CF_COMPUTE_CONVEX) && desc.triangles) {
            std::vector<int> indices;
            if (!gatherIndices(desc.triangles, desc.numTriangles, desc.triangleStrideBytes,
                               (desc.flags & NX_CF_16_BIT_INDICES) != 0, desc.numVertices, indices))
                return refuse("NxCookConvexMesh: an index names no vertex");
        }
        // The hull keeps only the points that span it.
        btConvexHullComputer hull;
        // The two zeros ask for no shrinking, so the hull passes through the outermost points
        // themselves.
        hull.compute(points.data(), int(3 * sizeof(btScalar)), int(desc.numVertices), 0.0f, 0.0f);
        // A flat set of points still passes if its hull has three vertices or more.
        if (hull.vertices.size() < 3) return refuse("NxCookConvexMesh: the points span no hull");
        std::vector<btScalar> hullPoints;
        // A btVector3 holds four scalars; the first three are taken to match the stream's packed
        // points.
        for (int i = 0; i < hull.vertices.size(); ++i)
            for (int c = 0; c < 3; ++c) hullPoints.push_back(hull.vertices[i][c]);
        writeHeader(out, KIND_CONVEX_MESH);
        writePoints(out, hullPoints);
        // readMesh refuses a convex stream whose triangle count is not zero.
        out.storeDword(0);
        out.storeBuffer(MESH_END, 4);
        return true;
    }

private:
    // Without NxInitCooking there is no stream to report to either.
    bool ready() const { return initialised; }
    // Returns false so that a caller can report and fail in one statement. The file and line
    // reported are those of this method, which is why each message begins with the name of the
    // cooking call.
    bool refuse(const char* message)
    {
        physxReport(stream, NXE_INVALID_PARAMETER, __FILE__, __LINE__, "%s", message);
        return false;
    }

    NxUserOutputStream* stream = nullptr;
    bool initialised = false;
};

} // namespace

NxCookingInterface& btCookingLib()
{
    // Built on the first call and shared by all callers, so one NxCloseCooking ends cooking for
    // everyone.
    static cCooking cooking;
    return cooking;
}

bool NxSimpleTriangleMesh::isValid() const
{
    // Three indices take 6 bytes at 16 bits and 12 at 32 bits. A smaller stride would make
    // neighbouring triangles overlap.
    NxU32 indexBytes = (flags & NX_MF_16_BIT_INDICES) ? 6 : 12;
    return numVertices > 0 && numVertices <= MAX_MESH_VERTICES && numTriangles > 0 &&
           numTriangles <= MAX_MESH_TRIANGLES && points && triangles && pointStrideBytes >= 12 &&
           triangleStrideBytes >= indexBytes;
}

bool NxConvexMeshDesc::isValid() const
{
    if (numVertices < 3 || numVertices > MAX_MESH_VERTICES || !points || pointStrideBytes < 12) return false;
    // With this flag the triangle fields are not looked at and may stay empty; without it they
    // must describe at least one triangle.
    if (flags & NX_CF_COMPUTE_CONVEX) return true;
    NxU32 indexBytes = (flags & NX_CF_16_BIT_INDICES) ? 6 : 12;
    return triangles && numTriangles > 0 && numTriangles <= MAX_MESH_TRIANGLES && triangleStrideBytes >= indexBytes;
}

cBtTriangleMesh::cBtTriangleMesh(std::vector<btScalar> p, std::vector<int> i)
    : points(std::move(p)), indices(std::move(i))
{
    // Bullet keeps the raw pointers into both vectors and copies nothing, so neither vector may be
    // resized while the array exists.
    array = new btTriangleIndexVertexArray(int(indices.size() / 3), indices.data(), int(3 * sizeof(int)),
                                           int(points.size() / 3), points.data(), int(3 * sizeof(btScalar)));
}

// Shapes from makeShape point at both objects and must be gone by now; the reference count checked
// in releaseTriangleMesh guards that.
cBtTriangleMesh::~cBtTriangleMesh()
{
    delete edges;
    delete array;
}

// The edge info depends on the mesh alone, so the first shape pays for generating it and later
// shapes share the same map. The mesh stays its owner; the generating call attaches the map to
// that first shape itself.
btBvhTriangleMeshShape* cBtTriangleMesh::makeShape()
{
    auto* shape = new btBvhTriangleMeshShape(array, true);
    if (edges) {
        shape->setTriangleInfoMap(edges);
    } else {
        edges = new btTriangleInfoMap();
        btGenerateInternalEdgeInfo(shape, edges);
    }
    return shape;
}

void smoothInternalEdge(btManifoldPoint& point, const btCollisionObjectWrapper* mesh, const cBtShape& shape,
                        const btCollisionObjectWrapper* other)
{
    // Against a mesh Bullet hands over one triangle at a time as the wrapper's shape; anything
    // else has no inner edges to smooth.
    if (mesh->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE || !shape.meshHolder) return;
    // Flat and concave inner edges from either side of a triangle: level
    // meshes come wound either way. Convex ones from the front only, as
    // clamping from behind lets a body into a step's wall.
    const int flags = BT_TRIANGLE_CONCAVE_DOUBLE_SIDED;
    // Here the mesh is the object's own shape, so the point is already in the mesh's frame.
    if (mesh->getCollisionObject()->getCollisionShape() == shape.shape) {
        btAdjustInternalEdgeContacts(point, mesh, other, mesh->m_partId, mesh->m_index, flags);
        return;
    }
    // On a compound the object's shape is the compound, and the point's
    // local position is in the object's frame: the same triangle is handed
    // over as part of an object of the mesh alone, with the point in the
    // mesh's frame for the while.
    const btTransform& object = mesh->getCollisionObject()->getWorldTransform();
    const btTransform& child = mesh->getWorldTransform();
    // From the object's frame to the world, then into the mesh's frame. With the object at x = 10
    // and the mesh at x = 12, both unrotated, local x = 5 is world 15 and becomes 3.
    point.m_localPointB = child.invXform(object * point.m_localPointB);
    btCollisionObjectWrapper alone(mesh->m_parent, mesh->getCollisionShape(), shape.meshHolder, child, mesh->m_partId,
                                   mesh->m_index);
    btAdjustInternalEdgeContacts(point, &alone, other, mesh->m_partId, mesh->m_index, flags);
    // The way back, done after the adjustment because that may move the point: the 3 of the
    // example is world 15 and again 5 for the object.
    point.m_localPointB = object.invXform(child * point.m_localPointB);
}

NxU32 cBtTriangleMesh::getCount(NxU32, NxU32 kind) const
{
    // Kind 0 counts vertices and kind 1 triangles; the submesh argument plays no part.
    if (kind == 0) return NxU32(points.size() / 3);
    if (kind == 1) return NxU32(indices.size() / 3);
    return 0;
}

NxTriangleMesh* cBtPhysicsSDK::createTriangleMesh(const NxStream& in)
{
    tReadMesh mesh;
    if (!readMesh(in, KIND_TRIANGLE_MESH, mesh)) {
        physxReport(stream, NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "createTriangleMesh: not a complete cooked triangle mesh");
        return nullptr;
    }
    // The vectors are moved, so the mesh takes over the buffers readMesh filled and the local
    // struct is left empty.
    auto* made = new cBtTriangleMesh(std::move(mesh.points), std::move(mesh.indices));
    triangleMeshes.push_back(made);
    return made;
}

void cBtPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    auto it = std::find(triangleMeshes.begin(), triangleMeshes.end(), &mesh);
    // The search compares addresses only, so the reference count is read just for a mesh that is
    // in the list.
    if (it == triangleMeshes.end() || (*it)->references != 0) {
        physxReport(stream, NXE_INVALID_OPERATION, __FILE__, __LINE__,
                    "releaseTriangleMesh: not a mesh of this SDK, or still in use");
        return;
    }
    // Deleted through the list's own pointer; the iterator stays valid for the erase, as the list
    // itself has not changed yet.
    delete *it;
    triangleMeshes.erase(it);
}

NxConvexMesh* cBtPhysicsSDK::createConvexMesh(const NxStream& in)
{
    tReadMesh mesh;
    if (!readMesh(in, KIND_CONVEX_MESH, mesh)) {
        physxReport(stream, NXE_INVALID_PARAMETER, __FILE__, __LINE__,
                    "createConvexMesh: not a complete cooked convex mesh");
        return nullptr;
    }
    // The index vector is empty here, as readMesh admits no triangles for a convex mesh, so only
    // the points are handed on.
    auto* made = new cBtConvexMesh(std::move(mesh.points));
    convexMeshes.push_back(made);
    return made;
}

void cBtPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    auto it = std::find(convexMeshes.begin(), convexMeshes.end(), &mesh);
    // Same rule as for triangle meshes: a mesh that is unknown or still referenced is reported and
    // left alone.
    if (it == convexMeshes.end() || (*it)->references != 0) {
        physxReport(stream, NXE_INVALID_OPERATION, __FILE__, __LINE__,
                    "releaseConvexMesh: not a mesh of this SDK, or still in use");
        return;
    }
    delete *it;
    convexMeshes.erase(it);
}
