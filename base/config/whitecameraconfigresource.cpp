/*
 * Pushes resolution, depth and shadow bias settings from a config file into a white camera through
 * its setters. Setting the filename and the base only stores them, so both must come before load,
 * which does all the reading. The filename is an owned copy, while the camera is borrowed and is
 * not deleted here.
 */
#include "base/config/whitecameraconfigresource.h"

#include <cstdio>

#include "base/config/configreader.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamerawhite.h"

cWhiteCameraConfigResource::~cWhiteCameraConfigResource()
{
    delete[] fileName;
}

void cWhiteCameraConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cWhiteCameraConfigResource::setBase(cBase* object)
{
    base = object;
    // Null skips the class check, so a base can be cleared; load then logs an error and returns.
    if (base) KASSERT(MODULE_BASE, "cWhiteCameraConfigResource::setBase", base->classId == ClassID::CAMERA_WHITE);
}

void cWhiteCameraConfigResource::addBaseNamed(const char*, cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cWhiteCameraConfigResource::addBaseNamed");
}

void cWhiteCameraConfigResource::load()
{
    static const char* method = "cWhiteCameraConfigResource::load";
    // The setters are called only on an object that has them: a base of
    // another class is logged by setBase and left alone here.
    auto* camera = dynamic_cast<ICameraWhite*>(base);
    if (!camera) {
        KLOG_ERR(MODULE_BASE, method, "No white camera to configure from <%s>", fileName ? fileName : "(null)");
        return;
    }
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    cConfigReader* r = configReader;

    // The mask keeps the low byte of each value, so 300 in the file reaches the camera as 44.
    camera->setResolution(uint8_t(r->getInt("resolution_x", 1) & 0xFF), uint8_t(r->getInt("resolution_y", 1) & 0xFF),
                          uint8_t(r->getInt("resolution_z", 1) & 0xFF));
    camera->setZDistance(r->getFloat("zDistance", 0.9f));
    // 2 is the reader's default here: a key with that value counts as absent.
    char key[32];
    // Unlike the resolution and zDistance above, which are written even when their keys are
    // absent, a split without a key gets no setter call and keeps what the camera already had.
    for (int i = 0; i < ICameraWhite::MAX_SPLITS; ++i) {
        std::snprintf(key, sizeof(key), "zDistance_%d", i);
        float depth = r->getFloat(key, 2.0f);
        if (depth != 2.0f) camera->setSplitDistance(depth, uint8_t(i));
        std::snprintf(key, sizeof(key), "shadowZBias_%d", i);
        float bias = r->getFloat(key, 2.0f);
        if (bias != 2.0f) camera->setShadowZBias(bias, uint8_t(i));
    }
    releaseKernelObject(configReader);
}

IConfigResource* makeWhiteCameraConfigResource()
{
    return new cWhiteCameraConfigResource();
}
