/*
 * Runs the menu's text fields, its profile, controls, audio and video pages, and its message and
 * question boxes, on top of the general behaviour in cBrevoldTrackMenuRules. Keys go to the open
 * input field if there is one and otherwise to the base class; for actions, runPageRules decides
 * whether they go on and runCommand carries them out. The script record is the shared state:
 * fields edit its character arrays in place, and settings are copied between it and the players
 * interface. While a field is open its text may end in a drawn '|', so hideCursor has to run
 * before the text is changed, stored or sent.
 */
#include "game/brevoldtrack/menu/brevoldtrackmenuoptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/config/lockit.h"
#include "base/config/options.h"
#include "game/brevoldtrack/race/brevoldtrackracetype.h"
#include "game/brevoldtrack/records/brevoldtrackmenuscriptdata.h"
#include "game/brevoldtrack/menu/brevoldtrackmenusequencer.h"
#include "game/brevoldtrack/menu/brevoldtrackmenuunlocks.h"
#include "game/brevoldtrack/profile/brevoldtrackprofile.h"
#include "implementation/kernel/iinput.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/sound/isound.h"

#define KLOG_TRG(module, method, ...) KLOG(trigger, module, method, __VA_ARGS__)

namespace {

constexpr uint32_t KEY_ESC = 1, KEY_BACKSPACE = 14, KEY_ENTER = 28, KEY_PAD_ENTER = 156, KEY_PAD_CONFIRM = 463;
constexpr uint32_t KEY_ARROW_UP = 200, KEY_ARROW_DOWN = 208;
constexpr uint32_t PAD_STEP_BACK = 455, PAD_STEP_FORWARD = 457;
constexpr uint8_t NUM_CONTROLS = 10;
constexpr size_t MESSAGE_LENGTH = 63;
// Indexed by control number, in the same order that rebindKey and the labels of the controls page
// use.
const uint16_t DEFAULT_CONTROL_KEYS[NUM_CONTROLS] = {200, 208, 30, 203, 205, 31, 45, 46, 19, 32};
// Tried in this order for a control that loses its key to another one. By the table in
// menuInputCharacter they are the letters A, S, D, F, G, H, J and K.
const uint16_t CONFLICT_KEYS[] = {30, 31, 32, 33, 34, 35, 36, 37};
// The position in this list is the index given to getVideoSetting and setVideoSetting, so the
// order must match the cases there.
const char* const VIDEO_MEMBERS[IBrevoldTrackMenuPlayers::NUM_VIDEO_SETTINGS] = {
    "videoResolution",  "videoMotionBlur",     "videoDOF",           "videoShadowDetail",
    "videoReflectionDetail", "videoParticleDetail", "videoDrawDistance", "videoAntiAliasing"};
// The characters of the stepping pad codes, in their order.
const char STEP_CHARACTERS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int32_t NUM_MUSIC_TRACK = 8;
const char* const MUSIC_TRACK_FILES[NUM_MUSIC_TRACK] = {"sound/menu", "sound/002", "sound/003", "sound/004",
                                                        "sound/005",  "sound/006", "sound/007", "sound/008"};

// Falls back to the key itself when there is no translation, and to an empty text for a null key,
// so the result is never null and can go straight into a format call.
const char* localised(const char* key)
{
    auto* locKit = kernelService<cLocKit>(ClassID::LOC_KIT);
    const char* text = locKit && key ? locKit->getLocText(key) : nullptr;
    return text ? text : (key ? key : "");
}

bool isPadAxis(uint32_t key)
{
    return key >= KeyCode::JOY_AXIS_FIRST && key <= KeyCode::JOY_AXIS_LAST;
}

// Looks the member up by name and hands out a pointer into the record. The type and size checks
// keep callers from writing an int32 over a member of another kind; a missing record or a mismatch
// gives null.
int32_t* recordInt(cBrevoldTrackMenuScriptNativeStruct* record, const char* name)
{
    const tMenuRecordMember* member = findMenuRecordMember(name);
    if (!record || !member || member->size != sizeof(int32_t) || std::strcmp(member->type, "int32") != 0)
        return nullptr;
    return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(record) + member->offset);
}

} // namespace

// Letters come out as capitals with or without shift, and 0 means the key types nothing. The rows
// are indexed by distance from their first key: key 11 is digits[9], which is '0'.
char menuInputCharacter(uint32_t key, bool shift)
{
    static const char* const digits = "1234567890";
    static const char* const shiftedDigits = "!@#$%^&*()";
    if (key >= 2 && key <= 11) return (shift ? shiftedDigits : digits)[key - 2];
    if (key >= 16 && key <= 25) return "QWERTYUIOP"[key - 16];
    if (key >= 30 && key <= 38) return "ASDFGHJKL"[key - 30];
    if (key >= 44 && key <= 50) return "ZXCVBNM"[key - 44];
    switch (key) {
    case 12: case 74: case 147: return '-';
    case 13: return shift ? '+' : '=';
    case 26: return shift ? '{' : '[';
    case 27: return shift ? '}' : ']';
    case 39: return shift ? ':' : ';';
    case 40: return shift ? '1' : '\'';
    case 41: return shift ? '~' : '`';
    case 43: return shift ? '|' : '\\';
    case 51: return shift ? '<' : ',';
    case 52: return shift ? '>' : '.';
    case 53: return shift ? '?' : '/';
    case 55: return '*';
    case 78: return '+';
    case 83: return '.';
    case 181: return '/';
    case 57: return ' ';
    case 71: return '7';
    case 72: return '8';
    case 73: return '9';
    case 75: return '4';
    case 76: return '5';
    case 77: return '6';
    case 79: return '1';
    case 80: return '2';
    case 81: return '3';
    case 82: return '0';
    default: return 0;
    }
}

// ---- The profile file ----

