/*
 * Reads and builds archives made of a header, a directory, the member data and a closing magic
 * number. Loading checks the directory against the file size and keeps the file open, and a lookup
 * then hands out that shared file with an absolute offset and a size. Building appends each added
 * file to a temporary staging file, and saving writes header and directory first and copies the
 * staged bytes behind them. Directory offsets count from the start of the data, so they hold in
 * both files.
 */
#include "kernel/blob.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/replacefile.h"
#include "kernel/pc/filestream.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/bytecodec.h"
#include "platform/os/files.h"

namespace {

constexpr int32_t fourCC(const char (&text)[5])
{
    // The first character goes into the lowest byte, so a little-endian write puts the letters in
    // the file in reading order: "LBRK" gives 0x4B52424C and is stored as L, B, R, K.
    return int32_t(uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
                   uint32_t(uint8_t(text[3])) << 24);
}
constexpr int32_t HEAD_MAGIC = fourCC("LBRK");
constexpr int32_t TAIL_MAGIC = fourCC("KRBL");
constexpr uint32_t HEADER_BYTES = 16;
constexpr uint32_t TRAILER_BYTES = 4;
constexpr uint32_t ENTRY_FIXED_BYTES = 16;
constexpr uint32_t DEFAULT_COPY_CAPACITY = 10485760;

cWin32FileManager* fileManager()
{
    return kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
}

bool putInt32(std::FILE* out, int32_t value)
{
    uint8_t bytes[4];
    storeLE32(bytes, uint32_t(value));
    return std::fwrite(bytes, 1, 4, out) == 4;
}

} // namespace

cBlob::cBlob()
{
    classId = ClassIDs::BLOB;
}

// Members are detached first because they share the stream that is closed next. A staging file
// still open here was never saved and is deleted from disk.
cBlob::~cBlob()
{
    for (uint32_t i = 0; i < members.count; ++i) members[i]->detach();
    members.clear();
    clearDirectory();
    if (file) {
        if (cWin32FileManager* manager = fileManager()) {
            manager->closeFile(file);
        } else {
            file->close();
            delete file;
        }
        file = nullptr;
    }
    if (staging) {
        std::fclose(staging);
        platform::removeFile(stagingPath.c_str());
    }
    delete[] copyBuffer;
}

void cBlob::clearDirectory()
{
    for (uint32_t i = 0; i < entries.count; ++i) delete[] entries[i].name;
    entries.clear();
}

void cBlob::addMember(tFileStream* member)
{
    // A null or already listed member is ignored, so the destructor detaches each one once.
    if (member && members.find(member) < 0) members.append(member);
}

void cBlob::forgetMember(tFileStream* member)
{
    members.removeSwappingLast(member);
}

// Drops the entries read so far and lets go of the file. The constant false lets load refuse and
// return in one statement.
bool cBlob::refuse(const char* filename, const char* why)
{
    KLOG_ERR(MODULE_KERNEL, "cBlob::load", "Not a valid archive: %s (%s)", filename, why);
    clearDirectory();
    if (file) {
        if (cWin32FileManager* manager = fileManager()) manager->closeFile(file);
        file = nullptr;
    }
    return false;
}

