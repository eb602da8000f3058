/*
 * Turns ini text or its scrambled cache into named blocks and single values. load picks the file,
 * strips comments from the text and splits it into blocks; a reader takes one successful load in
 * its life. Blocks answer from their own parsed entries, while getInt, getFloat and getString
 * search the whole text whatever the block. Pair lists are parsed at the first count request and
 * kept, so getNumStringOperandPair has to run before getStringOperandPair. The cache key is shared
 * by all readers.
 */
#include "base/config/configreader.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/config/configfile.h"
#include "base/config/numbertext.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/scrambledcache.h"

namespace {

const uint8_t DEFAULT_CACHE_KEY[cConfigReader::CACHE_KEY_LENGTH] = {'K', 'r', 'v', 'I', 'n', 'i', 'S', 'c',
                                                                    'r', 'a', 'm', 'b', 'l', 'e', '!'};
// One key for all readers: changing it affects the caches that later loads open and write.
uint8_t cacheKey[cConfigReader::CACHE_KEY_LENGTH] = {'K', 'r', 'v', 'I', 'n', 'i', 'S', 'c',
                                                     'r', 'a', 'm', 'b', 'l', 'e', '!'};

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Below this many entries a look along them is cheaper than an index.
constexpr size_t LINEAR_ENTRIES = 8;

// The slot of `hash` in an open-addressed table of numbers (-1 free) whose
// size is a power of two, stopping at the number that `matches`.
template <typename tMatches>
size_t probe(const std::vector<int32_t>& table, uint32_t hash, tMatches&& matches)
{
    // The mask stands in for a modulo: with 64 slots a hash of 200 starts at slot 8. The walk ends
    // only at a match or a free slot, so callers keep at least half of the table free. An
    // insertion passes a test that never matches and gets the first free slot.
    size_t mask = table.size() - 1;
    size_t slot = hash & mask;
    while (table[slot] >= 0 && !matches(table[slot])) slot = (slot + 1) & mask;
    return slot;
}

// One comment form. The text already kept never holds an opening marker, so
// a marker that a removal joins together can only start at the last kept
// character; that keeps the pass linear while matching a search from the start.
void removeCommentForm(char* text, const char* open, const char* close)
{
    // Every opening marker is one or two characters.
    size_t openLength = std::strlen(open);
    size_t closeLength = std::strlen(close);
    size_t write = 0;
    size_t read = 0;
    bool afterRemoval = false;
    while (text[read]) {
        size_t openStart = 0;
        size_t afterOpen = 0;
        // When a removed comment stood between a kept slash and a star, the two now form an
        // opening marker. The new comment then begins at the kept slash, which is taken back out
        // of the output.
        if (afterRemoval && openLength == 2 && write > 0 && text[write - 1] == open[0] && text[read] == open[1]) {
            openStart = write - 1;
            afterOpen = read + 1;
        } else {
            afterRemoval = false;
            const char* candidate = std::strchr(text + read, open[0]);
            size_t next = candidate ? size_t(candidate - text) : read + std::strlen(text + read);
            if (next > read) {
                std::memmove(text + write, text + read, next - read);
                write += next - read;
                read = next;
            }
            if (!candidate) break;
            if (openLength == 2 && text[read + 1] != open[1]) {
                text[write++] = text[read++];
                continue;
            }
            openStart = write;
            afterOpen = read + openLength;
        }
        write = openStart;
        afterRemoval = true;
        const char* closing = std::strstr(text + afterOpen, close);
        if (!closing) {
            read = afterOpen + std::strlen(text + afterOpen);
            break;
        }
        // The closing marker goes too, which for the two line forms is the line feed.
        read = size_t(closing - text) + closeLength;
    }
    text[write] = '\0';
}

} // namespace

cConfigurationBlock::cConfigurationBlock(const char* blockName, size_t nameLength, const char* text, size_t length)
    : name(duplicateRange(blockName ? blockName : "", blockName ? nameLength : 0))
{
    appendRange(text, length);
}

