/*
 * Assembles a drivable car from model files: a body instance, four wheels and a physics component
 * that holds a simplified collision mesh. The file keys are built from the car directory, which
 * must be set before loadCar runs. The collision model is welded into a geometry of its own, and
 * the vertices of the visible body and glass are then tagged with the number of the nearest welded
 * vertex. Those numbers tie the two meshes together, so the welded vertices must keep their order
 * from then on.
 */
#include "base/level/kmfcarloader.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/object/objecttreecomponent.h"
#include "base/resource/tightpackedgeometry.h"
#include "implementation/base/igeometry.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/physics/icarphysicscomponent.h"

namespace {

// Applied to each axis by itself and inclusive, so vertices merge within a small box and not
// within a sphere.
constexpr float WELD_DISTANCE = 0.001f;

// A geometry's own vertices and triangles, wherever they lie: in its own
// buffers (positions alone, or one interleaved block) or, once packed and
// while the layout has no device copy, inside the layout's shared data.
struct tPositionView {
    const float* positions = nullptr;
    // Counted in floats, not bytes; 3 means positions with nothing in between.
    uint32_t stride = 3;
    uint32_t nVertex = 0;
    const uint32_t* indices = nullptr;
    uint32_t nIndex = 0;
    // What a stored index lies above the vertex number used in this view; zero unless the data is
    // shared.
    uint32_t indexShift = 0;

    explicit tPositionView(IGeometry* geometry)
    {
        // Leaves positions null, which users of the view must test before calling at().
        if (!geometry) return;
        positions = static_cast<const float*>(geometry->getBuffer(IGeometry::POSITION_BUFFER, 0));
        indices = static_cast<const uint32_t*>(geometry->getBuffer(IGeometry::INDEX_BUFFER, 0));
        nVertex = geometry->getBufferLength(IGeometry::POSITION_BUFFER);
        nIndex = geometry->getBufferLength(IGeometry::INDEX_BUFFER);
        auto* packed = dynamic_cast<cKmfGeometryTightPacked*>(geometry);
        if (!packed) return;
        const uint8_t id = packed->getSharedBufferId();
        const bool shared = id != cKmfGeometryTightPacked::NOT_PACKED && indices &&
                            indices == cKmfGeometryTightPacked::getSharedIndices(id);
        // The index pointer tells whether the geometry now points into the layout's common data.
        // Its vertices are then a range of a larger array, so both pointers are moved to the start
        // of that range.
        if (shared) {
            // The layout gives bytes: 44 of them are 11 floats.
            stride = cKmfGeometryTightPacked::getSharedStride(id) / 4;
            nVertex = packed->getVertexCount();
            nIndex = packed->getIndexCount();
            if (positions) positions += size_t(packed->getMinVertexIndex()) * stride;
            indices += packed->getStartIndex();
            // With a first vertex of 100 a stored index of 103 means vertex 3 of this view, and
            // positions has been moved on by 100 vertices to match.
            indexShift = packed->getMinVertexIndex();
            return;
        }
        // One block behind positions and normals is the interleaved data a kbf file stores.
        if (positions && positions == geometry->getBuffer(IGeometry::NORMAL_BUFFER, 0)) {
            stride = 6;
            // Only properties lying in the same block widen the step; one with a buffer of its own
            // does not count.
            for (uint8_t i = 0; i < geometry->getNProperty(); ++i)
                if (geometry->getBuffer(IGeometry::PROPERTY_BUFFER, i) == positions)
                    stride += geometry->getBufferElementCount(IGeometry::PROPERTY_BUFFER, i);
        }
    }
    const float* at(uint32_t vertex) const { return positions + size_t(vertex) * stride; }
    // The vertex a triangle corner names, or nVertex when it names none.
    uint32_t corner(uint32_t entry) const
    {
        // An index below the shift wraps round to a huge number here, so the next line compares
        // the raw entry with the shift as well.
        const uint32_t v = indices[entry] - indexShift;
        return indices[entry] >= indexShift && v < nVertex ? v : nVertex;
    }
};

// The car's body and glass parts are the last children named so; the body
// instance stands in for a missing one.
IObject* findPart(IObject* body, const char* part)
{
    IObject* found = body;
    auto* tree = dynamic_cast<cObjectTreeComponent*>(body->getComponent(OBJECT_TREE_COMPONENT));
    if (!tree) return found;
    for (uint16_t i = 0; i < tree->getNChild(); ++i) {
        IObject* child = tree->getChild(i);
        const char* name = child ? child->getObjectName() : nullptr;
        // The part's name may stand anywhere in the child's name, and upper and lower case must
        // match.
        if (name && std::strstr(name, part)) found = child;
    }
    return found;
}

// Each vertex of the part's shown geometry is weighted with the number of the
// nearest collision vertex, so that damage to the collision mesh moves it.
void addDamageWeights(IObject* part, cKmfGeometryTightPacked* collision)
{
    auto* render = dynamic_cast<IRenderComponent*>(part->getComponent(OBJECT_RENDER_COMPONENT));
    ILodData* lod = render ? render->getLodData() : nullptr;
    auto* geometry = lod ? dynamic_cast<cKmfGeometryTightPacked*>(lod->getGeometry(LOD_KEY_DEFAULT)) : nullptr;
    if (!geometry) return;
    // Body and glass may be one and the same geometry: it gets one weight buffer.
    if (!geometry->getAttribute(ATTRIBUTE_DAMAGE_WEIGHT)) geometry->addDamageWeightBuffer();
    // Taken after the weight buffer is added, so that it sees the geometry's buffers as they are
    // from here on.
    const tPositionView shown(geometry);
    const float* welded = collision->getAttribute(ATTRIBUTE_POSITION);
    const uint32_t nWelded = collision->getVertexCount();
    for (uint32_t v = 0; v < geometry->getVertexCount() && v < shown.nVertex && shown.positions; ++v) {
        const float* p = shown.at(v);
        // With an empty collision mesh the weight stays 0.
        uint32_t nearest = 0;
        float best = 0.0f;
        for (uint32_t w = 0; w < nWelded && welded; ++w) {
            const float dx = p[0] - welded[w * 3], dy = p[1] - welded[w * 3 + 1], dz = p[2] - welded[w * 3 + 2];
            const float distance = dx * dx + dy * dy + dz * dz;
            // Squared distances give the same order without a root. The strict comparison lets the
            // lower number win a tie.
            if (w == 0 || distance < best) nearest = w, best = distance;
        }
        geometry->addDamageWeight(v, float(nearest));
    }
}

} // namespace

