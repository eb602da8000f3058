/*
 * Polls the keyboard, the mouse and the active joystick once per pass and delivers the results to
 * the active perspective, the hotkeys and the active input component. resolve drives a pass in a
 * fixed order: keys and modifiers, perspective key events, hotkeys, keymaps, then mouse and
 * joystick. Keys and buttons become up, pressed, held or released by comparison with the pass
 * before, so each device must be read just once per pass. setWindow decides whether input is taken
 * at all, and mouse capture is requested at one time and carried out in a later pass. Joysticks
 * with a device handle are cWin32Joystick objects; those without one update themselves.
 */
#include "kernel/win32/input.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "implementation/kernel/helpers.h"
#include "implementation/kernel/iinputcomponent.h"
#include "implementation/kernel/kernelcontext.h"
#include "implementation/kernel/log.h"
#include "implementation/window/perspectivecalls.h"
#include "kernel/dependencygraph.h"

namespace {

constexpr uint32_t POV_CENTRED = 0xFFFFFFFFu;
// The key loops stop below this code, and hotkeys or keymap entries at or above it are not looked
// up in the keyboard buffers.
constexpr uint8_t NUM_KEYS = 240;

// Compares one button bit in two passes: 1 is just pressed, 2 held, 4 just released and 0 up. The
// numbers match those of nextState, so both kinds of joystick report alike.
uint8_t padState(uint16_t previous, uint16_t now, uint16_t bit)
{
    bool was = previous & bit, is = now & bit;
    if (is) return was ? 2 : 1;
    return was ? 4 : 0;
}

// insert and remove both choose their node here, so a link is taken from the node it was added to
// as long as the graph keeps its root.
IDependencyNode* timerNode(cDependencyGraph* graph)
{
    if (graph && graph->getRootNode()) return graph->getRootNode();
    return kernelService<IDependencyNode>(ClassID::TIMER);
}

} // namespace

cJoystickBase::~cJoystickBase()
{
    delete[] name;
    // The axis entries are plain structs that do not free their names, so it is done here.
    for (uint8_t i = 0; i < axes.count; ++i) delete[] axes[i].name;
}

void cJoystickBase::setName(const char* text)
{
    delete[] name;
    // A null text leaves the joystick without a name.
    name = text ? duplicateString(text) : nullptr;
}

// Adds an axis at rest position 0 with its own copy of the name. Kind 7 is marked as an untouched
// slider, which setAxisPosition treats specially until it first moves.
void cJoystickBase::addAxisWithRange(uint8_t kind, uint16_t keyCode, const char* axisName, bool forceFeedback,
                                     int64_t minimum, int64_t maximum, float defaultPosition)
{
    tAxis axis{minimum, maximum, 0.0f, defaultPosition, kind, keyCode, duplicateString(axisName ? axisName : ""),
               uint8_t(forceFeedback), uint8_t(kind == 7)};
    // When the list is full nobody else holds the copied name, so it is freed at once.
    if (!axes.append(axis)) delete[] axis.name;
}

void cJoystickBase::addAxis(uint8_t kind, const char* axisName, bool forceFeedback)
{
    // The three low bits of the kind choose one of eight consecutive key codes, so kind 1 gets
    // JOY_AXIS_FIRST + 1. The raw range is 0 to 65535.
    addAxisWithRange(kind, uint16_t(KeyCode::JOY_AXIS_FIRST + (kind & 7)), axisName, forceFeedback, 0, 65535, NO_DEFAULT);
}

void cJoystickBase::addEffect(const uint8_t identifier[16])
{
    tEffectId id;
    std::memcpy(id.bytes, identifier, 16);
    effects.append(id);
}

void cJoystickBase::setAxisPosition(uint8_t index, int64_t raw)
{
    if (index >= axes.count) return;
    tAxis& axis = axes[index];
    // Until a slider has moved, the middle value 32767 counts as fully up, 1.0. A first reading of
    // 40000 clears the mark and gives about 0.61; from then on 32767 gives about 0.5.
    if (axis.untouchedSlider) {
        if (raw == 32767) {
            axis.position = 1.0f;
            return;
        }
        axis.untouchedSlider = 0;
    }
    // An axis without a range has nowhere to move: it rests in the middle.
    if (axis.maximum == axis.minimum) {
        axis.position = 0.5f;
        return;
    }
    // Maps the raw range to 0 to 1 without clamping: with 0 to 65535, a raw 16384 gives about
    // 0.25. The sums are done in double, which holds these ranges exactly.
    axis.position = float(double(raw - axis.minimum) / double(axis.maximum - axis.minimum));
}

