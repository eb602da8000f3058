#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

// One named block of an ini file: the text under "[name]" up to the next "[".
class IConfigurationBlock {
public:
    virtual ~IConfigurationBlock() = default;
    // Adds more text to the block, so a block named twice holds both parts.
    virtual void append(const char* text) = 0;
    virtual const char* getName() = 0;
    // Every comma- or line-separated item of the block, each followed by "\n".
    virtual const char* getItems() = 0;
    // The value of the entry whose key equals `key` exactly, or null.
    virtual const char* getValue(const char* key) = 0;
};

class cConfigurationBlock : public IConfigurationBlock {
public:
    cConfigurationBlock(const char* name, size_t nameLength, const char* text, size_t length);
    ~cConfigurationBlock() override;
    cConfigurationBlock(const cConfigurationBlock&) = delete;
    cConfigurationBlock& operator=(const cConfigurationBlock&) = delete;

    void append(const char* text) override;
    const char* getName() override { return name; }
    const char* getItems() override { return items.c_str(); }
    const char* getValue(const char* key) override;

    void appendRange(const char* text, size_t length);
    const char* getRawText() const { return rawText.c_str(); }
    uint32_t getNumEntries() const { return uint32_t(entries.size()); }

private:
    struct tEntry {
        const char* key;
        const char* value;
        uint32_t keyLength;
        uint32_t hash;
    };
    void parse(const char* text, size_t length);
    void setEntry(const char* key, size_t keyLength, const char* value, size_t valueLength);
    // The entry of that key, or -1.
    int64_t findEntry(const char* key, size_t keyLength, uint32_t hash) const;
    // A copy of the range in the block's store, whose pieces never move.
    const char* keep(const char* text, size_t length);

    char* name;
    std::string rawText;
    std::string items;
    std::vector<tEntry> entries;
    // Entry numbers by key hash (open addressing, -1 free), once a block
    // has more entries than a look along them costs.
    std::vector<int32_t> index;
    std::vector<std::unique_ptr<char[]>> store;
    size_t storeUsed = 0;
    size_t storeSize = 0;
};

// Reads one ini file (or its scrambled ".dat" cache, whichever is newer) and
// answers key lookups with defaults. Made per use through its factory.
class cConfigReader : public cBase {
public:
    static constexpr uint32_t CACHE_KEY_LENGTH = 15;
    static constexpr uint32_t KEY_DATA_SIZE = 256;

    cConfigReader();
    ~cConfigReader() override;
    cConfigReader(const cConfigReader&) = delete;
    cConfigReader& operator=(const cConfigReader&) = delete;

    void print() override {}
    // With `writeCache` the named file itself is read and its cache written.
    virtual bool load(const char* name, bool writeCache);
    virtual int32_t getNumBlocks();
    virtual IConfigurationBlock* getBlockByIndex(int32_t index);
    virtual IConfigurationBlock* getBlock(const char* name);
    virtual bool hasBlock(const char* name);
    virtual float getFloat(const char* key, float defaultValue);
    // A new heap copy (free with delete[]) of the value or of the default.
    virtual char* getString(const char* key, const char* defaultValue);
    virtual int32_t getInt(const char* key, int32_t defaultValue);
    virtual int32_t getNumStringOperandPair(const char* name);
    // False, with empty buffers, when the pair does not exist or does not fit.
    virtual bool getStringOperandPair(const char* name, int32_t index, char* key, uint32_t keySize, char* value,
                                      uint32_t valueSize);

    // The comment-free text, or null before a successful load.
    const char* getContent() const { return content; }
    const char* getFileName() const { return fileName; }

    // The scrambler key that both the cache reader and the writer use.
    static void setCacheKey(const uint8_t key[CACHE_KEY_LENGTH]);
    static const uint8_t* getCacheKey();
    static void resetCacheKey();

    // "X.ini" gives "X.dat"; null when the name holds no ".ini" (delete[]).
    static char* makeCacheName(const char* name);
    // Removes the three comment forms in place.
    static void removeComments(char* text);

private:
    struct tPair {
        char* key;
        char* value;
    };
    struct tAssignment {
        char* name;
        tCountedArray<tPair>* pairs;
    };

    bool findDataForKey(const char* key);
    void splitBlocks();
    bool writeCacheFile(const char* iniName, size_t fileLength);

    char* content = nullptr;
    char* fileName = nullptr;
    char keyData[KEY_DATA_SIZE];
    bool isBinaryContent = false;
    tCountedArray<tAssignment> assignments;
    std::vector<cConfigurationBlock*> blocks;
    // Block numbers by name hash (open addressing, -1 free).
    std::vector<int32_t> blockIndex;
    int64_t findBlock(const char* name, size_t length, uint32_t hash) const;
    void indexBlock(uint32_t block, uint32_t hash);
};

cBase* createConfigReader();