cConfigurationBlock::~cConfigurationBlock()
{
    delete[] name;
}

void cConfigurationBlock::append(const char* text)
{
    if (text) appendRange(text, std::strlen(text));
}

void cConfigurationBlock::appendRange(const char* text, size_t length)
{
    rawText.append(text, length);
    parse(text, length);
}

// Copies a string into the current chunk and returns a pointer that holds for the life of the
// block. Chunks are neither moved nor reused; replacing a value leaves its old text in place.
const char* cConfigurationBlock::keep(const char* text, size_t length)
{
    if (storeUsed + length + 1 > storeSize) {
        // A new chunk is at least 256 bytes, twice the last one, or the size of the string itself:
        // with an empty store a string of 300 characters gets 301 bytes. What was free in the old
        // chunk stays unused.
        storeSize = std::max(length + 1, std::max<size_t>(256, storeSize * 2));
        store.emplace_back(new char[storeSize]);
        storeUsed = 0;
    }
    char* out = store.back().get() + storeUsed;
    std::memcpy(out, text, length);
    out[length] = '\0';
    storeUsed += length + 1;
    return out;
}

int64_t cConfigurationBlock::findEntry(const char* key, size_t keyLength, uint32_t hash) const
{
    auto matches = [&](int32_t i) {
        const tEntry& e = entries[size_t(i)];
        return e.hash == hash && e.keyLength == keyLength && std::memcmp(e.key, key, keyLength) == 0;
    };
    if (index.empty()) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (matches(int32_t(i))) return int64_t(i);
        return -1;
    }
    return index[probe(index, hash, matches)];
}

// The key must be spelled with its blanks: the line "speed = 10" is found under "speed " with the
// blank, and its value is " 10". The result points into the block's store; if the key is set again
// later, it still reads the old value.
const char* cConfigurationBlock::getValue(const char* key)
{
    if (!key) return nullptr;
    size_t length = std::strlen(key);
    int64_t i = findEntry(key, length, hashText(key, length));
    return i >= 0 ? entries[size_t(i)].value : nullptr;
}

void cConfigurationBlock::setEntry(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    uint32_t hash = hashText(key, keyLength);
    int64_t existing = findEntry(key, keyLength, hash);
    // A repeated key keeps its place and takes the last value.
    if (existing >= 0) {
        entries[size_t(existing)].value = keep(value, valueLength);
        return;
    }
    if (entries.size() >= size_t(INT32_MAX) || keyLength > UINT32_MAX) {
        KLOG_ERR(MODULE_BASE, "cConfigurationBlock::parse", "Too many entries in block %s", name);
        return;
    }
    entries.push_back({keep(key, keyLength), keep(value, valueLength), uint32_t(keyLength), hash});
    if (entries.size() <= LINEAR_ENTRIES) return;
    // The index stays at most half full, as probe needs. The ninth entry builds it with 32 slots
    // and adds all nine; the seventeenth, as 34 exceeds 32, rebuilds it with 64.
    if (2 * entries.size() > index.size()) {
        index.assign(std::max<size_t>(32, index.size() * 2), -1);
        for (size_t i = 0; i < entries.size(); ++i)
            index[probe(index, entries[i].hash, [](int32_t) { return false; })] = int32_t(i);
    } else {
        index[probe(index, hash, [](int32_t) { return false; })] = int32_t(entries.size() - 1);
    }
}

