/*
 * Fills a script environment's parameters from one config file and builds the car's own cameras.
 * load() takes the environment given to setBase and runs four steps on one reader: plain keys,
 * counted families, cameras, tables. The order matters, because the counted families take their
 * counts from parameters the plain keys have just filled. Objects the camera step needs arrive by
 * name through addBaseNamed, and the cameras it makes stay in createdCameras so that reloads and
 * the destructor can find them. Parameters the script does not declare are skipped.
 */
#include "base/config/scriptconfigresource.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "base/config/configreader.h"
#include "base/scene/cameracontainer.h"
#include "implementation/base/iobject.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/render/icamera.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/dependencygraph.h"

namespace {

const char* const METHOD = "cScriptConfigResource::load";

// Each string is both the script parameter's name and the config key, so its spelling has to match
// the scripts and the files exactly. nTorquePoints and nGears are floats here and become loop
// counts in readCountedFamilies.
const char* const floatKeys[] = {
    "centreOfMassX", "centreOfMassY", "centreOfMassZ", "bodyDimensionX", "bodyDimensionY", "bodyDimensionZ",
    "bodyLocalPoseX", "bodyLocalPoseY", "bodyLocalPoseZ", "wheelMass", "wheelRadius", "wheelbase", "trackFront",
    "trackRear", "damperFront", "springFront", "targetValueFront", "suspensionTravelFront", "damperRear",
    "springRear", "targetValueRear", "suspensionTravelRear", "lateralExtremumSlipFront",
    "lateralExtremumValueFront", "lateralAsymptoteSlipFront", "lateralAsymptoteValueFront",
    "lateralStiffnessFront", "lateralExtremumSlipRear", "lateralExtremumValueRear", "lateralAsymptoteSlipRear",
    "lateralAsymptoteValueRear", "lateralStiffnessRear", "longitudalExtremumSlipFront",
    "longitudalExtremumValueFront", "longitudalAsymptoteSlipFront", "longitudalAsymptoteValueFront",
    "longitudalStiffnessFront", "longitudalExtremumSlipRear", "longitudalExtremumValueRear",
    "longitudalAsymptoteSlipRear", "longitudalAsymptoteValueRear", "longitudalStiffnessRear", "steerSense",
    "maxSteerAngle", "speedSteerCoeff", "maxSpeed", "aeroCoeff", "maxTorque", "maxRpm", "minRpm", "upShiftRpm",
    "downShiftRpm", "idleRpm", "nTorquePoints", "nGears", "gear0", "gear1", "gear2", "gear3", "gear4", "gear5",
    "gear6", "shiftTime", "drive", "mass", "lateralTireFunctionChangingParamFront",
    "lateralTireFunctionChangingParamRear", "lateralFrontMultiplier", "lateralRearMultiplier", "differentialRatio",
    "wheelLimitYFront", "wheelLimitYRear", "springmultiplier", "differentialLock", "brakeForce", "handbrakeForce",
    "wheelDistribution", "brakeDistance", "acceleration", "steerDistance", "analogSteerSense",
    "sparkChanceToStraight", "sparkChanceToCurve", "sparkStraightLength", "sparkCurveLength", "sparkBrokenLength",
    "sparkCurveRandom", "sparkStartDirectionX", "sparkStartDirectionY", "sparkStartDirectionZ", "sparkSpeed",
    "sparkLife", "sparkMaxForce", "sparkMinForce", "spartSpeedMultiplier", "spartWidthMultiplier", "sparkWidth",
    "sparkBrokenWidth", "sparkAmount", "borderScaleChangeTime", "borderMinScaleX", "borderMinScaleY",
    "borderMaxScaleX", "borderMaxScaleY", "borderCutSceneScaleX", "borderCutSceneScaleY", "borderPauseScaleX",
    "borderPauseScaleY", "airLineScaleX", "airLineScaleY", "airLineMinSpeed", "airLineMaxSpeed", "wheelRpmMod",
    "wheelSlipMultiplierFront", "wheelSlipMultiplierRear", "reverbMax", "wheelIsSlip", "wheelIsDrift",
    "frontWheelIsDrift", "rearWheelIsDrift", "rearWheelIsSlip", "gearRatioModifier", "nitroTorqueModifier",
    "nitroGearRatioModifier", "nitroDecreaseFactor", "engineSoundRpmMin", "engineSoundRpmMax", "loadSmooth",
    "negLoadSmooth", "loadScale", "rpmSmooth", "nitroFlame_0_X", "nitroFlame_0_Y", "nitroFlame_0_Z",
    "nitroFlame_0_rotateY", "nitroFlame_1_X", "nitroFlame_1_Y", "nitroFlame_1_Z", "nitroFlame_1_rotateY",
    "nitroFlame_2_X", "nitroFlame_2_Y", "nitroFlame_2_Z", "nitroFlame_2_rotateY", "nitroFlame_3_X",
    "nitroFlame_3_Y", "nitroFlame_3_Z", "nitroFlame_3_rotateY", "hudMovingTimeWhenNitroOn",
    "hudMovingTimeWhenNitroOff", "hudPosModifierWhenNitroX", "hudPosModifierWhenNitroY",
    "hudScaleModifierWhenNitro", "hudPositionScaleIfFirst", "hudInfoTextVisibleTime", "numGenerateParticle",
    "scatter", "life", "initSize_x", "initSize_y", "deltaSize_x", "deltaSize_y", "initColor_r", "initColor_g",
    "initColor_b", "deltaColor_r", "deltaColor_g", "deltaColor_b", "initVelocity_x", "initVelocity_y",
    "initVelocity_z", "deltaVelocity_x", "deltaVelocity_y", "deltaVelocity_z", "deltaRotation",
    "simblockLightFlashTime", "simblockLightScaleFactor", "simblockLightMaxScale", "dynamicObjectUpwardForce",
    "dynamicObjectBackwardForce", "handBrakeSpeedCoeff", "scoreColor_below1000_r", "scoreColor_below1000_g",
    "scoreColor_below1000_b", "scoreColor_1000to2000_r", "scoreColor_1000to2000_g", "scoreColor_1000to2000_b",
    "scoreColor_above2000_r", "scoreColor_above2000_g", "scoreColor_above2000_b", "speedStart", "speedScore",
    "driftScore", "draftingScore", "draftingDistance", "collisionScore", "timeToGetScore", "encourageTextShowTime",
    "startRpm", "startRpmLimit", "startRpmTorqueMultiplier", "summaryScoreDecreasePerMin",
    "summaryOneSecTimePriceInScores", "minusPointsForReplace", "lobbyPlayerNameVisibleTime",
    "lobbyPlayerCarVisibleTime", "lateralStiffnessDividerFront", "longitudalStiffnessDividerFront",
    "lateralStiffnessDividerRear", "longitudalStiffnessDividerRear", "cameraIdleMovementX", "cameraIdleMovementY",
    "cameraIdleMovementSpeed", "pointsForCompleOneLap1", "pointsForCompleOneLap2", "pointsForCompleOneLap3",
    "pointsForCompleOneLap4", "pointsForCompleOneLap5", "nitroBonus", "itemBonus", "driftBonus", "draftBonus",
    "speedBonus",
};

// nAiDriveModifier has to be loaded here before readCountedFamilies reads it back as a count.
const char* const intKeys[] = {"nAiDriveModifier", "nNitroFlameObject", "nitroFlameMaxScaleIncreasePercentage",
                               "pointsNeededToChargeNitro", "nitroPrice"};

const char* const stringKeys[] = {"configuration1", "configuration2", "configuration3", "configuration4"};

// The keys a script does not declare are skipped quietly; one it declares
// with another type is refused by the checked access.
bool readFloatParameter(IScriptEnvironment* environment, const char* name, float* value)
{
    return environment->hasParameter(name) && environment->readField(name, value, METHOD);
}

bool readIntParameter(IScriptEnvironment* environment, const char* name, int32_t* value)
{
    return environment->hasParameter(name) && environment->readField(name, value, METHOD);
}

void writeFloatParameter(IScriptEnvironment* environment, const char* name, float value)
{
    if (environment->hasParameter(name)) environment->writeField(name, value, METHOD);
}

void writeIntParameter(IScriptEnvironment* environment, const char* name, int32_t value)
{
    if (environment->hasParameter(name)) environment->writeField(name, value, METHOD);
}

// A parameter of the environment that is not of the kind a key needs is left
// alone with a logged error; one it does not have is skipped quietly.
bool checkKind(IScriptEnvironment* environment, const char* name, int32_t type)
{
    if (!environment->hasParameter(name)) return false;
    // The size is tested along with the type because the values moved through these helpers are 4
    // bytes wide.
    if (environment->getParameterType(name) == type && environment->getParameterSize(name) == 4) return true;
    KLOG_ERR(MODULE_BASE, METHOD, "Parameter <%s> is not of type %d", name, type);
    return false;
}

// The parameter's current value is the reader's fallback: with mass at 1200 in the script and no
// mass key in the file, 1200 is written back. On a reload the fallback is whatever the parameter
// holds by then, not the script's first value.
void loadFloat(IScriptEnvironment* environment, cConfigReader* reader, const char* name, const char* key)
{
    float value = 0.0f;
    if (!checkKind(environment, name, SCRIPT_PARAMETER_FLOAT) || !readFloatParameter(environment, name, &value)) return;
    writeFloatParameter(environment, name, reader->getFloat(key, value));
}

void loadInt(IScriptEnvironment* environment, cConfigReader* reader, const char* name, const char* key)
{
    int32_t value = 0;
    if (!checkKind(environment, name, SCRIPT_PARAMETER_INT32) || !readIntParameter(environment, name, &value)) return;
    writeIntParameter(environment, name, reader->getInt(key, value));
}

// Strings and table arrays live behind pointer-sized parameters: a pointer kind
// when added directly, an untyped member of pointer size inside a native struct.
// A parameter the script does not declare is skipped quietly.
void* pointerSlot(IScriptEnvironment* environment, const char* name)
{
    return environment->hasParameter(name) ? environment->fieldAddress<void*>(name, METHOD) : nullptr;
}

void* getPointer(void* slot)
{
    void* pointer = nullptr;
    // Copying the bytes reads the pointer without assuming that the slot is aligned or typed as a
    // pointer; a null slot gives null.
    if (slot) std::memcpy(&pointer, slot, sizeof(pointer));
    return pointer;
}

void setPointer(void* slot, void* pointer)
{
    if (slot) std::memcpy(slot, &pointer, sizeof(pointer));
}

// Strings stored in parameters are heap copies made with duplicateString.
void storeString(IScriptEnvironment* environment, const char* name, char* text)
{
    // Takes ownership of text in both cases: it is stored, or deleted when the script has no such
    // parameter.
    void* slot = pointerSlot(environment, name);
    if (!slot) {
        delete[] text;
        return;
    }
    // The old text is released with delete[], so the parameter may hold only null or text from
    // new[]. A string literal stored there would break this line.
    delete[] static_cast<char*>(getPointer(slot));
    setPointer(slot, text);
}

// Reallocates the array behind a pointer parameter to exactly `count`
// elements; the new elements are zeroed. Null when the parameter is missing.
void* resizeArray(IScriptEnvironment* environment, const char* name, size_t elementSize, int32_t oldCount,
                  int32_t count)
{
    // These arrays come from the malloc family, while the strings inside some of them come from
    // new[]; the two must not be mixed when freeing.
    void* slot = pointerSlot(environment, name);
    if (!slot) return nullptr;
    void* data = getPointer(slot);
    // An empty table leaves a null pointer behind. Strings held in the array have to be freed
    // first, as free releases only the block.
    if (count <= 0) {
        std::free(data);
        setPointer(slot, nullptr);
        return nullptr;
    }
    // On failure realloc leaves the old block valid and the slot still points to it, so the result
    // goes to a separate variable first.
    void* grown = std::realloc(data, elementSize * size_t(count));
    if (!grown) {
        KLOG_ERR(MODULE_BASE, METHOD, "Out of memory for <%s>", name);
        return nullptr;
    }
    // Growing from 3 to 5 keeps 3 and clears 2; shrinking from 5 to 3 keeps 3 and clears none. A
    // negative old count is taken as 0.
    int32_t kept = oldCount < 0 ? 0 : (oldCount < count ? oldCount : count);
    // realloc of a null pointer acts like malloc and returns uninitialised memory, so nothing
    // counts as kept, whatever the old count says.
    if (!data) kept = 0;
    std::memset(static_cast<char*>(grown) + elementSize * size_t(kept), 0, elementSize * size_t(count - kept));
    setPointer(slot, grown);
    return grown;
}

// Call this with the old count before resizeArray: shrinking would cut off pointers that still own
// text. Each slot is nulled so that a later pass cannot delete the same text twice.
void freeStrings(IScriptEnvironment* environment, const char* name, int32_t count)
{
    char** strings = static_cast<char**>(getPointer(pointerSlot(environment, name)));
    if (!strings) return;
    for (int32_t k = 0; k < count; ++k) {
        delete[] strings[k];
        strings[k] = nullptr;
    }
}

// Testing the count before use bounds both the allocations and the loops that follow; callers skip
// their step on false.
bool countInRange(int32_t count, const char* name)
{
    if (count >= 0 && count <= cScriptConfigResource::MAX_TABLE_COUNT) return true;
    KLOG_ERR(MODULE_BASE, METHOD, "Count %d of <%s> is outside 0..%d", count, name, cScriptConfigResource::MAX_TABLE_COUNT);
    return false;
}

// The low 8 bits of a float count truncated to an integer; NaN and values
// beyond any integer give 0.
uint32_t lowByteOfFloatCount(float value)
{
    // The limit 9.0e18 lies just below 2^63, so the conversion to int64_t below stays defined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18f) return 0;
    // 6.9 gives 6, 260.0 gives 4 and -1.0 gives 255, so the result is in 0..255.
    return uint32_t(int64_t(value) & 0xFF);
}

void setIntElement(void* array, int32_t index, int32_t value)
{
    // A null array, from a missing parameter or a failed allocation, turns the write into nothing,
    // so the table loops need no test of their own.
    if (array) std::memcpy(static_cast<char*>(array) + sizeof(int32_t) * size_t(index), &value, sizeof(value));
}

} // namespace

