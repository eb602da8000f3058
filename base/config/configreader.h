#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
    cConfigurationBlock(const char* name, const char* text, size_t length);
    ~cConfigurationBlock() override;
    cConfigurationBlock(const cConfigurationBlock&) = delete;
    cConfigurationBlock& operator=(const cConfigurationBlock&) = delete;

    void append(const char* text) override;
    const char* getName() override { return name; }
    const char* getItems() override { return items.c_str(); }
    const char* getValue(const char* key) override;

    void appendRange(const char* text, size_t length);
    const char* getRawText() const { return rawText.c_str(); }
    uint32_t getNumEntries() const { return entries.count; }

private:
    struct tEntry {
        char* key;
        char* value;
    };
    void parse(const char* text, size_t length);
    void setEntry(const char* key, size_t keyLength, const char* value, size_t valueLength);

    char* name;
    std::string rawText;
    std::string items;
    tCountedArray<tEntry> entries;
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
    void echo() override {}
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
    tCountedArray<cConfigurationBlock*> blocks;
};

cBase* createConfigReader();