void cConfigurationBlock::parse(const char* text, size_t length)
{
    // Entries: keys and values are kept exactly as written, blanks included.
    // Room for all of them first: each has an "=" and takes at most its
    // text and two terminators.
    const char* end = text + length;
    size_t nEquals = 0;
    for (const char* q = text; (q = static_cast<const char*>(std::memchr(q, '=', size_t(end - q)))); ++q) ++nEquals;
    if (nEquals) {
        entries.reserve(entries.size() + nEquals);
        size_t room = length + 2 * nEquals;
        // For "a=1" the room is 3 + 2 = 5 bytes, while "a" and "1" with their terminators take 4.
        // Equals signs inside values are counted too, so the room can only be too large.
        if (storeUsed + room > storeSize) {
            storeSize = room;
            store.emplace_back(new char[storeSize]);
            storeUsed = 0;
        }
    }
    items.reserve(items.size() + length + 1);
    const char* position = text;
    while (position < end) {
        // A key is everything from here to the next equals sign, line feeds included. Text after
        // the last value's line makes no entry when no equals sign follows.
        const char* equals = static_cast<const char*>(std::memchr(position, '=', size_t(end - position)));
        if (!equals) break;
        const char* value = equals + 1;
        // A further equals sign on the line belongs to the value: "a=b=c" gives the key "a" and
        // the value "b=c".
        const char* valueEnd = value;
        while (valueEnd < end && *valueEnd != '\r' && *valueEnd != '\n') ++valueEnd;
        setEntry(position, size_t(equals - position), value, size_t(valueEnd - value));
        position = valueEnd;
        while (position < end && isWhitespace(*position)) ++position;
    }

    // Items: pieces between commas and line feeds, trimmed of blanks and tabs.
    const char* piece = text;
    // The end itself is a valid start: a text that closes with a separator has an empty last piece
    // there. Stepping past pieceEnd then ends the loop.
    while (piece <= end) {
        const char* pieceEnd = piece;
        while (pieceEnd < end && *pieceEnd != ',' && *pieceEnd != '\n') ++pieceEnd;
        const char* first = piece;
        const char* last = pieceEnd;
        while (first < last && isBlankOrTab(*first)) ++first;
        while (last > first && isBlankOrTab(last[-1])) --last;
        // Empty pieces vanish: "a, ,b" is stored as a and b, each followed by a line feed.
        if (last > first) {
            items.append(first, size_t(last - first));
            items.push_back('\n');
        }
        piece = pieceEnd + 1;
    }
}

cConfigReader::cConfigReader()
{
    classId = ClassID::CONFIG_READER;
    keyData[0] = '\0';
}

// The reader owns the blocks and the pair lists, so block pointers handed out, and the values read
// from them, end with it.
cConfigReader::~cConfigReader()
{
    delete[] content;
    delete[] fileName;
    for (uint32_t i = 0; i < assignments.count; ++i) {
        tCountedArray<tPair>* pairs = assignments[i].pairs;
        for (uint32_t j = 0; j < pairs->count; ++j) {
            delete[] (*pairs)[j].key;
            delete[] (*pairs)[j].value;
        }
        delete pairs;
        delete[] assignments[i].name;
    }
    for (cConfigurationBlock* block : blocks) delete block;
}

void cConfigReader::setCacheKey(const uint8_t key[CACHE_KEY_LENGTH])
{
    if (key) std::memcpy(cacheKey, key, CACHE_KEY_LENGTH);
}

const uint8_t* cConfigReader::getCacheKey()
{
    return cacheKey;
}

void cConfigReader::resetCacheKey()
{
    std::memcpy(cacheKey, DEFAULT_CACHE_KEY, CACHE_KEY_LENGTH);
}

// Cuts the name at its first ".ini" and puts ".dat" there: ini\lod.ini has a stem of 7 characters
// and gives ini\lod.dat in 12 bytes. A name without ".ini" has no cache name and gives null. The
// caller deletes the result.
char* cConfigReader::makeCacheName(const char* name)
{
    if (!name) return nullptr;
    const char* ch = std::strstr(name, ".ini");
    if (!ch) return nullptr;
    size_t stem = size_t(ch - name);
    char* cacheName = new char[stem + 5];
    std::memcpy(cacheName, name, stem);
    std::memcpy(cacheName + stem, ".dat", 5);
    return cacheName;
}

