/*
 * Fills a cOptions record from a text file read through a cConfigReader that lives only for one
 * load. Many of the first keys are read with marker defaults, so an absent key leaves the option
 * as it is; most later keys have ordinary defaults and overwrite the option on each load.
 * setFilename and setBase must come before load. Settings that others follow go through the
 * options' setters or straight to the renderer and the global object; the rest are written to the
 * fields.
 */
#include "base/config/optionsconfigresource.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "base/config/configreader.h"
#include "base/config/options.h"
#include "implementation/base/settingstargets.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "kernel/win32/global.h"

namespace {

// Defaults that tell "the key is absent" from every value a file can hold.
constexpr int32_t ABSENT_INT = 2147483647;
constexpr float ABSENT_FLOAT = FLT_MAX;
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

// The match is exact: NULL in a file counts as absent, null in lower case counts as a name.
bool isNullText(const char* text)
{
    return !text || std::strcmp(text, "NULL") == 0;
}

} // namespace

cOptionsConfigResource::~cOptionsConfigResource()
{
    // The base is only borrowed and is not released.
    delete[] fileName;
}

void cOptionsConfigResource::setFilename(const char* name)
{
    delete[] fileName;
    fileName = duplicateString(name);
}

void cOptionsConfigResource::setBase(cBase* object)
{
    // Null is accepted and empties the base; load then reports it and stops.
    base = object;
    if (base) KASSERT(MODULE_BASE, "cOptionsConfigResource::setBase", base->classId == ClassID::OPTIONS);
}

void cOptionsConfigResource::addBaseNamed(const char*, cBase*)
{
    // A single options record is the only target, so named objects have no place here.
    KASSERT_FAILED(MODULE_BASE, "cOptionsConfigResource::addBaseNamed");
}