const char* cBrevoldTrackMenuProfilePlayers::getProfileName(uint8_t slot)
{
    // Without a profile file the getters here answer an empty text or zero and the setters do
    // nothing, so the menu pages can run with no file attached.
    return profile ? profile->getProfileName(slot) : "";
}
int32_t cBrevoldTrackMenuProfilePlayers::getCompletionPercent(uint8_t slot)
{
    return profile ? profile->getCompletionPercent(slot) : 0;
}
void cBrevoldTrackMenuProfilePlayers::createProfile(uint8_t slot, const char* name)
{
    if (profile) profile->createProfile(slot, name);
}
void cBrevoldTrackMenuProfilePlayers::deleteProfile(uint8_t slot)
{
    if (profile) profile->deleteProfile(slot);
}
void cBrevoldTrackMenuProfilePlayers::setActiveProfile(uint8_t slot)
{
    if (profile) profile->setActiveProfile(slot);
}
uint8_t cBrevoldTrackMenuProfilePlayers::getSelectedCar()
{
    return profile ? profile->getSelectedCar() : 0;
}
uint8_t cBrevoldTrackMenuProfilePlayers::getSelectedPaint()
{
    return profile ? profile->getSelectedPaint() : 0;
}
// Without a profile both outputs stay untouched, so the caller has to fill them beforehand, as
// takeProfileSelection does with 100.
void cBrevoldTrackMenuProfilePlayers::getVolumes(uint8_t* sound, uint8_t* music)
{
    if (profile) profile->getVolumes(sound, music);
}
void cBrevoldTrackMenuProfilePlayers::setVolumes(uint8_t sound, uint8_t music)
{
    if (profile) profile->setVolumes(sound, music);
}
const char* cBrevoldTrackMenuProfilePlayers::getControllerName()
{
    return profile ? profile->getControllerName() : "";
}
void cBrevoldTrackMenuProfilePlayers::setControllerName(const char* name)
{
    if (profile) profile->setControllerName(name);
}
uint16_t cBrevoldTrackMenuProfilePlayers::getControlKey(uint8_t control)
{
    return profile ? profile->getControlKey(control) : 0;
}
void cBrevoldTrackMenuProfilePlayers::setControlKey(uint8_t control, uint16_t code)
{
    if (profile) profile->setControlKey(control, code);
}
void cBrevoldTrackMenuProfilePlayers::save()
{
    if (profile) profile->save();
}
float cBrevoldTrackMenuProfilePlayers::getRaceBestTime(uint8_t race)
{
    return profile ? profile->getCampaignRaceBestTime(race) : 0.0f;
}
uint8_t cBrevoldTrackMenuProfilePlayers::getRaceBestPosition(uint8_t race)
{
    return profile ? profile->getCampaignRaceBestPosition(race) : 0;
}
uint8_t cBrevoldTrackMenuProfilePlayers::getRaceTrophy(uint8_t race)
{
    return profile ? profile->getCampaignRaceTrophy(race) : 0;
}
int32_t cBrevoldTrackMenuProfilePlayers::getAchievementStatus(uint8_t achievement)
{
    return profile ? profile->getAchievementStatus(achievement) : 0;
}
// The index follows VIDEO_MEMBERS. Motion blur is reduced to 0 or 1 on the way out; the other
// settings are passed on as the profile gives them.
uint8_t cBrevoldTrackMenuProfilePlayers::getVideoSetting(uint8_t index)
{
    if (!profile) return 0;
    switch (index) {
    case 0: return profile->getResolution();
    case 1: return profile->getMotionBlur() ? 1 : 0;
    case 2: return profile->getDepthOfField();
    case 3: return profile->getShadow();
    case 4: return profile->getRealReflection();
    case 5: return profile->getParticles();
    case 6: return profile->getLevelOfDetail();
    case 7: return profile->getPostEffect();
    default: return 0;
    }
}
void cBrevoldTrackMenuProfilePlayers::setVideoSetting(uint8_t index, uint8_t value)
{
    if (!profile) return;
    switch (index) {
    case 0: profile->setResolution(value); break;
    case 1: profile->setMotionBlur(value); break;
    case 2: profile->setDepthOfField(value); break;
    case 3: profile->setShadow(value); break;
    case 4: profile->setRealReflection(value); break;
    case 5: profile->setParticles(value); break;
    case 6: profile->setLevelOfDetail(value); break;
    case 7: profile->setPostEffect(value); break;
    default: return;
    }
}
void cBrevoldTrackMenuProfilePlayers::grantEveryCar()
{
    if (!profile) return;
    for (uint8_t car = 0; car < NUM_MENU_CARS; ++car) {
        profile->setCarUnlockedMessageShown(car);
        profile->setCarUnlocked(car);
    }
}
void cBrevoldTrackMenuProfilePlayers::grantEveryTrack()
{
    if (!profile) return;
    for (uint8_t race = 0; race < NUM_CAMPAIGN_RACES; ++race) {
        profile->setCampaignRaceUnlockedMessageShown(race);
        profile->setCampaignRaceUnlocked(race);
    }
}
// Raises the count one step at a time until it reaches five, and leaves a car already there alone.
// The loop ends only because each increase moves the count that getCarNumUnlockedPaint reports.
void cBrevoldTrackMenuProfilePlayers::grantEveryPaint()
{
    if (!profile) return;
    for (uint8_t car = 0; car < NUM_MENU_CARS; ++car)
        while (profile->getCarNumUnlockedPaint(car) < 5) profile->increaseCarNumUnlockedPaint(car);
}
void cBrevoldTrackMenuProfilePlayers::setOptionsChanged()
{
    if (profile) profile->setOptionsChanged();
}

// ---- Input fields ----

char* cBrevoldTrackMenuOptionPages::fieldText(const tMenuInputField& field)
{
    // A field names its record member as text. The pointer returned leads into the record itself,
    // so what is typed changes the record at once; it is null without a record or when the member
    // is not a character array.
    const tMenuRecordMember* member = findMenuRecordMember(field.refValue.c_str());
    if (!record || !member || std::strncmp(member->type, "char[", 5) != 0) {
        KLOG_ERR(MODULE_GAME, "cBrevoldTrackMenuScript::inputFieldHandleKeyEvent", "ASSERT %s %s:%d",
                 "refValueStr != NULL", __FILE__, __LINE__);
        return nullptr;
    }
    return reinterpret_cast<char*>(record) + member->offset;
}

size_t cBrevoldTrackMenuOptionPages::fieldSize(const tMenuInputField& field)
{
    // The size counts the terminating zero, so the longest text is one character shorter. An
    // unknown member gives 0.
    const tMenuRecordMember* member = findMenuRecordMember(field.refValue.c_str());
    return member ? member->size : 0;
}

// Replaces a label of the active page with a fixed text. The reference and the format are switched
// off along with it, so the label no longer stands for a record value. A label that the page lacks
// is passed over silently.
void cBrevoldTrackMenuOptionPages::setLabelText(const char* labelName, const char* text)
{
    tMenuPage* page = getActivePage();
    tMenuLabel* label = page && labelName ? page->findLabel(labelName) : nullptr;
    if (!label) return;
    label->value = text ? text : "";
    label->hasRefValue = 0;
    label->hasFormat = false;
    label->needsRefresh = 1;
}

// Keeps a pointer into the active page's own list of fields, so it holds only as long as that list
// is not rebuilt. Opening the field that is already open succeeds without resetting its cursor.
bool cBrevoldTrackMenuOptionPages::setActiveInputField(const char* id)
{
    static const char* method = "cBrevoldTrackMenuScript::setActiveInputField";
    tMenuPage* page = getActivePage();
    if (!KCHECK(MODULE_GAME, method, page != NULL) || !KCHECK(MODULE_GAME, method, id != NULL)) return false;
    tMenuInputField* found = nullptr;
    for (tMenuInputField& field : page->inputFields)
        if (field.id == id) found = &field;
    if (!found) {
        KLOG_ERR(MODULE_GAME, method, "ASSERT %s %s:%d", "i < activePage->nInputField", __FILE__, __LINE__);
        return false;
    }
    if (found == activeInputField) return true;
    activeInputField = found;
    // Despite its name this is not the typing position but the length below which Backspace will
    // not delete. It is zero for ordinary fields.
    found->cursor = 0;
    inputCursorShown = 0;
    inputCursorTimer = 0.0f;
    // The chat line may open with text already in it; counting that text as the floor keeps it
    // from being deleted.
    if (found->id == "lobbychat_07" && record)
        found->cursor = uint32_t(strnlen(record->lobbyChatInputField, sizeof(record->lobbyChatInputField)));
    KLOG_TRG(MODULE_GAME, method, "Active input field: %s", id);
    return true;
}