// Moves a button one pass on. Down for two passes and then up runs 0, 1, 2, 4, 0; pressing again
// straight after a release goes from 4 to 1. Calling it twice in a pass would lose the press or
// the release.
uint8_t cJoystickBase::nextState(uint8_t state, bool down)
{
    switch (state) {
    case 1:
    case 2: return down ? 2 : 4;
    case 4:
    default: return down ? 1 : 0;
    }
}

void cJoystickBase::setButtonState(uint8_t button, bool down)
{
    // Button numbers beyond the array are ignored.
    if (button < MAX_BUTTONS) buttons[button] = nextState(buttons[button], down);
}

void cJoystickBase::setPov(uint32_t angle)
{
    // A centred hat reports a value that would otherwise read as north.
    bool centred = angle == POV_CENTRED || angle >= 36000;
    // The angle is in hundredths of a degree, clockwise from north. Diagonals set two directions,
    // so 4500 is north and east, while the exact quarter points set one: 9000 is east alone.
    bool north = !centred && (angle < 9000 || angle > 27000);
    bool east = !centred && angle >= 1 && angle <= 17999;
    bool west = !centred && angle >= 18001 && angle <= 35999;
    bool south = !centred && angle >= 9001 && angle <= 26999;
    // All four directions advance on each call, also when the hat is centred, so that a direction
    // just let go reports its release.
    povs[0] = nextState(povs[0], north);
    povs[1] = nextState(povs[1], east);
    povs[2] = nextState(povs[2], west);
    povs[3] = nextState(povs[3], south);
}

cWin32Joystick::~cWin32Joystick()
{
    // The joystick owns its device handle, so the input object must delete its joysticks before it
    // shuts the input system down.
    platform::closeController(static_cast<platform::tControllerHandle>(device));
}

void cWin32Joystick::prepare()
{
    // Marked first, so a controller that fails is not tried again at the next window change and
    // one that succeeds does not get its axes twice.
    prepared = true;
    auto* controller = static_cast<platform::tControllerHandle>(device);
    platform::tControllerCaps caps;
    if (!platform::getControllerCaps(controller, caps)) {
        KLOG_WRN(MODULE_KERNEL, "cWin32Joystick::prepare", "Failed to get capabilities of Direct Input Joystick Device.");
        return;
    }
    // Capped at the size of the button array, which read later fills by this count.
    setNumButtons(uint8_t(caps.nButtons > MAX_BUTTONS ? MAX_BUTTONS : caps.nButtons));
    setHasPov(caps.hasPov);
    for (const platform::tControllerAxis& axis : caps.axes) {
        addAxis(uint8_t(axis.kind), axis.name.c_str(), axis.forceFeedback);
        KLOG_DBG(MODULE_KERNEL, "cWin32Joystick::prepare", DBG_0, "%s - %s %s", name ? name : "", axis.name.c_str(),
                 axis.forceFeedback ? "(FF)" : "");
    }
}

// Polls the device and advances the button and hat states, so it belongs to one call per pass. On
// failure nothing is changed and the states of the last good pass stay.
bool cWin32Joystick::read()
{
    platform::tControllerState state;
    if (!platform::pollController(static_cast<platform::tControllerHandle>(device), state)) return false;
    // Axes sit in the list in the order the controller gave them, so the kind, not the list index,
    // finds the value in the polled state.
    for (uint8_t i = 0; i < axes.count; ++i) setAxisPosition(i, state.axes[axes[i].kind & 7]);
    for (uint8_t b = 0; b < nButtons; ++b) setButtonState(b, (state.buttons[b] & 0x80) != 0);
    setPov(state.pov);
    return true;
}