cKmfCarLoader::cKmfCarLoader()
{
    classId = ClassID::KMF_CAR_LOADER;
}

cKmfCarLoader::~cKmfCarLoader()
{
    delete[] carDir;
}

void cKmfCarLoader::setCarDirectory(const char* folder)
{
    // Copied before the old text is freed, so passing in the current directory text works too.
    char* copy = duplicateString(folder);
    delete[] carDir;
    carDir = copy;
}

// The folder part is the name without its first four characters, in lower case, while the last
// part keeps its case: "cars" and "car_Falcon" give "/cars/falcon/car_Falcon".
std::string cKmfCarLoader::bodyKey(const char* folder, const char* carName)
{
    const std::string name = carName ? carName : "";
    // A name of four characters or fewer leaves no folder part rather than
    // reading beyond its end.
    std::string lower = name.size() > 4 ? name.substr(4) : std::string();
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return "/" + std::string(folder ? folder : "") + "/" + lower + "/" + name;
}

std::string cKmfCarLoader::collisionKey(const char* folder, const char* carName)
{
    return bodyKey(folder, carName) + "_coll";
}

std::string cKmfCarLoader::wheelKey(const char* folder, const char* wheelName, bool right)
{
    return "/" + std::string(folder ? folder : "") + "/wheels/" + std::string(wheelName ? wheelName : "") +
           (right ? "_right" : "_left");
}