void cBrevoldTrackMenuOptionPages::closeInputField()
{
    if (activeInputField)
        if (char* text = fieldText(*activeInputField)) hideCursor(text);
    activeInputField = nullptr;
}

// Only the change between an empty and a non-empty line matters to the label, so lengths above one
// return early. A length of 0 makes navigation skip the label and a length of 1 brings it back.
void cBrevoldTrackMenuOptionPages::updateChatSendLabel()
{
    tMenuPage* page = getActivePage();
    tMenuLabel* label = page && record ? page->findLabel("lobbychat_09") : nullptr;
    if (!label) return;
    const size_t length = strnlen(record->lobbyChatInputField, sizeof(record->lobbyChatInputField));
    if (length > 1) return;
    label->skipOnNavigation = length == 0 ? 1 : 0;
    label->needsRefresh = 1;
}

// Takes the drawn '|' off the end of the text. Calling it with no cursor shown does nothing, so
// callers need not check first. If the flag is set but the text does not end in '|', just the flag
// is cleared, so no typed character is lost.
void cBrevoldTrackMenuOptionPages::hideCursor(char* text)
{
    if (!inputCursorShown || !text) return;
    const size_t length = std::strlen(text);
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackMenuScript::hideCursor", length > 0 && text[length - 1] == '|')) {
        inputCursorShown = 0;
        return;
    }
    text[length - 1] = '\0';
    inputCursorShown = 0;
}

// Blinks the cursor by adding '|' to the text and cutting it off again. It stands for one
// CURSOR_PHASE and is gone for the next; once the timer passes two phases it returns to zero and
// the same call draws the cursor again. While a control waits for its key there is no text to
// blink in.
void cBrevoldTrackMenuOptionPages::stepActiveInputField(float frameTime)
{
    if (!activeInputField || !record || record->waitingForControlKey) return;
    char* text = fieldText(*activeInputField);
    if (!text) return;
    inputCursorTimer += frameTime;
    if (inputCursorTimer > 2.0f * CURSOR_PHASE) inputCursorTimer = 0.0f;
    if (inputCursorTimer > CURSOR_PHASE) {
        hideCursor(text);
    } else if (!inputCursorShown && inputCursorTimer < CURSOR_PHASE) {
        const size_t length = std::strlen(text);
        // The '|' and the terminating zero both need room. In an array of 20, a text of 18 still
        // gets a cursor (19 < 20), while one of 19 goes without.
        if (length + 1 < fieldSize(*activeInputField)) {
            text[length] = '|';
            text[length + 1] = '\0';
            inputCursorShown = 1;
        }
        inputCursorTimer = 0.0f;
    }
}

void cBrevoldTrackMenuOptionPages::registerTypedCommands()
{
    struct tGrant {
        const char* word;
        void (*grant)(IBrevoldTrackMenuPlayers& players);
        const char* message;
    };
    // The table is static because addTypedCommand is handed pointers to its entries, which have to
    // outlive this call. The page object travels the same way as the context.
    static const tGrant GRANTS[] = {
        {"FREEMOTORPOOL", [](IBrevoldTrackMenuPlayers& p) { p.grantEveryCar(); }, "ALL CARS UNLOCKED!"},
        {"OPENEVERYROADANDMOTORS", [](IBrevoldTrackMenuPlayers& p) { p.grantEveryTrack(); }, "ALL TRACKS UNLOCKED!"},
        {"OPENEVERYPAINTANDFINISH", [](IBrevoldTrackMenuPlayers& p) { p.grantEveryPaint(); },
         "ALL CONFIGURATIONS UNLOCKED!"},
    };
    for (const tGrant& grant : GRANTS)
        typedCommands.addTypedCommand(
            grant.word,
            [](void* context, void* argument) {
                auto* pages = static_cast<cBrevoldTrackMenuOptionPages*>(context);
                const auto* chosen = static_cast<const tGrant*>(argument);
                if (!pages->players) return;
                chosen->grant(*pages->players);
                pages->showMessageBox(localised(chosen->message), "");
            },
            this, const_cast<tGrant*>(&grant));
}

// The typed words see the key first, even while a field is open. During a load sequence an open
// field gets no keys and the base class handles them.
void cBrevoldTrackMenuOptionPages::handleKeyEvent(int32_t code, float value, bool fromMouse)
{
    typedCommands.feedTypedCommands(uint32_t(code) & 0xFFFu);
    if (activeInputField && !sequencer.getActiveLoadSequence()) {
        inputFieldHandleKeyEvent(code);
        return;
    }
    cBrevoldTrackMenuRules::handleKeyEvent(code, value, fromMouse);
}