// Undoes the wiring of setUpCameras for each camera before releasing it: container, dependency
// graph and input service let go first, as each was handed a pointer. The named objects are looked
// up and cast here, so they must still be alive or have been taken out with removeBase.
cScriptConfigResource::~cScriptConfigResource()
{
    static const char* method = "cScriptConfigResource::~cScriptConfigResource";
    auto* chassis = dynamic_cast<IObject*>(lastNamedBase("chasisObject"));
    auto* cameraContainer = dynamic_cast<cCameraContainer*>(lastNamedBase("cameraContainer"));
    auto* graph = dynamic_cast<cDependencyGraph*>(lastNamedBase("dependencyGraph"));
    auto* input = kernelService<IInput>(ClassID::INPUT);
    for (uint32_t i = 0; i < createdCameras.count; ++i) {
        ICamera* camera = createdCameras[i].camera;
        if (KCHECK(MODULE_BASE, method, cameraContainer != NULL)) cameraContainer->unregisterCamera(camera);
        if (graph) {
            if (chassis) graph->removeLink(chassis, camera);
            camera->remove(graph);
        }
        // The input service must not keep a component that is about to be freed.
        if (input && camera->getInputComponent()) input->unregisterInputComponent(camera->getInputComponent(), 0);
        releaseKernelObject(camera);
        delete[] createdCameras[i].type;
    }
    for (uint32_t i = 0; i < namedBases.count; ++i) delete[] namedBases[i].name;
    delete[] fileName;
}

