/*
 * Holds a shader's path, source text, defines and render state. The text is null until preload has
 * read the file, while defines can be added from construction on; they are handed out beside the
 * source and not merged into it.
 */
#pragma once
#include <cstdint>

#include "base/resource/shaderdefinelist.h"
#include "implementation/base/ishader.h"
#include "implementation/base/resourcestate.h"

// A shader whose source is the file "<path>.shader".
class cFileShader : public tResourceState<IShader> {
public:
    static constexpr uint32_t NAME_SIZE = 128;

    explicit cFileShader(const char* path);
    ~cFileShader() override;
    cFileShader(const cFileShader&) = delete;
    cFileShader& operator=(const cFileShader&) = delete;

    void print() override;
    void preload() override;
    void addDefine(const char* define) override { defines.add(define, "cFileShader::addDefine"); }
    char** getDefines() override { return defines.defines.items; }
    uint8_t getNDefine() override { return defines.defines.count; }
    const char* getSource() override { return source; }
    uint32_t getRenderState() override { return renderState; }
    const void* getVertexCode(uint32_t* size) override;
    const void* getPixelCode(uint32_t* size) override;

    void setRenderDebugMessage(const char* text) override;

    void setRenderState(uint32_t state) { renderState = state; }
    const char* getName() const { return name; }

private:
    char name[NAME_SIZE];
    uint32_t renderState = 3;
    // Owned, zero-terminated copy of the file; a pointer from getSource ends with the next
    // successful preload or the destructor.
    char* source = nullptr;
    tDefineList defines;
};