void cConfigReader::removeComments(char* text)
{
    if (!text) return;
    // Block comments go first, so their markers count even inside a line comment. Each pass works
    // in place on the result of the one before.
    removeCommentForm(text, "/*", "*/");
    removeCommentForm(text, "//", "\n");
    removeCommentForm(text, "#", "\n");
}

bool cConfigReader::load(const char* name, bool writeCache)
{
    static const char* method = "cConfigReader::load";
    KASSERT(MODULE_BASE, method, content == NULL);
    // A second load is refused once content is there; after a failed read content is still null
    // and another try is possible.
    if (content || !name) return false;

    char* cacheName = nullptr;
    bool useCache = false;
    // Writing a cache starts from the named file, so no existing cache is considered.
    if (!writeCache) {
        cacheName = makeCacheName(name);
        const char* ch = cacheName;
        KASSERT(MODULE_BASE, method, ch != NULL);
        if (cacheName) {
            int64_t iniTime = 0;
            int64_t cacheTime = 0;
            bool haveIni = configfile::getModificationTime(name, &iniTime);
            bool haveCache = configfile::getModificationTime(cacheName, &cacheTime);
            // The cache wins ties and also stands in for a missing ini file: with both stamped 100
            // the cache is read, with the ini at 101 the ini is.
            useCache = haveCache && !(haveIni && cacheTime < iniTime);
        }
    }

    size_t size = 0;
    char* data = nullptr;
    const char* chosen = name;
    if (useCache) {
        data = configfile::readWhole(cacheName, &size);
        // A cache without its magic, or cut off before its terminator, would be
        // read as garbage: the ini file it stands for is read instead.
        bool sound = data && openScrambledCache(data, &size, cacheKey, CACHE_KEY_LENGTH);
        if (sound) {
            sound = std::memchr(data, '\0', size) != nullptr;
            if (sound) {
                isBinaryContent = true;
                chosen = cacheName;
            }
        }
        if (!sound) {
            if (data) KLOG_WRN(MODULE_BASE, method, "Broken cache file <%s>, reading <%s>", cacheName, name);
            delete[] data;
            data = nullptr;
            useCache = false;
        }
    }
    if (!useCache) {
        data = configfile::readWhole(name, &size);
        // The named file may itself be in the cache format; if openScrambledCache does not accept
        // it, it is taken as plain text.
        if (data && openScrambledCache(data, &size, cacheKey, CACHE_KEY_LENGTH)) isBinaryContent = true;
    }
    delete[] fileName;
    // Messages name the file really read. The copy comes before cacheName is deleted because
    // chosen may point to it.
    fileName = duplicateString(chosen);
    delete[] cacheName;
    if (!data) {
        KLOG_WRN(MODULE_BASE, method, "Failed to open file: %s", fileName);
        return false;
    }

    // Comments have to go before the split and the key searches, or brackets and keys inside them
    // would count.
    removeComments(data);
    content = data;
    splitBlocks();

    if (writeCache) {
        KASSERT(MODULE_BASE, method, !isBinaryContent);
        // The size is the length before comments were removed. A failed write does not fail the
        // load.
        writeCacheFile(name, size);
    }
    return true;
}

bool cConfigReader::writeCacheFile(const char* iniName, size_t fileLength)
{
    char* cacheName = makeCacheName(iniName);
    const char* ch = cacheName;
    KASSERT(MODULE_BASE, "cConfigReader::load", ch != NULL);
    if (!cacheName || !content) {
        delete[] cacheName;
        return false;
    }
    // The payload keeps the length of the file as read; what follows the
    // terminator is filler.
    size_t textLength = std::strlen(content);
    // If 100 bytes were read and 60 remain after comment removal, the payload is 101 bytes: the
    // text and 41 zeros. At least one zero is needed, as load rejects a cache without a
    // terminator.
    size_t payloadLength = (fileLength > textLength ? fileLength : textLength) + 1;
    std::string payload(payloadLength, '\0');
    std::copy(content, content + textLength, payload.begin());
    const std::string bytes = makeScrambledCache(payload.data(), payload.size(), cacheKey, CACHE_KEY_LENGTH);
    bool ok = configfile::writeReplacing(cacheName, bytes.data(), bytes.size());
    delete[] cacheName;
    return ok;
}