bool cBlob::load(const char* filename)
{
    if (!filename) return false;
    cWin32FileManager* manager = fileManager();
    if (!manager) return false;
    file = manager->openBinaryFile(filename, FILE_READ);
    if (!file) return false;

    // Every count and length is checked against what the file can hold, so a
    // damaged or foreign file is refused before anything is read out of it.
    const uint64_t fileSize = file->getSize();
    if (fileSize < HEADER_BYTES + TRAILER_BYTES) return refuse(filename, "truncated header");
    int32_t count = 0;
    if (file->readInt32(&magic) != 1 || file->readInt32(&version) != 1 || file->readInt32(&buildVersion) != 1 ||
        file->readInt32(&count) != 1)
        return refuse(filename, "truncated header");
    if (magic != HEAD_MAGIC) return refuse(filename, "bad magic");
    // Directory and data must end where the trailer begins. In a 100-byte file that is offset 96,
    // which leaves 80 bytes after the header, so a count of 6 entries at 16 bytes each is refused.
    const uint64_t directoryEnd = fileSize - TRAILER_BYTES;
    if (count < 0 || uint64_t(count) * ENTRY_FIXED_BYTES > directoryEnd - HEADER_BYTES)
        return refuse(filename, "entry count past the end");

    for (int32_t i = 0; i < count; ++i) {
        int32_t fields[4];
        if (file->readInt32Array(fields, 4) != 4) return refuse(filename, "truncated directory");
        // The name length is checked before memory is reserved for it, and the sum is taken in 64
        // bits so that it cannot wrap.
        const uint64_t here = uint64_t(file->tell());
        if (fields[3] < 0 || here + uint64_t(fields[3]) > directoryEnd) return refuse(filename, "name without its end");
        char* name = nullptr;
        if (fields[3] > 0) {
            name = new char[size_t(fields[3]) + 1];
            if (file->readCharArray(name, uint32_t(fields[3])) != uint32_t(fields[3])) {
                delete[] name;
                return refuse(filename, "name without its end");
            }
            name[fields[3]] = 0;
        }
        tEntry entry{uint32_t(fields[0]), uint32_t(fields[1]), uint32_t(fields[2]), name};
        // Until the append succeeds the entry list does not own the name, so a failure has to free
        // it here.
        if (!entries.append(entry)) {
            delete[] name;
            return refuse(filename, "directory too large");
        }
    }
    // The data begins right after the last name. The checks above keep this position at or before
    // directoryEnd, so the subtraction cannot go below zero.
    dataStart = file->tell();
    const uint64_t dataLength = directoryEnd - uint64_t(dataStart);
    for (uint32_t i = 0; i < entries.count; ++i)
        if (uint64_t(entries[i].offset) + entries[i].size > dataLength) return refuse(filename, "member past the end");

    int32_t tail = 0;
    if (file->seek(0, int64_t(directoryEnd)) != 0 || file->readInt32(&tail) != 1 || tail != TAIL_MAGIC)
        return refuse(filename, "missing trailing magic");
    return true;
}

IBinaryFile* cBlob::find(const char* name, int64_t* offset, uint32_t* size)
{
    if (!name || !file) return nullptr;
    char lookup[MAX_LOOKUP];
    size_t length = std::strlen(name);
    bool slash = name[0] == '/';
    // Room is needed for the terminator and for a slash that has to be added: 510 characters
    // without a leading slash still fit the 512 bytes, 511 do not.
    if (length + (slash ? 0 : 1) >= MAX_LOOKUP) {
        KLOG_WRN(MODULE_KERNEL, "cBlob::find", "Name too long for a lookup: %zu characters", length);
        return nullptr;
    }
    size_t at = 0;
    if (!slash) lookup[at++] = '/';
    // The copy includes the terminator, where the loop below stops. That loop closes up a doubled
    // slash: "/a//b" becomes "/a/b" by moving the tail and its terminator one place to the left.
    std::memcpy(lookup + at, name, length + 1);
    for (size_t i = 0; lookup[i]; ++i)
        if (lookup[i] == '/' && lookup[i + 1] == '/') std::memmove(lookup + i, lookup + i + 1, std::strlen(lookup + i));

    for (uint32_t i = 0; i < entries.count; ++i) {
        if (!entries[i].name || std::strcmp(entries[i].name, lookup) != 0) continue;
        if (offset) *offset = dataStart + int64_t(entries[i].offset);
        if (size) *size = entries[i].size;
        return file;
    }
    return nullptr;
}

