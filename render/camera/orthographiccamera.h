#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"
#include "platform/math/vectormath.h"

class cProjection;

// A 2D camera: an orthographic view straight down the z axis, sized in
// pixels, with a zoom on the visible area. The transform and the projection
// keep both matrices current. The flat views of the tools and the castle games
// differ only in how the zoom sizes the area and places the eye:
//   visible area  = size * zoom, or size / zoom when zooming in shrinks it;
//   eye           = position - (0, 0, eyeOffset + eyePerZoom * zoom).
class cOrthographicCamera : public tNodeState<ICamera> {
public:
    static constexpr float DEPTH = 211.0f;

    struct tZoomRule {
        bool zoomShrinksArea;
        float eyeOffset;
        float eyePerZoom;
    };

    // The module and class name are those the unsupported calls report.
    cOrthographicCamera(uint16_t width, uint16_t height, const tZoomRule& rule, uint32_t module,
                        const char* className);
    ~cOrthographicCamera() override;
    cOrthographicCamera(const cOrthographicCamera&) = delete;
    cOrthographicCamera& operator=(const cOrthographicCamera&) = delete;

    void print() override {}
    // Runs after the timer and the input service.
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

    // Keeps the size; the visible area becomes the size, unzoomed, until the
    // next zoom or position.
    virtual void setSize(uint16_t width, uint16_t height);
    void setPosition(const Vector3& position);
    // False (and nothing changes) when the area is divided by the zoom and
    // the zoom is not above 0.
    bool setZoom(float zoom);

    uint16_t getWidth() const { return width; }
    uint16_t getHeight() const { return height; }
    float getZoom() const { return zoom; }
    const Vector3& getPosition() const { return position; }
    cProjection* getProjection() const { return projection; }

protected:
    void setVisibleArea(float areaWidth, float areaHeight);
    void setEye(const Vector3& eye);
    void placeEye();

    uint16_t width = 0;
    uint16_t height = 0;
    Vector3 position;
    float zoom = 1.0f;

private:
    float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ITransform* transform = nullptr;
    cProjection* projection = nullptr;
    tZoomRule rule;
    uint32_t module;
    const char* className;
};
