#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/base/itexture.h"
#include "implementation/render/icamera.h"

class cProjection;

// The castle games' camera: an orthographic view of the flat field from above,
// sized in pixels, looking at a position, with a zoom on the visible area. The
// transform and the projection keep both matrices current.
class cTarmolCamera : public tNodeState<ICamera> {
public:
    // The layout the castle games are drawn in.
    static constexpr uint16_t LAYOUT_WIDTH = 1280;
    static constexpr uint16_t LAYOUT_HEIGHT = 800;

    cTarmolCamera(uint16_t width, uint16_t height);
    ~cTarmolCamera() override;
    cTarmolCamera(const cTarmolCamera&) = delete;
    cTarmolCamera& operator=(const cTarmolCamera&) = delete;

    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override
    {
        valid = 1;
        return true;
    }

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return viewMatrix; }
    const float* getProjectionMatrix(float, float, float, float) override { return projectionMatrix; }
    void setTimer(ITimer* timer) override;
    void setFov(float radians) override;
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    void setSize(uint16_t width, uint16_t height);
    void setPosition(const Vector3& position);
    void setZoom(float zoom);

    uint16_t getWidth() const { return width; }
    uint16_t getHeight() const { return height; }
    float getZoom() const { return zoom; }
    cProjection* getProjection() const { return projection; }

private:
    void placeEye();

    float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ITransform* transform = nullptr;
    cProjection* projection = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    Vector3 position;
    float zoom = 1.0f;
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
    void echo() override {}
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