// Scans to the end instead of stopping at the first match, so of several entries with one name the
// last in the list wins. The pointer is borrowed and can be null.
cBase* cScriptConfigResource::lastNamedBase(const char* name) const
{
    cBase* found = nullptr;
    for (uint32_t i = 0; i < namedBases.count; ++i)
        if (std::strcmp(namedBases[i].name, name) == 0) found = namedBases[i].object;
    return found;
}

// entry is the camera's number in the config, which can differ from its place in createdCameras:
// if camera0 has an unknown type and camera1 is attached, entry 1 sits at index 0. -1 means that
// this entry has made nothing yet.
int64_t cScriptConfigResource::findCreatedCamera(int32_t entry) const
{
    for (uint32_t i = 0; i < createdCameras.count; ++i)
        if (createdCameras[i].entry == entry) return int64_t(i);
    return -1;
}

ICamera* cScriptConfigResource::getCreatedCamera(uint32_t index) const
{
    return index < createdCameras.count ? createdCameras[index].camera : nullptr;
}

void cScriptConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cScriptConfigResource::setBase(cBase* object)
{
    base = object;
}

void cScriptConfigResource::addBaseNamed(const char* name, cBase* object)
{
    // A null name is stored as an empty one, so the strcmp calls elsewhere get a string. Repeated
    // names or objects simply add further entries.
    tNamedBase entry{duplicateString(name ? name : ""), object};
    if (!namedBases.append(entry)) delete[] entry.name;
}

void cScriptConfigResource::removeBase(cBase* object)
{
    // One object can stand under several names, so the scan goes on to the end.
    for (uint32_t i = 0; i < namedBases.count;) {
        if (namedBases[i].object == object) {
            delete[] namedBases[i].name;
            // The last entry moves into slot i, so i is not advanced and that entry is tested
            // next. The order of the list is not kept.
            namedBases.eraseSwappingLast(i);
        } else {
            ++i;
        }
    }
}

