#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"
#include "platform/math/vectormath.h"

class cProjection;

// The tools' 2D camera: an orthographic view straight down the z axis at the
// point (x, y), showing width / zoom by height / zoom units of a view sized in
// pixels. The zoom-depth factor moves the eye back along z with the zoom (0
// keeps it at the position's depth).
class cEditorCamera : public tNodeState<ICamera> {
public:
    static constexpr float DEPTH = 211.0f;

    cEditorCamera(uint16_t width, uint16_t height, float zoomDepthFactor);
    ~cEditorCamera() override;
    cEditorCamera(const cEditorCamera&) = delete;
    cEditorCamera& operator=(const cEditorCamera&) = delete;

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
    const Vector3& getPosition() const { return position; }

    // A point of the view (pixels from its bottom left corner, y upwards, as
    // views hand their mouse events on) on the plane z = 0.
    Vector3 viewToPlane(float px, float py) const;

private:
    void placeEye();

    float viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projectionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ITransform* transform = nullptr;
    cProjection* projection = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    float zoomDepthFactor = 0.0f;
    Vector3 position;
    float zoom = 1.0f;
};
