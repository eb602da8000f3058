/*
 * Installs recording doubles in a kernel context so that a test can load a configuration and then
 * read back plain members. SetUp creates the context, registers the factories, publishes the
 * recorders as services and makes the sun last; TearDown deletes the sun before the context. Calls
 * arrive through the engine interfaces and end up as text lines, vectors or last-written values.
 * Some of those values start at an unlikely number, such as -1 or 9, which tells a setter that ran
 * from one that did not.
 */
#pragma once
// The services and objects that the level, environment and light
// configuration writes into, each recording what it receives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/config/configreader.h"
#include "base/object/object.h"
#include "base/object/objectholders.h"
#include "base/resource/materialmanager.h"
#include "base/scene/sunobject.h"
#include "base/scene/transform.h"
#include "fakecameras.h"
#include "implementation/base/ilightcomponent.h"
#include "implementation/base/iobject.h"
#include "implementation/base/ispacepartitionmanager.h"
#include "implementation/base/settingstargets.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/render/icamerasun.h"
#include "implementation/render/icamerawhite.h"
#include "implementation/script/iscriptenvironment.h"
#include "render/fakerender.h"
#include "support/logcapture.h"
#include "support/testfiles.h"
#include "support/nullspacemanager.h"

namespace sceneconfigtest {

// Each line carries three numbers, whatever the setter takes: arguments left out print as 0, so
// colour factors 1 and 1 become "colorFactors 1 1 0". The %g format rounds to six digits, which
// turns 0.2f into "0.2" and lets tests compare with short literals.
inline std::string formatted(const char* what, float a, float b = 0, float c = 0)
{
    // A longer text would be cut to 159 characters and still be terminated.
    char line[160];
    std::snprintf(line, sizeof(line), "%s %g %g %g", what, a, b, c);
    return line;
}

// The vector keeps the order of the calls, so comparing it as a whole checks sequence as well as
// values. Setters with an empty body leave no trace here.
class cSceneRender : public rendertest::cRecordingRender, public IRenderSettings {
public:
    void setFogColor(float r, float g, float b) override { scene.push_back(formatted("fogColor", r, g, b)); }
    void setSkyFog(float d, float h, float s) override { scene.push_back(formatted("skyFog", d, h, s)); }
    void setObjectFog(float d, float h, float s) override { scene.push_back(formatted("objectFog", d, h, s)); }
    void setBloom(float f, float lo, float hi) override { scene.push_back(formatted("bloom", f, lo, hi)); }
    void setSpecularBloom(float f, float lo, float hi) override
    {
        scene.push_back(formatted("specularBloom", f, lo, hi));
    }
    void setColorFactors(float c, float cc) override { scene.push_back(formatted("colorFactors", c, cc)); }
    void setGlobalVertexColorBlend(float b) override { scene.push_back(formatted("vertexColorBlend", b)); }
    void setFieldOfView(float) override {}
    void setMotionBlurFactor(float) override {}
    void setShadowParameters(float hardness, float fade) override
    {
        // Only the hardness goes into the text. The fade is kept as a raw float, because a test
        // compares it exactly with FLT_MAX and %g would round that.
        scene.push_back(formatted("shadow", hardness));
        fadeFactor = fade;
    }
    void setShadowDepthBias(float, float) override {}
    void setDepthOfField(float, float, float, float) override {}