const char* cScriptConfigResource::getNamedBaseName(uint32_t index) const
{
    return index < namedBases.count ? namedBases[index].name : nullptr;
}

// Can be called again: parameters take the new file values, and existing cameras are found by
// entry instead of being made twice. A null base fails the cast as well, and then nothing is read.
void cScriptConfigResource::load()
{
    // Only a script environment is filled; any other base is left alone.
    IScriptEnvironment* environment = dynamic_cast<IScriptEnvironment*>(base);
    if (!environment) {
        KLOG_ERR(MODULE_BASE, METHOD, "No script environment to fill from <%s>", fileName ? fileName : "(null)");
        return;
    }
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, METHOD, configReader != NULL)) return;
    configReader->load(fileName, false);

    readPlainKeys(environment, configReader);
    readCountedFamilies(environment, configReader);
    setUpCameras(environment, configReader);
    readTables(environment, configReader);

    releaseKernelObject(configReader);
}

// Numbers keep the script's value when the key is missing, but strings do not: a missing
// configuration key stores the text "NULL".
void cScriptConfigResource::readPlainKeys(IScriptEnvironment* environment, cConfigReader* reader)
{
    for (const char* key : floatKeys) loadFloat(environment, reader, key, key);
    for (const char* key : intKeys) loadInt(environment, reader, key, key);
    for (const char* key : stringKeys)
        if (environment->hasParameter(key)) storeString(environment, key, reader->getString(key, "NULL"));

    // A script can add its own settings without a change to the tables above: a parameter named
    // config_f_... or config_i_... is its own key. 9 is the length of both prefixes.
    for (uint32_t i = 0; i < environment->getNParameter(); ++i) {
        const char* name = environment->getParameterNameByIndex(i);
        if (!name) continue;
        if (std::strncmp(name, "config_f_", 9) == 0) loadFloat(environment, reader, name, name);
        else if (std::strncmp(name, "config_i_", 9) == 0) loadInt(environment, reader, name, name);
    }

    // Runs after the key loops so that the copies carry the values from the file. Both axle values
    // must be readable; with only one declared, no wheel is written.
    float front = 0.0f;
    float rear = 0.0f;
    if (readFloatParameter(environment, "wheelSlipMultiplierFront", &front) &&
        readFloatParameter(environment, "wheelSlipMultiplierRear", &rear)) {
        const struct {
            const char* name;
            float value;
        } copies[] = {{"wheelSlipMultiplierFrontLeft", front}, {"wheelSlipMultiplierFrontRight", front},
                      {"wheelSlipMultiplierRearLeft", rear},   {"wheelSlipMultiplierRearRight", rear}};
        for (const auto& copy : copies)
            if (checkKind(environment, copy.name, SCRIPT_PARAMETER_FLOAT))
                writeFloatParameter(environment, copy.name, copy.value);
    }

    // The flag is set at the end of the plain keys, before load's later steps have run.
    if (checkKind(environment, "environmentLoaded", SCRIPT_PARAMETER_INT32))
        writeIntParameter(environment, "environmentLoaded", 1);
}

void cScriptConfigResource::readCountedFamilies(IScriptEnvironment* environment, cConfigReader* reader)
{
    char key[64];
    char key2[64];
    float count = 0.0f;
    if (readFloatParameter(environment, "nTorquePoints", &count)) {
        // A value of 6.0 loops over 0..5. The low byte caps the loop at 255 rounds.
        uint32_t n = lowByteOfFloatCount(count);
        for (uint32_t k = 0; k < n; ++k) {
            std::snprintf(key, sizeof(key), "torquePoint%uX", k);
            // The fallback is a fixed 1.0, not the parameter's current value as in loadFloat.
            if (checkKind(environment, key, SCRIPT_PARAMETER_FLOAT))
                writeFloatParameter(environment, key, reader->getFloat(key, 1.0f));
            std::snprintf(key, sizeof(key), "torquePoint%uY", k);
            if (checkKind(environment, key, SCRIPT_PARAMETER_FLOAT))
                writeFloatParameter(environment, key, reader->getFloat(key, 1.0f));
        }
    }
    // gear0 to gear6 were already loaded as plain keys. For indices below the count a missing key
    // now replaces the script's value with 1.0: with nGears at 5, that concerns gear0 to gear4,
    // while gear5 and gear6 keep what loadFloat left.
    if (readFloatParameter(environment, "nGears", &count)) {
        uint32_t n = lowByteOfFloatCount(count);
        for (uint32_t k = 0; k < n; ++k) {
            std::snprintf(key, sizeof(key), "gear%u", k);
            if (checkKind(environment, key, SCRIPT_PARAMETER_FLOAT))
                writeFloatParameter(environment, key, reader->getFloat(key, 1.0f));
        }
    }

    int32_t modifierCount = 0;
    int32_t modifierLimit = 0;
    const int32_t* nAiDriveModifier = &modifierCount;
    const int32_t* maxNumAiModifiers = &modifierLimit;
    bool haveCount = readIntParameter(environment, "nAiDriveModifier", &modifierCount);
    // The comparison is strict: a count equal to maxNumAiModifiers fails the assertion too. A
    // script without the limit parameter skips it.
    if (haveCount && readIntParameter(environment, "maxNumAiModifiers", &modifierLimit))
        KASSERT(MODULE_BASE, METHOD, *nAiDriveModifier < *maxNumAiModifiers);
    if (haveCount && modifierCount > 0 && countInRange(modifierCount, "nAiDriveModifier")) {
        // Maps a drive modifier's text to the type number written to the script and to the two
        // keys of its values. Those keys carry no modifier index, so two modifiers of the same
        // kind get the same pair of values.
        static const struct {
            const char* kind;
            int32_t type;
            const char* first;
            const char* second;
        } kinds[] = {{"maxTorque", 0, "maxTorque_0", "maxTorque_1"},
                     {"brakeForce", 1, "brakeForce_0", "brakeForce_1"},
                     {"aeroCoeff", 2, "aeroCoeff_0", "aeroCoeff_1"},
                     {"differentialLock", 3, "differentialLock_0", "differentialLock_1"}};
        for (int32_t k = 0; k < modifierCount; ++k) {
            std::snprintf(key, sizeof(key), "driveModifier_%d", k);
            // With driveModifier_2 = brakeForce, aiModifier_2_type becomes 1, aiModifier_2_0_value
            // takes brakeForce_0 (0 if missing) and aiModifier_2_1_value takes brakeForce_1 (1 if
            // missing). Other text, "none" included, matches no row and leaves the three
            // parameters untouched.
            char* kindText = reader->getString(key, "none");
            for (const auto& kind : kinds) {
                if (std::strcmp(kindText, kind.kind) != 0) continue;
                std::snprintf(key2, sizeof(key2), "aiModifier_%d_type", k);
                if (checkKind(environment, key2, SCRIPT_PARAMETER_INT32)) writeIntParameter(environment, key2, kind.type);
                std::snprintf(key2, sizeof(key2), "aiModifier_%d_0_value", k);
                if (checkKind(environment, key2, SCRIPT_PARAMETER_FLOAT))
                    writeFloatParameter(environment, key2, reader->getFloat(kind.first, 0.0f));
                std::snprintf(key2, sizeof(key2), "aiModifier_%d_1_value", k);
                if (checkKind(environment, key2, SCRIPT_PARAMETER_FLOAT))
                    writeFloatParameter(environment, key2, reader->getFloat(kind.second, 1.0f));
            }
            delete[] kindText;
        }
    }
}

