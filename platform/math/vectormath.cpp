/*
 * Implements the vector, quaternion and matrix operations, doing simple arithmetic by component
 * and handing matrix products, inverses, transposes and quaternion conversion to GLM. The helpers
 * in the unnamed namespace copy values into GLM types and back, so callers see only the engine's
 * own aligned types. Both sides store matrices column by column and multiply column vectors, so no
 * transpose is needed on the way. The functions share no state.
 */
#include "platform/math/vectormath.h"

#include <cmath>
#include <cstring>
#include <immintrin.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {

glm::mat4 toGlm(const Matrix4& m)
{
    // Four 16-byte columns lie back to back, so the 16 floats already have GLM's order: col[3]
    // starts at float 12 in both.
    return glm::make_mat4(m.data());
}

Matrix4 fromGlm(const glm::mat4& g)
{
    Matrix4 m;
    std::memcpy(m.data(), glm::value_ptr(g), sizeof(float) * 16);
    return m;
}

glm::mat3 toGlm(const Matrix3& m)
{
    glm::mat3 g;
    // Copied by element, not as a block: each Matrix3 column carries a padding float, 48 bytes in
    // all, while glm::mat3 packs nine floats.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) g[c][r] = m.col[c][r];
    return g;
}

Matrix3 fromGlm(const glm::mat3& g)
{
    Matrix3 m;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m.col[c][r] = g[c][r];
    return m;
}

glm::vec4 toGlm(const Vector4& v) { return glm::vec4(v.x, v.y, v.z, v.w); }
Vector4 fromGlm(const glm::vec4& v) { return Vector4(v.x, v.y, v.z, v.w); }

} // namespace

// The axis is used as given, so its length must already be 1 for the result to be a unit
// quaternion. A quarter turn about z gives roughly (0, 0, 0.707, 0.707).
Quat Quat::rotation(float radians, const Vector3& unitAxis)
{
    float s = std::sin(radians * 0.5f);
    return Quat(unitAxis.x * s, unitAxis.y * s, unitAxis.z * s, std::cos(radians * 0.5f));
}

// GLM's constructor takes w first, whereas Quat stores it last. The conversion assumes a unit
// quaternion; another length does not give a pure rotation.
Matrix3::Matrix3(const Quat& q)
{
    *this = fromGlm(glm::mat3_cast(glm::quat(q.w, q.x, q.y, q.z)));
}

Matrix3 Matrix3::identity()
{
    return Matrix3(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1));
}

Matrix3 Matrix3::rotationX(float a)
{
    float s = std::sin(a), c = std::cos(a);
    return Matrix3(Vector3(1, 0, 0), Vector3(0, c, s), Vector3(0, -s, c));
}

Matrix3 Matrix3::rotationY(float a)
{
    float s = std::sin(a), c = std::cos(a);
    return Matrix3(Vector3(c, 0, -s), Vector3(0, 1, 0), Vector3(s, 0, c));
}

// The arguments are columns, the images of the x, y and z axes. With a quarter turn, c is 0 and s
// is 1, so x maps to (0, 1, 0).
Matrix3 Matrix3::rotationZ(float a)
{
    float s = std::sin(a), c = std::cos(a);
    return Matrix3(Vector3(c, s, 0), Vector3(-s, c, 0), Vector3(0, 0, 1));
}

Matrix3 Matrix3::rotationZYX(const Vector3& r)
{
    return rotationZ(r.z) * rotationY(r.y) * rotationX(r.x);
}

Matrix4 Matrix4::identity()
{
    return Matrix4(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
}

Matrix4 Matrix4::translation(const Vector3& t)
{
    Matrix4 m = identity();
    m.col[3] = Vector4(t, 1.0f);
    return m;
}

Matrix4 Matrix4::fromRotation(const Matrix3& r, const Vector3& t)
{
    // A w of 0 keeps the axes free of translation; the w of 1 makes the last column a point.
    return Matrix4(Vector4(r.col[0], 0), Vector4(r.col[1], 0), Vector4(r.col[2], 0), Vector4(t, 1));
}

// Drops the translation and the bottom row; any scale in the columns stays.
Matrix3 Matrix4::getUpper3x3() const
{
    return Matrix3(col[0].getXYZ(), col[1].getXYZ(), col[2].getXYZ());
}

Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3 operator*(const Vector3& a, float s) { return Vector3(a.x * s, a.y * s, a.z * s); }
Vector4 operator+(const Vector4& a, const Vector4& b) { return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
Vector4 operator-(const Vector4& a, const Vector4& b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
Vector4 operator*(const Vector4& a, float s) { return Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }

Matrix4 operator*(const Matrix4& a, const Matrix4& b) { return fromGlm(toGlm(a) * toGlm(b)); }
Vector4 operator*(const Matrix4& m, const Vector4& v) { return fromGlm(toGlm(m) * toGlm(v)); }
Matrix3 operator*(const Matrix3& a, const Matrix3& b) { return fromGlm(toGlm(a) * toGlm(b)); }

Vector3 operator*(const Matrix3& m, const Vector3& v)
{
    glm::vec3 r = toGlm(m) * glm::vec3(v.x, v.y, v.z);
    return Vector3(r.x, r.y, r.z);
}

float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Vector3 cross(const Vector3& a, const Vector3& b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float length(const Vector3& v) { return std::sqrt(dot(v, v)); }
float length(const Vector4& v) { return std::sqrt(dot(v, v)); }
float length(const Quat& q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }

Matrix4 inverse(const Matrix4& m) { return fromGlm(glm::inverse(toGlm(m))); }
Matrix4 transpose(const Matrix4& m) { return fromGlm(glm::transpose(toGlm(m))); }

float rsqrtApprox(float x)
{
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}

// A zero vector yields NaN components, because the estimate for 0 is infinity and 0 times infinity
// is NaN.
Vector3 normalizeApprox(const Vector3& v)
{
    return v * rsqrtApprox(dot(v, v));
}

Vector4 sin4(const Vector4& r) { return fromGlm(glm::sin(toGlm(r))); }
Vector4 cos4(const Vector4& r) { return fromGlm(glm::cos(toGlm(r))); }

// Either output may be null, and its half of the work is then skipped.
void sincos4(const Vector4& r, Vector4* sines, Vector4* cosines)
{
    if (sines) *sines = sin4(r);
    if (cosines) *cosines = cos4(r);
}

Matrix4 loadMatrix4(const float* values)
{
    Matrix4 m;
    // Copying bytes avoids viewing the source as a Matrix4, which would require 16-byte alignment.
    std::memcpy(m.data(), values, sizeof(float) * 16);
    return m;
}

void storeMatrix4(const Matrix4& m, float* values)
{
    std::memcpy(values, m.data(), sizeof(float) * 16);
}

// Both parts keep the sign of x: -2.75 returns -0.75 and stores -2. The pointer must be valid.
float splitFloat(float x, float* integral)
{
    return std::modf(x, integral);
}