void cWin32Joystick::addForce(uint8_t axis, float magnitude, uint8_t kind, float duration)
{
    // Axes without force feedback, and indexes past the list, are ignored.
    if (axis >= axes.count || !axes[axis].forceFeedback) return;
    auto* controller = static_cast<platform::tControllerHandle>(device);
    // Kind 1 plays a constant force and takes no duration, kind 0 a periodic one that does; other
    // kinds do nothing.
    if (kind == 1) {
        if (!platform::playConstantForce(controller, axes[axis].kind, magnitude))
            KLOG_WRN(MODULE_KERNEL, "cWin32Joystick::addForce", "tmpEffect->SetParameters() failed!");
    } else if (kind == 0) {
        if (!platform::playPeriodicForce(controller, axes[axis].kind, magnitude, duration))
            KLOG_WRN(MODULE_KERNEL, "cWin32Joystick::addForce", "tmpEffect->SetParameters() failed!");
    }
}

// Sets up a pad with a fixed layout. The slot counts from 0 but the name from 1, so slot 0 becomes
// "Xbox 360 Controller (1)".
cWin32XInputController::cWin32XInputController(uint8_t padSlot) : slot(padSlot)
{
    char text[64];
    std::snprintf(text, sizeof text, "Xbox 360 Controller (%d)", int(padSlot) + 1);
    setName(text);
    // The order of these calls fixes the axis indexes 0 to 5 that update writes to. Kinds 2 and 5
    // are left out, so index and kind differ from the third axis on.
    addAxisWithRange(0, 300, "Left thumbstick X-axis", true, -32768, 32767, NO_DEFAULT);
    addAxisWithRange(1, 301, "Left thumbstick Y-axis", true, -32768, 32767, NO_DEFAULT);
    addAxisWithRange(3, 303, "Right thumbstick X-axis", true, -32768, 32767, NO_DEFAULT);
    addAxisWithRange(4, 304, "Right thumbstick Y-axis", true, -32768, 32767, NO_DEFAULT);
    // The triggers rest at 1.0, which is their default position, because update turns their values
    // round.
    addAxisWithRange(6, 306, "Left trigger", true, 0, 255, 1.0f);
    addAxisWithRange(7, 307, "Right trigger", true, 0, 255, 1.0f);
    axes[5].untouchedSlider = 0; // a trigger, not a second slider
    setNumButtons(8);
    setHasPov(true);
}

void cWin32XInputController::addForce(uint8_t, float magnitude, uint8_t, float duration)
{
    // Only NaN differs from itself. It is replaced before the clamp, as converting NaN to an
    // integer is undefined.
    if (!(magnitude == magnitude)) magnitude = 0.0f;
    magnitude = clampFloat(magnitude, 0.0f, 1.0f);
    // A magnitude of 0.5 becomes 32767 of 65535.
    uint16_t speed = uint16_t(magnitude * 65535.0f);
    // The duration only selects the motor: 0 drives the left one, any other value the right one.
    // The other motor keeps its speed.
    if (duration == 0.0f) leftMotor = speed;
    else rightMotor = speed;
    platform::setPadVibration(slot, leftMotor, rightMotor);
}

