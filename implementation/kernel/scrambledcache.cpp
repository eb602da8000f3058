/*
 * Builds and opens caches made of a plain magic followed by an XORed payload; the key starts over
 * at the payload's first byte.
 */
#include "implementation/kernel/scrambledcache.h"

#include <cstring>

void scrambleBytes(void* bytes, size_t length, const uint8_t* key, size_t keyLength)
{
    // Without a key the bytes stay as they are.
    if (!bytes || !key || keyLength == 0) return;
    auto* b = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) b[i] ^= key[i % keyLength];
}

bool isScrambledCache(const void* data, size_t size)
{
    return data && size >= SCRAMBLED_CACHE_MAGIC_LENGTH &&
           std::memcmp(data, SCRAMBLED_CACHE_MAGIC, SCRAMBLED_CACHE_MAGIC_LENGTH) == 0;
}

std::string makeScrambledCache(const void* payload, size_t length, const uint8_t* key, size_t keyLength)
{
    std::string cache(SCRAMBLED_CACHE_MAGIC, SCRAMBLED_CACHE_MAGIC_LENGTH);
    if (payload && length) cache.append(static_cast<const char*>(payload), length);
    scrambleBytes(&cache[SCRAMBLED_CACHE_MAGIC_LENGTH], length, key, keyLength);
    return cache;
}

bool openScrambledCache(char* data, size_t* size, const uint8_t* key, size_t keyLength)
{
    if (!size || !isScrambledCache(data, *size)) return false;
    const size_t length = *size - SCRAMBLED_CACHE_MAGIC_LENGTH;
    // memmove, because the ranges overlap.
    std::memmove(data, data + SCRAMBLED_CACHE_MAGIC_LENGTH, length);
    scrambleBytes(data, length, key, keyLength);
    // Dropping the magic leaves room for the NUL: a 10-byte cache has a 3-byte payload, and
    // data[3] is still inside the buffer.
    data[length] = '\0';
    *size = length;
    return true;
}
