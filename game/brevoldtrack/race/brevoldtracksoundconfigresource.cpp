/*
 * Reads the minimum speeds of the crash sounds from a config file and writes them over a float
 * list held by a script environment. setFilename and setBase just note the file and the
 * environment, so both have to come before load, which does the reading and the copying. The list
 * is replaced as a whole, or left as it was when the environment lacks it or its size differs.
 */
#include "game/brevoldtrack/race/brevoldtracksoundconfigresource.h"

#include <cstring>

#include "base/config/configreader.h"
#include "game/brevoldtrack/records/brevoldtrackeffectdata.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/script/iscriptenvironment.h"

constexpr const char* cBrevoldTrackSoundConfigResource::KEYS[10];

void cBrevoldTrackSoundConfigResource::setFilename(const char* name)
{
    // A null name and an empty one stay apart: getFilename returns null for the first and "" for
    // the second.
    hasName = name != nullptr;
    filename = name ? name : "";
}

void cBrevoldTrackSoundConfigResource::setBase(cBase* object)
{
    const char* method = "cBrevoldTrackSoundConfigResource::setBase";
    // A rejected object leaves the earlier base in place.
    if (!KCHECK(MODULE_GAME, method, object != NULL)) return;
    if (!KCHECK(MODULE_GAME, method, object->classId == ClassID::SCRIPT_ENVIRONMENT)) return;
    base = static_cast<IScriptEnvironment*>(object);
}

void cBrevoldTrackSoundConfigResource::addBaseNamed(const char*, cBase*)
{
    KASSERT_FAILED(MODULE_GAME, "cBrevoldTrackSoundConfigResource::addBaseNamed");
}

void cBrevoldTrackSoundConfigResource::removeBase(cBase*)
{
    KASSERT_FAILED(MODULE_GAME, "cBrevoldTrackSoundConfigResource::removeBase");
}

void cBrevoldTrackSoundConfigResource::load()
{
    const char* method = "cBrevoldTrackSoundConfigResource::load";
    auto* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_GAME, method, configReader != NULL)) return;
    if (hasName) configReader->load(filename.c_str(), false);
    constexpr uint32_t n = NUM_WALLCRASH_SOUNDS + NUM_CARCRASH_SOUNDS;
    float* speeds = base && base->hasParameter("crashSoundSpeedMin") &&
                            base->getParameterSize("crashSoundSpeedMin") == n * sizeof(float)
                        ? static_cast<float*>(base->getParameter("crashSoundSpeedMin"))
                        : nullptr;
    if (speeds) {
        float values[n];
        // Entries without a key hold 0 until the next loop copies over them.
        for (uint32_t i = 0; i < n; ++i) values[i] = KEYS[i] ? configReader->getFloat(KEYS[i], 0.0f) : 0.0f;
        for (uint32_t i = 4; i < 7; ++i) values[i] = values[i - 4];
        std::memcpy(speeds, values, sizeof values);
    }
    releaseKernelObject(configReader);
}
