#pragma once
#include <cstdint>

#include "implementation/base/iresource.h"
#include "implementation/kernel/base.h"
#include "platform/math/vectormath.h"

// Triangles as separate CPU buffers that the renderer interleaves when binding.
class IGeometry : public cBase, public IResource {
public:
    enum : uint32_t { INDEX_BUFFER = 0, POSITION_BUFFER = 1, NORMAL_BUFFER = 2, PROPERTY_BUFFER = 3 };
    // The type value every geometry refuses as unsupported.
    static constexpr uint32_t UNSUPPORTED_BUFFER = 4;
    enum : uint32_t { KIND_STATIC = 0, KIND_DYNAMIC = 1, KIND_INTERLEAVED = 2 };

    IGeometry() { classId = ClassID::GEOMETRY; }
    void print() override {}
    virtual void preload() = 0;
    virtual uint8_t getNProperty() = 0;
    virtual uint8_t getBufferElementCount(uint32_t bufferType, uint8_t bufferIdx) = 0;
    virtual uint32_t getBufferLength(uint32_t bufferType) = 0;
    virtual void* getBuffer(uint32_t bufferType, uint8_t bufferIdx) = 0;
    virtual uint32_t getBufferKind() = 0;
    virtual uint32_t getStartIndex() = 0;
    virtual uint32_t getMinVertexIndex() = 0;
    virtual void getMinMax(Vector4* min, Vector4* max) = 0;
    // rotation: three rows of the world rotation.
    virtual void getShadowMinMax(Vector4* min, Vector4* max, const Vector4& lightDirection, const Vector4* rotation,
                                 const Vector4& translation, float groundHeight) = 0;
};

// Flat quads of a set width along line segments.
class ILineGeometry : public IGeometry {
public:
    ILineGeometry() { classId = ClassID::LINE_GEOMETRY; }
    virtual void clear() = 0;
    virtual void addLine(const Vector4& from, const Vector4& to) = 0;
    virtual void lineTo(const Vector4& point) = 0;
    virtual void setLineWidth(float width) = 0;
    virtual void setLineNormal(const Vector4& normal) = 0;
};
