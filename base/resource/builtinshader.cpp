/*
 * Keeps the source text of a small textured shader and hands it out in place of compiled code. The
 * text holds a vertex and a pixel stage, each with its own main, so one of VERTEX_SHADER and
 * PIXEL_SHADER, but not both, has to be defined for a compile.
 */
#include "base/resource/builtinshader.h"

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/objecttracking.h"

namespace {

const char* const builtInSource =
    "#ifdef VERTEX_SHADER\n"
    "float4x4 matWorld;\n"
    "float4x4 matView;\n"
    "float4x4 matProj;\n"
    "struct VS_INPUT { float4 position : POSITION; float2 uv : TEXCOORD0; };\n"
    "struct VS_OUTPUT { float4 position : POSITION; float2 uv : TEXCOORD0; };\n"
    "VS_OUTPUT main(VS_INPUT input)\n"
    "{\n"
    "    VS_OUTPUT output;\n"
    "    output.position = mul(mul(mul(input.position, matWorld), matView), matProj);\n"
    "    output.uv = input.uv;\n"
    "    return output;\n"
    "}\n"
    "#endif\n"
    "#ifdef PIXEL_SHADER\n"
    "sampler tex0;\n"
    "float4 main(float2 uv : TEXCOORD0) : COLOR\n"
    "{\n"
    "    return tex2D(tex0, uv);\n"
    "}\n"
    "#endif\n";

} // namespace

// duplicateString gives this shader its own copy, which the destructor deletes.
cBuiltInShader::cBuiltInShader() : source(duplicateString(builtInSource))
{
    classId = ClassID::SHADER;
    if (isObjectTrackingActive()) addDeviceResource(this);
}

cBuiltInShader::~cBuiltInShader()
{
    if (isObjectTrackingActive()) removeDeviceResource(this);
    delete[] source;
}

// Null with size 0 means there is no compiled code here; getSource() supplies the text instead.
const void* cBuiltInShader::getVertexCode(uint32_t* size)
{
    if (size) *size = 0;
    return nullptr;
}

const void* cBuiltInShader::getPixelCode(uint32_t* size)
{
    if (size) *size = 0;
    return nullptr;
}

const char* getBuiltInShaderSource()
{
    return builtInSource;
}