namespace {

// A camera's config file name may not leave the ini folder.
bool isSafeConfigName(const char* name)
{
    // The tests look at the text only: an empty name, a leading slash or backslash, a colon or two
    // dots in a row fail, so "near..far.ini" is refused while "car/near.ini" passes.
    if (!name || !*name) return false;
    if (name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    return std::strstr(name, "..") == nullptr;
}

// Runs for new and reused attached cameras alike, so an edited camera file takes effect on the
// next load. A refused name leaves the camera's shake and curve settings as they are.
void readCameraConfig(ICameraAttached* camera, const char* configName)
{
    if (!isSafeConfigName(configName)) {
        KLOG_ERR(MODULE_BASE, METHOD, "Camera config <%s> is not a file name inside the ini folder", configName);
        return;
    }
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, METHOD, configReader != NULL)) return;
    char path[1024];
    std::snprintf(path, sizeof(path), "ini\\%s", configName);
    configReader->load(path, false);
    cConfigReader* r = configReader;

    camera->setShakeFactor(r->getFloat("shakeFactorX", 0.0f), r->getFloat("shakeFactorY", 0.0f));
    float fadeTime = r->getFloat("collisionShakeFadeTime", 2.0f);
    float collisionX = r->getFloat("collisionShakeFactorX", 2.0f);
    float collisionY = r->getFloat("collisionShakeFactorY", 2.0f);
    float frontalX = r->getFloat("frontalCollisionShakeFactorX", 200.0f);
    float frontalY = r->getFloat("frontalCollisionShakeFactorY", 200.0f);
    camera->setCollisionShake(fadeTime, collisionX, collisionY, frontalX, frontalY);

    char key[64];
    auto indexed = [&](const char* format, int i, float fallback) {
        std::snprintf(key, sizeof(key), format, i);
        return r->getFloat(key, fallback);
    };
    // Keeps the count within what the uint8_t index can address: 255 gives points 0..254, while
    // 256 wraps to 0 and reads none.
    int nCurvePoint = r->getInt("nCurvePoint", 0) & 0xFF;
    for (int i = 0; i < nCurvePoint; ++i) {
        float speed = indexed("point%d_speed", i, 0.0f);
        float fov = indexed("point%d_fov", i, 65.0f);
        float motionBlur = indexed("point%d_mb", i, 1200.0f);
        camera->setSpeedCurvePoint(uint8_t(i), speed, fov, motionBlur);
    }
    int nNitroCurvePoint = r->getInt("nNitroCurvePoint", 0) & 0xFF;
    for (int i = 0; i < nNitroCurvePoint; ++i) {
        float nitro = indexed("nitroPoint%d_nitro", i, 0.0f);
        float fov = indexed("nitroPoint%d_fov", i, 65.0f);
        float motionBlur = indexed("nitroPoint%d_mb", i, 1200.0f);
        camera->setNitroCurvePoint(uint8_t(i), nitro, fov, motionBlur);
    }
    releaseKernelObject(configReader);
}

// Registers the camera's input component (255 when it has none).
uint8_t registerCameraInput(ICamera* camera)
{
    IInputComponent* component = camera->getInputComponent();
    auto* input = kernelService<IInput>(ClassID::INPUT);
    // 255 also stands for a missing input service. setUpCameras passes the number on to
    // registerCamera without looking at it.
    if (!component || !input) return 255;
    return input->registerInputComponent(component, 0);
}

// Publishes the camera to the script in a growing pointer array. With two cameras already there,
// the count becomes 3 and the pointer goes to index 2. The script only borrows it, since the
// resource releases the camera. It is called only on creation, so a reload does not list a camera
// twice.
void appendAttachedCamera(IScriptEnvironment* environment, ICameraAttached* camera)
{
    int32_t count = 0;
    if (!readIntParameter(environment, "nAttachedCamera", &count)) return;
    if (count < 0) count = 0;
    writeIntParameter(environment, "nAttachedCamera", count + 1);
    void* array = resizeArray(environment, "attachedCameras", sizeof(ICameraAttached*), count, count + 1);
    if (array) std::memcpy(static_cast<char*>(array) + sizeof(ICameraAttached*) * size_t(count), &camera, sizeof(camera));
}

} // namespace

