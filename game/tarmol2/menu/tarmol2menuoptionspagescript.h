/*
 * Declares the options page script with its record, the full-screen check box and the store link.
 * The page keeps its state in a record that hamster scripts also reach, whereas the other two
 * scripts keep theirs as named parameters in their environment. Record layout, array sizes and
 * RECORD_NAME are therefore shared knowledge and have to change together with the code that uses
 * them.
 */
#pragma once
#include "game/tarmol2/menu/tarmol2menupage.h"

class cTarmol2;
class ILevel;
class IObject;
class IScriptComponent;
class IUvAnimComponent;
class ITarmol2Profile;

// Three pairs of arrows: music, sound and avatar, each with minus or previous before plus or next.
constexpr uint32_t NUM_ARROW_IDS = 6;
// Upper limit for the search in init; the number really found is in numAvatars and may be lower.
constexpr uint8_t NUM_AVATAR_TYPES = 5;

struct cTarmol2MenuOptionsPageScriptNativeStruct {
    ILevel* level;
    ITarmol2Profile* profile;
    IScriptComponent* achievementScriptComponent;
    cTarmol2* tarmol2;
    IObject* arrowObjects[NUM_ARROW_IDS];
    IObject* arrowObjectUvAnimComponents[NUM_ARROW_IDS];
    // Seconds an arrow stays lit, counted down by step; 0 or less means dark.
    float arrowFlashTimer[NUM_ARROW_IDS];
    IObject* avatarGlow;
    IObject* lockObject;
    uint8_t numAvatars;
    // One flag per hamster id, written by the hamster scripts through their optionsData pointer
    // and cleared by onShow. The size has to match NUM_HAMSTERS.
    bool hamstersHidden[3];
    // The avatar on display, which may be a locked one that the profile has not stored.
    int32_t avatarId;
    uint32_t musicVol;
    uint32_t soundVol;
};

class cTarmol2MenuOptionsPageScriptNativeStructDescription : public INativeStruct {
public:
    cTarmol2MenuOptionsPageScriptNativeStructDescription();
    void print() override {}
    uint32_t getStructSize() override { return sizeof(cTarmol2MenuOptionsPageScriptNativeStruct); }
};

// The options page: music and sound volumes, full screen and the avatar,
// each stored by the profile the moment it changes.
class cTarmol2MenuOptionsPageScript : public cTarmol2Script {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuOptionsPageScript";
    // The hamster script fetches the record under this name and casts it without a further type
    // check.
    static constexpr const char* RECORD_NAME = "cTarmol2MenuOptionsPageScriptNativeStruct";
    static constexpr float ARROW_FLASH = 0.2f;

    cTarmol2MenuOptionsPageScript() : cTarmol2Script("cTarmol2MenuOptionsPageScript", RECORD_NAME, 0) {}
    void init(IScriptEnvironment* environment) override;
    void step(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;

    static void onShow(cTarmol2MenuOptionsPageScriptNativeStruct* stmp);
    static void changeAvatar(cTarmol2MenuOptionsPageScriptNativeStruct* stmp, int32_t offset);
    static void modifyVolume(cTarmol2MenuOptionsPageScriptNativeStruct* stmp, bool music, const char* text);
    static int32_t handleArrowKeys(cTarmol2MenuOptionsPageScriptNativeStruct* stmp, int32_t pair, const char* text);
};

// The full-screen check box.
class cTarmol2MenuFullScreenButtonScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2MenuFullScreenButtonScript";
    cTarmol2MenuFullScreenButtonScript();
    void init(IScriptEnvironment* environment) override;
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
};

// The store link: opens the localised web address, when it is a plain one.
class cTarmol2UrlScript : public cTarmol2MenuParameterScript {
public:
    static constexpr const char* SCRIPT_NAME = "tarmol2UrlScript";
    cTarmol2UrlScript();
    int32_t callFunction(IScriptEnvironment* environment, const char* name, const char* text) override;
    // -1 (nothing opened) unless the localised "storeLink" is an http address
    // of plain characters.
    static int32_t openStoreUrl();
};
