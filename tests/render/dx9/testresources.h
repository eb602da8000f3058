/*
 * Supplies shader and texture resources that live purely in memory, with the loaded state as their
 * template argument. A test fills the public fields directly, and the getters the renderer calls
 * report those fields, turning absent data into null or zero. Declared counts and stored data are
 * separate, so a texture can claim more surfaces or mip levels than it has bytes for. Debug
 * messages travel the other way, from the renderer into a list that the test reads afterwards.
 */
#pragma once
// A shader and a texture whose contents the test sets, and that remember the
// debug messages the renderer gives them.
#include <string>
#include <vector>

#include "implementation/base/ishader.h"
#include "implementation/base/itexture.h"
#include "implementation/base/resourcestate.h"

namespace rendertest {

class cTestShader : public tResourceState<IShader, RESOURCE_LOADED> {
public:
    std::string source;
    std::vector<std::string> defineNames;
    std::vector<std::string> messages;

    void print() override {}
    void echo() override {}
    void preload() override {}
    void addDefine(const char* define) override { defineNames.push_back(define); }
    char** getDefines() override
    {
        // The array is rebuilt on each call and points into the strings of defineNames. It holds
        // until the next getDefines call or a change to defineNames, whose growth can move the
        // strings.
        pointers.clear();
        for (auto& d : defineNames) pointers.push_back(d.data());
        return pointers.empty() ? nullptr : pointers.data();
    }
    uint8_t getNDefine() override { return uint8_t(defineNames.size()); }
    // An empty source is reported as null, so a shader without source is the default.
    const char* getSource() override { return source.empty() ? nullptr : source.c_str(); }
    uint32_t getRenderState() override { return 0; }
    const void* getVertexCode(uint32_t*) override { return nullptr; }
    const void* getPixelCode(uint32_t*) override { return nullptr; }
    // Null becomes an empty entry, since a std::string can't be built from a null pointer.
    void setRenderDebugMessage(const char* text) override { messages.push_back(text ? text : ""); }

private:
    std::vector<char*> pointers;
};

class cTestTexture : public tResourceState<ITexture, RESOURCE_LOADED> {
public:
    uint32_t format = RGBA;
    uint16_t width = 0, height = 0;
    uint8_t surfaces = 1, mipMaps = 0;
    // levels[surface][mip]
    std::vector<std::vector<std::vector<uint8_t>>> levels;
    // The reported data size; the sum of the levels unless set.
    int64_t dataSize = -1;
    std::vector<std::string> messages;

    // One surface of w x h texels of `bytes` each, every byte `value`.
    static cTestTexture* flat(uint32_t fmt, uint16_t w, uint16_t h, uint32_t bytes, uint8_t value = 0x80)
    {
        auto* t = new cTestTexture();
        t->format = fmt;
        t->width = w;
        t->height = h;
        // One surface holding one mip; 4 x 2 texels of 4 bytes give 32 bytes. mipMaps stays 0 even
        // though level 0 has data.
        t->levels = {{std::vector<uint8_t>(size_t(w) * h * bytes, value)}};
        return t;
    }

    void print() override {}
    void echo() override {}
    void preload() override {}
    uint32_t getFormat() override { return format; }
    uint16_t getWidth() override { return width; }
    uint16_t getHeight() override { return height; }
    void* getData(uint32_t mip, uint32_t surface) override
    {
        // The surface test must come first, because the mip test already indexes levels[surface].
        if (surface >= levels.size() || mip >= levels[surface].size()) return nullptr;
        return levels[surface][mip].data();
    }
    uint32_t getDataSize() override
    {
        // A negative value means unset, so a test can still report a size of 0 on purpose.
        if (dataSize >= 0) return uint32_t(dataSize);
        size_t sum = 0;
        for (auto& s : levels)
            for (auto& l : s) sum += l.size();
        return uint32_t(sum);
    }
    uint8_t getSurfaceCount() override { return surfaces; }
    uint8_t getMipMapCount() override { return mipMaps; }
    uint32_t getLevelSize(uint32_t mip, uint32_t surface) override
    {
        if (surface >= levels.size() || mip >= levels[surface].size()) return 0;
        return uint32_t(levels[surface][mip].size());
    }
    void setRenderDebugMessage(const char* text) override { messages.push_back(text ? text : ""); }
};

} // namespace rendertest