void cWin32XInputController::update()
{
    platform::tPadState state;
    // If the pad cannot be read, its states and positions stay as they were.
    if (!platform::getPadState(slot, state)) return;
    // A vibration lasts one pass unless it is set again.
    platform::setPadVibration(slot, leftMotor, rightMotor);
    // Cleared after being sent, so unless addForce is called again the next update sends zero and
    // the motors stop.
    leftMotor = rightMotor = 0;

    const uint16_t now = state.buttons, before = previousButtons;
    const uint16_t buttonBits[8] = {platform::PAD_A, platform::PAD_B, platform::PAD_X, platform::PAD_Y,
                                    platform::PAD_LEFT_SHOULDER, platform::PAD_RIGHT_SHOULDER, platform::PAD_LEFT_THUMB,
                                    platform::PAD_RIGHT_THUMB};
    for (uint8_t b = 0; b < 8; ++b) buttons[b] = padState(before, now, buttonBits[b]);
    povs[0] = padState(before, now, platform::PAD_DPAD_UP);
    povs[1] = padState(before, now, platform::PAD_DPAD_RIGHT);
    povs[2] = padState(before, now, platform::PAD_DPAD_LEFT);
    povs[3] = padState(before, now, platform::PAD_DPAD_DOWN);
    backState = padState(before, now, platform::PAD_BACK);
    startState = padState(before, now, platform::PAD_START);

    setAxisPosition(0, state.thumbLX);
    // Vertical stick values change sign, so pushing up gives a position near 0. The wider type
    // holds the negation of -32768, which 16 bits cannot.
    setAxisPosition(1, -int64_t(state.thumbLY));
    setAxisPosition(2, state.thumbRX);
    setAxisPosition(3, -int64_t(state.thumbRY));
    // A released trigger reads 0, giving 255 and position 1.0; a fully pulled one gives 0.0.
    // Subtracted from the default of 1.0 in deliverJoystick, that becomes 0 at rest and 1 when
    // pulled.
    setAxisPosition(4, 255 - int64_t(state.leftTrigger));
    setAxisPosition(5, 255 - int64_t(state.rightTrigger));
    // Stored last, because the states above are worked out against the buttons of the pass before.
    previousButtons = now;
}

// Finds the joysticks once, at construction. If the input system fails to start, the object still
// works but its joystick list stays empty.
cWin32Input::cWin32Input()
{
    classId = ClassID::INPUT;
    setName("Win32 Input");
    inputUp = platform::initInput();
    if (!inputUp) KLOG_WRN(MODULE_KERNEL, "cWin32Input::cWin32Input", "Failed to create Direct Input 8");

    int32_t x = 0, y = 0;
    platform::getCursorPosition(nullptr, x, y);
    mouseX = int16_t(x);
    mouseY = int16_t(y);

    // Pads are listed before other controllers, so a connected pad becomes the first active
    // joystick.
    for (uint8_t slot = 0; slot < platform::MAX_PADS && inputUp; ++slot) {
        platform::tPadState state;
        if (!platform::getPadState(slot, state)) continue;
        auto* pad = new cWin32XInputController(slot);
        if (!joysticks.append(pad)) delete pad;
    }
    if (inputUp) {
        std::vector<platform::tControllerInfo> all = platform::listControllers();
        std::vector<platform::tControllerInfo> ordered;
        for (auto& c : all)
            if (c.forceFeedback) ordered.push_back(c);
        // Controllers with force feedback come first and then the full list, so those appear
        // twice; the name check below turns the repeats away.
        ordered.insert(ordered.end(), all.begin(), all.end());
        for (auto& c : ordered) {
            bool allowed = true;
            // A controller is taken only if each joystick already listed is called exactly "XBOX
            // 360" and the new one has another name. Once a joystick with a different name is in
            // the list, no more are added.
            for (uint8_t i = 0; i < joysticks.count; ++i) {
                const char* listed = joysticks[i]->getName();
                if (!listed || c.name == listed || std::strcmp(listed, "XBOX 360") != 0) allowed = false;
            }
            if (!allowed) continue;
            platform::tControllerHandle handle = platform::openController(c.deviceIndex);
            if (!handle) continue;
            auto* joystick = new cWin32Joystick();
            joystick->setName(c.name.c_str());
            // From here the joystick owns the handle, so deleting it when the list is full closes
            // the device too.
            joystick->setDevice(handle);
            KLOG_DBG(MODULE_KERNEL, "cWin32Input::cWin32Input", DBG_0, "Joystick device found: %s", c.name.c_str());
            if (!joysticks.append(joystick)) delete joystick;
        }
    }
    if (joysticks.count) activeJoystick = joysticks[0];
}

cWin32Input::~cWin32Input()
{
    // A captured mouse would otherwise stay captured after the input object is gone.
    if (capture == MOUSE_CAPTURED) platform::releaseMouse();
    for (uint8_t i = 0; i < joysticks.count; ++i) delete joysticks[i];
    joysticks.clear();
    // Last, since deleting the joysticks still closes their controllers.
    if (inputUp) platform::shutdownInput();
}

void cWin32Input::insert(cDependencyGraph* graph, int32_t value)
{
    if (graph) graph->addLink(timerNode(graph), this, uint8_t(value), 0);
}

