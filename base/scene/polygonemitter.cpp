/*
 * Two emitters that feed generated geometry to a drawable object. The first keeps a ring of points
 * between START and END markers: a strip is opened, points are appended and later cleared, and
 * resolve has the geometry turn the ring into vertices. The second hands a script raw pointers
 * into a sprite geometry and takes no part in filling it. Both own their object and geometry, and
 * deal with the material before tearing those down.
 */
#include "base/scene/polygonemitter.h"

#include <new>

#include "base/resource/filetexture.h"
#include "base/resource/materialmanager.h"
#include "base/resource/polygonemittergeometry.h"
#include "base/resource/spritegeometry.h"
#include "base/scene/emitterfields.h"
#include "base/scene/emittersupport.h"
#include "implementation/base/iloddata.h"
#include "implementation/base/imaterial.h"
#include "implementation/base/iobject.h"
#include "implementation/base/irendercomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptcomponent.h"
#include "kernel/dependencygraph.h"

namespace {

const Vector4 START_MARKER(cPolygonEmitterGeometry::START, cPolygonEmitterGeometry::START,
                           cPolygonEmitterGeometry::START, cPolygonEmitterGeometry::START);
const Vector4 END_MARKER(cPolygonEmitterGeometry::END, cPolygonEmitterGeometry::END, cPolygonEmitterGeometry::END,
                         cPolygonEmitterGeometry::END);

// Recognises an END slot by x alone and within a band rather than by exact equality, so a real
// position must stay well below 1.9e10.
bool isEnd(const Vector4& p)
{
    return p.x > 1.9e10f && p.x < 2.1e10f;
}

IObject* createEmitterObject(const char* name)
{
    auto* object = createKernelObject<IObject>(ClassID::OBJECT);
    if (object) object->setObjectName(name);
    return object;
}

} // namespace

cPolygonEmitter::cPolygonEmitter()
{
    classId = ClassID::POLYGON_EMITTER;
    object = createEmitterObject("PolygonEmitter object");
    if (object) object->setComponent(OBJECT_RENDER_COMPONENT, createEmitterRenderComponent("PolygonEmitter renderComponent"));
    geometry = new cPolygonEmitterGeometry();
    // A ring point is budgeted six vertices, so the ring length follows from the geometry's vertex
    // limit.
    maxIndex = cPolygonEmitterGeometry::MAX_VERTICES / 6;
    positions = geometry->ringPositions;
    normals = geometry->ringNormals;
    colors = geometry->ringColors;
}

cPolygonEmitter::~cPolygonEmitter()
{
    // The material is reached through the object's render component, so it has to be fetched
    // before the object is released.
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    if (IMaterial* material = emitterMaterialOf(render)) {
        if (auto* manager = kernelService<cMaterialManager>(ClassID::MATERIAL_MANAGER)) manager->releaseMaterial(material);
    }
    releaseEmitterObject(object);
    destroyEmitterGeometry(geometry);
}

void cPolygonEmitter::insert(cDependencyGraph* graph, int32_t value)
{
    if (!graph) return;
    if (object) graph->addLink(this, object, uint8_t(value), 0);
    // The links order the control node before the emitter and the emitter before its object. The
    // control node must be set before this runs and stay the same until remove, which looks the
    // link up by the current pointer.
    if (controlScript) graph->addLink(controlScript, this, uint8_t(value), 0);
}

void cPolygonEmitter::remove(cDependencyGraph* graph)
{
    if (!graph) return;
    if (object) graph->removeLink(this, object);
    if (controlScript) graph->removeLink(controlScript, this);
}

bool cPolygonEmitter::resolve()
{
    geometry->update();
    valid = 1;
    return true;
}

// Opens a strip one slot past the write index, which leaves the previous strip's END in place.
// From -1 it puts START in slot 0 and END in slot 1; if END later stands in slot 2, the next strip
// gets START in 3 and END in 4.
void cPolygonEmitter::beginStrip()
{
    currentIndex = int32_t((uint32_t(currentIndex + 1)) % maxIndex);
    positions[currentIndex] = START_MARKER;
    currentIndex = int32_t(next(uint32_t(currentIndex)));
    positions[currentIndex] = END_MARKER;
}

// Overwrites the END at the write index and puts a new one a slot further, so the strip stays
// terminated after each point. The returned slot is the index the setters and clearPoint expect;
// it is reused once the ring wraps.
int32_t cPolygonEmitter::addPoint(const Vector4& position, const Vector4& normal, const Vector4& color)
{
    if (currentIndex == -1) beginStrip();
    const int32_t written = currentIndex;
    positions[written] = position;
    normals[written] = normal;
    colors[written] = color;
    currentIndex = int32_t(next(uint32_t(written)));
    positions[currentIndex] = END_MARKER;
    return written;
}