void cOptionsConfigResource::load()
{
    static const char* method = "cOptionsConfigResource::load";
    // Only a real options record is written; any other base is left alone.
    cOptions* options = dynamic_cast<cOptions*>(base);
    // Tested before the reader is created, so this return has nothing to release.
    if (!options) {
        KLOG_ERR(MODULE_BASE, method, "No options to fill from <%s>", fileName ? fileName : "(null)");
        return;
    }
    cConfigReader* configReader = createKernelObject<cConfigReader>(ClassID::CONFIG_READER);
    if (!KCHECK(MODULE_BASE, method, configReader != NULL)) return;
    configReader->load(fileName, false);
    // May be null; each later use tests it, and the options are filled all the same.
    IRenderSettings* render = settingsTarget<IRenderSettings>(ClassID::RENDER);

    int32_t windowWidth = configReader->getInt("windowWidth", ABSENT_INT);
    int32_t windowHeight = configReader->getInt("windowHeight", ABSENT_INT);
    int32_t motionBlur = configReader->getInt("motionBlur", ABSENT_INT);
    int32_t depthOfField = configReader->getInt("depthOfField", ABSENT_INT);
    int32_t shadow = configReader->getInt("shadow", ABSENT_INT);
    int32_t realReflection = configReader->getInt("realReflection", ABSENT_INT);
    int32_t particles = configReader->getInt("particles", ABSENT_INT);
    int32_t splitScreen = configReader->getInt("splitScreen", ABSENT_INT);
    float globalVolume = configReader->getFloat("sound_GlobalVolume", ABSENT_FLOAT);
    float fxVolume = configReader->getFloat("sound_FxVolume", ABSENT_FLOAT);
    float musicVolume = configReader->getFloat("sound_MusicVolume", ABSENT_FLOAT);
    float lodModifier = configReader->getFloat("global_lod_modifier", ABSENT_FLOAT);
    float offModifier = configReader->getFloat("global_off_modifier", ABSENT_FLOAT);
    char* joystickName = configReader->getString("joystickName", "NULL");
    float depthBias = configReader->getFloat("shadowDepthBias", 0.0f);
    float slopeScale = configReader->getFloat("shadowDepthBiasDistanceSlopeScale", 0.0f);

    if (render) render->setShadowDepthBias(depthBias, slopeScale);

    // Both sizes are needed: windowWidth=1920 alone leaves the stored 1024 x 768 as it was.
    if (windowWidth != ABSENT_INT && windowHeight != ABSENT_INT)
        options->setResolution(uint16_t(windowWidth), uint16_t(windowHeight));
    if (motionBlur != ABSENT_INT) options->setMotionBlur(motionBlur != 0);
    if (depthOfField != ABSENT_INT) options->setDepthOfField(depthOfField != 0);
    if (shadow != ABSENT_INT) options->setShadow(shadow);
    if (realReflection != ABSENT_INT) options->setRealReflection(realReflection);
    if (particles != ABSENT_INT) options->setParticles(particles);
    if (splitScreen != ABSENT_INT) options->splitScreen = splitScreen != 0;
    // One missing volume key leaves all three volumes untouched, because setVolumes takes them
    // together.
    if (globalVolume != ABSENT_FLOAT && fxVolume != ABSENT_FLOAT && musicVolume != ABSENT_FLOAT)
        options->setVolumes(globalVolume, fxVolume, musicVolume);
    // Absent keys keep what the options hold (1.0 until something sets them),
    // so that a second load leaves the modifiers a game set from its profile.
    if (lodModifier != ABSENT_FLOAT || offModifier != ABSENT_FLOAT)
        options->setLodModifiers(lodModifier != ABSENT_FLOAT ? lodModifier : options->getGlobalLodModifier(),
                                 offModifier != ABSENT_FLOAT ? offModifier : options->getGlobalOffModifier());
    if (!isNullText(joystickName)) {
        // Underscores become blanks in place, before the setter copies the text: My_Pad is stored
        // as My Pad.
        for (char* c = joystickName; *c; ++c)
            if (*c == '_') *c = ' ';
        options->setJoystickName(joystickName);
    }
    // The string from the reader is freed by this method; the setter made its own copy.
    delete[] joystickName;

    char* languageFileName = configReader->getString("languageFileName", "english.lang");
    options->setLanguageFileName(languageFileName);
    delete[] languageFileName;

    bool fullScreen = configReader->getInt("fullScreen", 0) != 0;
    // The options have no field for full screen; the value goes only to the global object.
    if (auto* global = kernelService<cWin32Global>(ClassID::GLOBAL)) global->setFullscreen(fullScreen ? 1 : 0);

    // The file gives whole degrees and the renderer gets radians: 90 becomes about 1.5708. This
    // angle is not kept in the options.
    float fov = float(configReader->getInt("fov", 60) * DEGREES_TO_RADIANS);
    if (render) render->setFieldOfView(fov);
    options->minimapFov = float(configReader->getInt("minimapFov", 60) * DEGREES_TO_RADIANS);
    options->motionBlur_Factor = configReader->getFloat("motionBlur_Factor", 2000.0f);
    if (render) render->setMotionBlurFactor(options->motionBlur_Factor);
    options->lensFlare = configReader->getInt("lensFlare", 1) != 0;
    options->realReflectionDistance = configReader->getFloat("realReflectionDistance", 100.0f);
    options->realReflectionTextureSize = uint16_t(configReader->getInt("realReflectionTextureSize", 512));
    options->drawDistance = configReader->getFloat("drawDistance", 1200.0f);
    // Through the setter, not the field, so that the registered listeners get the distance during
    // the load.
    options->setShadowDistance(configReader->getFloat("shadowDistance", 150.0f));
    options->menu = configReader->getInt("menu", 1) != 0;
    options->menuSkip = configReader->getInt("menuSkip", 0) != 0;
    options->hud = configReader->getInt("hud", 1) != 0;
    options->setShadowSplitDistance(configReader->getFloat("shadowSplitDistance", 0.1f));
    options->shadowFadeFactor = configReader->getFloat("shadowFadeFactor", 10.0f);
    if (render) render->setShadowParameters(FLT_MAX, options->shadowFadeFactor);
    options->sound_aiVolumeFactor = configReader->getFloat("sound_aiVolumeFactor", 1.0f);
    options->cursor = configReader->getInt("cursor", 1) != 0;
    // The raceName key is looked at only when the menu is skipped; otherwise it changes nothing.
    if (options->menuSkip) {
        char* raceName = configReader->getString("raceName", "NULL");
        if (!isNullText(raceName)) options->setRaceName(raceName);
        delete[] raceName;
    }
    options->debugBindsEnabled = configReader->getInt("debugBindsEnabled", 1) != 0;
    options->animCurveEditorEnabled = configReader->getInt("animCurveEditorEnabled", 0) != 0;
    options->setReplaySystemAutoRecord(configReader->getInt("replaySystemAutoRecord", 0) != 0);

    char* replay = configReader->getString("replaySystemAutoPlayReplay", "NULL");
    if (!isNullText(replay)) {
        // The full name must be stored before the hyphen below is overwritten, because race points
        // into the same buffer.
        options->setReplaySystemAutoPlayReplay(replay);
        // A replay skips the menu even with menuSkip=0. This block comes after raceName, so a race
        // found in the replay name wins.
        options->menuSkip = true;
        // "replay_<race>-...": the race is what stands between the prefix and the first hyphen.
        static const char prefix[] = "replay_";
        // sizeof counts the final zero, so 7 characters are compared; the second test demands at
        // least one character after them.
        if (std::strncmp(replay, prefix, sizeof(prefix) - 1) == 0 && replay[sizeof(prefix) - 1]) {
            char* race = replay + sizeof(prefix) - 1;
            // replay_city-03 gives city; without a hyphen all the text after the prefix is the
            // race.
            if (char* hyphen = std::strchr(race, '-')) *hyphen = '\0';
            options->setRaceName(race);
        }
    }
    delete[] replay;

    options->forceFeedback = configReader->getInt("forceFeedback", 1) != 0;
    options->forceFeedbackStrength = configReader->getFloat("forceFeedbackStrength", 1.0f);

    // The order must follow tDofSetting, as the position is the record index: menu_ fills 0, game_
    // fills 1.
    static const char* const dofPrefixes[cOptions::NUM_DOF_SETTING] = {"menu_", "game_"};
    for (int32_t setting = 0; setting < cOptions::NUM_DOF_SETTING; ++setting) {
        char key[32];
        std::snprintf(key, sizeof(key), "%sdofMaxCoC", dofPrefixes[setting]);
        float maxCoC = configReader->getFloat(key, 2.0f);
        std::snprintf(key, sizeof(key), "%sdofScale", dofPrefixes[setting]);
        float scale = configReader->getFloat(key, 2.0f);
        std::snprintf(key, sizeof(key), "%sdofFocalLen", dofPrefixes[setting]);
        float focalLen = configReader->getFloat(key, 10.0f);
        std::snprintf(key, sizeof(key), "%sdofZfocus", dofPrefixes[setting]);
        float zFocus = configReader->getFloat(key, 9.0f);
        // Goes through the setter so that a reload reaches the renderer when this record is
        // active.
        options->setDepthOfFieldSetting(setting, zFocus, focalLen, scale, maxCoC);
    }

    char* connectToHost = configReader->getString("connectToHost", "NULL");
    options->setConnectToHost(connectToHost);
    delete[] connectToHost;
    // Only exactly 1 creates a server; the other flags accept any number but 0.
    options->createServer = configReader->getInt("createServer", 0) == 1;
    char* masterServer = configReader->getString("masterServer", "NULL");
    options->setMasterServer(masterServer);
    delete[] masterServer;

    // The mask keeps the low byte, so the loop runs at most 255 times; 256 becomes 0.
    uint32_t nIntermediateRender = uint32_t(configReader->getInt("nIntermediateRender", 0)) & 0xFF;
    for (uint32_t i = 0; i < nIntermediateRender; ++i) {
        char key[48];
        std::snprintf(key, sizeof(key), "intermediateRender_%u_name", i);
        char* name = configReader->getString(key, "NULL");
        // An unnamed number is passed over without ending the loop, and addUserIntermediateRender
        // drops repeats from an earlier load.
        if (!isNullText(name)) options->addUserIntermediateRender(name);
        delete[] name;
    }

    releaseKernelObject(configReader);
}

IConfigResource* makeOptionsConfigResource()
{
    return new cOptionsConfigResource();
}