void cBrevoldTrackMenuOptionPages::inputFieldHandleKeyEvent(int32_t code)
{
    // The low 12 bits are the key and shift is a separate bit of the code, so shift has to be read
    // from the unmasked value.
    const uint32_t key = uint32_t(code) & 0xFFFu;
    const bool shift = (uint32_t(code) & SHIFT_BIT) != 0;
    tMenuPage* page = getActivePage();
    if (!activeInputField || !record || !page) return;
    // While a control waits for its key, every key belongs to the binding, so this comes before
    // any text handling.
    if (record->waitingForControlKey) {
        rebindKey(key);
        return;
    }
    char* text = fieldText(*activeInputField);
    if (!text) return;
    const size_t size = fieldSize(*activeInputField);
    size_t length = strnlen(text, size);
    // A drawn cursor at the end is not counted, so from here on length is the number of real
    // characters whether the '|' is showing or not.
    if (length > 0 && text[length - 1] == '|') --length;
    const bool lobby = page->name == "MultiplayerLobby";
    const bool profilePage = page->name == "Profile";
    // Leaves room for the terminating zero whatever the page script asks for: with an array of 20,
    // a maxLength of 32 becomes 19 and one of 12 stays 12.
    const size_t maxLength = activeInputField->maxLength < size ? activeInputField->maxLength : size - 1;

    if (key == KEY_ESC) {
        if (profilePage) {
            // With no profile at all and nothing typed, Escape is refused and the field stays
            // open, because the page needs a first profile to be named.
            if (record->doesNotExistProfile && length == 0) {
                inputCursorTimer = 0.0f;
                return;
            }
            hideCursor(text);
            // The field is closed before the refresh, which may open one again when there is still
            // no profile; closing it afterwards would undo that.
            activeInputField = nullptr;
            refreshProfilePage();
            return;
        }
        hideCursor(text);
        if (lobby) sendLobbyCommand(MENU_ACTION_CANCEL_CHAT_MESSAGE);
        if (lobby) activeInputField = nullptr;
    } else if (key == KEY_ENTER || key == KEY_PAD_ENTER || key == KEY_PAD_CONFIRM) {
        // The cursor has to come off first, or its '|' would end up in the profile name or the
        // chat line.
        hideCursor(text);
        confirmField(text);
        return;
    } else if (lobby && (key == KEY_ARROW_UP || key == KEY_ARROW_DOWN || key > 255)) {
        // In the lobby the arrow keys leave the chat line; codes above 255 do so only when the
        // scene reports a key for control 0 or 1. This branch stands before the stepping one, so
        // the pad does not step characters in the lobby.
        const tMenuControlKeys controls = scene.getControlKeys();
        const bool leave = key == KEY_ARROW_UP || key == KEY_ARROW_DOWN || controls.key[0] != 0 || controls.key[1] != 0;
        if (!leave) return;
        hideCursor(text);
        activeInputField = nullptr;
        if (tMenuPoint* point = getPreviousPoint()) selectPoint(point);
    } else if (key == KEY_BACKSPACE) {
        // length was measured without the cursor, so once the '|' is off the last real character
        // is at length - 1. Deleting stops at the field's floor.
        hideCursor(text);
        if (length > activeInputField->cursor) text[length - 1] = '\0';
        if (lobby) updateChatSendLabel();
    } else {
        char typed = menuInputCharacter(key, shift);
        if (key == PAD_STEP_FORWARD || key == PAD_STEP_BACK) {
            // The pad steps the last typed character on; on an empty text it starts one.
            hideCursor(text);
            // A last character outside the list, such as a space, is not found, and a new
            // character is then added after it instead.
            const char* at = length > 0 ? std::strchr(STEP_CHARACTERS, text[length - 1]) : nullptr;
            const size_t count = sizeof(STEP_CHARACTERS) - 1;
            if (!at || length == 0) {
                // On an empty text forward begins with '1' and back with 'Z'. typed stays set, so
                // the character goes through the ordinary insertion below with its length check.
                typed = key == PAD_STEP_FORWARD ? STEP_CHARACTERS[1] : STEP_CHARACTERS[count - 1];
            } else {
                const size_t index = size_t(at - STEP_CHARACTERS);
                // The list of 36 characters wraps round: forward from 'Z' at index 35 gives (35 +
                // 1) % 36 = 0, which is '0', and back from '0' gives 'Z'. Adding count before
                // subtracting keeps the unsigned index from going below zero.
                text[length - 1] = key == PAD_STEP_FORWARD ? STEP_CHARACTERS[(index + 1) % count]
                                                           : STEP_CHARACTERS[(index + count - 1) % count];
                typed = 0;
            }
            if (!typed) {
                inputCursorShown = 0;
                inputCursorTimer = 0.0f;
                return;
            }
        }
        if (!typed) return;
        // Recognises the names profile0Name to profile4Name by their beginning and their length of
        // 12 characters.
        const bool profileName = activeInputField->refValue.compare(0, 7, "profile") == 0 &&
                                 activeInputField->refValue.size() == 12;
        hideCursor(text);
        // A profile name may not start with a space.
        if (!(typed == ' ' && profileName && length == 0) && maxLength > 0) {
            // When the text is at its limit the new character replaces the last one: with a limit
            // of 19 it goes to index 18 and the zero to 19, which is still inside the array.
            const size_t at = length >= maxLength ? maxLength - 1 : length;
            text[at] = typed;
            text[at + 1] = '\0';
        }
        if (lobby) updateChatSendLabel();
    }
    // The '|' is off the text by now, so clearing the flag and the timer lets the next
    // stepActiveInputField draw it at the new end at once.
    inputCursorShown = 0;
    inputCursorTimer = 0.0f;
}

// Copies the active profile's car, paint and volumes into the record, so the wanted profile must
// be made active first.
void cBrevoldTrackMenuOptionPages::takeProfileSelection()
{
    if (!players || !record) return;
    record->currCarID = players->getSelectedCar() % NUM_MENU_CARS;
    record->currCarPaintID = players->getSelectedPaint();
    // The cars are numbered in groups of five: car 7 is type 7 / 5 = 1 and model 7 % 5 = 2. The
    // two must be kept in step with currCarID.
    record->currTypeID = record->currCarID / 5;
    record->currModelID = record->currCarID % 5;
    uint8_t sound = 100, music = 100;
    players->getVolumes(&sound, &music);
    record->audioSoundVol = sound;
    record->audioMusicVol = music;
}

// Expects a text without the drawn cursor, which its caller has removed. An empty name cancels on
// the profile page.
void cBrevoldTrackMenuOptionPages::confirmField(char* text)
{
    static const char* method = "cBrevoldTrackMenuScript::inputFieldHandleKeyEvent";
    tMenuPage* page = getActivePage();
    if (!page) return;
    if (page->name == "Profile") {
        // Closed before any return or refresh below, so that refreshProfilePage is free to open a
        // name field again.
        activeInputField = nullptr;
        if (text[0] == '\0' || !players || record->selectedProfileID > 4) {
            refreshProfilePage();
            return;
        }
        // A copy of its own, cut to the length a profile name may have. The text given lies in the
        // record, where refreshProfilePage writes the slot's caption over it.
        char name[MAX_BREVOLDTRACK_PROFILENAME_LENGTH + 1];
        std::snprintf(name, sizeof(name), "%s", text);
        const uint8_t slot = uint8_t(record->selectedProfileID);
        const int32_t paintBefore = record->currCarPaintID;
        // The order matters: the profile has to exist before it can be made active, and
        // takeProfileSelection then reads from the active one.
        players->createProfile(slot, name);
        players->setActiveProfile(slot);
        takeProfileSelection();
        KLOG_TRG(MODULE_GAME, method, "New profile <%s> in slot %u", name, unsigned(slot));
        if (record->prevCurrCarID != record->currCarID) {
            if (tMenuPage* fading = getFadingPage()) scene.setGroupVisible(fading->groupName.c_str(), false);
        } else if (paintBefore != record->currCarPaintID) {
            (void)paintBefore; // the car page puts the paint on when it is shown again
        }
        showMessageBox(localised("New profile created:"), name);
    } else if (page->name == "MultiplayerLobby") {
        // The lobby sends the line and starts the field again with the
        // player's name; the field stays open for the next line.
        sendLobbyCommand(MENU_ACTION_SEND_CHAT_MESSAGE);
        // Sending may have closed the field, hence the check. The line now holds its new
        // beginning, whose length becomes the floor for Backspace.
        if (activeInputField)
            activeInputField->cursor = uint32_t(strnlen(record->lobbyChatInputField, sizeof(record->lobbyChatInputField)));
    }
}

