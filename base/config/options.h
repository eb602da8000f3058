/*
 * Declares the options record and the interface through which shadow distances are followed.
 * Simple settings are plain fields with inline getters, and the loader writes many of them
 * directly; settings that other systems must hear of go through setters defined in the source
 * file. The initial values serve until the options file is loaded, and for several fields the
 * loader's own default for an absent key is a different number. Texts are owned by the record,
 * listeners are not.
 */
#pragma once
#include <cstdint>

#include "implementation/kernel/base.h"
#include "implementation/kernel/countedarray.h"

// An object that follows the shadow distances of the options.
class IShadowListener {
public:
    virtual ~IShadowListener() = default;
    // Called from cOptions::setShadowDistance on every set, so the same value can arrive again.
    virtual void setShadowDistance(float distance) = 0;
    virtual void setShadowSplitDistance(float distance) = 0;
};

// The one record of user options, filled from the options file and read by
// every subsystem. A few setters pass the new value on at once.
class cOptions : public cBase {
public:
    // NUM_DOF_SETTING is both the number of records and the value that stands for no active
    // record.
    enum tDofSetting : int32_t { DOF_MENU = 0, DOF_GAME = 1, NUM_DOF_SETTING = 2 };
    // The field order matters: setDepthOfFieldSetting fills a record from a braced list in this
    // order.
    struct tDepthOfField {
        float zFocus;
        float focalLen;
        float scale;
        float maxCoC;
    };

    cOptions();
    ~cOptions() override;
    // A copy would share the owned char pointers, and both destructors would free them.
    cOptions(const cOptions&) = delete;
    cOptions& operator=(const cOptions&) = delete;

    void print() override {}
    virtual bool getDebugBindsEnabled() { return debugBindsEnabled; }
    virtual bool getMotionBlur() { return motionBlur; }
    virtual bool getDepthOfField() { return depthOfField; }
    virtual bool getSpareFlag() { return spareFlag; }
    virtual bool getLensFlare() { return lensFlare; }
    // Set by the player profile only; no options-file key.
    virtual bool getAntiAliasing() { return antiAliasing; }
    virtual void setAntiAliasing(bool on) { antiAliasing = on; }
    virtual bool getMenu() { return menu; }
    virtual bool getMenuSkip() { return menuSkip; }
    virtual bool getHud() { return hud; }
    virtual bool hasJoystickName() { return joystickName && *joystickName; }
    virtual bool getForceFeedback() { return forceFeedback; }
    virtual bool getSplitScreen() { return splitScreen; }
    virtual bool getReplaySystemAutoRecord() { return replaySystemAutoRecord; }
    virtual bool getCursor() { return cursor; }
    // Null until a replay name is set; the pointer stays valid only until the next set call, which
    // frees the old text.
    virtual const char* getReplaySystemAutoPlayReplay() { return replaySystemAutoPlayReplay; }
    virtual void setVolumes(float global, float fx, float music);
    virtual float getAiVolumeFactor() { return sound_aiVolumeFactor; }
    virtual float getForceFeedbackStrength() { return forceFeedbackStrength; }
    virtual void getResolution(uint16_t* width, uint16_t* height);
    virtual const char* getRaceName() { return raceName; }
    virtual const char* getJoystickName() { return joystickName; }
    virtual const char* getLanguageFileName() { return languageFileName; }
    virtual uint16_t getRealReflectionTextureSize() { return realReflectionTextureSize; }
    virtual uint8_t getParticles() { return particles; }
    virtual uint8_t getShadow() { return shadow; }
    virtual uint8_t getRealReflection() { return realReflection; }
    virtual float getShadowSplitDistance() { return shadowSplitDistance; }
    virtual float getMinimapFov() { return minimapFov; }
    virtual float getRealReflectionDistance() { return realReflectionDistance; }
    virtual float getDrawDistance() { return drawDistance; }
    virtual float getShadowDistance() { return shadowDistance; }
    virtual uint8_t getNUserIntermediateRenders() { return userIntermediateRenders.count; }
    virtual const char* getUserIntermediateRender(uint8_t idx);
    virtual void setRaceName(const char* name);
    virtual void addShadowListener(IShadowListener* listener);
    virtual void clearShadowListeners() { shadowListeners.clear(); }
    virtual bool getAnimCurveEditorEnabled() { return animCurveEditorEnabled; }
    virtual void setResolution(uint16_t width, uint16_t height);
    virtual void setMotionBlur(bool on) { motionBlur = on; }
    virtual void setDepthOfField(bool on) { depthOfField = on; }
    virtual void setSpareFlag(bool on) { spareFlag = on; }
    // The cast keeps the low eight bits, here and in the next two setters: 2 stays 2, 256 becomes
    // 0.
    virtual void setParticles(int32_t level) { particles = uint8_t(level); }
    virtual void setShadow(int32_t level) { shadow = uint8_t(level); }
    virtual void setRealReflection(int32_t level) { realReflection = uint8_t(level); }
    virtual void setLodModifiers(float lod, float off);
    virtual void setJoystickName(const char* name);
    virtual void setActivateDepthOfFieldSetting(int32_t type);
    virtual void setReplaySystemAutoRecord(bool on) { replaySystemAutoRecord = on; }
    virtual const char* getConnectToHost() { return connectToHost; }
    virtual const char* getMasterServer() { return masterServer; }
    virtual bool getCreateServer() { return createServer; }

