/*
 * Carries out transfers for a stream that is either its own file or a window in an archive's
 * shared file, chosen by isMember in nearly every method. An own file relies on the C library's
 * position and end flag. A member works from memberPosition and size instead, because other
 * members move the shared stream between its calls.
 */
#include "kernel/pc/filestream.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/log.h"
#include "kernel/blob.h"
#include "platform/os/files.h"

bool tFileStream::openOwn(const char* path, const char* mode)
{
    f = platform::openFile(path, mode);
    if (!f) return false;
    int64_t length = platform::streamFileSize(f);
    // An empty file and a length that could not be found (negative) both give size 0.
    size = length > 0 ? uint32_t(length) : 0;
    return true;
}

void tFileStream::attachMember(cBlob* owner, std::FILE* shared, int64_t offset, uint32_t memberSize)
{
    archive = owner;
    f = shared;
    memberOffset = offset;
    size = memberSize;
    memberPosition = 0;
}

// memberOffset stays set, so the object still counts as a member: later reads return 0 for want of
// a stream, and close never reaches fclose.
void tFileStream::detach()
{
    f = nullptr;
    archive = nullptr;
}

uint32_t tFileStream::read(void* buffer, uint32_t bytes)
{
    return readElements(buffer, 1, bytes);
}

uint32_t tFileStream::write(const void* buffer, uint32_t bytes)
{
    return writeElements(buffer, 1, bytes);
}

uint32_t tFileStream::readElements(void* buffer, uint32_t elementSize, uint32_t count)
{
    if (!f || !buffer || elementSize == 0 || count == 0) return 0;
    if (!isMember()) return uint32_t(std::fread(buffer, elementSize, count, f));
    int64_t remaining = int64_t(size) - memberPosition;
    if (remaining <= 0) return 0;
    // Cuts the request to whole elements inside the member: with 10 bytes left, 3 elements of 4
    // bytes become 2, and the last 2 bytes stay unread. The product is taken in 64 bits so that it
    // cannot overflow.
    if (uint64_t(count) * elementSize > uint64_t(remaining)) count = uint32_t(uint64_t(remaining) / elementSize);
    if (count == 0) return 0;
    if (std::fseek(f, long(memberOffset + memberPosition), SEEK_SET) != 0) return 0;
    size_t got = std::fread(buffer, elementSize, count, f);
    memberPosition += int64_t(got) * elementSize;
    return uint32_t(got);
}

uint32_t tFileStream::writeElements(const void* buffer, uint32_t elementSize, uint32_t count)
{
    // Archive members are opened for reading only.
    if (!f || !buffer || isMember() || elementSize == 0) return 0;
    return uint32_t(std::fwrite(buffer, elementSize, count, f));
}

char* tFileStream::getLine(char* buffer, uint32_t bufferSize)
{
    // A line needs room for at least one character and the terminating zero.
    if (!f || bufferSize < 2) return nullptr;
    if (!isMember()) return std::fgets(buffer, int(bufferSize), f);
    // A member's line stops at the member's end as any other read does.
    uint32_t n = 0;
    while (n + 1 < bufferSize) {
        char c;
        if (read(&c, 1) != 1) break;
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return n ? buffer : nullptr;
}

bool tFileStream::isEof()
{
    // A member is at its end as soon as its last byte is read; an own file reports it only after a
    // read has tried to go further.
    if (isMember()) return memberPosition >= int64_t(size);
    return !f || std::feof(f) != 0;
}

int64_t tFileStream::tell()
{
    if (isMember()) return memberPosition;
    return f ? int64_t(std::ftell(f)) : -1;
}

int32_t tFileStream::seek(int32_t origin, int64_t offset)
{
    if (!f) return -1;
    if (!isMember()) {
        int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
        return std::fseek(f, long(offset), whence);
    }
    // A target past the end is accepted, and reads there return 0. With size 100, origin 2 and
    // offset -10 lead to 90.
    int64_t target = origin == 0 ? offset : origin == 1 ? memberPosition + offset : int64_t(size) + offset;
    if (target < 0) return -1;
    memberPosition = target;
    return 0;
}

void tFileStream::flush()
{
    if (f && !isMember()) std::fflush(f);
}

void tFileStream::close()
{
    // The archive is told before detach clears the pointer to it. The shared stream is not closed
    // here, since other members may be using it.
    if (isMember()) {
        if (archive) archive->forgetMember(this);
        detach();
        return;
    }
    if (f) std::fclose(f);
    f = nullptr;
}

void tFileStream::release(const char* method)
{
    // A member still open at destruction is no fault, so it skips the assertion below.
    if (isMember()) {
        close();
        return;
    }
    // Deleting an open file is a caller's fault; the stream is closed anyway
    // so that neither the handle nor buffered bytes are lost.
    KASSERT(MODULE_KERNEL, method, f == NULL);
    close();
}
