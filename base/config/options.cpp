/*
 * Holds the option values and carries some changes on to the systems that use them. Volumes, LOD
 * modifiers and the active depth of field go to targets looked up at the moment of the call; a
 * missing target is skipped. Shadow distances go to the registered listeners instead. Texts are
 * kept as owned heap copies that replaceString swaps.
 */
#include "base/config/options.h"

#include <cstring>

#include "implementation/base/settingstargets.h"
#include "implementation/kernel/helpers.h"
#include "implementation/kernel/log.h"

namespace {

void replaceString(char*& field, const char* text)
{
    // The old text is freed before the new one is copied, so text must not point into the field
    // itself.
    delete[] field;
    field = duplicateString(text);
}

} // namespace

cOptions::cOptions()
{
    classId = ClassID::OPTIONS;
    // Heap copies rather than literals, because replaceString and the destructor free them with
    // delete[].
    connectToHost = duplicateString("");
    masterServer = duplicateString("");
}

cOptions::~cOptions()
{
    delete[] raceName;
    delete[] joystickName;
    delete[] languageFileName;
    delete[] replaySystemAutoPlayReplay;
    delete[] connectToHost;
    delete[] masterServer;
    // The array holds owned copies, so each one is freed; the shadow listeners are not.
    for (uint8_t i = 0; i < userIntermediateRenders.count; ++i) delete[] userIntermediateRenders[i];
}

void cOptions::setVolumes(float global, float fx, float music)
{
    ISoundVolumes* sound = settingsTarget<ISoundVolumes>(ClassID::SOUND);
    // Returning before anything is stored lets a later call with the same values still count as a
    // change and reach the sound target.
    if (!sound) return;
    // Only a changed value is sent: with 1.0 stored for all three, (0.5, 1.0, 1.0) makes a single
    // setVolume call.
    if (global != sound_GlobalVolume) {
        sound_GlobalVolume = global;
        sound->setVolume(global, 0, nullptr);
    }
    if (fx != sound_FxVolume) {
        sound_FxVolume = fx;
        sound->setVolume(fx, 1, nullptr);
        sound->setVolume(fx, 3, "Nitro");
    }
    if (music != sound_MusicVolume) {
        sound_MusicVolume = music;
        sound->setVolume(music, 2, nullptr);
    }
}

void cOptions::getResolution(uint16_t* width, uint16_t* height)
{
    KASSERT(MODULE_BASE, "cOptions::getResolution", width != NULL);
    KASSERT(MODULE_BASE, "cOptions::getResolution", height != NULL);
    if (width) *width = windowWidth;
    if (height) *height = windowHeight;
}

const char* cOptions::getUserIntermediateRender(uint8_t idx)
{
    uint8_t nUserIntermediateRenders = userIntermediateRenders.count;
    if (!KCHECK(MODULE_BASE, "cOptions::getUserIntermediateRender", idx < nUserIntermediateRenders)) return nullptr;
    return userIntermediateRenders[idx];
}

void cOptions::setRaceName(const char* i_levelName)
{
    KASSERT(MODULE_BASE, "cOptions::setRaceName", i_levelName != NULL);
    replaceString(raceName, i_levelName);
}

void cOptions::addShadowListener(IShadowListener* listener)
{
    // Only the pointer is kept, and the listener hears nothing until the next distance is set.
    if (listener) shadowListeners.append(listener);
}

void cOptions::setResolution(uint16_t width, uint16_t height)
{
    windowWidth = width;
    windowHeight = height;
}

void cOptions::setLodModifiers(float lod, float off)
{
    // Stored even without a container, so the getters still give the latest pair.
    global_lod_modifier = lod;
    global_off_modifier = off;
    if (ILodModifiers* container = settingsTarget<ILodModifiers>(ClassID::LOD_DATA_CONTAINER)) {
        container->setLodModifier(lod);
        container->setOffModifier(off);
    }
}

void cOptions::setJoystickName(const char* name)
{
    replaceString(joystickName, name);
}

void cOptions::pushDepthOfField(int32_t index)
{
    // The index is not checked here; both callers pass only 0 or 1.
    const tDepthOfField& dof = depthOfFieldSettings[index];
    if (IRenderSettings* render = settingsTarget<IRenderSettings>(ClassID::RENDER))
        render->setDepthOfField(dof.zFocus, dof.focalLen, dof.scale, dof.maxCoC);
}

void cOptions::setActivateDepthOfFieldSetting(int32_t type)
{
    // Any value out of range means "none": there is no record to hand over.
    bool valid = type >= 0 && type < NUM_DOF_SETTING;
    KASSERT(MODULE_BASE, "cOptions::setActivateDepthOfFieldSetting", type < NUM_DOF_SETTING);
    // Type 1 stores 1 and pushes the second record; type -1 stores 2 and pushes nothing.
    activeDepthOfFieldSetting = valid ? type : NUM_DOF_SETTING;
    if (valid) pushDepthOfField(type);
}

void cOptions::setLanguageFileName(const char* filename)
{
    KASSERT(MODULE_BASE, "cOptions::setLanguageFileName", filename != NULL);
    replaceString(languageFileName, filename);
}

void cOptions::setDepthOfFieldSetting(int32_t index, float zFocus, float focalLen, float scale, float maxCoC)
{
    if (!KCHECK(MODULE_BASE, "cOptions::setDepthOfFieldSetting", index >= 0 && index < NUM_DOF_SETTING)) return;
    depthOfFieldSettings[index] = {zFocus, focalLen, scale, maxCoC};
    // A change to the inactive record reaches the renderer only when
    // setActivateDepthOfFieldSetting selects it.
    if (index == activeDepthOfFieldSetting) pushDepthOfField(index);
}

void cOptions::setShadowDistance(float value)
{
    shadowDistance = value;
    for (uint32_t i = 0; i < shadowListeners.count; ++i) shadowListeners[i]->setShadowDistance(value);
}

void cOptions::setShadowSplitDistance(float value)
{
    shadowSplitDistance = value;
    for (uint32_t i = 0; i < shadowListeners.count; ++i) shadowListeners[i]->setShadowSplitDistance(value);
}

void cOptions::setReplaySystemAutoPlayReplay(const char* text)
{
    replaceString(replaySystemAutoPlayReplay, text);
}

void cOptions::setConnectToHost(const char* text)
{
    replaceString(connectToHost, text);
}

void cOptions::setMasterServer(const char* text)
{
    replaceString(masterServer, text);
}

void cOptions::addUserIntermediateRender(const char* name)
{
    if (!name) return;
    // A name already listed is dropped, so loading the same options twice does not list it twice.
    for (uint8_t i = 0; i < userIntermediateRenders.count; ++i)
        if (std::strcmp(userIntermediateRenders[i], name) == 0) return;
    char* copy = duplicateString(name);
    if (!userIntermediateRenders.append(copy)) {
        KLOG_ERR(MODULE_BASE, "cOptions::addUserIntermediateRender", "No room for intermediate render %s", name);
        // The array takes ownership only on success; a refused copy would otherwise leak.
        delete[] copy;
    }
}

cBase* createOptions()
{
    return new cOptions();
}