bool cBlob::addFile(const char* name, IBinaryFile* source)
{
    if (!KCHECK(MODULE_KERNEL, "cBlob::addFile", source != NULL)) return false;
    if (!staging) {
        // A private staging file, so two builders never share one.
        staging = platform::createPrivateTempFile("", "tmp.blob", stagingPath);
        if (!staging) {
            KLOG_ERR(MODULE_KERNEL, "cBlob::addFile", "Failed to create the staging file");
            return false;
        }
    }
    uint32_t size = source->getSize();
    // The buffer only grows, so it ends up as large as the largest file added; saveToFile copies
    // through the same buffer.
    if (size > copyCapacity) {
        delete[] copyBuffer;
        copyBuffer = new uint8_t[size];
        copyCapacity = size;
    }
    if (size && source->read(copyBuffer, size) != size) {
        KLOG_ERR(MODULE_KERNEL, "cBlob::addFile", "Short read of %s", name ? name : "(null)");
        return false;
    }
    // The entry's offset is the stream position before the write. Flushing at once brings a write
    // error out here, before the entry is recorded.
    long position = std::ftell(staging);
    if (position < 0 || (size && std::fwrite(copyBuffer, 1, size, staging) != size) || std::fflush(staging) != 0) {
        KLOG_ERR(MODULE_KERNEL, "cBlob::addFile", "Failed to stage %s", name ? name : "(null)");
        return false;
    }
    size_t nameLength = name ? std::strlen(name) : 0;
    char* copy = nullptr;
    if (name) {
        copy = new char[nameLength + 1];
        std::memcpy(copy, name, nameLength + 1);
    }
    if (!entries.append(tEntry{size, 0, uint32_t(position), copy})) {
        delete[] copy;
        return false;
    }
    return true;
}

bool cBlob::saveToFile(const char* filename, int32_t build)
{
    if (!staging || !filename) return false;
    // The archive is written next to its final place and renamed over it, so
    // a failed save never leaves a half-written archive behind.
    cFileReplacement replacement(filename, ".blob");
    std::FILE* out = replacement.file();
    if (!out) {
        KLOG_ERR(MODULE_KERNEL, "cBlob::saveToFile", "Failed to open file for writing: %s", filename);
        return false;
    }
    buildVersion = build;
    // After the last append the staging stream stands at its end, so its position is the number of
    // data bytes to copy.
    long total = std::ftell(staging);
    bool ok = total >= 0;
    ok = ok && putInt32(out, HEAD_MAGIC) && putInt32(out, VERSION) && putInt32(out, build) &&
         putInt32(out, int32_t(entries.count));
    for (uint32_t i = 0; ok && i < entries.count; ++i) {
        const tEntry& e = entries[i];
        int32_t nameLength = e.name ? int32_t(std::strlen(e.name)) : 0;
        // The fields go out in the order in which load reads them: size, a reserved zero, offset,
        // name length, then the name without a terminator.
        ok = putInt32(out, int32_t(e.size)) && putInt32(out, 0) && putInt32(out, int32_t(e.offset)) &&
             putInt32(out, nameLength) && (nameLength == 0 || std::fwrite(e.name, 1, size_t(nameLength), out) == size_t(nameLength));
    }
    if (copyCapacity == 0) {
        copyBuffer = new uint8_t[DEFAULT_COPY_CAPACITY];
        copyCapacity = DEFAULT_COPY_CAPACITY;
    }
    ok = ok && std::fseek(staging, 0, SEEK_SET) == 0;
    // With a capacity of 300 and 700 staged bytes the chunks are 300, 300 and 100.
    for (long left = total; ok && left > 0;) {
        size_t chunk = size_t(left) < copyCapacity ? size_t(left) : copyCapacity;
        ok = std::fread(copyBuffer, 1, chunk, staging) == chunk && std::fwrite(copyBuffer, 1, chunk, out) == chunk;
        left -= long(chunk);
    }
    ok = ok && putInt32(out, TAIL_MAGIC);
    // The staging file goes whether or not the writing worked, so another save returns false until
    // a file is added again.
    std::fclose(staging);
    staging = nullptr;
    platform::removeFile(stagingPath.c_str());
    stagingPath.clear();
    ok = ok && replacement.commit();
    if (!ok) {
        KLOG_ERR(MODULE_KERNEL, "cBlob::saveToFile", "Failed to write archive: %s", filename);
    }
    return ok;
}

cBase* createBlob()
{
    return new cBlob();
}
