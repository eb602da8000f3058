/*
 * Answers buffer queries for geometries kept in a tBufferSet and computes normals and tangents for
 * single triangles. The buffer and element count queries pass checkBufferRequest first, so a
 * refused pair of type and index yields null or 0 and does not reach the set.
 */
#include "base/resource/geometryhelpers.h"

#include "implementation/kernel/log.h"

namespace {

// The smallest normal float, compared with squares: a component below about 1.08e-19 counts as
// zero.
constexpr float FLT_MIN_SQ = 1.1754944e-38f;

Vector4 sub(const Vector4& a, const Vector4& b)
{
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}

Vector4 cross3(const Vector4& a, const Vector4& b)
{
    return Vector4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

} // namespace

bool checkBufferRequest(const char* method, uint32_t bufferType, uint8_t bufferIdx, uint8_t nProperty)
{
    if (bufferType == IGeometry::UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, method);
        return false;
    }
    if (bufferType > IGeometry::PROPERTY_BUFFER) return false;
    constexpr uint32_t PROPERTY_BUFFER = IGeometry::PROPERTY_BUFFER;
    // Index 0 is accepted for the indices, positions and normals even without properties. A
    // property needs an index below nProperty: with 2 properties, 0 and 1 pass.
    if (!KCHECK(MODULE_BASE, method, bufferIdx < nProperty || (bufferIdx == 0 && bufferType != PROPERTY_BUFFER)))
        return false;
    return true;
}

void* geometryBuffer(tBufferSet& set, const char* method, uint32_t type, uint8_t idx)
{
    if (!checkBufferRequest(method, type, idx, uint8_t(set.nBuffers - 3))) return nullptr;
    // Property 1 lies in slot 4; the other types are their own slot number.
    const uint8_t b = type == IGeometry::PROPERTY_BUFFER ? uint8_t(3 + idx) : uint8_t(type);
    return set.buffers[b];
}

uint8_t geometryElementCount(tBufferSet& set, const char* method, uint32_t type, uint8_t idx)
{
    if (!checkBufferRequest(method, type, idx, uint8_t(set.nBuffers - 3))) return 0;
    if (type == IGeometry::INDEX_BUFFER) return 1;
    if (type != IGeometry::PROPERTY_BUFFER) return 3;
    return set.sizes[3 + idx];
}

uint32_t geometryLength(tBufferSet& set, const char* method, uint32_t type)
{
    if (type == IGeometry::UNSUPPORTED_BUFFER) {
        KASSERT_FAILED(MODULE_BASE, method);
        return 0;
    }
    if (type == IGeometry::INDEX_BUFFER) return set.nIndex;
    return type <= IGeometry::PROPERTY_BUFFER ? set.nVertex : 0;
}

Vector4 computeTriangleNormal(const Vector4& a, const Vector4& b, const Vector4& c)
{
    // The second edge runs from c to a, which sets the side the normal points to: a (0,0,0), b
    // (1,0,0), c (0,1,0) give (0,0,-1).
    Vector4 n = cross3(sub(b, a), sub(a, c));
    if (n.x * n.x < FLT_MIN_SQ) n.x = 0.0f;
    if (n.y * n.y < FLT_MIN_SQ) n.y = 0.0f;
    if (n.z * n.z < FLT_MIN_SQ) n.z = 0.0f;
    // Leaves before the reciprocal square root would be taken of zero.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return Vector4();
    return n * rsqrtApprox(n.x * n.x + n.y * n.y + n.z * n.z);
}

void computeTangent(const Vector4& uv0, Vector4* tangent, const Vector4& uv1, const Vector4& uv2, const Vector4& p0,
                    const Vector4& p1, const Vector4& p2, const Vector4& normal)
{
    const float du1 = uv0.x - uv1.x, dv1 = uv0.y - uv1.y;
    const float du2 = uv0.x - uv2.x, dv2 = uv0.y - uv2.y;
    const Vector4 e1 = sub(p0, p1), e2 = sub(p0, p2);
    const float m = dv2 * du1 - dv1 * du2;
    // Texture coordinates that span no area make m zero; a factor of 1 then avoids the division.
    const float r = m == 0.0f ? 1.0f : 1.0f / m;
    Vector4 t = (e1 * dv2 - e2 * dv1) * r;
    Vector4 b = (e2 * du1 - e1 * du2) * r;
    Vector4 tb = cross3(t, b);
    // The bitangent serves only this test: where t x b points against the normal, the tangent is
    // negated. The result is not normalized.
    const bool flip = tb.x * normal.x + tb.y * normal.y + tb.z * normal.z < 0.0f;
    *tangent = Vector4(flip ? -t.x : t.x, flip ? -t.y : t.y, flip ? -t.z : t.z, 0.0f);
}
