#pragma once
#include <cstdint>

// The engine's vector and matrix types. Their layout is part of the contract:
// vectors are 16 bytes and 16-byte aligned, a Matrix3 is three such columns,
// a Matrix4 four with the translation in floats 12-14, and A * B applies B
// first. Projections follow the left-handed convention with clip depth 0..1.

struct alignas(16) Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float pad = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
};

struct alignas(16) Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    Vector4() = default;
    Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    float& operator[](int i) { return (&x)[i]; }
    float operator[](int i) const { return (&x)[i]; }
    Vector3 getXYZ() const { return Vector3(x, y, z); }
};

struct alignas(16) Quat {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    Quat() = default;
    Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static Quat identity() { return Quat(); }
    static Quat rotation(float radians, const Vector3& unitAxis);
};

struct alignas(16) Matrix3 {
    Vector3 col[3];

    Matrix3() = default;
    Matrix3(const Vector3& c0, const Vector3& c1, const Vector3& c2) : col{c0, c1, c2} {}
    explicit Matrix3(const Quat& q);
    static Matrix3 identity();
    static Matrix3 rotationX(float radians);
    static Matrix3 rotationY(float radians);
    static Matrix3 rotationZ(float radians);
    // Rz * Ry * Rx: x is applied first, then y, then z.
    static Matrix3 rotationZYX(const Vector3& radians);
};

struct alignas(16) Matrix4 {
    Vector4 col[4];

    Matrix4() = default;
    Matrix4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3) : col{c0, c1, c2, c3} {}
    static Matrix4 identity();
    static Matrix4 translation(const Vector3& t);
    static Matrix4 fromRotation(const Matrix3& r, const Vector3& t);

    Vector4 getTranslation() const { return col[3]; }
    Matrix3 getUpper3x3() const;
    float* data() { return &col[0].x; }
    const float* data() const { return &col[0].x; }
};

static_assert(sizeof(Vector3) == 16 && alignof(Vector3) == 16);
static_assert(sizeof(Vector4) == 16 && alignof(Vector4) == 16);
static_assert(sizeof(Quat) == 16);
static_assert(sizeof(Matrix3) == 48);
static_assert(sizeof(Matrix4) == 64 && alignof(Matrix4) == 16);

Vector3 operator+(const Vector3& a, const Vector3& b);
Vector3 operator-(const Vector3& a, const Vector3& b);
Vector3 operator*(const Vector3& a, float s);
Vector4 operator+(const Vector4& a, const Vector4& b);
Vector4 operator-(const Vector4& a, const Vector4& b);
Vector4 operator*(const Vector4& a, float s);

Matrix4 operator*(const Matrix4& a, const Matrix4& b);
Vector4 operator*(const Matrix4& m, const Vector4& v);
Matrix3 operator*(const Matrix3& a, const Matrix3& b);
Vector3 operator*(const Matrix3& m, const Vector3& v);

float dot(const Vector3& a, const Vector3& b);
float dot(const Vector4& a, const Vector4& b);
Vector3 cross(const Vector3& a, const Vector3& b);
float length(const Vector3& v);
float length(const Vector4& v);
float length(const Quat& q);

// The general 4x4 inverse; a singular matrix gives an undefined result.
Matrix4 inverse(const Matrix4& m);
Matrix4 transpose(const Matrix4& m);

// The hardware estimate of 1 / sqrt(x), without a refinement step (about
// 12 bits of precision); used where the engine normalises with it.
float rsqrtApprox(float x);
Vector3 normalizeApprox(const Vector3& v);

// Four lanes at once.
Vector4 sin4(const Vector4& radians);
Vector4 cos4(const Vector4& radians);
void sincos4(const Vector4& radians, Vector4* sines, Vector4* cosines);

// A Matrix4 from 16 consecutive floats, column after column, that need not be aligned.
Matrix4 loadMatrix4(const float* values);
void storeMatrix4(const Matrix4& m, float* values);

// The fractional part of x; the integral part goes to *integral (as modf).
float splitFloat(float x, float* integral);
