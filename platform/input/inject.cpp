/*
 * Feeds made-up keyboard, mouse and joystick input to SDL, so that the input code handles it like
 * real input. Key and mouse calls build an SDL event and push it; SDL runs its event watches
 * during the push, so the recorder in input.cpp has seen the event when the call returns. Virtual
 * devices are kept open in a map under their device index, and their setters change values that
 * show at the next joystick update.
 */
#include "platform/input/inject.h"

#include <SDL2/SDL.h>

#include <map>

#include "platform/input/input.h"

namespace platform {
namespace {

// Virtual devices stay open while attached so that their values can be set.
std::map<int32_t, SDL_Joystick*> virtualDevices;

// Builds the modifier mask from the recorder's key state, which doesn't yet include the event
// being injected.
uint16_t heldModifiers()
{
    uint8_t keys[256];
    getKeyboardState(keys);
    uint16_t mod = 0;
    if (keys[0x1D] & 0x80) mod |= KMOD_LCTRL;
    if (keys[0x9D] & 0x80) mod |= KMOD_RCTRL;
    if (keys[0x38] & 0x80) mod |= KMOD_LALT;
    if (keys[0xB8] & 0x80) mod |= KMOD_RALT;
    if (keys[0x2A] & 0x80) mod |= KMOD_LSHIFT;
    if (keys[0x36] & 0x80) mod |= KMOD_RSHIFT;
    return mod;
}

int32_t attach(SDL_JoystickType type, int32_t nAxes, int32_t nButtons, int32_t nHats, const char* name)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = uint16_t(type);
    desc.naxes = uint16_t(nAxes);
    desc.nbuttons = uint16_t(nButtons);
    desc.nhats = uint16_t(nHats);
    desc.name = name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return -1;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) return -1;
    virtualDevices[index] = joystick;
    return index;
}

// Null for an index that isn't attached, which turns the setters below into no-ops.
SDL_Joystick* device(int32_t index)
{
    auto found = virtualDevices.find(index);
    return found == virtualDevices.end() ? nullptr : found->second;
}

} // namespace

void injectKey(tWindowHandle window, uint8_t scanCode, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // A scan code without a system key becomes 0, SDL's unknown scancode, which the recorder
    // ignores.
    e.key.keysym.scancode = SDL_Scancode(systemKeyOfScanCode(scanCode));
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    e.key.keysym.mod = heldModifiers();
    // The modifier itself counts while it is held, as the system reports it.
    if (down && (scanCode == 0x38 || scanCode == 0xB8)) e.key.keysym.mod |= KMOD_ALT;
    SDL_PushEvent(&e);
}

void injectMouseMotion(tWindowHandle window, int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId(window);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void injectMouseButton(tWindowHandle window, uint8_t button, bool down)
{
    static const uint8_t buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1};
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId(window);
    // Numbers above 3 are sent as X1, which the recorder stores as button 3.
    e.button.button = buttons[button < 4 ? button : 3];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void injectMouseWheel(tWindowHandle window, int32_t dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId(window);
    e.wheel.y = dy;
    SDL_PushEvent(&e);
}

int32_t attachVirtualPad()
{
    // Without hats, since the four directions are among the 15 buttons. The game controller type
    // brings the device to getPadState; the wheel type below is meant for listControllers.
    return attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0, "Virtual Pad");
}

int32_t attachVirtualJoystick(int32_t nAxes, int32_t nButtons, int32_t nHats, const char* nameHint)
{
    return attach(SDL_JOYSTICK_TYPE_WHEEL, nAxes, nButtons, nHats, nameHint ? nameHint : "Virtual Joystick");
}

void detachVirtualDevice(int32_t deviceIndex)
{
    if (SDL_Joystick* joystick = device(deviceIndex)) {
        // The instance id has to be read before the joystick is closed. Device indices shift as
        // devices come and go, so the loop finds the current index by that id.
        SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        virtualDevices.erase(deviceIndex);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
}

void setVirtualAxis(int32_t deviceIndex, int32_t axis, int16_t value)
{
    if (SDL_Joystick* joystick = device(deviceIndex)) SDL_JoystickSetVirtualAxis(joystick, axis, value);
}

void setVirtualButton(int32_t deviceIndex, int32_t button, bool down)
{
    if (SDL_Joystick* joystick = device(deviceIndex)) SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
}

void setVirtualHat(int32_t deviceIndex, int32_t hat, uint8_t value)
{
    if (SDL_Joystick* joystick = device(deviceIndex)) SDL_JoystickSetVirtualHat(joystick, hat, value);
}

} // namespace platform
