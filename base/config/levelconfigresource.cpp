/*
 * Applies a level's scene values from its config file and then places the sun object registered
 * for it. The file name and the sun are supplied before load; a temporary reader carries the
 * values to both steps and is released at the end.
 */
#include "base/config/levelconfigresource.h"

#include <cstring>

#include "base/config/configreader.h"
#include "base/config/sceneconfig.h"
#include "base/scene/sunobject.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

cLevelConfigResource::~cLevelConfigResource()
{
    delete[] fileName;
}

void cLevelConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cLevelConfigResource::setBase(cBase*)
{
    KASSERT_FAILED(MODULE_BASE, "cLevelConfigResource::setBase");
}

void cLevelConfigResource::addBaseNamed(const char* name, cBase* object)
{
    static const char* method = "cLevelConfigResource::addBaseNamed";
    if (!name || std::strcmp(name, "sunObject") != 0) {
        KASSERT_FAILED(MODULE_BASE, method);
        return;
    }
    cBase* base = object;
    // Null skips the class check and clears the registered sun.
    if (base) KASSERT(MODULE_BASE, method, base->classId == ClassID::DUMMY_OBJECT);
    sunObject = object;
}

void cLevelConfigResource::load()
{
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, "cLevelConfigResource::load", configReader != NULL)) return;
    configReader->load(fileName, false);
    sceneconfig::applySceneValues(configReader);
    // The cast gives null when no sun is registered or the object is not a cSunObject; placeSun is
    // called in either case.
    sceneconfig::placeSun(configReader, dynamic_cast<cSunObject*>(sunObject));
    releaseKernelObject(configReader);
}

IConfigResource* makeLevelConfigResource()
{
    return new cLevelConfigResource();
}
