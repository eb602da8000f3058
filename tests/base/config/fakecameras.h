#pragma once
// Cameras that record the configuration's calls, for the config resources'
// tests (the real camera classes live in the renderer).
#include <cstdio>
#include <string>
#include <vector>

#include "implementation/render/icamera.h"
#include "support/stillcamera.h"

// Base for the fakes over any camera interface. The this-> in the constructor is required because
// the members come from a base that depends on the template parameter.
template <typename Interface>
class tFakeCamera : public tStillCamera<Interface> {
public:
    tFakeCamera() { this->fov = this->aspect = 0.0f; }
    // Only counts the call; the object is not deleted.
    void remove(cDependencyGraph*) override { ++removed; }
    const float* getViewMatrix() override { return matrix; }
    const float* getProjectionMatrix(float, float, float, float) override { return matrix; }

    // Writes the name and always seven numbers, with unused ones as 0, so setLag(4, 10) becomes
    // "setLag 4 10 0 0 0 0 0". Expected strings in the tests must carry these zeros. %g keeps six
    // significant digits, and an integer index arrives as a float and prints as a number.
    void record(const char* what, float a = 0, float b = 0, float c = 0, float d = 0, float e = 0, float f = 0,
                float g = 0)
    {
        char line[200];
        std::snprintf(line, sizeof(line), "%s %g %g %g %g %g %g %g", what, a, b, c, d, e, f, g);
        calls.push_back(line);
    }
    // Compares only the beginning of each line, so a name can be followed by its first numbers.
    // "setReverse" would also match "setReverseTime", and "setCurvePoint 1" also a call for point
    // 10.
    bool called(const std::string& prefix) const
    {
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    }
    // Adds a blank to the name so that only the whole name matches. Gives the first such call,
    // even if later ones differ, or an empty string if there was none.
    std::string find(const std::string& name) const
    {
        for (const auto& c : calls)
            if (c.compare(0, name.size() + 1, name + " ") == 0) return c;
        return "";
    }

    std::vector<std::string> calls;
    int removed = 0;
    // All zeros, and shared by the view and projection getters.
    float matrix[16] = {};
};

// Records every setter a follow camera configuration uses. The class id matters: the configuration
// resource checks it before it accepts the camera as its base.
class cFakeFollowCamera : public tFakeCamera<ICameraFollow> {
public:
    cFakeFollowCamera() { classId = ClassID::CAMERA_FOLLOW; }
    // The object pointer is not kept; the line shows only that the call was made.
    void setObject(IObject*) override { record("setObject"); }
    void setDisplacement(const Vector4* v) override { record("setDisplacement", v->x, v->y, v->z, v->w); }
    void setReverseDisplacement(const Vector4* v) override { record("setReverseDisplacement", v->x, v->y, v->z, v->w); }
    void setViewOffset(const Vector4* v) override { record("setViewOffset", v->x, v->y, v->z, v->w); }
    void setTurn(float t) override { record("setTurn", t); }
    void setLag(float lag, float yLag) override { record("setLag", lag, yLag); }
    // The index and six values fill all seven places of a line.
    void setCurvePoint(uint8_t i, float a, float b, float c, float d, float e, float f) override
    {
        record("setCurvePoint", i, a, b, c, d, e, f);
    }
    // One value fewer than setCurvePoint, so these lines end in an extra 0.
    void setNitroCurvePoint(uint8_t i, float a, float b, float c, float d, float e) override
    {
        record("setNitroCurvePoint", i, a, b, c, d, e);
    }
    void setReverseSideAmplitude(float v) override { record("setReverseSideAmplitude", v); }
    void setReverseHeightAmplitude(float v) override { record("setReverseHeightAmplitude", v); }
    void setForwardToReverseTime(float v) override { record("setForwardToReverseTime", v); }
    void setReverseToForwardTime(float v) override { record("setReverseToForwardTime", v); }
    void setForwardToReverseLag(float v) override { record("setForwardToReverseLag", v); }
    void setReverseToForwardLag(float v) override { record("setReverseToForwardLag", v); }
    void setNitroFade(float v) override { record("setNitroFade", v); }
    void setReverseTime(float v) override { record("setReverseTime", v); }
    void setShakeFactor(float x, float y) override { record("setShakeFactor", x, y); }
    void setCollisionShake(float a, float b, float c, float d, float e) override
    {
        record("setCollisionShake", a, b, c, d, e);
    }
    void setIdleMovement(float x, float y, float s) override { record("setIdleMovement", x, y, s); }
};

// Records the tuning calls, remembers its target and counts living objects.
class cFakeAttachedCamera : public tFakeCamera<ICameraAttached> {
public:
    cFakeAttachedCamera()
    {
        classId = ClassID::CAMERA_ATTACHED;
        ++alive;
    }
    ~cFakeAttachedCamera() override { --alive; }
    void setDisplacement(const Vector3* v) override { record("setDisplacement", v->x, v->y, v->z); }
    void setViewDirection(const Vector3* v) override { record("setViewDirection", v->x, v->y, v->z); }
    void setSpeedCurvePoint(uint8_t i, float a, float b, float c) override { record("setSpeedCurvePoint", i, a, b, c); }
    void setNitroCurvePoint(uint8_t i, float a, float b, float c) override { record("setNitroCurvePoint", i, a, b, c); }
    // The line cannot show the pointer, so the last target is kept in a field for comparison.
    void setTarget(IObject* object) override
    {
        target = object;
        record("setTarget");
    }
    // Like the other empty overrides in this class, leaves no trace in calls.
    void setDisabled(bool) override {}
    void setNitro(float, float) override {}
    void setShakeFactor(float x, float y) override { record("setShakeFactor", x, y); }
    void setCollisionShake(float a, float b, float c, float d, float e) override
    {
        record("setCollisionShake", a, b, c, d, e);
    }
    void setSpringScale(float s) override { record("setSpringScale", s); }
    void triggerCollisionShake() override {}
    void suppressShake(float) override {}
    void setReverse(bool) override {}
    IScriptEnvironment* getEnvironment() override { return nullptr; }
    void updateSpring(const Vector4*, const Matrix3*) override {}

    IObject* target = nullptr;
    // Inline, so all sources that include this header share one counter. It also runs on from test
    // to test within a process.
    static inline int alive = 0;
};

// Records only setTarget. The position calls do nothing.
class cFakeTvCamera : public tFakeCamera<ICameraTV> {
public:
    cFakeTvCamera()
    {
        classId = ClassID::CAMERA_TV;
        ++alive;
    }
    ~cFakeTvCamera() override { --alive; }
    void setTarget(IObject* object) override
    {
        target = object;
        record("setTarget");
    }
    void setPosition(const Vector4*) override {}
    // Writes nothing, so the caller's vector keeps what it held.
    void getPosition(Vector4*) override {}

    IObject* target = nullptr;
    static inline int alive = 0;
};

// Plain functions without arguments, usable where a factory function pointer is expected. The
// caller owns the new object, and alive stays raised until it is deleted.
inline cBase* makeFakeAttachedCamera() { return new cFakeAttachedCamera(); }
inline cBase* makeFakeTvCamera() { return new cFakeTvCamera(); }
