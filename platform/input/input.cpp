/*
 * Turns SDL input into DirectInput-style keyboard, mouse and joystick state and XInput-style pad
 * state. Keyboard and mouse arrive through an event watch that writes into one shared recorder,
 * and the read functions pump SDL's events and then copy from it. Pads and other controllers are
 * polled from SDL instead: pads through a fixed set of slots, the rest through handles the caller
 * opens and closes. initInput has to run before events are recorded, while the key tables build
 * themselves at first use.
 */
#include "platform/input/input.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <deque>

#include "platform/input/inject.h"

namespace platform {
namespace {

struct tScanPair {
    SDL_Scancode system;
    uint8_t scanCode;
};

// System scancodes to DirectInput scan codes. Keys DirectInput has no code for are left out.
const tScanPair scanTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90}, {SDL_SCANCODE_LANG2, 0x94}, {SDL_SCANCODE_STOP, 0x95},
    {SDL_SCANCODE_AUDIONEXT, 0x99}, {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2}, {SDL_SCANCODE_KP_COMMA, 0xB3}, {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5}, {SDL_SCANCODE_AC_BOOKMARKS, 0xE6}, {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8}, {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB}, {SDL_SCANCODE_MAIL, 0xEC}, {SDL_SCANCODE_MEDIASELECT, 0xED},
};

// Both tables use 0 for "no counterpart"; 0 is also SDL's unknown scancode.
uint8_t systemToScan[SDL_NUM_SCANCODES];
int32_t scanToSystem[256];
bool tablesBuilt = false;

void buildTables()
{
    if (tablesBuilt) return;
    std::memset(systemToScan, 0, sizeof systemToScan);
    std::memset(scanToSystem, 0, sizeof scanToSystem);
    for (const tScanPair& pair : scanTable) {
        systemToScan[pair.system] = pair.scanCode;
        // The first table entry wins on the way back. BACKSLASH and NONUSHASH both map to 0x2B,
        // and 0x2B maps back to BACKSLASH.
        if (!scanToSystem[pair.scanCode]) scanToSystem[pair.scanCode] = pair.system;
    }
    tablesBuilt = true;
}

// What the devices' events have said so far.
struct tRecorder {
    // Holds 0x80 for a key that is down and 0 otherwise, indexed by DirectInput scan code. It
    // follows the events directly, while the four arrays below remember what happened between two
    // calls of readKeyboardPass.
    uint8_t keys[256] = {};
    bool pressedSincePass[256] = {};
    bool releasedSincePass[256] = {};
    // What the last pass reported, which can differ from keys when a short tap was held over for
    // it.
    bool readDown[256] = {};
    bool pressedAgain[256] = {};
    int32_t mouseX = 0, mouseY = 0;
    // Bit 0 is left, bit 1 right, bit 2 middle and bit 3 any other button.
    uint32_t buttons = 0;
    bool captured = false;
    bool numLock = false;
    std::deque<tMouseRecord> records;
};
tRecorder recorder;
bool watching = false;
constexpr size_t MAX_RECORDS = 1024;

// Queues mouse records only while the mouse is captured. When nobody reads them, the oldest is
// dropped at 1024, so the queue stays bounded and keeps the latest input.
void record(const tMouseRecord& r)
{
    if (!recorder.captured) return;
    if (recorder.records.size() >= MAX_RECORDS) recorder.records.pop_front();
    recorder.records.push_back(r);
}

uint8_t buttonIndex(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return 3;
    }
}