int64_t cConfigReader::findBlock(const char* name, size_t length, uint32_t hash) const
{
    // An empty table would give probe a mask with all bits set and no slot to read.
    if (blockIndex.empty()) return -1;
    return blockIndex[probe(blockIndex, hash, [&](int32_t i) {
        // The name sought has no terminator of its own, so the end of the other is checked apart:
        // "car" agrees with "car2" for 3 characters, but the 2 that follows rules it out.
        const char* other = blocks[size_t(i)]->getName();
        return std::strncmp(other, name, length) == 0 && other[length] == '\0';
    })];
}

void cConfigReader::indexBlock(uint32_t block, uint32_t hash)
{
    // Half of the table stays free, as probe needs: block 0 makes 64 slots, and block 32, with 66
    // over 64, makes 128. A rebuild places the earlier blocks again from their names; the new one
    // follows below in either case.
    if (2 * (size_t(block) + 1) > blockIndex.size()) {
        blockIndex.assign(std::max<size_t>(64, blockIndex.size() * 2), -1);
        for (uint32_t i = 0; i < block; ++i) {
            const char* name = blocks[i]->getName();
            blockIndex[probe(blockIndex, hashText(name, std::strlen(name)), [](int32_t) { return false; })] =
                int32_t(i);
        }
    }
    blockIndex[probe(blockIndex, hash, [](int32_t) { return false; })] = int32_t(block);
}

void cConfigReader::splitBlocks()
{
    // Files hold thousands of blocks; a name index keeps the merge linear.
    const char* position = content;
    // Text before the first bracket belongs to no block, yet getInt and the other whole-text
    // lookups still search it.
    while (const char* open = std::strchr(position, '[')) {
        const char* close = std::strchr(open + 1, ']');
        if (!close) break;
        const char* blockName = open + 1;
        size_t nameLength = size_t(close - blockName);
        const char* text = close + 1;
        while (isWhitespace(*text)) ++text;
        // A block ends at the next opening bracket wherever it stands, even inside a value.
        const char* textEnd = std::strchr(text, '[');
        if (!textEnd) textEnd = text + std::strlen(text);

        uint32_t hash = hashText(blockName, nameLength);
        int64_t existing = findBlock(blockName, nameLength, hash);
        // A name seen before extends its first block, so a repeated header makes no second block
        // and its keys override earlier ones.
        if (existing >= 0) {
            blocks[size_t(existing)]->appendRange(text, size_t(textEnd - text));
        } else if (blocks.size() < size_t(INT32_MAX)) {
            blocks.push_back(new cConfigurationBlock(blockName, nameLength, text, size_t(textEnd - text)));
            indexBlock(uint32_t(blocks.size() - 1), hash);
        }
        position = textEnd;
    }
}

int32_t cConfigReader::getNumBlocks()
{
    return int32_t(blocks.size());
}

IConfigurationBlock* cConfigReader::getBlockByIndex(int32_t requested)
{
    // A negative index turns into a huge one and fails the same check.
    uint32_t index = uint32_t(requested);
    uint32_t nConfigurationBlock = uint32_t(blocks.size());
    if (!KCHECK(MODULE_BASE, "cConfigReader::getBlockByIndex", index < nConfigurationBlock)) return nullptr;
    return blocks[index];
}

