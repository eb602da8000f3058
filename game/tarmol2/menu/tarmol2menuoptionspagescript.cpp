/*
 * Drives the options page, its full-screen check box and the store link. Menu events reach the
 * page through callFunction; volume, avatar and full-screen choices go to the profile, while the
 * window mode itself changes only on applyAndSaveOptionsChanges. onShow reloads the page's record
 * from the profile, and step ends arrow flashes and watches the flags that the hamster scripts
 * write into the same record. The check box is a script of its own, which the page reaches by menu
 * id.
 */
#include "game/tarmol2/menu/tarmol2menuoptionspagescript.h"
#include "kernel/kerneltimer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text/text.h"
#include "game/tarmol2/profile/itarmol2profile.h"
#include "game/tarmol2/tarmol2.h"
#include "implementation/base/ilevel.h"
#include "implementation/base/iobject.h"
#include "implementation/script/iscriptenvironment.h"
#include "kernel/win32/global.h"
#include "platform/os/weblink.h"

namespace {

using tRecord = cTarmol2MenuOptionsPageScriptNativeStruct;
// The order is a contract with handleArrowKeys: pair n has its minus arrow at 2n and its plus
// arrow at 2n + 1, so pair 1 owns entries 2 and 3.
const char* const ARROWS[NUM_ARROW_IDS] = {"musicVol_minus", "musicVol_plus",   "soundVol_minus",
                                           "soundVol_plus",  "avatar_previous", "avatar_next"};

void avatarName(char* out, size_t size, uint32_t id) { std::snprintf(out, size, "options_avatar%02u", id); }

// Sends the words that cTarmol2MenuFullScreenButtonScript::callFunction understands. Without a
// profile the box is shown unchecked.
void updateCheckBox(tRecord* stmp)
{
    const bool on = stmp->profile && stmp->profile->getFullScreen();
    tarmol2CallMenuItem("fullscreenOnOff", on ? "check" : "uncheck", "");
}

// The opposite arrow is darkened by hand because its timer goes to 0, and step skips arrows whose
// timer has already run out.
void lightArrow(tRecord* stmp, uint32_t lit, uint32_t dark)
{
    tarmol2SetFrame(stmp->arrowObjects[lit], 1);
    tarmol2SetFrame(stmp->arrowObjects[dark], 0);
    stmp->arrowFlashTimer[lit] = cTarmol2MenuOptionsPageScript::ARROW_FLASH;
    stmp->arrowFlashTimer[dark] = 0.0f;
}

} // namespace

// Entries are listed in the order of the struct's fields, and the tail padding comes last,
// computed from the full size of the struct.
cTarmol2MenuOptionsPageScriptNativeStructDescription::cTarmol2MenuOptionsPageScriptNativeStructDescription()
{
#define MEMBER(field, type) NATIVE_STRUCT_MEMBER(cTarmol2MenuOptionsPageScriptNativeStruct, field, type)
    MEMBER(level, "ILevel*");
    MEMBER(profile, "ITarmol2Profile*");
    MEMBER(achievementScriptComponent, "IScriptComponent*");
    MEMBER(tarmol2, "cTarmol2*");
    MEMBER(arrowObjects, "IObject*[NUM_ARROW_IDS]");
    MEMBER(arrowObjectUvAnimComponents, "IUvAnimComponent*[NUM_ARROW_IDS]");
    MEMBER(arrowFlashTimer, "float[NUM_ARROW_IDS]");
    MEMBER(avatarGlow, "IObject*");
    MEMBER(lockObject, "IObject*");
    MEMBER(numAvatars, "uint8");
    MEMBER(hamstersHidden, "bool[3]");
    MEMBER(avatarId, "ITarmol2Profile::ePlayerAvatarId");
    MEMBER(musicVol, "uint32");
    MEMBER(soundVol, "uint32");
#undef MEMBER
    addTailPadding(sizeof(cTarmol2MenuOptionsPageScriptNativeStruct));
}

void cTarmol2MenuOptionsPageScript::init(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !stmp->level) return;
    ILevel* level = stmp->level;
    stmp->avatarGlow = level->getInstanceByName("options_avatarGlow");
    tarmol2ShowObject(level, stmp->avatarGlow, false);
    for (uint32_t i = 0; i < NUM_ARROW_IDS; ++i) {
        stmp->arrowObjects[i] = level->getInstanceByName(ARROWS[i]);
        // The arrow's own object stands for its UV animation: the frame is set through it.
        stmp->arrowObjectUvAnimComponents[i] = stmp->arrowObjects[i];
    }
    // Counts avatars from options_avatar00 upwards and stops at the first gap: with 00, 01 and 03
    // in the level the count is 2. changeAvatar relies on the ids below the count being
    // consecutive.
    stmp->numAvatars = 0;
    for (uint32_t i = 0; i < NUM_AVATAR_TYPES; ++i) {
        char name[32];
        avatarName(name, sizeof(name), i);
        if (!level->getInstanceByName(name)) break;
        ++stmp->numAvatars;
    }
    stmp->lockObject = level->getInstanceByName("options_lock");
}