// SDL calls this as each event is added to its queue, so the recorder is current even if nobody
// takes events off the queue. SDL ignores the result of a watch, so returning 0 doesn't filter
// anything out.
int watchEvents(void*, SDL_Event* e)
{
    switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SDL_Scancode code = e->key.keysym.scancode;
        if (code < 0 || code >= SDL_NUM_SCANCODES) break;
        uint8_t scan = systemToScan[code];
        bool down = e->type == SDL_KEYDOWN;
        if (scan) recorder.keys[scan] = down ? 0x80 : 0;
        if (scan && !down) recorder.releasedSincePass[scan] = true;
        if (scan && down) {
            // Let go and pressed again since a read that saw it down: a second
            // press, which a read that only saw it down again would lose.
            if (recorder.readDown[scan] && recorder.releasedSincePass[scan]) recorder.pressedAgain[scan] = true;
            recorder.pressedSincePass[scan] = true;
        }
        // Repeats are left out, as a held key would otherwise flip the state again and again.
        if (down && !e->key.repeat && code == SDL_SCANCODE_NUMLOCKCLEAR) recorder.numLock = !recorder.numLock;
        break;
    }
    case SDL_MOUSEMOTION:
        recorder.mouseX = e->motion.x;
        recorder.mouseY = e->motion.y;
        // A diagonal move becomes two records, X before Y; an axis that didn't move adds none.
        if (e->motion.xrel) record({tMouseRecord::MOVE_X, 0, 0, e->motion.xrel});
        if (e->motion.yrel) record({tMouseRecord::MOVE_Y, 0, 0, e->motion.yrel});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        uint8_t b = buttonIndex(e->button.button);
        bool down = e->type == SDL_MOUSEBUTTONDOWN;
        // Extra buttons share bit 3, so letting go of one clears the bit even while another is
        // held.
        if (down) recorder.buttons |= 1u << b;
        else recorder.buttons &= ~(1u << b);
        record({tMouseRecord::BUTTON, b, uint8_t(down), 0});
        break;
    }
    case SDL_MOUSEWHEEL:
        // A scroll of -2 is recorded as -240.
        if (e->wheel.y) record({tMouseRecord::WHEEL, 0, 0, e->wheel.y * 120});
        break;
    default: break;
    }
    return 0;
}

struct tPadSlot {
    SDL_GameController* controller = nullptr;
    // SDL's instance id, which stays with a device while it is attached, unlike its index.
    SDL_JoystickID id = -1;
};
tPadSlot pads[MAX_PADS];

// Opens newly attached pads into free slots and frees the slots of pads that left.
void refreshPads()
{
    // Slots are freed first, so that a pad plugged in again can take its old place in the same
    // call.
    for (tPadSlot& slot : pads) {
        if (slot.controller && !SDL_GameControllerGetAttached(slot.controller)) {
            SDL_GameControllerClose(slot.controller);
            slot = tPadSlot{};
        }
    }
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        bool known = false;
        // Compares instance ids, because the index i may belong to a different device than it did
        // on the last call. Without this check a pad would be opened into a second slot.
        for (tPadSlot& slot : pads) known = known || (slot.controller && slot.id == id);
        if (known) continue;
        // Takes the lowest free slot. With none free the pad stays closed and is tried again on
        // the next call, as is one that fails to open, because its slot still has a null
        // controller.
        for (tPadSlot& slot : pads) {
            if (slot.controller) continue;
            slot.controller = SDL_GameControllerOpen(i);
            slot.id = id;
            break;
        }
    }
}

// Negating -32768 gives 32768, which int16_t can't hold, so that value becomes 32767.
int16_t flipAxis(int16_t value)
{
    return value == -32768 ? int16_t(32767) : int16_t(-value);
}

// Scales 0..32767 to 0..255 with rounding; negative values give 0. For 16384 it is (16384 * 255 +
// 16383) / 32767 = 128, and 32767 gives 255.
uint8_t triggerByte(int16_t value)
{
    return value <= 0 ? 0 : uint8_t((int32_t(value) * 255 + 16383) / 32767);
}

} // namespace

// Owns the joystick and, when the device supports force feedback, the haptic handle opened from
// it. An effect id of -1 means that the effect hasn't been created on the device yet.
struct tController {
    SDL_Joystick* joystick = nullptr;
    SDL_Haptic* haptic = nullptr;
    int constantEffect = -1;
    int periodicEffect = -1;
};

bool initInput()
{
    // Comes before the watch is added, since watchEvents looks keys up in these tables.
    buildTables();
    // The engine decides itself when input counts (while one of its windows
    // is active); headless windows never get the system's focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
    SDL_InitSubSystem(SDL_INIT_HAPTIC); // optional: machines without haptics still read input
    // Adding the watch twice would record each event twice, and a single Num Lock press would then
    // cancel itself out.
    if (!watching) {
        SDL_AddEventWatch(watchEvents, nullptr);
        watching = true;
    }
    recorder = tRecorder{};
    // Only the starting state is asked of SDL; from here on watchEvents flips it with each press.
    recorder.numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    return true;
}