void cWin32Input::remove(cDependencyGraph* graph)
{
    if (graph) graph->removeLink(timerNode(graph), this);
}

void cWin32Input::setActiveScope(uint8_t index)
{
    activeScope = index;
}

void cWin32Input::captureMouse()
{
    // Only a request: the capture needs a window and is made by deliverMouse. It counts only while
    // the mouse is free.
    if (capture == MOUSE_FREE) capture = MOUSE_CAPTURE_REQUESTED;
}

void cWin32Input::releaseMouse()
{
    if (capture == MOUSE_CAPTURED) capture = MOUSE_RELEASE_REQUESTED;
    // A capture still waiting for the device is called off: the cursor stays free.
    else if (capture == MOUSE_CAPTURE_REQUESTED) capture = MOUSE_FREE;
}

// Called with the perspective and window that gain the focus, or with two nulls when it is lost. A
// null receiver and window together make resolve skip all devices.
void cWin32Input::setWindow(cPerspective* newReceiver, platform::tWindow* newWindow)
{
    receiver = newReceiver;
    window = newWindow;
    if (!window) return;
    // Controllers are prepared when a window first arrives; until then they have no axes or
    // buttons. Only joysticks with a device handle are cWin32Joystick objects, so the test must
    // come before the cast.
    for (uint8_t i = 0; i < joysticks.count; ++i)
        if (joysticks[i]->getDevice()) {
            auto* joystick = static_cast<cWin32Joystick*>(joysticks[i]);
            if (!joystick->isPrepared()) joystick->prepare();
        }
}

IJoystick* cWin32Input::getJoystick(uint8_t index)
{
    if (index >= joysticks.count) {
        if (globalLog)
            globalLog->assert_(MODULE_KERNEL, "cWin32Input::getJoystick", __FILE__, __LINE__, "ASSERT %s %s:%d",
                               "idx < nJoysticks", __FILE__, __LINE__);
        return nullptr;
    }
    return joysticks[index];
}

void cWin32Input::setActiveJoystick(IJoystick* joystick)
{
    // The pointer is neither owned nor checked against the list. Null turns joystick input off,
    // and anything else must be a cJoystickBase, because deliverJoystick casts it to that.
    activeJoystick = joystick;
}

void cWin32Input::setCursorPosition(int32_t x, int32_t y)
{
    platform::setCursorPosition(window, x, y);
}

char cWin32Input::characterOfKey(uint8_t scanCode)
{
    // The two tables run in step: scan code 71, first in one, gives '7', first in the other. With
    // Num Lock off these keys fall through to the ordinary lookup.
    static const uint8_t pad[] = {71, 72, 73, 75, 76, 77, 79, 80, 81, 82};
    static const char digits[] = "7894561230";
    if (platform::isNumLockOn())
        for (size_t i = 0; i < sizeof pad; ++i)
            if (pad[i] == scanCode) return digits[i];
    uint8_t keys[256];
    platform::getKeyboardState(keys);
    bool shift = (keys[42] & 0x80) || (keys[54] & 0x80);
    return platform::characterOfScanCode(scanCode, shift);
}

// Compares the buffer of this pass with the other one, so it is right only after the keyboard has
// been read and before resolve swaps the buffers.
uint8_t cWin32Input::keyState(uint16_t key) const
{
    bool now = keyboard[current][key] & 0x80, before = keyboard[current ^ 1][key] & 0x80;
    if (now) return before ? KEY_HELD : KEY_PRESSED;
    return before ? KEY_RELEASED : KEY_UP;
}

void cWin32Input::deliverHotkeys(tInputScope* scope)
{
    // The count is read again each time: a callback may remove hotkeys.
    for (uint16_t i = 0; i < scope->hotkeys.count; ++i) {
        tHotkey* hotkey = scope->hotkeys[i];
        if (hotkey->keyCode >= NUM_KEYS) continue;
        // The modifiers must match exactly: a hotkey for Ctrl alone does not fire while Shift is
        // also down, unless it asks for MOD_ANY.
        if (hotkey->modifierMask != modifiers && hotkey->modifierMask != MOD_ANY) continue;
        uint8_t state = keyState(hotkey->keyCode);
        // The trigger flags are bits, so 5 fires on the press and on the release but not while the
        // key is held.
        bool fire = (state == KEY_RELEASED && (hotkey->triggerFlags & 4)) || (state == KEY_HELD && (hotkey->triggerFlags & 2)) ||
                    (state == KEY_PRESSED && (hotkey->triggerFlags & 1));
        if (fire && hotkey->callback) hotkey->callback(hotkey->userArgument);
    }
}