void cTarmol2MenuOptionsPageScript::step(IScriptEnvironment* environment)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp) return;
    const float dt = cWin32KernelTimer::frameSeconds();
    for (uint32_t i = 0; i < NUM_ARROW_IDS; ++i) {
        // A timer at or below 0 means the arrow is already dark, so the frame is reset once, in
        // the step where the timer crosses 0.
        if (stmp->arrowFlashTimer[i] <= 0.0f) continue;
        stmp->arrowFlashTimer[i] -= dt;
        if (stmp->arrowFlashTimer[i] <= 0.0f) tarmol2SetFrame(stmp->arrowObjects[i], 0);
    }
    // The flags stay set until a hamster comes up or the page is shown again, so this block can
    // run in many steps in a row and its calls have to bear repetition.
    if (stmp->hamstersHidden[0] && stmp->hamstersHidden[1] && stmp->hamstersHidden[2]) {
        tarmol2CallComponent(stmp->achievementScriptComponent, "setHooligan", "");
        // changeAvatar shows avatar 4 but does not store it while achievement 15 is open. If it is
        // on display when the last hamster goes down, it is stored and its lock removed here, with
        // no further arrow press.
        if (stmp->avatarId == 4 && stmp->profile) {
            stmp->profile->setAvatarId(4);
            tarmol2ShowObject(stmp->level, stmp->lockObject, false);
        }
    }
}

// Overwrites the record's volumes and avatar with the profile's values, so an avatar that was only
// looked at behind its lock is forgotten.
void cTarmol2MenuOptionsPageScript::onShow(tRecord* stmp)
{
    ITarmol2Profile* profile = stmp->profile;
    if (!profile) return;
    stmp->musicVol = profile->getMusicVolume();
    stmp->soundVol = profile->getSoundVolume();
    if (profile->getFullScreen()) tarmol2CallMenuItem("fullscreenOnOff", "check", "");
    updateCheckBox(stmp);
    stmp->avatarId = profile->getAvatarId();
    // An offset of 0 keeps the avatar and plays no cue, but still refreshes which avatar object
    // and whether the lock is visible.
    if (stmp->numAvatars > 0) changeAvatar(stmp, 0);
    for (uint32_t i = 0; i < 3; ++i) {
        // Each visit starts the hamster game afresh: flags down, and each hamster sent below
        // through its own script's "hide".
        stmp->hamstersHidden[i] = false;
        char id[24];
        std::snprintf(id, sizeof(id), "menu_hamster%u", i);
        tarmol2CallMenuItem(id, "hide", "");
    }
}

// Moves the choice by one step at most and wraps at both ends. A locked avatar is displayed with
// the lock over it, while the profile keeps the last one stored.
void cTarmol2MenuOptionsPageScript::changeAvatar(tRecord* stmp, int32_t offset)
{
    static const char* method = "cTarmol2MenuOptionsPageScript::changeAvatar";
    KASSERT(MODULE_GAME, method, -1 <= offset && offset <= 1);
    // The check for 0 avatars protects the remainder below from a division by zero.
    if (stmp->numAvatars == 0 || offset < -1 || offset > 1) return;
    // Adding the count first keeps the sum from going negative, since the remainder of -1 would be
    // -1. With 5 avatars, id 0 and offset -1 give 4 % 5 = 4, and id 4 with offset 1 gives 10 % 5 =
    // 0.
    stmp->avatarId = (offset + stmp->avatarId + stmp->numAvatars) % stmp->numAvatars;
    if (offset != 0) tarmol2PlayCue("menu_select");
    for (uint32_t i = 0; i < stmp->numAvatars; ++i) {
        char name[32];
        avatarName(name, sizeof(name), i);
        IObject* avatar = stmp->level ? stmp->level->getInstanceByName(name) : nullptr;
        if (!avatar) {
            KLOG_ERR(MODULE_GAME, method, "%s is NULL", name);
            continue;
        }
        // Every avatar object is visited so that the former choice is hidden in the same pass that
        // shows the new one.
        tarmol2ShowObject(stmp->level, avatar, int32_t(i) == stmp->avatarId);
    }
    ITarmol2Profile* profile = stmp->profile;
    // Avatar 3 needs achievement 14 and avatar 4 needs achievement 15. Without a profile nothing
    // counts as locked, but nothing is stored either.
    const bool locked = profile && ((stmp->avatarId == 3 && !profile->getAchievementCompleted(14)) ||
                                    (stmp->avatarId == 4 && !profile->getAchievementCompleted(15)));
    if (locked) {
        tarmol2ShowObject(stmp->level, stmp->lockObject, true);
        // Leaves before setAvatarId, which is what keeps a locked avatar out of the profile.
        return;
    }
    if (profile) profile->setAvatarId(uint8_t(stmp->avatarId));
    tarmol2ShowObject(stmp->level, stmp->lockObject, false);
}

