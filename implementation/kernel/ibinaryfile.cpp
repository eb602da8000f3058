/*
 * Stores text in a binary file as a 32-bit length followed by the characters, built on the typed
 * reads and writes that a derived class supplies.
 */
#include "implementation/kernel/ibinaryfile.h"

#include <cstddef>
#include <cstring>

#include "implementation/kernel/log.h"

bool IBinaryFile::readString(char** ptr)
{
    if (!KCHECK(MODULE_KERNEL, "IBinaryFile::readString", ptr != NULL)) return false;
    char** text = ptr;
    *text = nullptr;
    int32_t length = 0;
    if (readInt32(&length) != 1) return false;
    if (length == 0) return true;
    // The position is already past the length field. Checking before the allocation keeps a
    // damaged length from requesting a huge buffer.
    int64_t remaining = int64_t(getSize()) - tell();
    if (length < 0 || int64_t(length) > remaining) {
        KLOG_ERR(MODULE_KERNEL, "IBinaryFile::readString", "String length %d exceeds the %lld bytes left", length,
                 (long long)remaining);
        return false;
    }
    char* result = new char[size_t(length) + 1];
    uint32_t got = readCharArray(result, uint32_t(length));
    // On a short read the partial text is dropped and the caller's pointer stays null.
    if (got != uint32_t(length)) {
        delete[] result;
        return false;
    }
    result[length] = 0;
    *text = result;
    return true;
}

bool IBinaryFile::writeString(const char* text)
{
    int32_t length = text ? int32_t(std::strlen(text)) : 0;
    if (writeInt32(&length) != 1) return false;
    return length == 0 || writeCharArray(text, uint32_t(length)) == uint32_t(length);
}