// Walks the active component's keymap. An ordinary entry is reported by its place in the keymap,
// so the component learns which binding fired rather than which key.
void cWin32Input::deliverKeys(tInputScope* scope)
{
    IInputComponent* component = getActiveComponent(scope);
    if (!component) return;
    uint16_t n = component->getNKeymap();
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t code = component->getKeymapCode(i);
        if (code == KeyCode::ANY_KEY) {
            // An ANY_KEY entry gets each key that is not up, with the modifiers packed above the
            // key code: modifiers 2 with key 30 arrives as 2 * 4096 + 30 = 8222.
            for (uint16_t key = 0; key < NUM_KEYS; ++key)
                if (uint8_t state = keyState(key)) component->handleKeyevent(uint16_t(modifiers * 4096 + key), state);
            continue;
        }
        if (code >= NUM_KEYS) continue;
        uint8_t need = component->getControlState(i);
        if (need != modifiers && need != MOD_ANY) continue;
        if (uint8_t state = keyState(code)) component->handleKeyevent(i, state);
    }
}

// Sends the mouse values to the keymap entries bound to them. Position and wheel go out on every
// call, moved or not; buttons can be limited to those that had a record in this pass.
void cWin32Input::sendMouseBindings(IInputComponent* component, bool onlyButtonsWithRecord, const bool buttonHadRecord[3])
{
    if (!component) return;
    uint16_t n = component->getNKeymap();
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t code = component->getKeymapCode(i);
        // Relies on the mouse codes being consecutive, with the three buttons last from MOUSE_LEFT
        // on, as the default case below takes the button number from the difference.
        if (code < KeyCode::MOUSE_X || code > KeyCode::MOUSE_MIDDLE) continue;
        uint8_t need = component->getControlState(i);
        if (need != modifiers && need != MOD_ANY) continue;
        switch (code) {
        case KeyCode::MOUSE_X: component->handleMouseevent(i, float(mouseX)); break;
        case KeyCode::MOUSE_Y: component->handleMouseevent(i, float(mouseY)); break;
        case KeyCode::MOUSE_WHEEL: component->handleMouseevent(i, float(mouseWheel)); break;
        default: {
            uint8_t b = uint8_t(code - KeyCode::MOUSE_LEFT);
            if (onlyButtonsWithRecord && !buttonHadRecord[b]) break;
            component->handleMouseevent(i, (mouseButtons & (1u << b)) ? 1.0f : 0.0f);
        }
        }
    }
}