// Works in two passes: first the follow cameras handed in by name get their settings, then the
// car's own cameras are made or updated. The second pass needs what the first collects: chassis,
// container, graph, player index and flags.
void cScriptConfigResource::setUpCameras(IScriptEnvironment* environment, cConfigReader* reader)
{
    // The longest key, "cameraFollow%d_reverseDisp_x", takes 26 characters plus the number, so
    // with the terminating zero there is room for five digits.
    char key[32];
    auto keyed = [&](const char* format, int32_t n, float fallback) {
        std::snprintf(key, sizeof(key), format, n);
        return reader->getFloat(key, fallback);
    };

    // Follow cameras: "[index-]...followCamera<c>" names pick the player and the key set.
    IObject* chassis = nullptr;
    cCameraContainer* container = nullptr;
    cDependencyGraph* graph = nullptr;
    // Example: "2-Ai_followCamera1" sets playerIndex to 2 and ai to true, and selects the
    // cameraFollow1_ keys. A name without a leading digit keeps the previous index, while ai and
    // multi are set anew by each follow name, so the last one decides the prefix of the car's own
    // cameras.
    int32_t playerIndex = 0;
    bool ai = false;
    bool multi = false;
    // A local copy of the objects, index for index with namedBases; inside this method it hides
    // the member base.
    std::vector<cBase*> base(namedBases.count);
    for (uint32_t i = 0; i < namedBases.count; ++i) base[i] = namedBases[i].object;
    for (uint32_t i = 0; i < namedBases.count; ++i) {
        const char* name = namedBases[i].name;
        cBase* object = namedBases[i].object;
        if (std::strcmp(name, "chasisObject") == 0) chassis = dynamic_cast<IObject*>(object);
        else if (std::strcmp(name, "cameraContainer") == 0) container = dynamic_cast<cCameraContainer*>(object);
        else if (std::strcmp(name, "dependencyGraph") == 0) graph = dynamic_cast<cDependencyGraph*>(object);
        const char* follow = std::strstr(name, "followCamera");
        if (!follow) continue;
        if (name[0] >= '0' && name[0] <= '9') playerIndex = int32_t(std::strtol(name, nullptr, 10));
        ai = std::strstr(name, "Ai_") != nullptr;
        multi = std::strstr(name, "Multi_") != nullptr;
        // The player index and flags above are taken from the name even when the object is null or
        // of another class; only the camera's settings are skipped.
        if (!object || !KCHECK(MODULE_BASE, METHOD, base[i]->classId == ClassID::CAMERA_FOLLOW)) continue;
        auto* camera = dynamic_cast<ICameraFollow*>(object);
        if (!camera) continue;
        int32_t c = 0;
        // Parsing starts at "followCamera", so a prefix does not disturb it. Without a number the
        // camera uses the keys of camera 0.
        int succesRead = std::sscanf(follow, "followCamera%d", &c);
        KASSERT(MODULE_BASE, METHOD, succesRead == 1);
        if (succesRead != 1) c = 0;

        // The displacement is kept in locals because it supplies the fallbacks for the reverse
        // one: with disp_x at 0.5 and no reverse keys, reverse x is -0.5 while y and z stay the
        // same.
        float dx = keyed("cameraFollow%d_disp_x", c, 0.0f);
        float dy = keyed("cameraFollow%d_disp_y", c, 0.3f);
        float dz = keyed("cameraFollow%d_disp_z", c, -1.0f);
        Vector4 displacement(dx, dy, dz, 0.0f);
        camera->setDisplacement(&displacement);
        Vector4 reverse(keyed("cameraFollow%d_reverseDisp_x", c, -dx), keyed("cameraFollow%d_reverseDisp_y", c, dy),
                        keyed("cameraFollow%d_reverseDisp_z", c, dz), 0.0f);
        camera->setReverseDisplacement(&reverse);
        Vector4 view(keyed("cameraFollow%d_view_x", c, 0.0f), keyed("cameraFollow%d_view_y", c, 0.3f),
                     keyed("cameraFollow%d_view_z", c, -1.0f), 0.0f);
        camera->setViewOffset(&view);
        float lag = keyed("cameraFollow%d_lag", c, 4.0f);
        camera->setLag(lag, keyed("cameraFollow%d_yLag", c, 4.0f));
        camera->setTurn(keyed("cameraFollow%d_turn", c, 9.0f));
    }

    // The car's own cameras, made once and reused by every reload.
    if (!chassis || !container) return;
    // From this point a chassis and a container are needed; the follow cameras above are
    // configured without them.
    int32_t nCamera = reader->getInt("nCamera", 0);
    if (!countInRange(nCamera, "nCamera")) return;
    const char* prefix = ai ? "Ai_" : (multi ? "Multi_" : "Player_");
    char entryKey[64];
    auto text = [&](const char* format, int32_t u, const char* fallback) {
        std::snprintf(entryKey, sizeof(entryKey), format, u);
        return reader->getString(entryKey, fallback);
    };
    auto number = [&](const char* format, int32_t u) {
        std::snprintf(entryKey, sizeof(entryKey), format, u);
        return reader->getFloat(entryKey, 0.0f);
    };
    // Cameras made earlier for entries at or beyond a now smaller nCamera are not visited and stay
    // as they are until the destructor.
    for (int32_t u = 0; u < nCamera; ++u) {
        char* type = text("camera%dType", u, "null");
        char* name = text("camera%dName", u, "null");
        char displayName[128];
        // For player 0 and a camera named hood this gives "Player_hood<0>". Text beyond 127
        // characters is cut.
        std::snprintf(displayName, sizeof(displayName), "%s%s<%d>", prefix, name, playerIndex);
        const int64_t found = findCreatedCamera(u);
        const bool existing = found >= 0;

        if (std::strcmp(type, "attached") == 0) {
            char* config = text("camera%dConfig", u, "null");
            Vector3 position(number("camera%dPositionX", u), number("camera%dPositionY", u),
                             number("camera%dPositionZ", u));
            Vector3 view(number("camera%dViewDirectionX", u), number("camera%dViewDirectionY", u),
                         number("camera%dViewDirectionZ", u));
            float fade = number("camera%dFadeFactor", u);

            ICameraAttached* camera = nullptr;
            if (existing) {
                uint32_t j = uint32_t(found);
                // The kind compared is the one recorded at creation. If the entry now asks for
                // "attached" but made a TV camera before, camera stays null and the settings below
                // are skipped.
                std::vector<const char*> cameraTypes(createdCameras.count);
                for (uint32_t k = 0; k < createdCameras.count; ++k) cameraTypes[k] = createdCameras[k].type;
                // A camera of another kind made by this entry is left alone.
                if (KCHECK(MODULE_BASE, METHOD, strcmp(cameraTypes[j], "attached") == 0))
                    camera = dynamic_cast<ICameraAttached*>(createdCameras[j].camera);
            } else {
                cBase* made = getKernelObject(ClassID::CAMERA_ATTACHED);
                camera = dynamic_cast<ICameraAttached*>(made);
                if (!camera) {
                    if (made) releaseKernelObject(made);
                    KLOG_ERR(MODULE_BASE, METHOD, "No attached camera could be made for <%s>", displayName);
                } else if (!createdCameras.append(tCreatedCamera{camera, duplicateString("attached"), u})) {
                    KLOG_ERR(MODULE_BASE, METHOD, "No room for camera <%s>", displayName);
                    // A camera that is not listed would never reach the destructor's loop, so it
                    // is released here, and the null pointer skips the settings.
                    releaseKernelObject(camera);
                    camera = nullptr;
                } else {
                    // Wiring happens once, after the camera is listed, so that the destructor can
                    // undo the container, input and graph entries.
                    camera->setTarget(chassis);
                    container->registerCamera(camera, registerCameraInput(camera), displayName);
                    if (graph) graph->addLink(chassis, camera, 1, 0);
                    appendAttachedCamera(environment, camera);
                }
            }
            // From here new and reused cameras are treated alike, which is how a reload moves an
            // existing camera.
            if (camera) {
                camera->setDisplacement(&position);
                // Missing direction keys give a zero vector, which has no direction to normalise.
                if (dot(view, view) > 0.0f) view = normalizeApprox(view);
                camera->setViewDirection(&view);
                camera->setSpringScale(fade);
                // "null" is the fallback for a missing key and means that there is no separate
                // camera file.
                if (std::strcmp(config, "null") != 0) readCameraConfig(camera, config);
            }
            delete[] config;
        } else if (std::strcmp(type, "TvCamera") == 0 && !existing) {
            // A TV camera takes only its name from this file, so an entry that already made a
            // camera has nothing to update and is skipped by the condition above. It is not
            // published in attachedCameras.
            cBase* made = getKernelObject(ClassID::CAMERA_TV);
            auto* camera = dynamic_cast<ICameraTV*>(made);
            if (!camera) {
                if (made) releaseKernelObject(made);
                KLOG_ERR(MODULE_BASE, METHOD, "No TV camera could be made for <%s>", displayName);
            } else if (!createdCameras.append(tCreatedCamera{camera, duplicateString("TvCamera"), u})) {
                KLOG_ERR(MODULE_BASE, METHOD, "No room for camera <%s>", displayName);
                releaseKernelObject(camera);
            } else {
                camera->setTarget(chassis);
                container->registerCamera(camera, registerCameraInput(camera), displayName);
                if (graph) graph->addLink(chassis, camera, 1, 0);
            }
        }
        delete[] name;
        delete[] type;
    }
}