    std::vector<std::string> scene;
    float fadeFactor = 0.0f;
};

class cRecordingLightComponent : public tNodeState<ILightComponent> {
public:
    cRecordingLightComponent()
    {
        classId = ClassID::LIGHT_COMPONENT;
        // Elements 0, 5, 10 and 15 get 1, which is the identity, so direction() reads (0, 1, 0)
        // until someone writes the matrix.
        for (int i = 0; i < 16; ++i) world[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }
    void print() override {}
    void echo() override {}
    void insert(cDependencyGraph*, int32_t) override {}
    void remove(cDependencyGraph*) override {}
    bool resolve() override { return true; }
    void setObject(IObject*) override {}
    // This and getWorldMatrix() hand out the same array, so a write through either pointer shows
    // up in direction().
    float* getWorldMatrixPointer() override { return world; }
    void setAttenuation(const Vector4&) override {}
    void setColor(const Vector4& c) override { colour = c; }
    void setAuxValue(float) override {}
    void setEnergy(float e) override { energy = e; }
    void setLightType(int32_t) override {}
    void setSpecular(uint8_t s) override { specular = s; }
    void setAuxFlag(uint8_t) override {}
    Vector4 getAttenuation() override { return Vector4(); }
    void getColor(Vector4* out) override { *out = colour; }
    float getAuxValue() override { return 0.0f; }
    float getEnergy() override { return energy; }
    float* getWorldMatrix() override { return world; }
    int32_t getLightType() override { return 0; }
    uint8_t isSpecular() override { return specular; }
    uint8_t getAuxFlag() override { return 0; }
    void setShadowCaster(bool caster) override { shadowCaster = caster; }
    bool isShadowCaster() override { return shadowCaster; }

    // The light's direction: the second row of its world matrix.
    Vector3 direction() const { return Vector3(world[4], world[5], world[6]); }

    float world[16];
    // These start values mark a light that nobody configured: the test with an unsupported light
    // type expects the energy to be -1 still.
    Vector4 colour = Vector4(-1, -1, -1, -1);
    float energy = -1.0f;
    uint8_t specular = 255;
    bool shadowCaster = false;
};

// Makes a separate component per call, so two lights never share one record.
inline cBase* createRecordingLightComponent()
{
    return new cRecordingLightComponent();
}

// Current members and removal history are kept apart, which lets a test check both who is left and
// in what order the others went.
class cRecordingSpacePartition : public cNullSpacePartitionManager {
public:
    void addLightComponent(ILightComponent* light) override { lights.push_back(light); }
    void removeLightComponent(ILightComponent* light) override
    {
        // Noted before the search, so a request for a light that is not in the list is recorded
        // too.
        removed.push_back(light);
        for (size_t i = 0; i < lights.size(); ++i)
            if (lights[i] == light) {
                // Erases the first match only and returns before the shifted indices matter:
                // removing a from {a, b, a} leaves {b, a}.
                lights.erase(lights.begin() + long(i));
                return;
            }
    }

