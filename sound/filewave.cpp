/*
 * Loads a sound file into one heap block and records its size, its format and whatever rate, bit
 * depth and channel count the loader sets. load picks the loader from the file name; each loader
 * checks the file, gets memory from allocate, reads, and fills in size and format only once the
 * bytes are in. block is the address to free, while data may point further into it. A file name
 * must be set before load.
 */
#include "sound/filewave.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "implementation/kernel/ibinaryfile.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/filemanager.h"
#include "platform/os/bytecodec.h"

namespace {

// Block sizes are rounded up to a multiple of this, as aligned_alloc expects: 100 bytes become
// 128, and 129 become 256.
constexpr uint32_t DATA_ALIGNMENT = 128;
constexpr uint32_t VAG_HEADER_SIZE = 48;
constexpr uint32_t ATRAC_HEADER_SIZE = 64;

// Bytes between the file position and its end.
uint32_t remainingBytes(IBinaryFile* file)
{
    // A negative position, or one at or past the end, gives 0, so the subtraction cannot wrap.
    int64_t pos = file->tell();
    int64_t size = file->getSize();
    return pos >= 0 && pos < size ? uint32_t(size - pos) : 0;
}

// Moves the file position even when the tag does not match, so calls must follow the order of the
// file. The tag has no terminating zero, hence memcmp.
bool readTag(IBinaryFile* file, const char* expected)
{
    char tag[4];
    return file->read(tag, 4) == 4 && std::memcmp(tag, expected, 4) == 0;
}

} // namespace

cFileWave::cFileWave()
{
    classId = ClassID::WAVE;
}

cFileWave::~cFileWave()
{
    freeData();
    delete[] fileName;
}

void cFileWave::print()
{
    KLOG_PRINT(MODULE_BASE, "cFileWave::print", "fileName: %s (format: %d)", fileName ? fileName : "", format);
    KLOG_PRINT(MODULE_BASE, "cFileWave::print", "nSamplePerSec: %d, nBitsPerSample: %d, nChannels: %d", samplesPerSec,
               int32_t(bitsPerSample), int32_t(channels));
}

// Keeps a copy, so the caller's string may go away. A null name leaves the wave without a file,
// and load then gives up.
void cFileWave::setFileName(const char* name)
{
    KASSERT(MODULE_BASE, "cFileWave::setFileName", fileName == NULL);
    delete[] fileName;
    fileName = nullptr;
    if (!name) return;
    size_t length = std::strlen(name);
    fileName = new char[length + 1];
    std::memcpy(fileName, name, length + 1);
}

const uint8_t* cFileWave::getData(int32_t index)
{
    (void)index;
    return data;
}

void cFileWave::load()
{
    // Data already loaded is kept; unload must come first for the file to be read again.
    if (data) return;
    if (!KCHECK(MODULE_BASE, "cFileWave::load", fileName != NULL)) return;
    auto* files = kernelService<cWin32FileManager>(ClassID::FILE_MANAGER);
    if (!files) return;
    IBinaryFile* file = files->openBinaryFile(fileName, FILE_READ);
    if (!file) return;

    // The first ending the name contains decides, so "a.wav.bak" is still a WAV file.
    if (std::strstr(fileName, ".wav"))
        loadWav(file);
    else if (std::strstr(fileName, ".atrac"))
        loadAtrac(file);
    else if (std::strstr(fileName, ".mp3"))
        loadWhole(file, WAVE_FORMAT_MP3);
    else if (std::strstr(fileName, ".vag"))
        loadVag(file);
    else if (std::strstr(fileName, ".m4a"))
        loadWhole(file, WAVE_FORMAT_M4A);
    else
        KLOG_WRN(MODULE_BASE, "cFileWave::load", "Unrecognized file format! %s", fileName);

    // The loaders return here on success and on failure, so the file is closed in one place.
    files->closeFile(file);
}

void cFileWave::loadWav(IBinaryFile* file)
{
    uint32_t riffSize = 0, fmtSize = 0, avgBytesPerSec = 0, rate = 0;
    uint16_t i_wFormatTag = 0, nChannels = 0, blockAlign = 0, bits = 0;
    // Each read moves the file position, so the fields must be read in file order; the first
    // failure skips the rest.
    bool header = readTag(file, "RIFF") && file->readUInt32(&riffSize) == 1 && readTag(file, "WAVE") &&
                  readTag(file, "fmt ") && file->readUInt32(&fmtSize) == 1;
    header = header && file->readUInt16(&i_wFormatTag) == 1 && file->readUInt16(&nChannels) == 1 &&
             file->readUInt32(&rate) == 1 && file->readUInt32(&avgBytesPerSec) == 1 &&
             file->readUInt16(&blockAlign) == 1 && file->readUInt16(&bits) == 1;
    if (!header) {
        KLOG_WRN(MODULE_BASE, "cFileWave::loadWav", "Invalid WAV file <%s>!", fileName);
        return;
    }
    KASSERT(MODULE_BASE, "cFileWave::loadWav", i_wFormatTag == 0x0001);

    // Any chunk between the format and the samples (and the extra bytes of a
    // longer format chunk) is passed over by sliding a 4-byte window to "data".
    char window[4];
    // Starting with three bytes lets each turn add one and test all four. For the bytes "xdata"
    // the window holds "xdat", then "data".
    bool found = file->read(window, 3) == 3;
    while (found) {
        if (file->read(window + 3, 1) != 1) {
            found = false;
            break;
        }
        if (std::memcmp(window, "data", 4) == 0) break;
        std::memmove(window, window + 1, 3);
    }
    uint32_t dataSize = 0;
    if (!found || file->readUInt32(&dataSize) != 1) {
        KLOG_ERR(MODULE_BASE, "cFileWave::loadWav", "No sample data in WAV file <%s>", fileName);
        return;
    }
    // Tested before allocating, so a size field larger than the file costs no memory.
    if (dataSize > remainingBytes(file)) {
        KLOG_ERR(MODULE_BASE, "cFileWave::loadWav", "WAV file <%s> is truncated: %u sample bytes, %u left", fileName,
                 dataSize, remainingBytes(file));
        return;
    }
    if (!allocate(dataSize, true)) return;
    if (dataSize && file->read(data, dataSize) != dataSize) {
        KLOG_ERR(MODULE_BASE, "cFileWave::loadWav", "Could not read the samples of <%s>", fileName);
        freeData();
        return;
    }
    size = int32_t(dataSize);
    format = WAVE_FORMAT_WAV_PCM;
    samplesPerSec = int32_t(rate);
    bitsPerSample = int16_t(bits);
    channels = uint8_t(nChannels & 0xFF);
}

