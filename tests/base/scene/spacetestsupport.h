#pragma once
// Stand-ins for the renderer's cameras and render targets, as the visibility
// services see them: a camera with a placement and a left-handed projection,
// and a render target that records every visibility it is handed.
#include <cstring>
#include <map>
#include <vector>

#include "implementation/render/icamera.h"
#include "implementation/render/irendertarget.h"
#include "scenetestsupport.h"
#include "support/nullrendertarget.h"
#include "support/stillcamera.h"

class cFakeCamera : public tStillCamera<> {
public:
    // Looking along +z from the position, 90 degrees wide and high, depth 1..1000.
    explicit cFakeCamera(Vector4 position = Vector4(0, 0, 0, 1))
    {
        storeMatrix4(Matrix4::translation(Vector3(position.x, position.y, position.z)), view);
        const float zn = 1.0f, zf = 1000.0f;
        std::memset(projection, 0, sizeof(projection));
        projection[0] = 1.0f;
        projection[5] = 1.0f;
        projection[10] = zf / (zf - zn);
        projection[11] = 1.0f;
        projection[14] = -zn * zf / (zf - zn);
        fov = 1.5707964f;
    }
    void insert(cDependencyGraph*, int32_t) override { ++nInsert; }

    // Turns the camera about y (radians, +x to +z negative).
    void setYaw(float radians)
    {
        Vector4 t = loadMatrix4(view).getTranslation();
        storeMatrix4(Matrix4::fromRotation(Matrix3::rotationY(radians), Vector3(t.x, t.y, t.z)), view);
    }

    int nInsert = 0;
};

class cFakeRenderTarget : public cNullRenderTarget {
public:
    explicit cFakeRenderTarget(int32_t kind = 0) : kind(kind) {}
    void setRenderComponentVisible(IRenderComponent* component, bool visible, float distance) override
    {
        calls.push_back({reinterpret_cast<const void*>(component), visible, distance});
        latest[reinterpret_cast<const void*>(component)] = visible;
    }
    void setCamera(ICamera* c) override
    {
        camera = c;
        ++nSetCamera;
    }
    void setType(int32_t type) override { kind = type; }
    int32_t getType() override { return kind; }

    struct tCall {
        const void* component;
        bool visible;
        float distance;
    };
    // The last visibility handed for a render component; -1 when none was.
    int visibility(const IRenderComponent* component) const
    {
        auto it = latest.find(component);
        return it == latest.end() ? -1 : int(it->second);
    }

    int32_t kind;
    ICamera* camera = nullptr;
    int nSetCamera = 0;
    std::vector<tCall> calls;
    std::map<const void*, bool> latest;
};
