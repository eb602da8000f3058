/*
 * Declares the shader objects and the manager that hands them out by name. A shader collects
 * defines and a render state, offers its source and code to the renderer, and carries the
 * renderer's own data and state flags along. The manager builds file shaders on demand, gives them
 * the global defines and keeps them until they are released by name or the manager is destroyed.
 */
#pragma once
#include <cstdint>

#include "implementation/base/ishader.h"
#include "implementation/kernel/countedarray.h"

// The defines of one shader, each stored once.
struct tDefineList {
    // The strings are copies owned by the list and freed by its destructor. The 8-bit count limits
    // it to 255 entries.
    tCountedArray<char*, uint8_t> defines;
    ~tDefineList();
    // False when the list is full.
    bool add(const char* define, const char* method);
};

// A shader whose source is the file "<path>.shader".
class cFileShader : public IShader {
public:
    static constexpr uint32_t NAME_SIZE = 128;

    explicit cFileShader(const char* path);
    ~cFileShader() override;
    // The object holds raw pointers and a define list that frees its strings, so a member-wise
    // copy would free them twice.
    cFileShader(const cFileShader&) = delete;
    cFileShader& operator=(const cFileShader&) = delete;

    void print() override;
    void echo() override {}
    void preload() override;
    void addDefine(const char* define) override { defines.add(define, "cFileShader::addDefine"); }
    // Goes together with getNDefine(), which gives the length of the array.
    char** getDefines() override { return defines.defines.items; }
    uint8_t getNDefine() override { return defines.defines.count; }
    const char* getSource() override { return source; }
    uint32_t getRenderState() override { return renderState; }
    const void* getVertexCode(uint32_t* size) override;
    const void* getPixelCode(uint32_t* size) override;

    // The pointer is stored and handed back untouched; replacing it does not free the old one.
    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    // Replaces the whole set. To change one flag, combine it with getStateFlags() first, as
    // reloadShaderResource() does.
    void setStateFlags(uint8_t flags) override { stateFlags = flags; }
    uint8_t getStateFlags() override { return stateFlags; }
    void setRenderDebugMessage(const char* text) override;

    void setRenderState(uint32_t state) { renderState = state; }
    const char* getName() const { return name; }

private:
    char name[NAME_SIZE];
    uint32_t renderState = 3;
    char* source = nullptr;
    tDefineList defines;
    uint8_t stateFlags = 0;
    void* renderData = nullptr;
};

// The fixed textured shader of the error material.
class cBuiltInShader : public IShader {
public:
    cBuiltInShader();
    ~cBuiltInShader() override;
    cBuiltInShader(const cBuiltInShader&) = delete;
    cBuiltInShader& operator=(const cBuiltInShader&) = delete;

    void print() override {}
    void echo() override {}
    // The source is already in memory, so loading comes down to setting the flag.
    void preload() override { stateFlags |= RESOURCE_LOADED; }
    void addDefine(const char* define) override { defines.add(define, "cBuiltInShader::addDefine"); }
    char** getDefines() override { return defines.defines.items; }
    uint8_t getNDefine() override { return defines.defines.count; }
    const char* getSource() override { return source; }
    uint32_t getRenderState() override { return 3; }
    const void* getVertexCode(uint32_t* size) override;
    const void* getPixelCode(uint32_t* size) override;

    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    void setStateFlags(uint8_t flags) override { stateFlags = flags; }
    uint8_t getStateFlags() override { return stateFlags; }
    void setRenderDebugMessage(const char*) override {}

private:
    char* source;
    tDefineList defines;
    uint8_t stateFlags = 0;
    void* renderData = nullptr;
};

// Shaders cached by name for the whole run.
class cShaderManager : public cBase {
public:
    cShaderManager();
    ~cShaderManager() override;
    cShaderManager(const cShaderManager&) = delete;
    cShaderManager& operator=(const cShaderManager&) = delete;

    void print() override {}
    void echo() override {}
    // Makes the shader on the first request, so a null result means a null name, not a missing
    // file.
    virtual IShader* getShader(const char* name);
    // The whole file "<folder>/<name>", not NUL-terminated (delete[]); null when absent.
    virtual char* readShaderFile(const char* name, uint32_t* size);
    // Deletes the shader together with every other name that points at it, so pointers to it must
    // be dropped before.
    virtual void releaseShader(const char* name);
    // defines: ended by a null entry, or null. renderState 255 keeps the shader's.
    virtual IShader* createShader(const char* name, const char* fileName, const char* const* defines,
                                  uint32_t renderState);
    virtual void setShaderDirectory(const char* folder);
    virtual void addGlobalShaderDefine(const char* define);

    uint32_t getCount() const { return entries.count; }

private:
    // The name is a copy owned by the entry. Several entries may share one shader, so freeing has
    // to go by shader and not by entry.
    struct tEntry {
        char* name;
        IShader* shader;
    };
    cFileShader* makeShader(const char* fileName);
    char* folder;
    tCountedArray<tEntry> entries;
    // Handed to a shader when it is made; later additions do not reach shaders that already exist.
    tCountedArray<char*, uint8_t> globalDefines;
};

// The device-resource reload of one shader: device copy released, source read again.
void reloadShaderResource(IShader* shader);

const char* getBuiltInShaderSource();

cBase* createShaderManager();