// A negative index from clearPoint arrives as a huge unsigned value and fails the same comparison.
bool cPolygonEmitter::pointInRange(uint32_t index, const char* method) const
{
    const uint32_t pointIdx = index;
    return KCHECK(MODULE_BASE, method, pointIdx < maxIndex);
}

// Expects points to be removed oldest first. With START in 0, points in 1 to 3 and END in 4,
// clearing 1 zeroes slot 0 and makes slot 1 the new START. Clearing the last remaining point
// zeroes its START, the point and the END. The write index does not move, so a current strip
// emptied this way needs beginStrip before the next addPoint.
void cPolygonEmitter::clearPoint(int32_t index)
{
    // A slot outside the ring would be written past the geometry's arrays.
    if (!pointInRange(uint32_t(index), "cPolygonEmitter::clearPoint")) return;
    const uint32_t i = uint32_t(index);
    positions[i == 0 ? maxIndex - 1 : i - 1] = Vector4(0, 0, 0, 0);
    const uint32_t after = next(i);
    if (isEnd(positions[after])) {
        positions[i] = Vector4(0, 0, 0, 0);
        positions[after] = Vector4(0, 0, 0, 0);
    } else {
        positions[i] = START_MARKER;
    }
}

void cPolygonEmitter::setPointPosition(uint32_t index, const Vector4& position)
{
    if (pointInRange(index, "cPolygonEmitter::setPointPosition")) positions[index] = position;
}

void cPolygonEmitter::setPointNormal(uint32_t index, const Vector4& normal)
{
    if (pointInRange(index, "cPolygonEmitter::setPointNormal")) normals[index] = normal;
}

void cPolygonEmitter::setPointColor(uint32_t index, const Vector4& color)
{
    if (pointInRange(index, "cPolygonEmitter::setPointColor")) colors[index] = color;
}

void cPolygonEmitter::setWidth(float width)
{
    // The geometry stores the distance from the centre line, so a width of 0.5 is kept as 0.25.
    geometry->halfWidth = width * 0.5f;
}

void cPolygonEmitter::setMaterial(IMaterial* material)
{
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    ILodData* lod = render ? render->getLodData() : nullptr;
    if (lod) lod->setLevel(LOD_KEY_DEFAULT, geometry, material);
}

cSkidMarkEmitter::cSkidMarkEmitter()
{
    classId = ClassID::POLYGON_EMITTER;
    object = createEmitterObject("PolygonEmitter object");
    geometry = new cSpriteGeometry();
    texture = new cFileTexture("textures\\cars\\common\\feknyom.ktf");
    IRenderComponent* render = createEmitterRenderComponent("PolygonEmitter renderComponent");
    if (render && render->getLodData())
        render->getLodData()->setLevel(LOD_KEY_DEFAULT, geometry, createEmitterMaterial(texture, "polygonemitter"));
    // The object takes the render component; without an object it has to be released here or it
    // would leak.
    if (object) object->setComponent(OBJECT_RENDER_COMPONENT, render);
    else releaseEmitterRenderComponent(render);
}

cSkidMarkEmitter::~cSkidMarkEmitter()
{
    auto* render = object ? dynamic_cast<IRenderComponent*>(object->getComponent(OBJECT_RENDER_COMPONENT)) : nullptr;
    // The material goes first, while the object still leads to it, and the texture last, because
    // the material was created from it.
    destroyEmitterMaterial(emitterMaterialOf(render));
    releaseEmitterObject(object);
    destroyEmitterGeometry(geometry);
    delete texture;
}

void cSkidMarkEmitter::setControlScript(IDependencyNode* node)
{
    const char* method = "cSkidMarkEmitter::setControlScript";
    auto* script = dynamic_cast<IScriptComponent*>(node);
    if (!KCHECK(MODULE_BASE, method, script != NULL)) return;
    if (object) object->setComponent(OBJECT_SCRIPT_COMPONENT, script);
    IScriptEnvironment* environment = script->getEnvironment();
    // The script receives addresses inside the geometry, the sprite count included, so its writes
    // need no further call here. It must not use them once the destructor has destroyed the
    // geometry.
    setEmitterPointerField(environment, "particlePos", geometry->positions, method);
    setEmitterPointerField(environment, "particleColor", geometry->colors, method);
    setEmitterPointerField(environment, "nParticle", geometry->getSpriteCountPointer(), method);
}

cBase* createPolygonEmitter()
{
    return new (std::nothrow) cPolygonEmitter();
}

cBase* createSkidMarkEmitter()
{
    return new (std::nothrow) cSkidMarkEmitter();
}