    // Added and not removed since, in order; a light added twice is listed twice.
    std::vector<ILightComponent*> lights;
    std::vector<ILightComponent*> removed;
};

class cRecordingMaterialManager : public cMaterialManager {
public:
    void setMaterialChange(const char* name, const char* replacement) override
    {
        // Both pointers must be non-null, since they are turned into strings. The base version is
        // not called, so the manager itself changes nothing.
        changes.push_back(std::string(name) + "=" + replacement);
    }
    std::vector<std::string> changes;
};

// The overrides do not forward to the real sun. Each call adds an entry, so tests can count the
// moves and turns as well as read them.
class cRecordingSun : public cSunObject {
public:
    void setPosition(const Vector4& p) override { positions.push_back(p); }
    void setDirection(const Vector4& d) override { directions.push_back(d); }
    std::vector<Vector4> positions;
    std::vector<Vector4> directions;
};

class cFakeSunCamera : public tFakeCamera<ICameraSun> {
public:
    void setLight(ILightComponent* l) override { light = l; }
    // Holds the last light only; null means either never set or taken back.
    ILightComponent* light = nullptr;
};

class cFakeWhiteCamera : public tFakeCamera<ICameraWhite> {
public:
    cFakeWhiteCamera() { classId = ClassID::CAMERA_WHITE; }
    void setSplitDistance(float, uint8_t) override {}
    void setZDistance(float) override {}
    void setShadowZBias(float, uint8_t) override {}
    void setMainCamera(ICamera*) override {}
    void setResolution(uint8_t, uint8_t, uint8_t) override {}
    void getResolution(uint8_t*, uint8_t*, uint8_t*) override {}
    void setLight(cLightComponent* l) override
    {
        // Tests compare nothing but the address, so a void pointer is enough.
        light = static_cast<void*>(l);
        // Handing over null counts as a call too.
        ++nSetLight;
    }
    cGrayCamera* getGrayCamera(uint8_t, uint8_t, uint8_t) override { return nullptr; }
    void* light = nullptr;
    int nSetLight = 0;
};

// The lens-flare script's float arrays, optionally without one of them.
class cFlareEnvironment : public IScriptEnvironment {
public:
    void print() override {}
    void echo() override {}
    uint32_t getNParameter() override { return 2; }
    const char* getParameterNameByIndex(uint32_t) override { return nullptr; }
    int32_t getParameterType(const char*) override { return SCRIPT_PARAMETER_UNTYPED; }
    int32_t getParameterTypeByIndex(uint32_t) override { return SCRIPT_PARAMETER_UNTYPED; }
    // Names match exactly, case included. hasParameter() and getParameterSize() both ask here, so
    // clearing withLength hides lengthScale from all three.
    void* getParameter(const char* name) override
    {
        if (std::strcmp(name, "lengthScale") == 0) return withLength ? lengthScale : nullptr;
        if (std::strcmp(name, "imageScale") == 0) return imageScale;
        return nullptr;
    }
    void* getParameterPointerByIndex(uint32_t) override { return nullptr; }
    // 16 bytes are four floats of 4 bytes.
    uint32_t getParameterSize(const char* name) override { return getParameter(name) ? 16u : 0u; }
    void addParameter(int32_t, const char*) override {}
    int32_t isChanged(const char*) override { return 0; }
    int32_t isChanged(uint32_t) override { return 0; }
    bool hasParameter(const char* name) override { return getParameter(name) != nullptr; }
    void commitChanges() override {}

    bool withLength = true;
    // No test configures 9, so an array that was not written stays recognisable.
    float lengthScale[4] = {9, 9, 9, 9};
    float imageScale[4] = {9, 9, 9, 9};
};

class SceneConfigFixture : public testing::Test {
protected:
    void SetUp() override
    {
        createKernelContext();
        setKernelFactory(ClassID::CONFIG_READER, createConfigReader);
        setKernelFactory(ClassID::OBJECT, createObject);
        setKernelFactory(ClassID::TRANSFORM, createTransform);
        setKernelFactory(ClassID::LIGHT, createLight);
        setKernelFactory(ClassID::LIGHT_COMPONENT, createRecordingLightComponent);
        setKernelService(ClassID::RENDER, &render);
        setKernelService(ClassID::SPACE_PARTITION_MANAGER, &spacePartition);
        setKernelService(ClassID::MATERIAL_MANAGER, &materials);
        LogScope quiet; // the sun finds none of its billboard classes here
        sun = new cRecordingSun();
    }
    void TearDown() override
    {
        // The sun was created inside the context and goes while it still exists.
        delete sun;
        destroyKernelContext();
    }

    std::string file(const std::string& name, const std::string& text) const { return folder.write(name, text); }
    // Gives null when the light is null, when it has no object, or when the component is not the
    // recording class, so callers check the result before following it.
    static cRecordingLightComponent* componentOf(cLight* light)
    {
        IObject* object = light ? light->getObject() : nullptr;
        return object ? dynamic_cast<cRecordingLightComponent*>(object->getComponent(OBJECT_LIGHT_COMPONENT))
                      : nullptr;
    }

    // As members these outlive TearDown, which matters because the kernel context is given plain
    // pointers to three of them.
    cTempFolder folder;
    cSceneRender render;
    cRecordingSpacePartition spacePartition;
    cRecordingMaterialManager materials;
    cRecordingSun* sun = nullptr;
};

} // namespace sceneconfigtest
