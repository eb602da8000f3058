/*
 * Lets libvorbisfile read a block of memory as if it were a file. The callbacks share the stream's
 * position: a read copies from there and advances it, a seek moves it and tell reports it.
 */
#include "sound/oggcallbacks.h"

#include <cstdio>
#include <cstring>

#include "implementation/kernel/log.h"

size_t VorbisReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    auto* stream = static_cast<tOggMemoryStream*>(source);
    if (!stream || !buffer || !stream->data || stream->position >= stream->size) return 0;
    // Cannot wrap, as position is below size here. With 10 bytes left, 3 items of 4 bytes give 10
    // bytes and 2 items give 8.
    const size_t left = stream->size - stream->position;
    // size x count may overflow on a hostile request: compare by division.
    size_t n = (size != 0 && count > left / size) ? left : size * count;
    if (n > left) n = left;
    std::memcpy(buffer, stream->data + stream->position, n);
    stream->position += uint32_t(n);
    return n;
}

int VorbisSeekCallback(void* source, int64_t offset, int origin)
{
    auto* stream = static_cast<tOggMemoryStream*>(source);
    if (!KCHECK(MODULE_SOUND, "VorbisSeekCallback", stream != NULL)) return 0;
    const int64_t size = stream->size;
    int64_t target = 0;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = int64_t(stream->position) + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        KLOG_ERR(MODULE_SOUND, "VorbisSeekCallback", "Unknown seek command in VorbisSeek!");
        return 0;
    }
    // A target outside the data is clamped, not refused: with size 100, SEEK_END with offset 20
    // lands on 100 and with -150 on 0.
    if (target > size) target = size;
    if (target < 0) target = 0;
    stream->position = uint32_t(target);
    return 0;
}

int VorbisCloseCallback(void* source)
{
    (void)source;
    return 1;
}

long VorbisTellCallback(void* source)
{
    auto* stream = static_cast<tOggMemoryStream*>(source);
    return stream ? long(stream->position) : 0;
}
