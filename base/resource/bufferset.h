#pragma once
#include <cstdint>

// The separate vertex buffers of a built geometry: buffer 0 is the index list
// (32-bit entries), buffer 1 the positions, 2 the normals and 3 on the
// property buffers. Every buffer is sized exactly to its entries; a buffer
// whose element count is 0 holds nothing. Each buffer also records an
// attribute kind and the value its new entries start with.
struct tBufferSet {
    static constexpr uint8_t MAX_BUFFERS = 255;

    uint32_t nIndex = 0;
    uint32_t nVertex = 0;
    uint8_t nBuffers = 3;
    void** buffers;
    uint8_t* sizes;
    uint8_t* kinds;
    float* unset;

    tBufferSet();
    ~tBufferSet();
    tBufferSet(const tBufferSet&) = delete;
    tBufferSet& operator=(const tBufferSet&) = delete;

    uint32_t* indices() { return static_cast<uint32_t*>(buffers[0]); }
    float* floats(uint8_t buffer) { return static_cast<float*>(buffers[buffer]); }
    // The first buffer of that kind, or nBuffers.
    uint8_t findKind(uint8_t kind) const;
    // A new buffer of nVertex entries, all `fill`; nBuffers when the set is full.
    uint8_t appendBuffer(uint8_t kind, uint8_t elementCount, float fill);
    // Resizes one buffer to `entries`, new entries set to its unset value.
    void resize(uint8_t buffer, uint32_t entries);
    // Every buffer with a non-zero element count to `count` vertices.
    void growVertices(uint32_t count);
    // A copy of the vertex's entry appended in every vertex buffer; its number.
    uint32_t splitVertex(uint32_t vertex);
    // Three new index entries (0); the triangle number.
    uint32_t addTriangle();
    // False, with the assertion logged, when the triangle lies beyond the list.
    bool setCorner(const char* method, uint32_t triangle, uint32_t corner, uint32_t vertex);
    // The texture-coordinate rule shared by the model builders: finds or makes
    // the buffer, splits a vertex whose coordinates are set and differ.
    void addUV(const char* method, uint32_t triangle, uint32_t corner, uint32_t* vertex, uint8_t kind, float u,
               float v);
};