// Each table is a count parameter plus parallel arrays behind pointer parameters. The count's old
// value is the arrays' old length, so it has to be read before the new count is written, and the
// strings have to be freed by it before resizing.
void cScriptConfigResource::readTables(IScriptEnvironment* environment, cConfigReader* reader)
{
    char key[64];

    int32_t nItem = 0;
    if (readIntParameter(environment, "nItem", &nItem)) {
        int32_t count = reader->getInt("nItem", 0);
        // Equal counts leave the item table as it is, unlike the tables below, which are read
        // again on each load. Going from 2 to 4 items frees the two old names and reads all four
        // entries from the file.
        if (count != nItem && countInRange(count, "nItem")) {
            freeStrings(environment, "itemNames", nItem);
            writeIntParameter(environment, "nItem", count);
            auto** names = static_cast<char**>(resizeArray(environment, "itemNames", sizeof(char*), nItem, count));
            void* scores = resizeArray(environment, "itemScores", sizeof(int32_t), nItem, count);
            for (int32_t k = 0; k < count; ++k) {
                std::snprintf(key, sizeof(key), "item_%d_score", k);
                setIntElement(scores, k, reader->getInt(key, 0));
                std::snprintf(key, sizeof(key), "item_%d_name", k);
                if (names) names[k] = reader->getString(key, "NULL");
            }
        }
    }

    static const struct {
        const char* count;
        const char* scores;
        const char* textIds;
        const char* scoreKey;
        const char* textIdKey;
    } texts[] = {
        {"nEncourageDriftText", "encourageDriftScores", "encourageDriftTextIDs", "encourageDriftText_%d_score",
         "encourageDriftText_%d_textId"},
        {"nEncourageDraftText", "encourageDraftScores", "encourageDraftTextIDs", "encourageDraftText_%d_score",
         "encourageDraftText_%d_textId"},
        {"nEncourageItemText", "encourageItemScores", "encourageItemTextIDs", "encourageItemText_%d_score",
         "encourageItemText_%d_textId"},
    };
    for (const auto& family : texts) {
        int32_t old = 0;
        if (!readIntParameter(environment, family.count, &old)) continue;
        int32_t count = reader->getInt(family.count, 0);
        // An out-of-range count leaves this family's old count and arrays untouched and goes on
        // with the next family.
        if (!countInRange(count, family.count)) continue;
        writeIntParameter(environment, family.count, count);
        void* scores = resizeArray(environment, family.scores, sizeof(int32_t), old, count);
        void* ids = resizeArray(environment, family.textIds, sizeof(int32_t), old, count);
        for (int32_t k = 0; k < count; ++k) {
            // For k = 0 the first family reads encourageDriftText_0_score and
            // encourageDriftText_0_textId; a missing key stores 0.
            std::snprintf(key, sizeof(key), family.scoreKey, k);
            setIntElement(scores, k, reader->getInt(key, 0));
            std::snprintf(key, sizeof(key), family.textIdKey, k);
            setIntElement(ids, k, reader->getInt(key, 0));
        }
    }

    int32_t nCarProperty = 0;
    if (readIntParameter(environment, "nCarProperty", &nCarProperty)) {
        int32_t count = reader->getInt("nCarProperty", 0);
        if (countInRange(count, "nCarProperty")) {
            freeStrings(environment, "carNames", nCarProperty);
            writeIntParameter(environment, "nCarProperty", count);
            auto** names = static_cast<char**>(resizeArray(environment, "carNames", sizeof(char*), nCarProperty, count));
            // The arrays run in parallel: index k is the same car in carNames and in the three
            // number arrays.
            void* handlings = resizeArray(environment, "carHandlings", sizeof(int32_t), nCarProperty, count);
            void* accelerations = resizeArray(environment, "carAccelerations", sizeof(int32_t), nCarProperty, count);
            void* maxSpeeds = resizeArray(environment, "carMaxSpeeds", sizeof(int32_t), nCarProperty, count);
            for (int32_t k = 0; k < count; ++k) {
                std::snprintf(key, sizeof(key), "car_%d_Name", k);
                if (names) names[k] = reader->getString(key, "NULL");
                std::snprintf(key, sizeof(key), "car_%d_Handling", k);
                setIntElement(handlings, k, reader->getInt(key, 0));
                std::snprintf(key, sizeof(key), "car_%d_Acceleration", k);
                setIntElement(accelerations, k, reader->getInt(key, 0));
                std::snprintf(key, sizeof(key), "car_%d_MaxSpeed", k);
                setIntElement(maxSpeeds, k, reader->getInt(key, 0));
            }
        }
    }

    int32_t nRaceProperty = 0;
    if (readIntParameter(environment, "nRaceProperty", &nRaceProperty)) {
        int32_t count = reader->getInt("nRaceProperty", 0);
        if (countInRange(count, "nRaceProperty")) {
            // intArrays and intKeyFormats pair up by index, so an entry added to one needs its
            // partner in the other. The null at index 2 marks raceDifficulties, whose key holds
            // text and is handled apart.
            static const char* const intArrays[] = {
                "raceTypes", "raceShotIds", "raceDifficulties", "raceGoldTrophyTimeMin", "raceGoldTrophyTimeSec",
                "raceGoldTrophyTimeMiliSec", "raceSilverTrophyTimeMin", "raceSilverTrophyTimeSec",
                "raceSilverTrophyTimeMiliSec", "raceBronzeTrophyTimeMin", "raceBronzeTrophyTimeSec",
                "raceBronzeTrophyTimeMiliSec"};
            static const char* const intKeyFormats[] = {
                "race_%d_Type", "race_%d_ShotId", nullptr, "race_%d_GoldTrophyTimeMin", "race_%d_GoldTrophyTimeSec",
                "race_%d_GoldTrophyTimeMiliSec", "race_%d_SilverTrophyTimeMin", "race_%d_SilverTrophyTimeSec",
                "race_%d_SilverTrophyTimeMiliSec", "race_%d_BronzeTrophyTimeMin", "race_%d_BronzeTrophyTimeSec",
                "race_%d_BronzeTrophyTimeMiliSec"};
            constexpr uint32_t nIntArrays = sizeof(intArrays) / sizeof(intArrays[0]);
            freeStrings(environment, "raceNames", nRaceProperty);
            writeIntParameter(environment, "nRaceProperty", count);
            auto** names = static_cast<char**>(resizeArray(environment, "raceNames", sizeof(char*), nRaceProperty, count));
            void* arrays[nIntArrays];
            for (uint32_t a = 0; a < nIntArrays; ++a)
                arrays[a] = resizeArray(environment, intArrays[a], sizeof(int32_t), nRaceProperty, count);
            for (int32_t k = 0; k < count; ++k) {
                std::snprintf(key, sizeof(key), "race_%d_Name", k);
                if (names) names[k] = reader->getString(key, "NULL");
                for (uint32_t a = 0; a < nIntArrays; ++a) {
                    if (intKeyFormats[a]) {
                        std::snprintf(key, sizeof(key), intKeyFormats[a], k);
                        setIntElement(arrays[a], k, reader->getInt(key, 0));
                        continue;
                    }
                    std::snprintf(key, sizeof(key), "race_%d_Difficulty", k);
                    char* difficulty = reader->getString(key, "easy");
                    int32_t value = 0;
                    // Case does not matter: "Hard" gives 2. A missing key reads as "easy" and
                    // gives 0; unknown text is logged and also stays 0.
                    if (strcasecmp(difficulty, "easy") == 0) value = 0;
                    else if (strcasecmp(difficulty, "normal") == 0) value = 1;
                    else if (strcasecmp(difficulty, "hard") == 0) value = 2;
                    else KLOG_WRN(MODULE_BASE, METHOD, "Unrecognized difficulty: %s", difficulty);
                    delete[] difficulty;
                    setIntElement(arrays[a], k, value);
                }
            }
        }
    }
}

// The caller owns the new resource and has to give it a file name and a script environment before
// calling load.
IConfigResource* makeScriptConfigResource()
{
    return new cScriptConfigResource();
}
