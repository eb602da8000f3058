/*
 * Moves bytes between the SDK's stream interface and either memory or a file. Typed reads and
 * stores end in readBuffer and storeBuffer, so the handling of growth and short data sits there.
 */
#include "physics/physx/nxstreams.h"

#include <cstdlib>
#include <cstring>

#include "implementation/kernel/log.h"

cMemoryWriteBuffer::~cMemoryWriteBuffer()
{
    std::free(data);
}

NxStream& cMemoryWriteBuffer::storeBuffer(const void* buffer, NxU32 size)
{
    if (size == 0) return *this;
    // Subtracting avoids a sum that wraps, and counting the 4096 keeps `grown` below within 32
    // bits.
    if (size > UINT32_MAX - 4096 - currentSize) {
        KLOG_ERR(MODULE_PHYSICS, "cMemoryWriteBuffer::storeBuffer", "stream would exceed 4 GB");
        return *this;
    }
    if (maxSize < currentSize + size) {
        // Room for this store and 4 KB more, so small stores rarely copy.
        NxU32 grown = currentSize + size + 4096;
        auto* block = static_cast<NxU8*>(std::malloc(grown));
        if (!block) {
            KLOG_ERR(MODULE_PHYSICS, "cMemoryWriteBuffer::storeBuffer", "out of memory for %u bytes", unsigned(grown));
            return *this;
        }
        // The old block is freed only after the copy, so a failed allocation leaves the earlier
        // contents intact.
        if (data) std::memcpy(block, data, currentSize);
        std::free(data);
        data = block;
        maxSize = grown;
    }
    std::memcpy(data + currentSize, buffer, size);
    currentSize += size;
    return *this;
}

void cMemoryReadBuffer::readBuffer(void* dest, NxU32 size) const
{
    size_t left = size_t(end - buffer);
    size_t n = size <= left ? size : left;
    if (n) std::memcpy(dest, buffer, n);
    // A 4-byte read with 2 bytes left copies 2, zeroes 2 and sets the overrun mark.
    if (n < size) {
        std::memset(static_cast<NxU8*>(dest) + n, 0, size - n);
        overrun = true;
    }
    buffer += n;
}

cFileStream::cFileStream(const char* fileName, bool load)
{
    // A null name or failed open leaves `file` null; reads then give zeros and stores do nothing.
    if (fileName) file = std::fopen(fileName, load ? "rb" : "wb");
}

cFileStream::~cFileStream()
{
    if (file) std::fclose(file);
}

void cFileStream::readBuffer(void* buffer, NxU32 size) const
{
    size_t n = file ? std::fread(buffer, 1, size, file) : 0;
    if (n < size) std::memset(static_cast<NxU8*>(buffer) + n, 0, size - n);
}

NxStream& cFileStream::storeBuffer(const void* buffer, NxU32 size)
{
    if (file) std::fwrite(buffer, 1, size, file);
    return *this;
}
