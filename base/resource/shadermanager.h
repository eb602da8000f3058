#pragma once
#include <cstdint>

#include "implementation/base/ishader.h"
#include "implementation/kernel/countedarray.h"

class cFileShader;

// Shaders cached by name for the whole run.
class cShaderManager : public cBase {
public:
    cShaderManager();
    ~cShaderManager() override;
    cShaderManager(const cShaderManager&) = delete;
    cShaderManager& operator=(const cShaderManager&) = delete;

    void print() override {}
    virtual IShader* getShader(const char* name);
    // The whole file "<folder>/<name>", not NUL-terminated (delete[]); null when absent.
    virtual char* readShaderFile(const char* name, uint32_t* size);
    virtual void releaseShader(const char* name);
    // defines: ended by a null entry, or null. renderState 255 keeps the shader's.
    virtual IShader* createShader(const char* name, const char* fileName, const char* const* defines,
                                  uint32_t renderState);
    // Reads the shader of that name again where it stands, so the materials
    // that hold it keep a live shader; made as createShader makes it when
    // there is none yet. renderState 255 keeps the shader's.
    IShader* reloadShader(const char* name, const char* fileName, uint32_t renderState);
    virtual void setShaderDirectory(const char* folder);
    virtual void addGlobalShaderDefine(const char* define);

    uint32_t getCount() const { return entries.count; }

private:
    struct tEntry {
        char* name;
        IShader* shader;
    };
    cFileShader* makeShader(const char* fileName);
    char* folder;
    tCountedArray<tEntry> entries;
    tCountedArray<char*, uint8_t> globalDefines;
};

// The device-resource reload of one shader: device copy released, source read again.
void reloadShaderResource(IShader* shader);

cBase* createShaderManager();
