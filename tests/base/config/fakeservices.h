/*
 * Fake render, sound and level-of-detail services that store what they are told instead of acting
 * on it. A holder object registers all three in a kernel context, so code that looks up a service
 * by class id reaches the fakes, and a test then reads the stored calls from the holder's members.
 */
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "implementation/base/settingstargets.h"
#include "implementation/kernel/kernelcontext.h"

// Services that record what the configuration pushes into them, installed in
// a fresh kernel context for the fixture's lifetime.
struct cFakeRender : cBase, IRenderSettings {
    cFakeRender() { classId = ClassID::RENDER; }
    void print() override {}
    void echo() override {}
    void setFieldOfView(float radians) override { record("fov", radians); }
    void setMotionBlurFactor(float factor) override { record("motionBlur", factor); }
    void setShadowParameters(float hardness, float fade) override { record("shadowParameters", hardness, fade); }
    void setShadowDepthBias(float bias, float slope) override { record("depthBias", bias, slope); }
    void setDepthOfField(float a, float b, float c, float d) override { record("dof", a, b, c, d); }

    // Each line has the name and four numbers, with unused ones as 0.
    void record(const char* what, float a, float b = 0, float c = 0, float d = 0)
    {
        char line[160];
        std::snprintf(line, sizeof(line), "%s %g %g %g %g", what, a, b, c, d);
        calls.push_back(line);
        // Keeps only the first argument of the latest call: setDepthOfField(1, 2, 3, 4) adds "dof
        // 1 2 3 4" and sets last["dof"] to 1.
        last[what] = a;
    }
    std::vector<std::string> calls;
    std::map<std::string, float> last;
};

struct cFakeSound : cBase, ISoundVolumes {
    cFakeSound() { classId = ClassID::SOUND; }
    void print() override {}
    void echo() override {}
    // The order in the line differs from the arguments: volume 0.5 for category 2 without a name
    // gives "2 - 0.5".
    void setVolume(float volume, int32_t category, const char* name) override
    {
        char line[96];
        std::snprintf(line, sizeof(line), "%d %s %g", category, name ? name : "-", volume);
        calls.push_back(line);
    }
    std::vector<std::string> calls;
};

// Keeps the raw values in call order, one list for each modifier.
struct cFakeLodContainer : cBase, ILodModifiers {
    cFakeLodContainer() { classId = ClassID::LOD_DATA_CONTAINER; }
    void print() override {}
    void echo() override {}
    void setLodModifier(float m) override { lod.push_back(m); }
    void setOffModifier(float m) override { off.push_back(m); }
    std::vector<float> lod, off;
};

// The fakes are members registered by address, so this object must outlive every use of the
// services.
class cFakeServices {
public:
    cFakeServices()
    {
        createKernelContext();
        setKernelService(ClassID::RENDER, &render);
        setKernelService(ClassID::SOUND, &sound);
        setKernelService(ClassID::LOD_DATA_CONTAINER, &lod);
    }
    // Runs before the members are destroyed, so the context goes while the fakes still exist.
    ~cFakeServices() { destroyKernelContext(); }

    cFakeRender render;
    cFakeSound sound;
    cFakeLodContainer lod;
};
