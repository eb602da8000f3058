/*
 * Loads shader source text and keeps it for whoever compiles it; no compiled code is held. The
 * constructor only stores the path, and preload appends the extension and reads the file. Compile
 * errors come back through setRenderDebugMessage, which logs them with the defines.
 */
#include "base/resource/fileshader.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/resource/resourcefile.h"
#include "implementation/kernel/log.h"
#include "implementation/kernel/objecttracking.h"

cFileShader::cFileShader(const char* path)
{
    classId = ClassID::SHADER;
    // Longer paths are cut to NAME_SIZE - 1 = 127 characters, and a null path becomes empty.
    std::snprintf(name, sizeof(name), "%s", path ? path : "");
    if (isObjectTrackingActive()) addDeviceResource(this);
}

cFileShader::~cFileShader()
{
    if (isObjectTrackingActive()) removeDeviceResource(this);
    delete[] source;
}

void cFileShader::preload()
{
    std::string fileName = std::string(name) + ".shader";
    std::vector<uint8_t> bytes;
    if (readResourceFile(fileName.c_str(), bytes)) {
        char* text = new char[bytes.size() + 1];
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (!bytes.empty()) std::memcpy(text, bytes.data(), bytes.size());
        text[bytes.size()] = 0;
        // The old text goes only after the new one is complete, so a failed reload keeps it.
        delete[] source;
        source = text;
    } else {
        KLOG_WRN(MODULE_BASE, "cFileShader::preload", "Failed to open file:%s", fileName.c_str());
    }
    // Set after a failed read too; on a first load source then stays null.
    stateFlags |= RESOURCE_LOADED;
}

const void* cFileShader::getVertexCode(uint32_t* size)
{
    if (size) *size = 0;
    return nullptr;
}

const void* cFileShader::getPixelCode(uint32_t* size)
{
    if (size) *size = 0;
    return nullptr;
}

void cFileShader::print()
{
    KLOG_PRINT(MODULE_BASE, "cFileShader::print", "Shader name=\"%s\"", name);
}

void cFileShader::setRenderDebugMessage(const char* text)
{
    static const char* method = "cFileShader::setRenderDebugMessage";
    KLOG_ERR(MODULE_BASE, method, "shader compile failed <%s>", name);
    KLOG_ERR(MODULE_BASE, method, "error: %s", text ? text : "");
    for (uint8_t i = 0; i < defines.defines.count; ++i)
        KLOG_DBG(MODULE_BASE, method, DBG_0, "define: %s", defines.defines[i]);
}