IConfigurationBlock* cConfigReader::getBlock(const char* name)
{
    if (name) {
        size_t length = std::strlen(name);
        int64_t i = findBlock(name, length, hashText(name, length));
        if (i >= 0) return blocks[size_t(i)];
    }
    KLOG_ERR(MODULE_BASE, "cConfigReader::getBlock", "Configuration block not found: %s", name ? name : "(null)");
    return nullptr;
}

// The quiet way to ask for a block: getBlock logs an error when it is missing.
bool cConfigReader::hasBlock(const char* name)
{
    if (!name) return false;
    size_t length = std::strlen(name);
    return findBlock(name, length, hashText(name, length)) >= 0;
}

// Leaves the value at the first occurrence of the key in keyData, which the next lookup
// overwrites. Blocks play no part. On failure keyData is empty and the getters fall back on their
// defaults.
bool cConfigReader::findDataForKey(const char* key)
{
    static const char* method = "cConfigReader::findDataForKey";
    keyData[0] = '\0';
    if (!content || !key || !*key) return false;
    const char* occurrence = std::strstr(content, key);
    if (!occurrence) return false;

    const char* p = occurrence + std::strlen(key);
    while (isBlankOrTab(*p)) ++p;
    if (*p != '=') {
        KLOG_WRN(MODULE_BASE, method, "Key syntax error <%s> in <%s>", key, fileName);
        return false;
    }
    ++p;
    while (isBlankOrTab(*p)) ++p;
    // The value is a single word: "name = red car" gives "red".
    const char* valueEnd = p;
    while (*valueEnd && !isWhitespace(*valueEnd)) ++valueEnd;
    size_t length = size_t(valueEnd - p);
    // The end of the line stops the blank skipping above, so a key with nothing behind its equals
    // sign counts as absent.
    if (length == 0) {
        KLOG_WRN(MODULE_BASE, method, "Key syntax error <%s> in <%s>", key, fileName);
        return false;
    }
    // A value cut to the buffer would be a different value: it is refused.
    if (length >= sizeof(keyData)) {
        KLOG_ERR(MODULE_BASE, method, "Value of key <%s> in <%s> is longer than %u characters", key, fileName,
                 uint32_t(sizeof(keyData) - 1));
        return false;
    }
    std::memcpy(keyData, p, length);
    keyData[length] = '\0';
    return true;
}

float cConfigReader::getFloat(const char* key, float defaultValue)
{
    if (!findDataForKey(key)) return defaultValue;
    return float(numbertext::parseDouble(keyData));
}

// The caller frees the result with delete[], for a found value and a default alike.
char* cConfigReader::getString(const char* key, const char* defaultValue)
{
    if (!findDataForKey(key)) return duplicateString(defaultValue);
    return duplicateString(keyData);
}

int32_t cConfigReader::getInt(const char* key, int32_t defaultValue)
{
    if (!findDataForKey(key)) return defaultValue;
    return numbertext::parseInt(keyData);
}