void shutdownInput()
{
    // Pads are closed while their subsystem still runs. Controllers from openController aren't
    // tracked here, so their holders have to close them.
    for (tPadSlot& slot : pads) {
        if (slot.controller) SDL_GameControllerClose(slot.controller);
        slot = tPadSlot{};
    }
    if (watching) {
        SDL_DelEventWatch(watchEvents, nullptr);
        watching = false;
    }
    if (SDL_WasInit(SDL_INIT_HAPTIC)) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

// Gives the state as it is now, so a key pressed and released between two calls goes unseen;
// readKeyboardPass is the one that catches it. Pumping runs the watch, which brings the array up
// to date before the copy.
void getKeyboardState(uint8_t state[256])
{
    // Events still waiting in the queue have already passed the recorder.
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_PumpEvents();
    std::memcpy(state, recorder.keys, 256);
}

// Reports each key so that short taps aren't lost between reads. A key pressed and released since
// the last pass is reported down once, then up. Each call uses up the flags, so two readers would
// take presses from each other.
void readKeyboardPass(uint8_t state[256])
{
    getKeyboardState(state);
    for (int i = 0; i < 256; ++i) {
        // Case: the last pass saw the key down, then it was released and pressed again. This pass
        // reports 0 and leaves pressedSincePass set, so the next pass reports 0x80 even if the key
        // is up again by then.
        if (recorder.pressedAgain[i]) {
            // This read sees the key let go, the next one the new press.
            state[i] = 0;
            recorder.pressedAgain[i] = false;
        } else {
            if (recorder.pressedSincePass[i]) state[i] |= 0x80;
            recorder.pressedSincePass[i] = false;
        }
        recorder.releasedSincePass[i] = false;
        recorder.readDown[i] = (state[i] & 0x80) != 0;
    }
}

uint8_t scanCodeOfSystemKey(int32_t systemScancode)
{
    buildTables();
    if (systemScancode < 0 || systemScancode >= SDL_NUM_SCANCODES) return 0;
    return systemToScan[systemScancode];
}

// Needs no range check, as a uint8_t can't go past the 256 entries. Answers 0 when no system key
// has this code.
int32_t systemKeyOfScanCode(uint8_t scanCode)
{
    buildTables();
    return scanToSystem[scanCode];
}

bool isNumLockOn()
{
    return recorder.numLock;
}

// The unshifted character comes from SDL's current keyboard layout, while shifted digits and
// punctuation follow the US layout. Answers 0 for keys without a mapping, for control characters
// such as Enter or Tab, and for keycodes of 128 and above, which include the arrow and function
// keys.
char characterOfScanCode(uint8_t scanCode, bool shift)
{
    int32_t system = systemKeyOfScanCode(scanCode);
    if (!system) return 0;
    SDL_Keycode key = SDL_GetKeyFromScancode(SDL_Scancode(system));
    if (key <= 0 || key >= 128) return 0;
    char c = char(key);
    if (c < 32 && c != ' ') return 0;
    if (!shift) return c;
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    // The two strings run in parallel: the character at an index in plain has its shifted form at
    // the same index in shifted, so '2' gives '@'. Both must be changed together.
    static const char plain[] = "1234567890-=[];'`\\,./";
    static const char shifted[] = "!@#$%^&*()_+{}:\"~|<>?";
    if (const char* at = std::strchr(plain, c)) return shifted[at - plain];
    return c;
}

void getCursorPosition(tWindowHandle, int32_t& x, int32_t& y)
{
    x = recorder.mouseX;
    y = recorder.mouseY;
}

void setCursorPosition(tWindowHandle window, int32_t x, int32_t y)
{
    // Stored at once, so getCursorPosition answers the new place without waiting for a motion
    // event, also when there is no window to warp in.
    recorder.mouseX = x;
    recorder.mouseY = y;
    if (window && SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseInWindow(SDL_GetWindowFromID(windowId(window)), x, y);
}

uint32_t getMouseButtons()
{
    return recorder.buttons;
}

bool captureMouse(tWindowHandle)
{
    // Drops leftovers, so the first read after a capture sees only movement that came after it.
    recorder.records.clear();
    recorder.captured = true;
    // Relative mode may be missing (headless); the records still come from events.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_TRUE);
    return true;
}

void releaseMouse()
{
    recorder.captured = false;
    recorder.records.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
}

// Hands out records oldest first. Those beyond max stay queued for the next call, so a reader with
// a small array should call until it gets fewer than max.
uint32_t readMouseRecords(tMouseRecord* records, uint32_t max)
{
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_PumpEvents();
    uint32_t n = 0;
    while (n < max && !recorder.records.empty()) {
        records[n++] = recorder.records.front();
        recorder.records.pop_front();
    }
    return n;
}

bool getPadState(uint32_t slot, tPadState& state)
{
    state = tPadState{};
    if (slot >= MAX_PADS || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return false;
    // Attachment has to be up to date before refreshPads looks at it. This is also the only place
    // that fills the slots, so setPadVibration fails for a pad until getPadState has been called
    // after it was plugged in.
    SDL_JoystickUpdate();
    refreshPads();
    SDL_GameController* pad = pads[slot].controller;
    if (!pad) return false;
    struct {
        SDL_GameControllerButton button;
        uint16_t bit;
    } const map[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_DPAD_UP},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_DPAD_LEFT},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, PAD_START},           {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, PAD_LEFT_THUMB},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PAD_LEFT_SHOULDER}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, PAD_A}, {SDL_CONTROLLER_BUTTON_B, PAD_B}, {SDL_CONTROLLER_BUTTON_X, PAD_X},
        {SDL_CONTROLLER_BUTTON_Y, PAD_Y},
    };
    for (auto& m : map)
        if (SDL_GameControllerGetButton(pad, m.button)) state.buttons |= m.bit;
    // The system reports y down positive; a pad reports up positive.
    state.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    state.thumbLY = flipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    state.thumbRY = flipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    state.leftTrigger = triggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.rightTrigger = triggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    return true;
}

