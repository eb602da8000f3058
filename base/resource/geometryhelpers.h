#pragma once
#include <cstdint>

#include "base/resource/bufferset.h"
#include "implementation/base/igeometry.h"

// The shared answers of the geometries for a buffer type and index: false
// (with the matching log line) when the pair names no buffer.
bool checkBufferRequest(const char* method, uint32_t bufferType, uint8_t bufferIdx, uint8_t nProperty);

// The answers of a geometry built in a buffer set, for every buffer type.
void* geometryBuffer(tBufferSet& set, const char* method, uint32_t type, uint8_t idx);
uint8_t geometryElementCount(tBufferSet& set, const char* method, uint32_t type, uint8_t idx);
uint32_t geometryLength(tBufferSet& set, const char* method, uint32_t type);

// Approximately unit length (reciprocal square-root estimate); zero for a degenerate triangle.
Vector4 computeTriangleNormal(const Vector4& a, const Vector4& b, const Vector4& c);

void computeTangent(const Vector4& uv0, Vector4* tangent, const Vector4& uv1, const Vector4& uv2, const Vector4& p0,
                    const Vector4& p1, const Vector4& p2, const Vector4& normal);
