#pragma once
#include <cstdint>

#include "implementation/base/nodestate.h"
#include "implementation/render/icamera.h"

class IObject;

// One face of an environment cube: a fixed orientation and a 90-degree
// square projection, placed each pass at the object its cube-map camera follows.
class cCubemapFaceCamera : public tNodeState<ICamera> {
public:
    explicit cCubemapFaceCamera(const float* followedMatrix);
    ~cCubemapFaceCamera() override;
    cCubemapFaceCamera(const cCubemapFaceCamera&) = delete;
    cCubemapFaceCamera& operator=(const cCubemapFaceCamera&) = delete;

    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override;

    IInputComponent* getInputComponent() override;
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override;
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

private:
    ITransform* transform = nullptr;
    float worldMatrix[16] = {};
    float projection[16] = {};
    const float* objectMatrix;
};

// Renders an environment cube map around an object through six face
// cameras, one per cube face in the renderer's face order.
class cCubemapCamera : public tNodeState<ICamera> {
public:
    static constexpr uint8_t NUM_FACES = 6;

    cCubemapCamera();
    ~cCubemapCamera() override;
    cCubemapCamera(const cCubemapCamera&) = delete;
    cCubemapCamera& operator=(const cCubemapCamera&) = delete;

    void insert(cDependencyGraph* graph, int32_t value) override;
    void remove(cDependencyGraph* graph) override;
    bool resolve() override;

    IInputComponent* getInputComponent() override { return nullptr; }
    ITransform* getTransform() override { return transform; }
    const float* getViewMatrix() override { return worldMatrix; }
    const float* getProjectionMatrix(float aspect, float fov, float nearZ, float farZ) override;
    void setTimer(ITimer*) override {}
    void setFov(float radians) override;
    float getFov() override { return 0.0f; }
    float getAspectRatio() override { return 0.0f; }

    virtual void setObject(IObject* object); // 23
    virtual cCubemapFaceCamera* getFaceCamera(uint8_t faceId);

    // Gives a face camera's transform the orientation of cube face i_pass.
    static void calculateRotation(ITransform* i_transform, cCubemapCamera* owner, uint8_t i_pass);

    bool isInserted() const { return inserted != 0; }

private:
    cCubemapFaceCamera* faces[NUM_FACES] = {};
    ITransform* transform = nullptr;
    IObject* object = nullptr;
    float objectMatrix[16] = {};
    float worldMatrix[16] = {};
    float projection[16] = {};
    uint8_t inserted = 0;
};

// The shared 90-degree projection; all four arguments UNSET_FLOAT mean a
// square map from 0.1 to `defaultFar`.
void buildCubeProjection(float* m, float aspect, float fov, float nearZ, float farZ, float defaultFar);

cBase* createCubemapCamera();