// Gives the key to the control that is waiting and finds another key for a control that had it
// before. A code without a name is ignored and the wait goes on.
void cBrevoldTrackMenuOptionPages::rebindKey(uint32_t key)
{
    if (!record || !players) return;
    if (key >= KeyCode::COUNT || !IInput::getKeyName(uint16_t(key))) return;
    // Escape keeps the old binding. The refresh is needed because startRebindControl has emptied
    // the control's label.
    if (key == KEY_ESC) {
        activeInputField = nullptr;
        record->waitingForControlKey = 0;
        refreshControlsPage();
        return;
    }
    const int32_t control = record->rebindControlId;
    if (control < 0 || control >= NUM_CONTROLS) {
        record->waitingForControlKey = 0;
        activeInputField = nullptr;
        return;
    }
    // Looked up before anything is stored, since the axis case below also writes to a partner
    // control and would then be found itself.
    int32_t conflict = -1;
    for (int32_t c = 0; c < NUM_CONTROLS && conflict < 0; ++c)
        if (c != control && players->getControlKey(uint8_t(c)) == key) conflict = c;
    bool isConflict = conflict >= 0;
    if (isPadAxis(key)) {
        // An axis fits only the pairs 0 and 1, and 3 and 4. For other controls it is ignored and
        // the wait stays on.
        if (control != 0 && control != 1 && control != 3 && control != 4) return;
        players->setControlKey(uint8_t(control), uint16_t(key));
        if (control == 0 || control == 1) {
            // Both controls of a pair may share one axis, so holding it in the partner is no
            // conflict. For 0 and 1 only the chosen control is written.
            isConflict = conflict >= 0 && conflict != (control == 0 ? 1 : 0);
        } else {
            const int32_t partner = control == 3 ? 4 : 3;
            // Controls 3 and 4 take the axis together: binding it to 3 also replaces the key of 4.
            players->setControlKey(uint8_t(partner), uint16_t(key));
            isConflict = conflict >= 0 && conflict != partner;
        }
    } else {
        players->setControlKey(uint8_t(control), uint16_t(key));
    }
    if (isConflict) {
        // Starts as the key itself, so if all eight candidates are held by other controls, the two
        // controls go on sharing the key.
        uint16_t replacement = uint16_t(key);
        for (uint16_t candidate : CONFLICT_KEYS) {
            bool taken = false;
            // The control just bound is left out, so its old key may count as free. From the
            // defaults, giving key 30 to control 5 takes it from control 2; 30 is still held by
            // control 2, 31 is free now, and control 2 gets 31.
            for (int32_t c = 0; c < NUM_CONTROLS && !taken; ++c)
                taken = c != control && players->getControlKey(uint8_t(c)) == candidate;
            if (!taken) {
                replacement = candidate;
                break;
            }
        }
        players->setControlKey(uint8_t(conflict), replacement);
    }
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::inputFieldHandleKeyEvent", "Control %d bound to key %u",
             int(control), unsigned(key));
    record->waitingForControlKey = 0;
    activeInputField = nullptr;
    refreshControlsPage();
}

// Opens the wait for a key: the next key goes through inputFieldHandleKeyEvent to rebindKey. It
// needs a field named "rebind" on the active page and does nothing without one.
void cBrevoldTrackMenuOptionPages::startRebindControl(const char* argument)
{
    if (!record || !argument || !setActiveInputField("rebind")) return;
    const int32_t control = std::atoi(argument);
    if (control < 0 || control >= NUM_CONTROLS) {
        KLOG_WRN(MODULE_GAME, "cBrevoldTrackMenuScript::startRebindControl", "No control <%s>", argument);
        activeInputField = nullptr;
        return;
    }
    record->waitingForControlKey = 1;
    record->rebindControlId = control;
    char name[32];
    // Labels count from one, so control 0 has "controls_01b". It is emptied to show that the
    // control is waiting.
    std::snprintf(name, sizeof(name), "controls_%02db", int(control + 1));
    setLabelText(name, "");
}

// Rebuilds the device line and the ten key labels from the stored settings, and tells the options
// which joystick to use, null when none is stored.
void cBrevoldTrackMenuOptionPages::refreshControlsPage()
{
    if (!record || !players) return;
    const char* controller = players->getControllerName();
    if (!controller) controller = "";
    if (auto* options = kernelService<cOptions>(ClassID::OPTIONS))
        options->setJoystickName(controller[0] ? controller : nullptr);
    const size_t length = std::strlen(controller);
    // A name above 23 characters is cut to 20 and three dots, which makes 23 again.
    if (length == 0)
        std::snprintf(record->inputDevice, sizeof(record->inputDevice), "%s", localised("Keyboard Only"));
    else if (length > 23)
        std::snprintf(record->inputDevice, sizeof(record->inputDevice), "%.20s...", controller);
    else
        std::snprintf(record->inputDevice, sizeof(record->inputDevice), "%s", controller);
    for (uint8_t c = 0; c < NUM_CONTROLS; ++c) {
        char name[32];
        std::snprintf(name, sizeof(name), "controls_%02db", int(c + 1));
        const char* keyName = IInput::getKeyName(players->getControlKey(c));
        setLabelText(name, localised(keyName ? keyName : ""));
    }
}

// ---- The profile page ----

char* cBrevoldTrackMenuOptionPages::slotText(uint32_t slot)
{
    // Reads the record without checking it, so callers must have done that. Slots above 4 give
    // null.
    char* const texts[] = {record->profile0Name, record->profile1Name, record->profile2Name, record->profile3Name,
                           record->profile4Name};
    return slot < 5 ? texts[slot] : nullptr;
}

// Rewrites the five slot captions and the selection mark, and notes whether any profile exists.
// With none on the profile page, it goes straight on to naming one.
void cBrevoldTrackMenuOptionPages::refreshProfilePage()
{
    if (!record) return;
    for (uint32_t i = 0; i < 5; ++i) {
        char object[32];
        // The marks are numbered from two: slot 0 has "profile_02a" and slot 4 "profile_06a".
        std::snprintf(object, sizeof(object), "profile_%02da", int(i + 2));
        scene.setObjectVisible(object, i == record->selectedProfileID);
    }
    // Assumed until a slot with a name is found in the loop; Escape in the name field depends on
    // it.
    record->doesNotExistProfile = true;
    for (uint32_t i = 0; i < 5; ++i) {
        const char* name = players ? players->getProfileName(uint8_t(i)) : nullptr;
        char* text = slotText(i);
        if (name && name[0]) {
            const int32_t percent = players->getCompletionPercent(uint8_t(i));
            char shown[64];
            std::snprintf(shown, sizeof(shown), "%s - %d%%", name, int(percent));
            // Keeps 19 characters, name first: "RACER - 45%" fits, while a name of 16 leaves no
            // room for the percentage.
            std::snprintf(text, sizeof(record->profile0Name), "%.19s", shown);
            record->doesNotExistProfile = false;
        } else {
            std::snprintf(text, sizeof(record->profile0Name), "%.19s", localised("(empty)"));
        }
    }
    tMenuPage* page = getActivePage();
    tMenuLabel* select = page ? page->findLabel("profile_10") : nullptr;
    if (select && select->shownText[0] == '\0' && select->value.empty())
        scene.setObjectVisible("menubackplane.064", false);
    if (record->doesNotExistProfile && page && page->name == "Profile") profileAction("create");
}

