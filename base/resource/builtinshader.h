/*
 * Declares a shader whose source and render state are fixed, while defines can still be added.
 * Preloading just sets the flag, since the source is copied at construction.
 */
#pragma once
#include <cstdint>

#include "base/resource/shaderdefinelist.h"
#include "implementation/base/ishader.h"
#include "implementation/base/resourcestate.h"

// The fixed textured shader of the error material.
class cBuiltInShader : public tResourceState<IShader> {
public:
    cBuiltInShader();
    ~cBuiltInShader() override;
    // The destructor deletes source, so a member-wise copy would delete the same text twice.
    cBuiltInShader(const cBuiltInShader&) = delete;
    cBuiltInShader& operator=(const cBuiltInShader&) = delete;

    void print() override {}
    void preload() override { stateFlags |= RESOURCE_LOADED; }
    void addDefine(const char* define) override { defines.add(define, "cBuiltInShader::addDefine"); }
    // Read together with getNDefine(), which gives the number of entries.
    char** getDefines() override { return defines.defines.items; }
    uint8_t getNDefine() override { return defines.defines.count; }
    const char* getSource() override { return source; }
    uint32_t getRenderState() override { return 3; }
    const void* getVertexCode(uint32_t* size) override;
    const void* getPixelCode(uint32_t* size) override;

    void setRenderDebugMessage(const char*) override {}

private:
    char* source;
    tDefineList defines;
};

const char* getBuiltInShaderSource();