    // Used by the options config resource.
    void setLanguageFileName(const char* filename);
    void setDepthOfFieldSetting(int32_t index, float zFocus, float focalLen, float scale, float maxCoC);
    // A direct write to the field would leave the shadow listeners with the old distance.
    void setShadowDistance(float value);
    void setShadowSplitDistance(float value);
    void setReplaySystemAutoPlayReplay(const char* text);
    void setConnectToHost(const char* text);
    void setMasterServer(const char* text);
    void addUserIntermediateRender(const char* name);

    int32_t getActiveDepthOfFieldSetting() const { return activeDepthOfFieldSetting; }
    // The mask keeps the read inside the two records: 1 gives the second, while 2, the value for
    // none, gives the first.
    const tDepthOfField& getDepthOfFieldSetting(int32_t index) const { return depthOfFieldSettings[index & 1]; }
    float getGlobalLodModifier() const { return global_lod_modifier; }
    float getGlobalOffModifier() const { return global_off_modifier; }
    float getGlobalVolume() const { return sound_GlobalVolume; }
    float getFxVolume() const { return sound_FxVolume; }
    float getMusicVolume() const { return sound_MusicVolume; }
    float getShadowFadeFactor() const { return shadowFadeFactor; }
    float getMotionBlurFactor() const { return motionBlur_Factor; }
    uint32_t getNShadowListeners() const { return shadowListeners.count; }

    // Stored directly by the options config resource.
    tDepthOfField depthOfFieldSettings[NUM_DOF_SETTING] = {{9.0f, 10.0f, 2.0f, 2.0f}, {9.0f, 10.0f, 2.0f, 2.0f}};
    // No record is active at first, so filling the records pushes nothing until one is activated.
    int32_t activeDepthOfFieldSetting = NUM_DOF_SETTING;
    uint16_t windowWidth = 1024;
    uint16_t windowHeight = 768;
    // Radians: 60 degrees times pi / 180 is about 1.0471976.
    float minimapFov = 1.0471976f;
    // The loader replaces this with 1200 when the key is absent; shadowDistance likewise goes from
    // 470 to 150 and shadowSplitDistance from 1.0 to 0.1.
    float drawDistance = 2000.0f;
    float shadowDistance = 470.0f;
    float shadowSplitDistance = 1.0f;
    float shadowFadeFactor = 10.0f;
    float motionBlur_Factor = 2000.0f;
    float realReflectionDistance = 100.0f;
    float global_lod_modifier = 1.0f;
    float global_off_modifier = 1.0f;
    // setVolumes compares against these three and sends only differences, so a direct write would
    // hide a change from the sound target.
    float sound_GlobalVolume = 1.0f;
    float sound_FxVolume = 1.0f;
    float sound_MusicVolume = 1.0f;
    float sound_aiVolumeFactor = 1.0f;
    bool motionBlur = true;
    bool lensFlare = true;
    bool antiAliasing = false;
    bool depthOfField = false;
    bool animCurveEditorEnabled = false;
    float forceFeedbackStrength = 1.0f;
    uint16_t realReflectionTextureSize = 512;
    uint8_t shadow = 1;
    uint8_t realReflection = 1;
    bool menu = true;
    bool hud = true;
    uint8_t particles = 1;
    bool forceFeedback = true;
    // Also turned on by the loader when the file names a replay to play.
    bool menuSkip = false;
    bool debugBindsEnabled = false;
    bool replaySystemAutoRecord = false;
    bool splitScreen = false;
    bool createServer = false;
    bool cursor = true;
    bool spareFlag = false;

private:
    // The index must be 0 or 1; it is used unchecked.
    void pushDepthOfField(int32_t index);

    // Plain pointers that are not freed here: a listener must live until clearShadowListeners
    // drops the whole list, as there is no call to remove a single one.
    tCountedArray<IShadowListener*> shadowListeners;
    char* raceName = nullptr;
    char* joystickName = nullptr;
    char* languageFileName = nullptr;
    // The count is a byte, matching the uint8_t index of the loops and of
    // getUserIntermediateRender.
    tCountedArray<char*, uint8_t> userIntermediateRenders;
    char* replaySystemAutoPlayReplay = nullptr;
    char* connectToHost = nullptr;
    char* masterServer = nullptr;
};

cBase* createOptions();