// text is a signed decimal step such as "10" or "-10". Text without a number reads as 0 and
// changes nothing.
void cTarmol2MenuOptionsPageScript::modifyVolume(tRecord* stmp, bool music, const char* text)
{
    const int8_t step = int8_t(text ? std::strtol(text, nullptr, 10) : 0);
    ITarmol2Profile* profile = stmp->profile;
    if (step == 0 || !profile) return;
    // Starts from the profile's value, not the record's copy, and works in a signed type so that a
    // step below 0 can be clamped: 5 - 10 becomes 0, and 95 + 10 becomes 100.
    int32_t value = int32_t(music ? profile->getMusicVolume() : profile->getSoundVolume()) + step;
    value = value < 0 ? 0 : value > 100 ? 100 : value;
    if (music) {
        stmp->musicVol = uint32_t(value);
        profile->setMusicVolume(uint8_t(value));
    } else {
        stmp->soundVol = uint32_t(value);
        profile->setSoundVolume(uint8_t(value));
        // Played after the new sound volume has been handed to the profile; a change of music
        // volume has no cue.
        tarmol2PlayCue("menu_select");
    }
}

// pair is 0 for music, 1 for sound and 2 for the avatar. The result is 1 when the key was used and
// -1 when it was not.
int32_t cTarmol2MenuOptionsPageScript::handleArrowKeys(tRecord* stmp, int32_t pair, const char* text)
{
    uint32_t key = 0, state = 0;
    // The state is compared only after a successful read, so malformed text ends here as well as
    // any state other than 1.
    if (!tarmol2ReadKey(text, &key, &state, "cTarmol2MenuOptionsPageScript::handleArrowKeys") || state != 1) return -1;
    const int32_t control = tarmol2KeyControl(key);
    // Control 1 works the minus or previous arrow, control 2 the plus or next one.
    if (control != 1 && control != 2) return -1;
    const uint32_t minus = uint32_t(pair) * 2, plus = minus + 1;
    const bool right = control == 2;
    lightArrow(stmp, right ? plus : minus, right ? minus : plus);
    if (pair == 2) {
        if (stmp->numAvatars > 0) changeAvatar(stmp, right ? 1 : -1);
    } else {
        modifyVolume(stmp, pair == 0, right ? "10" : "-10");
    }
    return 1;
}

// Returns 0 for a name it does not know. Where two names share a branch, one letter that differs
// tells them apart, so renaming either event means checking the index too.
int32_t cTarmol2MenuOptionsPageScript::callFunction(IScriptEnvironment* environment, const char* name, const char* text)
{
    auto* stmp = static_cast<tRecord*>(getRecord(environment));
    if (!stmp || !name) return 0;
    if (std::strcmp(name, "onShow") == 0) {
        onShow(stmp);
        return 1;
    }
    if (std::strcmp(name, "applyAndSaveOptionsChanges") == 0) {
        auto* global = kernelService<cWin32Global>(ClassID::GLOBAL);
        const bool stored = stmp->profile && stmp->profile->getFullScreen();
        const bool current = global && global->isFullscreen();
        // Compares the stored wish with the window's real mode and switches only when they differ,
        // so leaving the page without a change does not touch the display.
        if (stmp->tarmol2 && stored != current) {
            if (stored)
                stmp->tarmol2->switchToFullscreen();
            else
                stmp->tarmol2->switchToWindowed(cTarmol2::WIDTH, cTarmol2::HEIGHT);
        }
        return 1;
    }
    if (std::strcmp(name, "fullscreenOnOff") == 0) {
        // Flips the stored wish only; the window keeps its mode until applyAndSaveOptionsChanges.
        if (stmp->profile) stmp->profile->setFullScreen(stmp->profile->getFullScreen() ? 0 : 1);
        updateCheckBox(stmp);
        return 1;
    }
    if (std::strcmp(name, "changeAvatar") == 0) {
        if (stmp->numAvatars > 0) changeAvatar(stmp, int32_t(text ? std::strtol(text, nullptr, 10) : 0));
        return 1;
    }
    if (std::strcmp(name, "modifyMusicVol") == 0 || std::strcmp(name, "modifySoundVol") == 0) {
        // Index 6 holds the M of "modifyMusicVol" and the S of "modifySoundVol".
        modifyVolume(stmp, name[6] == 'M', text);
        return 1;
    }
    if (std::strcmp(name, "handleMusicKeyEvent") == 0) return handleArrowKeys(stmp, 0, text);
    if (std::strcmp(name, "handleSoundKeyEvent") == 0) return handleArrowKeys(stmp, 1, text);
    if (std::strcmp(name, "handleAvatarKeyEvent") == 0) return handleArrowKeys(stmp, 2, text);
    if (std::strcmp(name, "mouseEnterAvatar") == 0 || std::strcmp(name, "mouseLeaveAvatar") == 0) {
        tarmol2ShowObject(stmp->level, stmp->avatarGlow, name[5] == 'E');
        return 1;
    }
    return 0;
}