// Takes one of three words, or else the number of a slot to select. The words work on the slot in
// selectedProfileID, with slot 0 standing in when that is out of range.
void cBrevoldTrackMenuOptionPages::profileAction(const char* action)
{
    static const char* method = "cBrevoldTrackMenuScript::profileAction";
    if (!record || !action) return;
    const uint32_t slot = record->selectedProfileID < 5 ? record->selectedProfileID : 0;
    const char* name = players ? players->getProfileName(uint8_t(slot)) : nullptr;
    const bool empty = !name || !name[0];
    if (std::strcmp(action, "load") == 0) {
        if (empty) {
            showMessageBox(localised("This is an empty profile!"), "");
            return;
        }
        const int32_t paintBefore = record->currCarPaintID;
        // Made active before takeProfileSelection, which reads the car and the volumes of the
        // active profile.
        players->setActiveProfile(uint8_t(slot));
        takeProfileSelection();
        KLOG_TRG(MODULE_GAME, method, "Profile <%s> loaded", name);
        (void)paintBefore;
        showMessageBox(localised("Profile loaded:"), name);
    } else if (std::strcmp(action, "delete") == 0) {
        if (empty) return;
        // The name goes with the profile: a copy for the log line.
        char deleted[MAX_BREVOLDTRACK_PROFILENAME_LENGTH + 1];
        std::snprintf(deleted, sizeof(deleted), "%s", name);
        players->deleteProfile(uint8_t(slot));
        KLOG_TRG(MODULE_GAME, method, "Profile <%s> deleted from slot %u", deleted, unsigned(slot));
        // After a confirmed delete the question box is still the active page, so this refresh does
        // not start naming a new profile even when the last one has gone.
        refreshProfilePage();
    } else if (std::strcmp(action, "create") == 0) {
        if (!empty) {
            showMessageBox(localised("This profile slot is already in use!"), localised("Choose an empty slot!"));
            return;
        }
        // Clears the "(empty)" caption that refreshProfilePage put into the slot, before the name
        // field opens.
        slotText(slot)[0] = '\0';
        char field[32];
        std::snprintf(field, sizeof(field), "input%u", unsigned(slot));
        setActiveInputField(field);
    } else {
        const long chosen = std::strtol(action, nullptr, 10);
        // A text that is no number reads as 0, and a number outside 0 to 4 also selects slot 0.
        record->selectedProfileID = chosen >= 0 && chosen < 5 ? uint32_t(chosen) : 0;
        refreshProfilePage();
        // When the refresh has opened a name field, the selection is left alone so that typing can
        // go on.
        if (getActivePage() && !activeInputField) setActivePagePoint("load");
    }
}

// Decides where to go when a box closes. Which box it was is not stored anywhere; it is worked out
// from the page beneath, that page's active point and the first message line.
void cBrevoldTrackMenuOptionPages::returnFromBox(const tMenuAction& action)
{
    if (!action.sound.empty()) scene.playSound(action.sound.c_str());
    const tMenuPage* box = getActivePage();
    tMenuPage* previous = getPreviousPage();
    // Opened before any other page: there is nowhere to go back to.
    if (!previous) return;
    // Copied, because the page's active point may change once another page is shown.
    const std::string point = previous->activePoint ? previous->activePoint->id : std::string();
    if (box && box->activePoint && box->activePoint->id == "ok") {
        const std::string& from = previous->name;
        // The restart notice came up on the way out of the video page, so OK finishes that way
        // instead of returning to the settings.
        if (from == "Video" && point == "back") {
            setActivePage("Options");
            return;
        }
        const char* line0 = record ? record->messageBoxLine0 : "";
        // Other boxes can open over the same points, such as the one for an empty slot. The
        // message line tells them apart, so these keys must stay equal to those given to
        // showMessageBox.
        if (from == "Profile" && ((point == "load" && std::strcmp(line0, localised("Profile loaded:")) == 0) ||
                                  (point == "create" && std::strcmp(line0, localised("New profile created:")) == 0))) {
            setActivePage("MainMenu");
            scene.playSound("fomenusuhog");
            return;
        }
        if (from == "MultiplayerLobby") {
            // The box answered in the lobby ends the visit: back to the server list.
            sendLobbyCommand(MENU_ACTION_LEAVE_LOBBY);
            returnToPreviousPage();
            setActivePage("Multiplayer");
            scene.playSound("fomenusuhog");
            return;
        }
        if (from == "Campaign") {
            // Shown again, the map picks the next race to drive.
            setActivePage("Campaign");
            return;
        }
    }
    const tLoadSequence* running = sequencer.getActiveLoadSequence();
    // With the quit sequence under way the box stays up instead of giving the page back.
    if (running && running->hasName && running->name == "quitGameSeq") return;
    returnToPreviousPage();
}

// Shows up to two lines of at most 63 characters, where null counts as empty. The texts must be
// translated already. returnFromBox reads the first line again when the box closes.
void cBrevoldTrackMenuOptionPages::showMessageBox(const char* line0, const char* line1)
{
    if (!record) return;
    std::snprintf(record->messageBoxLine0, sizeof(record->messageBoxLine0), "%.63s", line0 ? line0 : "");
    std::snprintf(record->messageBoxLine1, sizeof(record->messageBoxLine1), "%.63s", line1 ? line1 : "");
    static_assert(sizeof(record->messageBoxLine0) > MESSAGE_LENGTH, "message lines hold 63 characters");
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::showMessageBox", "Message box: %s %s", record->messageBoxLine0,
             record->messageBoxLine1);
    scene.playSound("menu_unlockpopup");
    setActivePage("MessageBox2");
    // Has to follow setActivePage, because setLabelText looks for the label on the active page.
    setLabelText("message2_03", "OK");
    // The areas were computed for the page before and do not fit the box; the next mouse move
    // computes them anew.
    pointAreasValid = false;
}

// Only shows the question. The answer comes back through runPageRules, and confirmAreYouSure works
// out from the page beneath what was asked.
void cBrevoldTrackMenuOptionPages::showAreYouSureBox(const char* question)
{
    if (!record) return;
    scene.playSound("menucarselect");
    setActivePage("AreYouSureBox");
    pointAreasValid = false;
    std::snprintf(record->areYouSureBoxMessage, sizeof(record->areYouSureBoxMessage), "%.127s",
                  question ? question : "");
}

