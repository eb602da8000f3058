#pragma once
#include <cstddef>
#include <cstdint>

// A whole ".ogg" file held in memory, read by libvorbisfile through the
// callbacks below. The memory belongs to whoever filled the stream.
struct tOggMemoryStream {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t position = 0;
};

// The four memory callbacks of the decoder, `source` being a tOggMemoryStream.
// Read answers bytes (not items); seek always answers 0 and keeps the position
// inside [0, size]; close does nothing and answers 1; tell answers the position.
size_t VorbisReadCallback(void* buffer, size_t size, size_t count, void* source);
int VorbisSeekCallback(void* source, int64_t offset, int origin);
int VorbisCloseCallback(void* source);
long VorbisTellCallback(void* source);