// Builds a new geometry that the caller owns, never null but empty when the source has no
// positions. Each vertex joins the first kept one within reach, and kept vertices do not move. At
// x = 0, 0.0008 and 0.0016 the second joins the first, while the third is too far from 0 and is
// kept, so remap is 0, 0, 1.
cKmfGeometryTightPacked* cKmfCarLoader::weldCollisionGeometry(IGeometry* source)
{
    auto* welded = new cKmfGeometryTightPacked();
    const tPositionView view(source);
    if (!view.positions) return welded;
    std::vector<uint32_t> remap(view.nVertex);
    uint32_t nWelded = 0;
    for (uint32_t v = 0; v < view.nVertex; ++v) {
        const float* p = view.at(v);
        // Fetched again for each vertex, since adding one may move the buffer.
        const float* kept = welded->getAttribute(ATTRIBUTE_POSITION);
        // nWelded means no match yet. It is also the number a new vertex receives, so remap is
        // right in both cases.
        uint32_t match = nWelded;
        for (uint32_t w = 0; w < nWelded && match == nWelded; ++w) {
            const float* q = kept + size_t(w) * 3;
            if (std::fabs(p[0] - q[0]) <= WELD_DISTANCE && std::fabs(p[1] - q[1]) <= WELD_DISTANCE &&
                std::fabs(p[2] - q[2]) <= WELD_DISTANCE)
                match = w;
        }
        if (match == nWelded) welded->setVertexPosition(nWelded++, p[0], p[1], p[2]);
        remap[v] = match;
    }
    for (uint32_t i = 0; view.indices && i + 2 < view.nIndex; i += 3) {
        const uint32_t a = view.corner(i), b = view.corner(i + 1), c = view.corner(i + 2);
        // corner() returns nVertex for an entry that names no vertex; such a triangle is dropped,
        // as remap has no element for it.
        if (a == view.nVertex || b == view.nVertex || c == view.nVertex) continue;
        const uint32_t t = welded->addTriangle();
        welded->addVertexToTriangle(t, 0, remap[a]);
        welded->addVertexToTriangle(t, 1, remap[b]);
        welded->addVertexToTriangle(t, 2, remap[c]);
    }
    return welded;
}

// Returns the physics component, which by then is attached to the body instance, or null after
// logging when the body or the physics part cannot be made.
ICarPhysicsComponent* cKmfCarLoader::loadCar(const char* carName, const char* wheelName, ILevel* level)
{
    static const char* method = "cKmfCarLoader::loadCar";
    KASSERT(MODULE_BASE, method, carDir != NULL);
    if (!KCHECK(MODULE_BASE, method, level != NULL) || !KCHECK(MODULE_BASE, method, carName != NULL)) return nullptr;
    const std::string body = bodyKey(carDir, carName);
    const std::string collision = collisionKey(carDir, carName);
    const std::string left = wheelKey(carDir, wheelName, false);
    const std::string right = wheelKey(carDir, wheelName, true);

    const uint32_t bodyId = level->loadObject(body.c_str());
    const uint32_t collisionId = level->loadObject(collision.c_str());
    IObject* car = level->createObjectInstance(bodyId, body.c_str(), true, nullptr);
    if (!car) {
        KLOG_ERR(MODULE_BASE, method, "No body instance for <%s>", body.c_str());
        return nullptr;
    }

    // The welded copy has to be finished before the collision object is released on the next line,
    // because it is read from that object's geometry.
    cKmfGeometryTightPacked* welded = weldCollisionGeometry(level->getGeometry(collisionId, 0));
    level->releaseObject(collisionId);

    IObject* bodyPart = findPart(car, "body");
    IObject* glassPart = findPart(car, "glass");
    addDamageWeights(bodyPart, welded);
    addDamageWeights(glassPart, welded);

    const uint32_t rightId = level->loadObject(right.c_str());
    const uint32_t leftId = level->loadObject(left.c_str());
    // Even numbers are left wheels and odd ones right. Two instances are made from each loaded
    // model.
    IObject* wheels[4];
    wheels[1] = level->createObjectInstance(rightId, right.c_str(), true, nullptr);
    wheels[0] = level->createObjectInstance(leftId, left.c_str(), true, nullptr);
    wheels[3] = level->createObjectInstance(rightId, right.c_str(), true, nullptr);
    wheels[2] = level->createObjectInstance(leftId, left.c_str(), true, nullptr);

    cBase* made = getKernelObject(ClassID::PHYSICS_CAR_COMPONENT);
    auto* physics = dynamic_cast<ICarPhysicsComponent*>(made);
    if (!physics) {
        releaseKernelObject(made);
        // Nothing has taken the welded geometry yet, so it must be deleted here.
        delete welded;
        KLOG_ERR(MODULE_BASE, method, "No physics car for <%s>", body.c_str());
        return nullptr;
    }
    car->setComponent(OBJECT_PHYSICS_COMPONENT, physics);
    physics->setChassisObject(car);
    // This must be the same geometry that addDamageWeights used, since the weights are its vertex
    // numbers.
    physics->setChassisGeometry(welded);
    for (uint32_t wheel : {1u, 0u, 3u, 2u}) physics->setWheelObject(wheels[wheel], wheel);
    return physics;
}

cBase* createKmfCarLoader()
{
    return new cKmfCarLoader();
}