// Carries out a yes by looking at the page beneath the box and the point active there. A new
// question therefore needs a branch here, and that point must not change while the box is open.
void cBrevoldTrackMenuOptionPages::confirmAreYouSure()
{
    tMenuPage* asked = getPreviousPage();
    if (!asked) return;
    const char* point = asked->activePoint ? asked->activePoint->id.c_str() : "";
    if (asked->name == "MainMenu")
        sequencer.runLoadSequence("quitGameSeq");
    else if (asked->name == "Profile" && std::strcmp(point, "delete") == 0)
        profileAction("delete");
    else if ((asked->name == "Controls" || asked->name == "Audio") && std::strcmp(point, "defaults") == 0)
        resetOptionsPage(asked->name.c_str());
    else if (asked->name == "MultiplayerLobby" && std::strncmp(point, "kick.", 5) == 0)
        // Only the kick question of the lobby kicks; its other questions do not.
        sendLobbyCommand(MENU_ACTION_KICK, KICK_ANSWER_YES);
}

// ---- Options ----

void cBrevoldTrackMenuOptionPages::resetOptionsPage(const char* page)
{
    // Pages other than audio and controls have no defaults here and are left without a log line.
    if (!record || !players || !page) return;
    if (std::strcmp(page, "Audio") == 0) {
        // The record and the players are both set, so the values shown and the values stored
        // agree.
        record->audioSoundVol = record->audioMusicVol = 100;
        players->setVolumes(100, 100);
    } else if (std::strcmp(page, "Controls") == 0) {
        players->setControllerName("");
        players->save();
        for (uint8_t c = 0; c < NUM_CONTROLS; ++c) players->setControlKey(c, DEFAULT_CONTROL_KEYS[c]);
        refreshControlsPage();
    } else {
        return;
    }
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::resetOptionsPage", "Page <%s> back to its defaults", page);
}

// Steps through the connected pads with "keyboard only" as one more place between the last and the
// first. With two pads, next goes from the keyboard to pad 0, to pad 1 and back to the keyboard.
void cBrevoldTrackMenuOptionPages::changeInputDevice(const char* direction)
{
    if (!record || !players || !direction) return;
    auto* input = kernelService<IInput>(ClassID::INPUT);
    const int32_t n = input ? input->getNumJoysticks() : 0;
    // Uses input without a check, so it may be called only when n is above zero, which a missing
    // input service rules out.
    auto nameOf = [&](int32_t j) -> const char* {
        IJoystick* joystick = input->getJoystick(uint8_t(j));
        return joystick && joystick->getName() ? joystick->getName() : "";
    };
    int32_t chosen = -1;
    const char* stored = players->getControllerName();
    const bool next = std::strcmp(direction, "next") == 0, prev = std::strcmp(direction, "prev") == 0;
    // No stored name means the keyboard: prev then starts at the last pad and next at the first.
    if (n > 0 && (!stored || !stored[0])) {
        chosen = prev ? n - 1 : next ? 0 : -1;
    } else if (n > 0) {
        // A stored pad that is no longer connected is not found; at stays -1 and the choice falls
        // back to the keyboard.
        int32_t at = -1;
        for (int32_t j = 0; j < n && at < 0; ++j)
            if (std::strcmp(nameOf(j), stored) == 0) at = j;
        if (at >= 0 && prev && at > 0) chosen = at - 1;
        if (at >= 0 && next && at + 1 < n) chosen = at + 1;
    }
    // Reached by stepping past either end, by having no pads or by an unknown direction.
    if (chosen < 0) {
        players->setControllerName("");
        players->save();
    } else {
        input->setActiveJoystick(input->getJoystick(uint8_t(chosen)));
        players->setControllerName(nameOf(chosen));
    }
    refreshControlsPage();
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::changeInputDevice", "Input device (%s of %d pads): %s", direction,
             int(n), record->inputDevice);
}

// Fills the five rows from the scroll position: with a start of 3 they show musicTrack3 to
// musicTrack7. selectedMusicTrackID is the row in this window, not the number of the track.
void cBrevoldTrackMenuOptionPages::refreshMusicTrackList()
{
    if (!record) return;
    char* const rows[5] = {record->musicTrack0, record->musicTrack1, record->musicTrack2, record->musicTrack3,
                           record->musicTrack4};
    for (int32_t i = 0; i < 5; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), "audio_%02da", int(i + 6));
        scene.setObjectVisible(name, i == record->selectedMusicTrackID);
        char key[32];
        std::snprintf(key, sizeof(key), "musicTrack%d", int(record->musicTrackListStartIdx + i));
        std::snprintf(rows[i], sizeof(record->musicTrack0), "%.63s", localised(key));
    }
}

void cBrevoldTrackMenuOptionPages::readVideoSettings()
{
    if (!record || !players) return;
    // A name that is not an int32 member of the record is skipped, here as in storeVideoSettings,
    // so the other settings still get through.
    for (uint8_t i = 0; i < IBrevoldTrackMenuPlayers::NUM_VIDEO_SETTINGS; ++i)
        if (int32_t* value = recordInt(record, VIDEO_MEMBERS[i])) *value = players->getVideoSetting(i);
}

// Writes back only what differs and reports whether anything did, from which runPageRules decides
// on the restart notice.
bool cBrevoldTrackMenuOptionPages::storeVideoSettings()
{
    if (!record || !players) return false;
    bool changed = false;
    for (uint8_t i = 0; i < IBrevoldTrackMenuPlayers::NUM_VIDEO_SETTINGS; ++i) {
        const int32_t* value = recordInt(record, VIDEO_MEMBERS[i]);
        if (!value) continue;
        // Held to 0 to 15 before it is compared and stored: 20 becomes 15 and -3 becomes 0.
        const uint8_t stored = uint8_t(*value < 0 ? 0 : *value > 15 ? 15 : *value);
        if (stored == players->getVideoSetting(i)) continue;
        players->setVideoSetting(i, stored);
        changed = true;
    }
    return changed;
}

// Answers false when the action has been dealt with here and must not run any further.
bool cBrevoldTrackMenuOptionPages::runPageRules(tMenuAction& action, uint32_t key)
{
    tMenuPage* page = getActivePage();
    // storeVideoSettings stands last in the condition because it writes: it may run only when the
    // video page is really being left for the options.
    if (action.command == MENU_ACTION_NEXT_PAGE && page && page->name == "Video" && action.argument == "Options" &&
        storeVideoSettings()) {
        restartRequested = true;
        showMessageBox(localised("You have to restart the game"), localised("for changes to take effect!"));
        return false;
    }
    if (page && page->name == "AreYouSureBox" && action.command == MENU_ACTION_NEXT_PAGE) {
        // Yes carries out the question; either answer goes back where it was asked.
        const bool yes = page->activePoint && page->activePoint->id == "yes" && key != KEY_ESC;
        // Fetched before the answer is carried out, since that may change the page.
        tMenuPage* asked = getPreviousPage();
        if (yes) confirmAreYouSure();
        // A confirmed quit goes on with its sequence.
        if (asked && getActivePage() == page && !(yes && asked->name == "MainMenu")) {
            returnToPreviousPage();
            return false;
        }
        return true;
    }
    if (action.command == MENU_ACTION_NEXT_PAGE && action.argument == PREVIOUS_PAGE) {
        returnFromBox(action);
        return false;
    }
    // Deleting an empty slot is answered at once, without asking the question first.
    if (action.command == MENU_ACTION_SHOW_ARE_YOU_SURE_BOX && page && page->name == "Profile" && page->activePoint &&
        page->activePoint->id == "delete" && record && players) {
        const char* name = players->getProfileName(uint8_t(record->selectedProfileID < 5 ? record->selectedProfileID : 0));
        if (!name || !name[0]) {
            showMessageBox(localised("This is an empty profile!"), "");
            return false;
        }
    }
    // runCommand of this class carries these out itself, so they pass without asking the base
    // rules.
    switch (action.command) {
    case MENU_ACTION_SHOW_ARE_YOU_SURE_BOX:
    case MENU_ACTION_SELECT_PROFILE:
    case MENU_ACTION_REBIND_CONTROL:
    case MENU_ACTION_CHANGE_INPUT_DEVICE:
    case MENU_ACTION_DEFAULT_SETTINGS: return true;
    default: return cBrevoldTrackMenuRules::runPageRules(action, key);
    }
}

