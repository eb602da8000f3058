#pragma once
#include <cstdint>

#include "implementation/base/iresource.h"
#include "implementation/kernel/base.h"

// HLSL source holding both programs of a draw, its extra defines and the
// render-state preset it draws with; the renderer compiles it when binding.
class IShader : public cBase, public IResource {
public:
    IShader() { classId = ClassID::SHADER; }
    virtual void preload() = 0;
    virtual void addDefine(const char* define) = 0;
    virtual char** getDefines() = 0;
    virtual uint8_t getNDefine() = 0;
    virtual const char* getSource() = 0;
    virtual uint32_t getRenderState() = 0;
    // For shaders delivered as compiled code; null here.
    virtual const void* getVertexCode(uint32_t* size) = 0;
    virtual const void* getPixelCode(uint32_t* size) = 0;
};