bool setPadVibration(uint32_t slot, uint16_t leftSpeed, uint16_t rightSpeed)
{
    if (slot >= MAX_PADS || !pads[slot].controller) return false;
    // The rumble ends by itself after 100 ms, so a longer vibration needs repeated calls.
    return SDL_GameControllerRumble(pads[slot].controller, leftSpeed, rightSpeed, 100) == 0;
}

std::vector<tControllerInfo> listControllers()
{
    std::vector<tControllerInfo> found;
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return found;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        // Devices SDL knows as game controllers are left to getPadState, so no device shows up in
        // both places.
        if (SDL_IsGameController(i)) continue;
        const char* name = SDL_JoystickNameForIndex(i);
        bool ff = false;
        if (SDL_WasInit(SDL_INIT_HAPTIC)) {
            // Force feedback can only be asked of an open joystick. SDL counts opens, so closing
            // the probe doesn't close a device that is open elsewhere.
            if (SDL_Joystick* probe = SDL_JoystickOpen(i)) {
                ff = SDL_JoystickIsHaptic(probe) == 1;
                SDL_JoystickClose(probe);
            }
        }
        found.push_back({i, name ? name : "", ff});
    }
    return found;
}

// Returns null when the device can't be opened; otherwise the caller owns the handle until
// closeController. The haptic part may stay null, and the force functions then answer false.
tControllerHandle openController(int32_t deviceIndex)
{
    SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
    if (!joystick) return nullptr;
    auto* controller = new tController();
    controller->joystick = joystick;
    if (SDL_WasInit(SDL_INIT_HAPTIC) && SDL_JoystickIsHaptic(joystick) == 1)
        controller->haptic = SDL_HapticOpenFromJoystick(joystick);
    return controller;
}

void closeController(tControllerHandle controller)
{
    if (!controller) return;
    // The haptic handle was opened from the joystick, so it goes first.
    if (controller->haptic) SDL_HapticClose(controller->haptic);
    SDL_JoystickClose(controller->joystick);
    delete controller;
}

bool getControllerCaps(tControllerHandle controller, tControllerCaps& caps)
{
    caps = tControllerCaps{};
    if (!controller) return false;
    static const char* const names[8] = {"X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Slider", "Slider"};
    int nAxes = SDL_JoystickNumAxes(controller->joystick);
    int nButtons = SDL_JoystickNumButtons(controller->joystick);
    caps.nButtons = nButtons > 0 ? uint32_t(nButtons) : 0;
    caps.hasPov = SDL_JoystickNumHats(controller->joystick) > 0;
    bool ff = controller->haptic != nullptr;
    // Reports at most 8 axes, the number that have names here. Only the first two are marked for
    // force feedback, which matches directionOf.
    for (int i = 0; i < nAxes && i < 8; ++i) caps.axes.push_back({i, names[i], ff && i < 2});
    return true;
}

