/*
 * Keeps one set of projection parameters and writes the resulting matrix, or its inverse, into
 * float arrays registered by others. Each setter stores its values and mode and then rewrites the
 * registered targets, which differ in kind and aspect ratio. Targets are borrowed pointers and
 * have to be unregistered before their memory goes away.
 */
#include "base/scene/projection.h"

#include <cstddef>
#include <cmath>

#include "implementation/kernel/log.h"

cProjection::cProjection()
{
    classId = ClassID::PROJECTION;
}

void cProjection::setOrthographic(float width, float height, float depth)
{
    values[0] = width;
    values[1] = height;
    values[2] = depth;
    mode = ORTHOGRAPHIC;
    updateAll();
}

void cProjection::setPerspective(float fieldOfView, float depthA, float depthB)
{
    // Both modes share these three slots and buildMatrix reads them according to mode, so values
    // and mode must both be in place before updateAll.
    values[0] = fieldOfView;
    values[1] = depthA;
    values[2] = depthB;
    mode = PERSPECTIVE;
    updateAll();
}

void cProjection::registerUpdatePointer(int32_t kind, float* target, float aspectRatio)
{
    if (!KCHECK(MODULE_BASE, "cProjection::registerUpdatePointer", target != NULL)) return;
    // Nothing is written to the target yet; it gets its first matrix when a setter next runs.
    if (!records.append(tRecord{kind, aspectRatio, target}))
        KLOG_ERR(MODULE_BASE, "cProjection::registerUpdatePointer", "out of memory");
}

void cProjection::unregisterUpdatePointer(float* target)
{
    uint32_t nUpdatePointers = records.count;
    uint32_t i = 0;
    while (i < nUpdatePointers && records[i].target != target) ++i;
    if (!KCHECK(MODULE_BASE, "cProjection::unregisterUpdatePointer", i != nUpdatePointers)) return;
    records.eraseKeepingOrder(i);
}

Matrix4 cProjection::buildMatrix(float aspectRatio) const
{
    Matrix4 m(Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0));
    if (mode == ORTHOGRAPHIC) {
        // A width of 20 maps x 10 to 1; the aspect ratio plays no part in this mode.
        m.col[0].x = 2.0f / values[0];
        m.col[1].y = 2.0f / values[1];
        m.col[2].z = 1.0f / values[2];
        m.col[3].w = 1.0f;
    } else if (mode == PERSPECTIVE) {
        float a = values[1], b = values[2];
        float e = 1.0f / std::tan(values[0] * 0.5f);
        m.col[0].x = e / aspectRatio;
        m.col[1].y = e;
        // With far 100 and near 1 the two terms are 100/99 and -100/99: z 1 gives 0, and z 100
        // gives 100, which the division by w 100 turns into 1.
        m.col[2].z = a / (a - b);
        m.col[2].w = 1.0f;
        m.col[3].z = -(a * b) / (a - b);
    } else {
        m = Matrix4::identity();
    }
    return m;
}

void cProjection::updateUpdatePointer(const tRecord& record)
{
    switch (record.kind) {
    case 0:
    case 2:
        storeMatrix4(buildMatrix(record.aspectRatio), record.target);
        break;
    case 1:
    case 3:
        storeMatrix4(inverse(buildMatrix(record.aspectRatio)), record.target);
        break;
    case 4:
        KASSERT_FAILED(MODULE_BASE, "cProjection::updateUpdatePointer");
        break;
    default:
        break;
    }
}

void cProjection::updateAll()
{
    for (uint32_t i = 0; i < records.count; ++i) updateUpdatePointer(records[i]);
}

cBase* createProjection()
{
    return new cProjection();
}
