#pragma once
#include <cstdint>

#include "implementation/base/itexture.h"

// The texture face of a render target's colour, depth or extra surface. It has
// no pixels in memory: its device data is the record the renderer makes when it
// binds the owning target.
class cRenderTargetTexture : public ITexture {
public:
    cRenderTargetTexture();
    void print() override {}
    void preload() override {}
    uint32_t getFormat() override { return RENDER_TARGET; }
    uint16_t getWidth() override { return side(sizeX); }
    uint16_t getHeight() override { return side(sizeY); }
    void* getData(uint32_t mipLevel, uint32_t surface) override;
    uint32_t getDataSize() override;
    uint8_t getSurfaceCount() override;
    uint8_t getMipMapCount() override;

    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    void setStateFlags(uint8_t flags) override;
    uint8_t getStateFlags() override { return RESOURCE_LOADED | RESOURCE_BINDED; }
    void setRenderDebugMessage(const char*) override {}

    // The owning target's size; its texture's is that rounded up to powers of
    // two unless the device takes textures of any size.
    void setSize(uint16_t width, uint16_t height);
    // Set by the renderer from its device's capabilities.
    static void setExactSizes(bool exact);
    void setCube(bool cube) { cubeFlag = cube ? 1 : 0; }
    bool isCube() const { return cubeFlag != 0; }

private:
    static uint16_t side(uint16_t size);
    void* renderData = nullptr;
    uint16_t sizeX = 0;
    uint16_t sizeY = 0;
    uint8_t cubeFlag = 0;
};

// Placeholders that materials hold where the texture is known only while a
// particular render target draws; the renderer puts the real one on the channel.
class cInputTexturePlaceholder : public ITexture {
public:
    void print() override {}
    void preload() override {}
    uint32_t getFormat() override { return UNDEFINED; }
    uint16_t getWidth() override { return 0; }
    uint16_t getHeight() override { return 0; }
    void* getData(uint32_t, uint32_t) override { return nullptr; }
    uint32_t getDataSize() override { return 0; }
    uint8_t getSurfaceCount() override { return 0; }
    uint8_t getMipMapCount() override { return 0; }
    void setRenderData(void*) override {}
    void* getRenderData() override { return nullptr; }
    void setStateFlags(uint8_t) override {}
    uint8_t getStateFlags() override { return RESOURCE_LOADED | RESOURCE_BINDED; }
    void setRenderDebugMessage(const char*) override {}
};

// Stands for the input texture of the render target being drawn.
class cRenderTargetInputTexture : public cInputTexturePlaceholder {};
// Stands for the depth texture of one of its shadow-split targets (the three
// objects differ only by identity).
class cShadowSplitInputTexture : public cInputTexturePlaceholder {};

cBase* createRenderTargetInputTexture();
cBase* createShadowSplitInputTexture();

// The smallest power of two not below the value (1 for 0).
uint32_t nextPowerOfTwo(uint32_t value);