// Works through the capture states. A free mouse is read as an absolute position in the window, a
// captured one as a stream of relative records, and requests made since the last pass are carried
// out here.
bool cWin32Input::deliverMouse(tInputScope* scope)
{
    IInputComponent* component = getActiveComponent(scope);
    tPerspectiveCalls& calls = perspectiveCalls();
    if (capture == MOUSE_FREE) {
        int32_t x = 0, y = 0;
        platform::getCursorPosition(window, x, y);
        mouseX = int16_t(x);
        mouseY = int16_t(y);
        mouseWheel = 0;
        // Keeps the three low bits, one for each button that can be bound.
        mouseButtons = uint8_t(platform::getMouseButtons() & 7);
        // The perspective hears of the mouse only while it is free; a captured mouse reaches the
        // component alone.
        if (receiver && calls.onMouseEvent) calls.onMouseEvent(receiver, mouseX, mouseY, 0, mouseButtons, modifiers);
        const bool none[3] = {false, false, false};
        sendMouseBindings(component, false, none);
        return true;
    }
    if (capture == MOUSE_CAPTURE_REQUESTED) {
        // After a failure the request stands, so the capture is tried again in the next pass.
        if (platform::captureMouse(window)) {
            capture = MOUSE_CAPTURED;
        } else {
            KLOG_WRN(MODULE_KERNEL, "cWin32Input::resolve", "Failed to acquire Direct Input Mouse Device.");
        }
    }
    if (capture == MOUSE_CAPTURE_REQUESTED || capture == MOUSE_CAPTURED) {
        platform::tMouseRecord records[128];
        uint32_t n = platform::readMouseRecords(records, 128);
        bool hadRecord[3] = {false, false, false};
        for (uint32_t r = 0; r < n; ++r) {
            const platform::tMouseRecord& record = records[r];
            switch (record.kind) {
            // Movements are added to the last known position, which therefore may leave the window
            // while the mouse is captured. The wheel adds up the same way and returns to 0 once
            // the mouse is free.
            case platform::tMouseRecord::MOVE_X: mouseX = int16_t(mouseX + record.value); break;
            case platform::tMouseRecord::MOVE_Y: mouseY = int16_t(mouseY + record.value); break;
            case platform::tMouseRecord::WHEEL: mouseWheel = int16_t(mouseWheel + record.value); break;
            case platform::tMouseRecord::BUTTON:
                if (record.button < 3) {
                    // Several records for one button merge into its last state, and the flag lets
                    // that state be sent once after the loop.
                    hadRecord[record.button] = true;
                    if (record.down) mouseButtons = uint8_t(mouseButtons | (1u << record.button));
                    else mouseButtons = uint8_t(mouseButtons & ~(1u << record.button));
                }
                break;
            }
        }
        sendMouseBindings(component, true, hadRecord);
        return true;
    }
    // The pass that releases the mouse sends no mouse events; the next one reads the free cursor.
    if (capture == MOUSE_RELEASE_REQUESTED) {
        platform::releaseMouse();
        capture = MOUSE_FREE;
    }
    return true;
}

void cWin32Input::deliverJoystick()
{
    auto* joystick = static_cast<cJoystickBase*>(activeJoystick);
    if (!joystick) return;
    // Without a device handle the joystick is a pad that updates itself; with one it is polled,
    // and a failed poll ends joystick input for this pass.
    if (!joystick->getDevice()) {
        joystick->update();
    } else if (!static_cast<cWin32Joystick*>(joystick)->read()) {
        KLOG_WRN(MODULE_KERNEL, "cWin32Input::resolve", "joy->Poll() Failed!");
        return;
    }

    // Read again rather than passed in, because a key or hotkey callback earlier in the pass may
    // have switched the scope.
    tInputScope* scope = activeScope < scopes.count ? scopes[activeScope] : nullptr;
    if (!scope) {
        if (globalLog)
            globalLog->assert_(MODULE_KERNEL, "cWin32Input::resolve", __FILE__, __LINE__, "ASSERT %s %s:%d",
                               "activeScopeId != 0xff", __FILE__, __LINE__);
        return;
    }
    for (uint16_t i = 0; i < scope->hotkeys.count; ++i) {
        tHotkey* hotkey = scope->hotkeys[i];
        // The pad's back and start buttons stand in for key codes 1 and 28. Here the flags must
        // equal the button state, so 1 fires on the press; modifiers are not asked for.
        bool fire = (hotkey->keyCode == 1 && hotkey->triggerFlags == joystick->getBackState()) ||
                    (hotkey->keyCode == 28 && hotkey->triggerFlags == joystick->getStartState());
        if (fire && hotkey->callback) hotkey->callback(hotkey->userArgument);
        // A callback may choose another joystick. The rest of the pass would then deliver states
        // of one that is no longer active, so it stops; the keymap loop below tests the same.
        if (activeJoystick != joystick) return;
    }

    IInputComponent* component = getActiveComponent(scope);
    if (!component) return;
    uint16_t n = component->getNKeymap();
    for (uint16_t i = 0; i < n && activeJoystick == joystick; ++i) {
        uint16_t code = component->getKeymapCode(i);
        if (code == 1) {
            if (uint8_t s = joystick->getBackState()) component->handleKeyevent(i, s);
        } else if (code == 28) {
            if (uint8_t s = joystick->getStartState()) component->handleKeyevent(i, s);
        } else if (code >= KeyCode::JOY_AXIS_FIRST && code <= KeyCode::JOY_AXIS_LAST) {
            // Each axis with the entry's code is sent, and in every pass, whereas buttons and hat
            // directions are sent only when they are not up.
            for (uint8_t a = 0; a < joystick->getNumAxes(); ++a)
                if (joystick->getAxis(a).keyCode == code) component->handleAxisevent(i, joystick->getAxis(a).position);
        } else if (code >= KeyCode::JOY_BUTTON_FIRST && code <= KeyCode::JOY_BUTTON_LAST) {
            if (uint8_t s = joystick->getButtonState(uint8_t(code - KeyCode::JOY_BUTTON_FIRST))) component->handleKeyevent(i, s);
        } else if (code >= KeyCode::JOY_POV_NORTH && code <= KeyCode::JOY_POV_SOUTH) {
            if (uint8_t s = joystick->getPovState(uint8_t(code - KeyCode::JOY_POV_NORTH))) component->handleKeyevent(i, s);
        } else if (code == KeyCode::ANY_JOYSTICK) {
            // An ANY_JOYSTICK entry gets everything under the control's own key code instead of
            // the entry's place in the keymap, so the component can tell which control was used.
            for (uint8_t a = 0; a < joystick->getNumAxes(); ++a) {
                const cJoystickBase::tAxis& axis = joystick->getAxis(a);
                // An axis with a default position is sent as its distance below it: a trigger at
                // 0.25 with default 1.0 arrives as 0.75.
                float value = axis.defaultPosition == cJoystickBase::NO_DEFAULT ? axis.position : axis.defaultPosition - axis.position;
                component->handleAxisevent(axis.keyCode, value);
            }
            for (uint8_t b = 0; b < cJoystickBase::MAX_BUTTONS; ++b)
                if (uint8_t s = joystick->getButtonState(b)) component->handleKeyevent(uint16_t(KeyCode::JOY_BUTTON_FIRST + b), s);
            for (uint8_t d = 0; d < 4; ++d)
                if (uint8_t s = joystick->getPovState(d)) component->handleKeyevent(uint16_t(KeyCode::JOY_POV_NORTH + d), s);
        }
    }
}

