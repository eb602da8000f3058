#pragma once
#include <cstdint>

#include "implementation/base/itexture.h"
#include "render/camera/orthographiccamera.h"

// The castle games' camera: an orthographic view of the flat field from above,
// sized in pixels, looking at a position, with a zoom on the visible area
// (the area is the size times the zoom; the eye stands back 10 units a unit
// of zoom).
class cTarmolCamera : public cOrthographicCamera {
public:
    // The layout the castle games are drawn in.
    static constexpr uint16_t LAYOUT_WIDTH = 1280;
    static constexpr uint16_t LAYOUT_HEIGHT = 800;

    cTarmolCamera(uint16_t width, uint16_t height);

    // Looks at the middle of the new size, unzoomed.
    void setSize(uint16_t width, uint16_t height) override;
};

// A 2048 x 1024 texture whose 4-byte pixels live in memory, written directly
// by the game's capture rules.
class cTarmolPixelTexture : public ITexture {
public:
    static constexpr uint16_t WIDTH = 2048;
    static constexpr uint16_t HEIGHT = 1024;
    static constexpr uint32_t DATA_SIZE = uint32_t(WIDTH) * HEIGHT * 4;

    cTarmolPixelTexture();
    ~cTarmolPixelTexture() override;
    cTarmolPixelTexture(const cTarmolPixelTexture&) = delete;
    cTarmolPixelTexture& operator=(const cTarmolPixelTexture&) = delete;

    void print() override {}
    void preload() override { stateFlags |= RESOURCE_LOADED; }
    uint32_t getFormat() override { return RGBA; }
    uint16_t getWidth() override { return WIDTH; }
    uint16_t getHeight() override { return HEIGHT; }
    void* getData(uint32_t, uint32_t) override { return pixels; }
    uint32_t getDataSize() override { return pixels ? DATA_SIZE : 0; }
    uint8_t getSurfaceCount() override { return 1; }
    uint8_t getMipMapCount() override { return 0; }

    void setRenderData(void* data) override { renderData = data; }
    void* getRenderData() override { return renderData; }
    void setStateFlags(uint8_t flags) override { stateFlags = flags; }
    uint8_t getStateFlags() override { return stateFlags; }
    void setRenderDebugMessage(const char*) override {}

private:
    void* renderData = nullptr;
    uint8_t* pixels = nullptr;
    uint8_t stateFlags = RESOURCE_LOADED;
};
