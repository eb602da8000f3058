/*
 * Configures a follow camera from an ini file, passing each value, or its default, to a setter of
 * the camera. setBase supplies the camera and setFilename the file, in either order, and both must
 * come before load, which does all the reading. The file name also selects the variant: a minimap
 * file sets displacement, view offset, lag and turn as well. Two numbered lists of curve points,
 * normal and nitro, are read last.
 */
#include "base/config/followcameraconfigresource.h"

#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"

// Only the name copy is owned; the camera in base is borrowed and is not released here.
cFollowCameraConfigResource::~cFollowCameraConfigResource()
{
    delete[] fileName;
}

void cFollowCameraConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

// The object is stored before its class is checked, and null is accepted, which leaves load with
// no camera.
void cFollowCameraConfigResource::setBase(cBase* object)
{
    base = object;
    if (base) KASSERT(MODULE_BASE, "cFollowCameraConfigResource::setBase", base->classId == ClassID::CAMERA_FOLLOW);
}

// There is a single unnamed target, set through setBase, so any call here is a failed assertion.
void cFollowCameraConfigResource::addBaseNamed(const char*, cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cFollowCameraConfigResource::addBaseNamed");
}

void cFollowCameraConfigResource::load()
{
    static const char* method = "cFollowCameraConfigResource::load";
    // The setters are called only on an object that has them: a base of
    // another class is logged by setBase and left alone here.
    auto* camera = dynamic_cast<ICameraFollow*>(base);
    // The cast gives null both for a missing base and for one of another class. Returning before
    // the reader is created leaves nothing to release.
    if (!camera) {
        KLOG_ERR(MODULE_BASE, method, "No follow camera to configure from <%s>", fileName ? fileName : "(null)");
        return;
    }
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    cConfigReader* r = configReader;
    // The search covers the whole path and is case-sensitive: a folder called "minimap" matches
    // too, while "MiniMap" does not.
    const bool minimap = fileName && std::strstr(fileName, "minimap") != nullptr;

    if (minimap) {
        // The vector is a local passed by address, so the pointer is valid only until this block
        // ends.
        Vector4 displacement(r->getFloat("disp_x", 0.0f), r->getFloat("disp_y", 0.3f), r->getFloat("disp_z", -1.0f), 0.0f);
        camera->setDisplacement(&displacement);
        Vector4 view(r->getFloat("view_x", 0.0f), r->getFloat("view_y", 0.3f), r->getFloat("view_z", -1.0f), 0.0f);
        camera->setViewOffset(&view);
    }
    // A key absent from the file still sets its default, so a reload overwrites earlier camera
    // values instead of keeping them.
    camera->setReverseSideAmplitude(r->getFloat("reverseSideAmplitude", 1.0f));
    camera->setReverseHeightAmplitude(r->getFloat("reverseHeightAmplitude", 1.0f));
    camera->setForwardToReverseTime(r->getFloat("forwardToReverseTime", 1.0f));
    camera->setReverseToForwardTime(r->getFloat("reverseToForwardTime", 1.0f));
    camera->setForwardToReverseLag(r->getFloat("forwardToReverseLag", 1.0f));
    camera->setReverseToForwardLag(r->getFloat("reverseToForwardLag", 1.0f));
    if (minimap) {
        // Only the first argument comes from the file; the second is fixed at 10.
        camera->setLag(r->getFloat("lag", 4.0f), 10.0f);
        camera->setTurn(r->getFloat("turn", 9.0f));
    }
    camera->setReverseTime(r->getFloat("reverseTime", 2.0f));
    camera->setNitroFade(r->getFloat("nitroFade", 1.0f));
    camera->setShakeFactor(r->getFloat("shakeFactorX", 2.0f), r->getFloat("shakeFactorY", 2.0f));
    float collisionX = r->getFloat("collisionShakeFactorX", 2.0f);
    float collisionY = r->getFloat("collisionShakeFactorY", 2.0f);
    float frontalX = r->getFloat("frontalCollisionShakeFactorX", 200.0f);
    float frontalY = r->getFloat("frontalCollisionShakeFactorY", 200.0f);
    float fadeTime = r->getFloat("collisionShakeFadeTime", 2.0f);
    // The fade time is read last but passed first, ahead of the two X and Y pairs.
    camera->setCollisionShake(fadeTime, collisionX, collisionY, frontalX, frontalY);
    camera->setIdleMovement(r->getFloat("cameraIdleMovementX", 200.0f), r->getFloat("cameraIdleMovementY", 200.0f),
                            r->getFloat("cameraIdleMovementSpeed", 200.0f));

    char key[32];
    // Builds the numbered key and looks it up at once, because every call reuses the same buffer:
    // format "point%d_fov" with 2 reads "point2_fov". The longest key, "point254_idleMovement",
    // has 21 characters and fits in 32; a longer one would be cut off by snprintf and miss its
    // entry.
    auto indexed = [&](const char* format, int i, float fallback) {
        std::snprintf(key, sizeof(key), format, i);
        return r->getFloat(key, fallback);
    };
    // The mask keeps the count within 0 to 255, so the cast of the index to 8 bits loses nothing.
    // A count of 260 becomes 4, and -1 becomes 255.
    int nCurvePoint = r->getInt("nCurvePoint", 0) & 0xFF;
    for (int i = 0; i < nCurvePoint; ++i) {
        float speed = indexed("point%d_speed", i, 0.0f);
        float fov = indexed("point%d_fov", i, 65.0f);
        float motionBlur = indexed("point%d_mb", i, 1200.0f);
        float displacement = indexed("point%d_disp", i, 1.0f);
        float height = indexed("point%d_Ypos", i, 1.0f);
        float idle = indexed("point%d_idleMovement", i, 1.0f);
        camera->setCurvePoint(uint8_t(i), speed, fov, motionBlur, displacement, height, idle);
    }
    // Nitro points carry no idle movement, and every default is 1, including field of view and
    // motion blur, where the normal points use 65 and 1200.
    int nNitroCurvePoint = r->getInt("nNitroCurvePoint", 0) & 0xFF;
    for (int i = 0; i < nNitroCurvePoint; ++i) {
        float nitro = indexed("nitroPoint%d_nitro", i, 1.0f);
        float fov = indexed("nitroPoint%d_fov", i, 1.0f);
        float motionBlur = indexed("nitroPoint%d_mb", i, 1.0f);
        float displacement = indexed("nitroPoint%d_disp", i, 1.0f);
        float height = indexed("nitroPoint%d_Ypos", i, 1.0f);
        camera->setNitroCurvePoint(uint8_t(i), nitro, fov, motionBlur, displacement, height);
    }
    // The lambda above looks keys up through the reader, so the release has to follow its last
    // call.
    releaseKernelObject(configReader);
}

IConfigResource* makeFollowCameraConfigResource()
{
    return new cFollowCameraConfigResource();
}