bool pollController(tControllerHandle controller, tControllerState& state)
{
    state = tControllerState{};
    if (!controller) return false;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(controller->joystick)) return false;
    int nAxes = SDL_JoystickNumAxes(controller->joystick);
    // Moves SDL's signed range to 0..65535: -32768 becomes 0 and the centre becomes 32768.
    for (int i = 0; i < nAxes && i < 8; ++i) state.axes[i] = int32_t(SDL_JoystickGetAxis(controller->joystick, i)) + 32768;
    int nButtons = SDL_JoystickNumButtons(controller->joystick);
    for (int i = 0; i < nButtons && i < 32; ++i) state.buttons[i] = SDL_JoystickGetButton(controller->joystick, i) ? 0x80 : 0;
    if (SDL_JoystickNumHats(controller->joystick) > 0) {
        // Indexed by SDL's hat bits (1 up, 2 right, 4 down, 8 left), in hundredths of a degree
        // clockwise from up. Up and right is 3, giving 4500. Opposite directions cancel: 7 (up,
        // right, down) gives 9000 like right alone, and 5 (up, down) counts as centred.
        static const uint32_t angles[16] = {0xFFFFFFFFu, 0, 9000, 4500, 18000, 0xFFFFFFFFu, 13500, 9000,
                                            27000, 31500, 0xFFFFFFFFu, 0, 22500, 27000, 18000, 0xFFFFFFFFu};
        state.pov = angles[SDL_JoystickGetHat(controller->joystick, 0) & 15];
    }
    return true;
}

namespace {
// Kind 0 pushes along x and kind 1 along y; other kinds leave a zero vector.
void directionOf(SDL_HapticDirection& direction, int32_t axisKind)
{
    direction.type = SDL_HAPTIC_CARTESIAN;
    direction.dir[0] = axisKind == 0 ? 1 : 0;
    direction.dir[1] = axisKind == 1 ? 1 : 0;
    direction.dir[2] = 0;
}
int16_t level(float magnitude)
{
    // Only NaN differs from itself. It would pass both clamps below and reach lround, so it is
    // turned into 0 here.
    if (!(magnitude == magnitude)) return 0;
    if (magnitude > 1) magnitude = 1;
    if (magnitude < -1) magnitude = -1;
    // Clamping first keeps the result within -32767..32767, so the cast can't overflow; 0.5 gives
    // 16384.
    return int16_t(std::lround(magnitude * 32767.0f));
}
} // namespace

bool playConstantForce(tControllerHandle controller, int32_t axisKind, float magnitude)
{
    if (!controller || !controller->haptic) return false;
    SDL_HapticEffect effect{};
    effect.type = SDL_HAPTIC_CONSTANT;
    directionOf(effect.constant.direction, axisKind);
    effect.constant.length = SDL_HAPTIC_INFINITY;
    effect.constant.level = level(magnitude);
    // The effect is created once and then updated in place, so repeated calls don't use up the
    // device's effect slots. A failed creation leaves a negative id, and the next call tries
    // again.
    if (controller->constantEffect < 0) controller->constantEffect = SDL_HapticNewEffect(controller->haptic, &effect);
    else if (SDL_HapticUpdateEffect(controller->haptic, controller->constantEffect, &effect) != 0) return false;
    return controller->constantEffect >= 0 && SDL_HapticRunEffect(controller->haptic, controller->constantEffect, 1) == 0;
}

bool playPeriodicForce(tControllerHandle controller, int32_t axisKind, float magnitude, float seconds)
{
    if (!controller || !controller->haptic) return false;
    SDL_HapticEffect effect{};
    effect.type = SDL_HAPTIC_SINE;
    directionOf(effect.periodic.direction, axisKind);
    effect.periodic.period = 50;
    effect.periodic.magnitude = level(magnitude);
    // SDL takes milliseconds, so 1.5 becomes 1500. Zero or negative seconds play without an end.
    effect.periodic.length = seconds > 0 ? uint32_t(seconds * 1000.0f) : SDL_HAPTIC_INFINITY;
    if (controller->periodicEffect < 0) controller->periodicEffect = SDL_HapticNewEffect(controller->haptic, &effect);
    else if (SDL_HapticUpdateEffect(controller->haptic, controller->periodicEffect, &effect) != 0) return false;
    return controller->periodicEffect >= 0 && SDL_HapticRunEffect(controller->haptic, controller->periodicEffect, 1) == 0;
}

} // namespace platform