// ---- the full-screen check box ----

namespace {

// The counts 3 and 1 given to the two constructors must match these tables, because
// createEnvironment loops over that count. Pointer entries get no start value there; the initial
// field is used for numbers only.
const tTarmol2Parameter BOX_PARAMETERS[] = {
    {SCRIPT_PARAMETER_POINTER_11, "level", 0},
    {SCRIPT_PARAMETER_POINTER_11, "object", 0},
    {SCRIPT_PARAMETER_POINTER_11, "markObject", 0},
};
const tTarmol2Parameter URL_PARAMETERS[] = {{SCRIPT_PARAMETER_POINTER_11, "text", 0}};

} // namespace

cTarmol2MenuFullScreenButtonScript::cTarmol2MenuFullScreenButtonScript()
    : cTarmol2MenuParameterScript("cTarmol2MenuFullScreenButtonScript", BOX_PARAMETERS, 3)
{
}

// Looks up the mark once and keeps it in the environment, where "check" and "uncheck" find it
// again.
void cTarmol2MenuFullScreenButtonScript::init(IScriptEnvironment* environment)
{
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    tarmol2SetPointer(environment, "markObject", level ? level->getInstanceByName("fullscreen_marked") : nullptr);
}

int32_t cTarmol2MenuFullScreenButtonScript::callFunction(IScriptEnvironment* environment, const char* name,
                                                         const char*)
{
    if (!name) return 0;
    auto* level = tarmol2Pointer<ILevel>(environment, "level");
    if (std::strcmp(name, "select") == 0 || std::strcmp(name, "unselect") == 0) {
        // "select" and "unselect" change the frame of the box itself, while the pair below shows
        // or hides the separate mark inside it.
        tarmol2SetFrame(tarmol2Pointer<IObject>(environment, "object"), name[0] == 's' ? 1 : 0);
        return 1;
    }
    if (std::strcmp(name, "check") == 0 || std::strcmp(name, "uncheck") == 0) {
        tarmol2ShowObject(level, tarmol2Pointer<IObject>(environment, "markObject"), name[0] == 'c');
        return 1;
    }
    return 0;
}

// ---- the store link ----

cTarmol2UrlScript::cTarmol2UrlScript() : cTarmol2MenuParameterScript("cTarmol2UrlScript", URL_PARAMETERS, 1) {}

int32_t cTarmol2UrlScript::openStoreUrl()
{
    // No online overlay exists here: the localised web address is the way to the store.
    const char* link = tarmol2LocText("storeLink");
    // The null test must come first because strncmp reads the link. Without a text kit
    // tarmol2LocText hands back "storeLink" itself, which fails the prefix test and is refused.
    // The prefix must match exactly, so an https address is refused too.
    if (!link || std::strncmp(link, "http://", 7) != 0 || !platform::isSafeWebLink(link)) {
        // At most 64 characters of the refused text go to the log.
        KLOG_WRN(MODULE_GAME, "cTarmol2UrlScript::openStoreUrl", "Store link refused: <%.64s>", link ? link : "");
        return -1;
    }
    return platform::openWebLink(link) ? 1 : -1;
}

int32_t cTarmol2UrlScript::callFunction(IScriptEnvironment* environment, const char* name, const char*)
{
    if (!name) return 0;
    if (std::strcmp(name, "mouseEnter") == 0 || std::strcmp(name, "mouseLeave") == 0) {
        auto* text = tarmol2Pointer<cText>(environment, "text");
        if (!text) return -1;
        // Index 5 is the E of "mouseEnter" or the L of "mouseLeave": gold while the pointer is
        // over the text, dark otherwise.
        tarmol2SetTextColor(text, name[5] == 'E' ? TARMOL2_GOLD : TARMOL2_DARK);
        return 1;
    }
    if (std::strcmp(name, "openStoreUrl") == 0) return openStoreUrl();
    return 0;
}