// Runs one input pass. The order matters: the modifiers must be known before bindings are
// compared, and keys must be delivered before the buffers swap.
bool cWin32Input::resolve()
{
    valid = 1;
    // Input belongs to the program only while one of its windows is active.
    if (!window && !receiver) return true;

    // The other buffer still holds the keys of the last pass, which keyState needs for comparison.
    uint8_t* keys = keyboard[current];
    platform::readKeyboardPass(keys);
    modifiers = 0;
    // Each modifier has two keys, and either one sets its bit.
    if ((keys[29] | keys[157]) & 0x80) modifiers |= MOD_CTRL;
    if ((keys[56] | keys[184]) & 0x80) modifiers |= MOD_ALT;
    if ((keys[42] | keys[54]) & 0x80) modifiers |= MOD_SHIFT;
    if ((keys[219] | keys[220]) & 0x80) modifiers |= MOD_WIN;

    tPerspectiveCalls& calls = perspectiveCalls();
    // Comes before the scope check, so the perspective hears key events even while no scope is
    // active.
    if (receiver && calls.onKeyEvent)
        for (uint16_t key = 0; key < NUM_KEYS; ++key)
            if (uint8_t state = keyState(key)) calls.onKeyEvent(receiver, key, state, modifiers);

    // The buffers swap in every pass, so a key held while no scope is active
    // is not reported as pressed again and again.
    if (activeScope == 0xFF || activeScope >= scopes.count) {
        current ^= 1;
        return true;
    }
    tInputScope* scope = scopes[activeScope];
    deliverHotkeys(scope);
    deliverKeys(scope);
    // Swapped after the last use of keyState; the mouse and joystick steps need only the
    // modifiers.
    current ^= 1;

    // With a receiver but no window, the pass ends with the keyboard.
    if (!window) return true;
    if (!deliverMouse(scope)) return false;
    deliverJoystick();
    return true;
}

cBase* createWin32Input()
{
    return new cWin32Input();
}
