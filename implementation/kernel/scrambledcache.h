#pragma once
// The scrambled caches the config and sound loaders keep beside their text
// files: the payload XORed with a repeating key and, for the config caches,
// the magic "KRV_INI" in front. One codec for all of them, so the readers and
// the writers of each cache cannot drift apart.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr char SCRAMBLED_CACHE_MAGIC[] = "KRV_INI";
constexpr size_t SCRAMBLED_CACHE_MAGIC_LENGTH = 7;

// XORs the bytes with the key repeated from the first byte; its own inverse.
void scrambleBytes(void* bytes, size_t length, const uint8_t* key, size_t keyLength);

// Whether the data starts with the magic.
bool isScrambledCache(const void* data, size_t size);

// The cache of a payload: the magic, then the payload scrambled.
std::string makeScrambledCache(const void* payload, size_t length, const uint8_t* key, size_t keyLength);

// When `data` is a cache, its payload replaces it in place, unscrambled and
// followed by a NUL, `*size` becomes the payload's length and the answer is
// true; other data is left as it is (false).
bool openScrambledCache(char* data, size_t* size, const uint8_t* key, size_t keyLength);
