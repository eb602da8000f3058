#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "implementation/kernel/log.h"

// A text file with a scrambled cache beside it: "<name>.bin" holds the text
// XORed with a repeating key (implementation/kernel/scrambledcache.h), no
// magic. The racing HUD, the racing menu and the sound banks read their
// descriptions this way; they differ only in which copy they trust.
enum class tCachedTextChoice {
    // The cache when it is newer than the text, or the text is missing.
    NEWER,
    // The text, whatever the cache holds.
    TEXT,
    // The cache whenever it reads back as text (`looksLikeText`); else the
    // text, with a warning when a cache was there.
    CACHE_FIRST,
};

struct tCachedTextSource {
    // The text file; its cache is "<name>.bin".
    const char* name;
    const uint8_t* key;
    size_t keyLength;
    tCachedTextChoice choice;
    // Whether a cache read back holds text; CACHE_FIRST only.
    bool (*looksLikeText)(const char* data, size_t size);
    // The reader's module and method, for its warnings.
    tLogModule module;
    const char* method;
};

// Reads the copy the choice names into `text` (`fromCache` says which), then
// writes the cache again from what was read: the cache is only a shortcut, so
// one that cannot be written costs nothing but the logged warning. False when
// the chosen copy cannot be read.
bool readCachedText(const tCachedTextSource& source, std::string* text, bool* fromCache = nullptr);

// Whether a cache stamped `cacheTime` is to be read before a text stamped
// `textTime` (either -1 when missing): only a cache newer than the text.
bool cacheIsNewer(int64_t cacheTime, int64_t textTime);