// The first call for a name parses its braces into a list that the reader keeps; later calls
// return the stored count. A name that is missing or has no opening brace gives 0 and is searched
// again next time.
int32_t cConfigReader::getNumStringOperandPair(const char* name)
{
    static const char* method = "cConfigReader::getNumStringOperandPair";
    if (!name) return 0;
    for (uint32_t i = 0; i < assignments.count; ++i)
        if (std::strcmp(assignments[i].name, name) == 0) return int32_t(assignments[i].pairs->count);
    if (!content || !*name) return 0;
    const char* occurrence = std::strstr(content, name);
    if (!occurrence) return 0;

    const char* p = occurrence + std::strlen(name);
    while (isWhitespace(*p) || *p == '=') ++p;
    if (*p != '{') {
        KLOG_WRN(MODULE_BASE, method, "StringAssignment syntax error <%s> in <%s>", name, fileName);
        return 0;
    }
    ++p;
    tAssignment assignment{duplicateString(name), new tCountedArray<tPair>()};
    for (;;) {
        while (isWhitespace(*p)) ++p;
        // A list without its closing brace ends with the text.
        if (*p == '}' || *p == '\0') break;
        const char* lineEnd = p;
        while (*lineEnd && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;

        // "key = value": two words with "=" between them, blanks optional
        // before the "=" and after it.
        const char* keyStart = p;
        const char* q = p;
        while (q < lineEnd && !isWhitespace(*q)) ++q;
        const char* keyEnd = q;
        while (q < lineEnd && isWhitespace(*q)) ++q;
        bool matched = keyEnd > keyStart && q < lineEnd && *q == '=';
        const char* valueStart = nullptr;
        const char* valueEnd = nullptr;
        if (matched) {
            ++q;
            while (q < lineEnd && isWhitespace(*q)) ++q;
            valueStart = q;
            while (q < lineEnd && !isWhitespace(*q)) ++q;
            valueEnd = q;
            matched = valueEnd > valueStart;
        }
        if (matched && (keyEnd - keyStart >= 256 || valueEnd - valueStart >= 256)) {
            KLOG_ERR(MODULE_BASE, method, "StringAssignment line longer than 255 characters in <%s> of <%s>", name,
                     fileName);
            matched = false;
        }
        // A line that is no pair is passed over and does not add to the count, so indices number
        // the accepted pairs only.
        if (matched) {
            tPair pair{duplicateRange(keyStart, size_t(keyEnd - keyStart)),
                       duplicateRange(valueStart, size_t(valueEnd - valueStart))};
            if (!assignment.pairs->append(pair)) {
                delete[] pair.key;
                delete[] pair.value;
            }
        }
        p = lineEnd;
    }
    // Read before the append, since the list is freed when the append fails.
    int32_t count = int32_t(assignment.pairs->count);
    if (!assignments.append(assignment)) {
        for (uint32_t j = 0; j < assignment.pairs->count; ++j) {
            delete[] (*assignment.pairs)[j].key;
            delete[] (*assignment.pairs)[j].value;
        }
        delete assignment.pairs;
        delete[] assignment.name;
    }
    return count;
}

// Knows only lists that getNumStringOperandPair has parsed already; it parses nothing itself. The
// buffers given are emptied first, so a failed call leaves no old text in them.
bool cConfigReader::getStringOperandPair(const char* name, int32_t index, char* key, uint32_t keySize, char* value,
                                         uint32_t valueSize)
{
    static const char* method = "cConfigReader::getStringOperandPair";
    if (key && keySize) key[0] = '\0';
    if (value && valueSize) value[0] = '\0';
    const char* stringAssignmentName = name;
    if (!KCHECK(MODULE_BASE, method, stringAssignmentName != NULL)) return false;
    uint32_t nAssignmentArray = assignments.count;
    uint32_t i = 0;
    while (i < nAssignmentArray && std::strcmp(assignments[i].name, name) != 0) ++i;
    if (!KCHECK(MODULE_BASE, method, i < nAssignmentArray)) return false;
    tCountedArray<tPair>& pairs = *assignments[i].pairs;
    uint32_t id = uint32_t(index);
    if (!KCHECK(MODULE_BASE, method, id < pairs.count)) return false;
    const tPair& pair = pairs[id];
    size_t keyLength = std::strlen(pair.key);
    size_t valueLength = std::strlen(pair.value);
    // The terminator needs room too: a key of 4 characters takes a buffer of 5. Both strings must
    // fit before either is copied.
    if (!key || !value || keyLength >= keySize || valueLength >= valueSize) {
        KLOG_ERR(MODULE_BASE, method, "Pair %d of <%s> does not fit the given buffers", index, name);
        return false;
    }
    std::memcpy(key, pair.key, keyLength + 1);
    std::memcpy(value, pair.value, valueLength + 1);
    return true;
}

cBase* createConfigReader()
{
    return new cConfigReader();
}