// The header is skipped unread, so rate, bit depth and channels are not set here. A file of
// exactly 48 bytes holds no samples and is refused; one of 50 gives 2 bytes.
void cFileWave::loadVag(IBinaryFile* file)
{
    uint32_t fileSize = file->getSize();
    uint32_t sizeOfVagHeader = VAG_HEADER_SIZE;
    if (!KCHECK(MODULE_BASE, "cFileWave::loadVag", fileSize > sizeOfVagHeader)) return;
    uint32_t bytes = fileSize - sizeOfVagHeader;
    if (file->seek(0, sizeOfVagHeader) != 0 || !allocate(bytes, false)) return;
    if (file->read(data, bytes) != bytes) {
        KLOG_ERR(MODULE_BASE, "cFileWave::loadVag", "Could not read the samples of <%s>", fileName);
        freeData();
        return;
    }
    size = int32_t(bytes);
    format = WAVE_FORMAT_VAG;
}

void cFileWave::loadAtrac(IBinaryFile* file)
{
    uint32_t fileSize = file->getSize();
    // The header fields below lie in the first 16 bytes and the samples follow
    // a 64-byte header: a shorter file would be read past its end.
    if (fileSize < ATRAC_HEADER_SIZE) {
        KLOG_ERR(MODULE_BASE, "cFileWave::loadAtrac", "ATRAC file <%s> is shorter than its header", fileName);
        return;
    }
    if (!allocate(fileSize, true)) return;
    if (file->read(data, fileSize) != fileSize) {
        KLOG_ERR(MODULE_BASE, "cFileWave::loadAtrac", "Could not read <%s>", fileName);
        freeData();
        return;
    }
    channels = data[8];
    // The two fields differ in byte order: the one at byte 4 is big-endian, the one at byte 12
    // little-endian.
    uint32_t sampleFormat = loadBE32(data + 4);
    uint32_t sampleSize = loadLE32(data + 12);
    std::printf("Header: %c%c%c\n", data[0], data[1], data[2]);
    std::printf("Version: %d\n", int32_t(data[3]));
    std::printf("Sample Format = 0x%x\n", sampleFormat);
    std::printf("Sample Channels = 0x%x\n", uint32_t(channels));
    std::printf("Sample Size: %d\n", int32_t(sampleSize));
    // Must follow the header reads above, which count from the block's start. From here on data is
    // not the allocated address, so only block can be freed. A file of 1064 bytes leaves a size of
    // 1000.
    data += ATRAC_HEADER_SIZE;
    size = int32_t(fileSize - ATRAC_HEADER_SIZE);
    samplesPerSec = 48000;
    format = WAVE_FORMAT_ATRAC;
}

// Keeps the file's bytes as they are and parses nothing, so rate, bit depth and channels are not
// set.
void cFileWave::loadWhole(IBinaryFile* file, int32_t kind)
{
    uint32_t fileSize = file->getSize();
    if (!allocate(fileSize, false)) return;
    if (fileSize && file->read(data, fileSize) != fileSize) {
        KLOG_ERR(MODULE_BASE, "cFileWave::loadWhole", "Could not read <%s>", fileName);
        freeData();
        return;
    }
    size = int32_t(fileSize);
    format = kind;
}

// Overwrites block without freeing it, so no block may be held on entry; the early return in load
// ensures that.
bool cFileWave::allocate(uint32_t bytes, bool aligned)
{
    // size is an int32_t, so a larger count could not be stored in it.
    if (bytes > uint32_t(INT32_MAX)) {
        KLOG_ERR(MODULE_BASE, "cFileWave::allocate", "Sample file <%s> is too big (%u bytes)", fileName, bytes);
        return false;
    }
    // Never a zero-sized block: a loaded wave always holds data.
    size_t rounded = (size_t(bytes) + DATA_ALIGNMENT - 1) / DATA_ALIGNMENT * DATA_ALIGNMENT;
    if (rounded == 0) rounded = DATA_ALIGNMENT;
    void* memory = aligned ? std::aligned_alloc(DATA_ALIGNMENT, rounded) : std::malloc(rounded);
    if (!memory) {
        KLOG_ERR(MODULE_BASE, "cFileWave::allocate", "Out of memory for <%s> (%u bytes)", fileName, bytes);
        return false;
    }
    block = static_cast<uint8_t*>(memory);
    data = block;
    return true;
}

// Clearing both pointers lets the destructor follow an unload without a double free, and lets load
// start again.
void cFileWave::freeData()
{
    std::free(block);
    block = nullptr;
    data = nullptr;
}

// fileName is kept, so a later load reads the same file again.
void cFileWave::unload()
{
    freeData();
    format = WAVE_FORMAT_NOT_LOADED;
    size = 0;
    samplesPerSec = 0;
    bitsPerSample = 0;
    channels = 0;
    loop = false;
}
