/*
 * Builds a cursor from a transform and a 40 by 40 square, and lets the transform write its world
 * matrix straight into the cursor's own array. The square belongs to the cursor until
 * setGeometry() replaces it with one the caller keeps. Without a transform the cursor still
 * exists, with an identity matrix and with position and scale calls that do nothing.
 */
#include "base/resource/cursor.h"

#include <cstddef>

#include "base/resource/geometry.h"
#include "base/resource/renderbinding.h"
#include "implementation/base/itransform.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

cGeometry* buildSquare()
{
    auto* square = new cGeometry();
    const float corners[4][2] = {{0, 0}, {40, 0}, {0, 40}, {40, 40}};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t v = square->addVertex(Vector4(corners[i][0], corners[i][1], 0.0f, 0.0f));
        square->addVertexProperty(v, 3, 2, uvs[i]);
    }
    square->addTriangle(0, 1, 2);
    square->addTriangle(2, 1, 3);
    square->setStateFlags(RESOURCE_LOADED);
    return square;
}

} // namespace

cCursor::cCursor() : transform(createKernelObject<ITransform>(ClassID::TRANSFORM)), geometry(buildSquare())
{
    classId = ClassID::CURSOR;
    if (!KCHECK(MODULE_BASE, "cCursor::cCursor", transform != NULL)) return;
    transform->setPosition(Vector4(0.5f, 0.5f, 0.5f, 1.0f));
    transform->registerUpdatePointer(worldMatrix, UPDATE_WORLD_MATRIX_FLOATS);
}

cCursor::~cCursor()
{
    // A geometry supplied by the caller is unbound here too, but not deleted.
    if (geometry)
        if (IRenderResources* render = renderResources()) render->unbindGeometry(geometry);
    if (ownsGeometry) delete geometry;
    if (transform) {
        // The transform holds the address of worldMatrix, so it is withdrawn before the array goes
        // away.
        transform->unRegisterUpdatePointer(worldMatrix);
        releaseKernelObject(transform);
    }
}

void cCursor::setPosition(const Vector4& position)
{
    if (transform) transform->setPosition(position);
}

void cCursor::setScale(float scale)
{
    if (!transform) return;
    // The matrix comes from the factor alone: calling with 2 and then 3 passes on 3, not 6, and
    // carries over no earlier rotation.
    Matrix3 m;
    m.col[0] = Vector3(scale, 0, 0);
    m.col[1] = Vector3(0, scale, 0);
    m.col[2] = Vector3(0, 0, scale);
    transform->setRotation(m);
}

void cCursor::setGeometry(IGeometry* newGeometry)
{
    if (ownsGeometry && geometry) {
        if (IRenderResources* render = renderResources()) render->unbindGeometry(geometry);
        delete geometry;
    }
    geometry = newGeometry;
    ownsGeometry = false;
}

cBase* createCursor()
{
    return new cCursor();
}
