/*
 * Loads a description from its plain text or its scrambled copy and refreshes the copy after each
 * successful read. readCachedText settles the source by the caller's choice, unscrambles cache
 * bytes in place and hands back plain text. The same XOR serves both directions, so reading and
 * writing must use one key.
 */
#include "base/config/cachedtext.h"

#include "base/config/configfile.h"
#include "implementation/kernel/scrambledcache.h"

namespace {

bool readWholeInto(const char* name, std::string* text)
{
    size_t size = 0;
    char* data = configfile::readWhole(name, &size);
    if (!data) return false;
    text->assign(data, size);
    delete[] data;
    return true;
}

int64_t modificationTime(const char* name)
{
    int64_t time = -1;
    return configfile::getModificationTime(name, &time) ? time : -1;
}

} // namespace

bool cacheIsNewer(int64_t cacheTime, int64_t textTime)
{
    // Missing files are settled before the unsigned comparison, where -1 would count as the
    // largest time. With stamps 200 and 200 the text wins; with the cache at 201 the cache does.
    if (cacheTime < 0) return false;
    if (textTime < 0) return true;
    return uint64_t(cacheTime) > uint64_t(textTime);
}

bool readCachedText(const tCachedTextSource& source, std::string* text, bool* fromCache)
{
    const std::string cacheName = std::string(source.name) + ".bin";
    bool cached = false;
    switch (source.choice) {
    case tCachedTextChoice::NEWER:
        cached = cacheIsNewer(modificationTime(cacheName.c_str()), modificationTime(source.name));
        if (!readWholeInto(cached ? cacheName.c_str() : source.name, text)) return false;
        if (cached) scrambleBytes(text->data(), text->size(), source.key, source.keyLength);
        break;
    case tCachedTextChoice::TEXT:
        if (!readWholeInto(source.name, text)) return false;
        break;
    case tCachedTextChoice::CACHE_FIRST:
        if (readWholeInto(cacheName.c_str(), text)) {
            scrambleBytes(text->data(), text->size(), source.key, source.keyLength);
            // Without a looksLikeText function a cache that could be read is accepted as it is.
            cached = !source.looksLikeText || source.looksLikeText(text->data(), text->size());
            if (!cached)
                KLOG_WRN(source.module, source.method, "Broken cache file <%s>, reading <%s>", cacheName.c_str(),
                         source.name);
        }
        if (!cached && !readWholeInto(source.name, text)) return false;
        break;
    }
    if (fromCache) *fromCache = cached;

    // The scrambling works in place, so it gets a copy and the caller's text stays plain.
    std::string scrambled = *text;
    scrambleBytes(scrambled.data(), scrambled.size(), source.key, source.keyLength);
    if (!configfile::writeReplacing(cacheName.c_str(), scrambled.data(), scrambled.size()))
        KLOG_WRN(source.module, source.method, "Failed to write cache file <%s>", cacheName.c_str());
    return true;
}
