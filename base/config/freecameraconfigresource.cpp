/*
 * Reads one number, the movement step, from a config file and hands it to the free camera bound
 * through setBase. The file name and the camera are set first, because load uses both; each
 * further load reads the file again and overwrites the step.
 */
#include "base/config/freecameraconfigresource.h"

#include "base/config/configreader.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"

cFreeCameraConfigResource::~cFreeCameraConfigResource()
{
    delete[] fileName;
}

void cFreeCameraConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cFreeCameraConfigResource::setBase(cBase* object)
{
    base = object;
    // Null is accepted and unbinds the camera; the next load then logs an error and changes
    // nothing.
    if (base) KASSERT(MODULE_BASE, "cFreeCameraConfigResource::setBase", base->classId == ClassID::CAMERA_FREE);
}

void cFreeCameraConfigResource::addBaseNamed(const char*, cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cFreeCameraConfigResource::addBaseNamed");
}

void cFreeCameraConfigResource::load()
{
    static const char* method = "cFreeCameraConfigResource::load";
    // The setter is called only on an object that has it: a base of another
    // class is logged by setBase and left alone here.
    auto* camera = dynamic_cast<ICameraFree*>(base);
    if (!camera) {
        KLOG_ERR(MODULE_BASE, method, "No free camera to configure from <%s>", fileName ? fileName : "(null)");
        return;
    }
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    // 1.0 is the fallback passed for a file without "sens".
    camera->setSpeed(configReader->getFloat("sens", 1.0f));
    releaseKernelObject(configReader);
}

IConfigResource* makeFreeCameraConfigResource()
{
    return new cFreeCameraConfigResource();
}
