/*
 * Chooses a config resource class from the beginning of an ini path and hands back an object with
 * its file name set. load compares the path with the prefix table, puts the base path in front and
 * calls the row's maker. The prefix is tested on the path as given, so the base path has no part
 * in the choice. A refused path gives null.
 */
#include "base/config/configloader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/config/animconfigresource.h"
#include "base/config/environmentconfigresource.h"
#include "base/config/followcameraconfigresource.h"
#include "base/config/freecameraconfigresource.h"
#include "base/config/whitecameraconfigresource.h"
#include "base/config/levelconfigresource.h"
#include "base/config/lightconfigresource.h"
#include "base/config/lodconfigresource.h"
#include "base/config/optionsconfigresource.h"
#include "base/config/physicsmaterialconfigresource.h"
#include "base/config/physicsmeshconfigresource.h"
#include "base/config/scriptconfigresource.h"
#include "base/resource/materialconfigresource.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"

namespace {

using tResourceMaker = IConfigResource* (*)();

IConfigResource* makeReplayResource()
{
    // A game may put its own replay resource class behind this factory.
    cBase* made = getKernelObject(ClassID::REPLAY_CONFIG_RESOURCE);
    // A null object stays null through the cast and load passes it on. The cast checks nothing at
    // run time, so a class registered under this id must derive from IConfigResource.
    return static_cast<IConfigResource*>(made);
}

// The first prefix that the path begins with decides, compared exactly as
// written. A null maker is a resource class that is not part of this build.
const struct {
    // Slash and backslash differ here: ini\physics.ini passes over ini/physics and ends at the
    // script resource. Were one prefix to begin another, the longer would have to stand first.
    const char* prefix;
    tResourceMaker make;
} prefixes[] = {
    {"ini\\level_", makeLevelConfigResource},
    {"ini/options", makeOptionsConfigResource},
    {"ini/material/", makeMaterialConfigResource},
    {"ini\\camera_free", makeFreeCameraConfigResource},
    {"ini\\camera_white", makeWhiteCameraConfigResource},
    {"ini\\camera_follow", makeFollowCameraConfigResource},
    {"ini\\anim_", makeAnimConfigResource},
    {"ini\\lights_", makeLightConfigResource},
    {"ini\\lod", makeLodConfigResource},
    {"ini\\physics_material\\", makePhysicsMaterialConfigResource},
    {"ini\\replay", makeReplayResource},
    {"ini\\environment\\", makeEnvironmentConfigResource},
    {"ini/physics", makePhysicsMeshConfigResource},
    {"ini\\score.ini", makeScriptConfigResource},
    {"ini\\menu.ini", makeScriptConfigResource},
    {"ini\\cars\\", makeScriptConfigResource},
    {"ini\\spark", makeScriptConfigResource},
    {"ini\\smoke", makeScriptConfigResource},
    {"ini/config", makeScriptConfigResource},
    {"ini\\physics.ini", makeScriptConfigResource},
    {"ini\\gameWindows.ini", makeScriptConfigResource},
    {"ini\\fakePostEffect.ini", makeScriptConfigResource},
    {"ini\\simblockLight", makeScriptConfigResource},
};

} // namespace

cConfigLoader::cConfigLoader()
{
    classId = ClassID::CONFIG_LOADER;
}

cConfigLoader::~cConfigLoader()
{
    delete[] basePath;
}

void cConfigLoader::setBasePath(const char* path)
{
    // Freed before the copy is made, so the argument must not be the pointer from getBasePath.
    delete[] basePath;
    basePath = duplicateString(path);
}

IConfigResource* cConfigLoader::load(const char* path)
{
    static const char* method = "cConfigLoader::load";
    // A null path becomes an empty one, which matches no prefix and ends in the error below.
    if (!path) path = "";
    const auto* row = std::begin(prefixes);
    while (row != std::end(prefixes) && std::strncmp(path, row->prefix, std::strlen(row->prefix)) != 0) ++row;
    if (row == std::end(prefixes)) {
        KLOG_ERR(MODULE_BASE, method, "Invalid ini prefix:<%s>", path);
        KASSERT_FAILED(MODULE_BASE, method);
        return nullptr;
    }

    std::string fileName = basePath ? std::string(basePath) + "/" + path : std::string(path);
    // The length covers the base path and the joining slash: a base of 1000 characters leaves 22
    // for the path.
    if (fileName.size() > MAX_PATH_LENGTH) {
        KLOG_ERR(MODULE_BASE, method, "Ini path longer than %u characters: <%s>", MAX_PATH_LENGTH, path);
        return nullptr;
    }
    if (!row->make) {
        KLOG_ERR(MODULE_BASE, method, "No config resource class for <%s>", path);
        return nullptr;
    }
    IConfigResource* resource = row->make();
    if (!resource) return nullptr;
    resource->setFilename(fileName.c_str());
    return resource;
}

cBase* createConfigLoader()
{
    return new cConfigLoader();
}