// Handles the option commands itself and gives the rest to the base class. For a step in a list
// the base changes the value first, and the list is then corrected and drawn again.
void cBrevoldTrackMenuOptionPages::runCommand(tMenuAction& action)
{
    const char* argument = action.hasArgument ? action.argument.c_str() : "";
    switch (action.command) {
    case MENU_ACTION_SELECT_PROFILE: profileAction(argument); return;
    case MENU_ACTION_REBIND_CONTROL: startRebindControl(argument); return;
    case MENU_ACTION_DEFAULT_SETTINGS: resetOptionsPage(argument); return;
    case MENU_ACTION_CHANGE_INPUT_DEVICE: changeInputDevice(argument); return;
    case MENU_ACTION_SHOW_ARE_YOU_SURE_BOX: showAreYouSureBox(localised(argument)); return;
    default: break;
    }
    const bool step = action.command == MENU_ACTION_INCREASE || action.command == MENU_ACTION_DECREASE;
    if (action.command == MENU_ACTION_SELECT_MUSIC_TRACK) {
        selectMusicTrack(argument);
        return;
    }
    // Laps and opponents depend on each other in a knockout, so a step on either row is taken out
    // of the base handling, which is not told of that link.
    const bool knockoutStep = step && record && record->freePlayRaceType == RACE_TYPE_KNOCKOUT &&
                              (action.argument == "freePlayLaps" || action.argument == "freePlayAiPlayers");
    if (knockoutStep) {
        if (action.argument == "freePlayLaps")
            stepKnockoutLaps(action);
        else
            stepKnockoutOpponents(action);
        // Both values move: the player sees both rows change.
        KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::handleKeyEvent", "Knockout: laps %d, AI players %d",
                 int(record->freePlayLaps), int(record->freePlayAiPlayers));
        return;
    }
    cBrevoldTrackMenuRules::runCommand(action);
    if (!step || !record) return;
    if (action.argument == "trophyListStartIdx") refreshTrophyScreen();
    if (action.argument == "achievementListStartIdx") refreshAchievementScreen();
    if (action.argument == "selectedMusicTrackID") {
        // Five rows show eight tracks: stepping past a row end scrolls the list.
        if (record->selectedMusicTrackID < 0) {
            record->selectedMusicTrackID = 0;
            if (record->musicTrackListStartIdx > 0) --record->musicTrackListStartIdx;
        } else if (record->selectedMusicTrackID > 4) {
            record->selectedMusicTrackID = 4;
            // A step down from row 4 gives 5; the row goes back to 4 and the start moves from 0 to
            // 1. The start ends at 8 - 5 = 3, where the last row is track 7.
            if (record->musicTrackListStartIdx < NUM_MUSIC_TRACK - 5) ++record->musicTrackListStartIdx;
        }
        refreshMusicTrackList();
    }
}

// Any argument other than "play" is the row to select; "play" starts the track of the selected
// row.
void cBrevoldTrackMenuOptionPages::selectMusicTrack(const char* argument)
{
    if (!record || !argument) return;
    if (std::strcmp(argument, "play") != 0) {
        record->selectedMusicTrackID = int32_t(std::strtol(argument, nullptr, 10));
        refreshMusicTrackList();
        return;
    }
    // Row plus scroll position: a start of 3 and row 4 give track 7, the last one. The row may
    // come unclamped from the argument, so the range is checked before the file table is read.
    const int32_t track = record->musicTrackListStartIdx + record->selectedMusicTrackID;
    if (!KCHECK(MODULE_GAME, "cBrevoldTrackMenuScript::handleKeyEvent",
                track >= 0 && track < NUM_MUSIC_TRACK))
        return;
    KLOG_TRG(MODULE_GAME, "cBrevoldTrackMenuScript::handleKeyEvent", "Music track %d <%s> chosen", int(track),
             MUSIC_TRACK_FILES[track]);
    if (auto* sound = kernelService<ISound>(ClassID::SOUND)) {
        sound->clearPlaylist();
        sound->playMusic(MUSIC_TRACK_FILES[track], true);
    }
}

// The amount and the limit belong to the laps; the opponents move by one whatever the amount is.
// The limit is the highest lap count for an increase and the lowest for a decrease.
void cBrevoldTrackMenuOptionPages::stepKnockoutLaps(const tMenuAction& action)
{
    // In a knockout every lap drops one car: laps and opponents move together.
    int32_t& laps = record->freePlayLaps;
    int32_t& opponents = record->freePlayAiPlayers;
    const int32_t a = action.amount, l = action.limit;
    const bool turnOver = action.hasTurnOver != 0;
    if (action.command == MENU_ACTION_INCREASE) {
        // Both values must have room or neither moves. With an amount of 1 and a limit of 4, laps
        // 2 and opponents 2 become 3 and 3; from 4 and 4 the step turns over to turnOverValue and
        // 1, or does nothing without a turnover.
        if (laps + a <= l && opponents + 1 <= 4) {
            laps += a;
            opponents += 1;
        } else if (turnOver) {
            laps = action.turnOverValue;
            opponents = 1;
        }
    } else {
        if (laps - a >= l && opponents - 1 >= 0) {
            laps -= a;
            opponents -= 1;
        } else if (turnOver) {
            // Turning over downwards lands on the top pair, 4 laps and 4 opponents.
            laps = 4;
            opponents = 4;
        }
    }
}

void cBrevoldTrackMenuOptionPages::onPageShown(tMenuPage& page)
{
    cBrevoldTrackMenuRules::onPageShown(page);
    // Cleared before the refreshes, because refreshProfilePage may open a name field that has to
    // stay open. It also drops a pointer into the fields of the page before.
    activeInputField = nullptr;
    if (page.name == "Profile")
        refreshProfilePage();
    else if (page.name == "Controls")
        refreshControlsPage();
    else if (page.name == "Video")
        readVideoSettings();
    else if (page.name == "Audio")
        refreshMusicTrackList();
    else if (page.name == "TrophyRoom")
        refreshTrophyScreen();
    else if (page.name == "Achivements")
        refreshAchievementScreen();
}
