#pragma once
#include <cstdint>

// The keyboard's input codes: DirectInput scan codes, the numbering every
// hotkey, key map and key-name look-up (IInput::getKeyName) uses. The
// arrow keys carry DirectInput's ...ARROW names, since KEY_UP is already a
// key state (tKeyState). Codes past the keyboard (mouse, joystick) are in
// KeyCode in iinput.h.
constexpr uint16_t KEY_ESCAPE = 0x01;
constexpr uint16_t KEY_1 = 0x02, KEY_2 = 0x03, KEY_3 = 0x04, KEY_4 = 0x05, KEY_5 = 0x06;
constexpr uint16_t KEY_6 = 0x07, KEY_7 = 0x08, KEY_8 = 0x09, KEY_9 = 0x0A, KEY_0 = 0x0B;
constexpr uint16_t KEY_MINUS = 0x0C, KEY_EQUALS = 0x0D, KEY_BACK = 0x0E, KEY_TAB = 0x0F;
constexpr uint16_t KEY_Q = 0x10, KEY_W = 0x11, KEY_E = 0x12, KEY_R = 0x13, KEY_T = 0x14;
constexpr uint16_t KEY_Y = 0x15, KEY_U = 0x16, KEY_I = 0x17, KEY_O = 0x18, KEY_P = 0x19;
constexpr uint16_t KEY_LBRACKET = 0x1A, KEY_RBRACKET = 0x1B, KEY_RETURN = 0x1C, KEY_LCONTROL = 0x1D;
constexpr uint16_t KEY_A = 0x1E, KEY_S = 0x1F, KEY_D = 0x20, KEY_F = 0x21, KEY_G = 0x22;
constexpr uint16_t KEY_H = 0x23, KEY_J = 0x24, KEY_K = 0x25, KEY_L = 0x26;
constexpr uint16_t KEY_SEMICOLON = 0x27, KEY_APOSTROPHE = 0x28, KEY_GRAVE = 0x29;
constexpr uint16_t KEY_LSHIFT = 0x2A, KEY_BACKSLASH = 0x2B;
constexpr uint16_t KEY_Z = 0x2C, KEY_X = 0x2D, KEY_C = 0x2E, KEY_V = 0x2F, KEY_B = 0x30;
constexpr uint16_t KEY_N = 0x31, KEY_M = 0x32, KEY_COMMA = 0x33, KEY_PERIOD = 0x34, KEY_SLASH = 0x35;
constexpr uint16_t KEY_RSHIFT = 0x36, KEY_MULTIPLY = 0x37, KEY_LMENU = 0x38, KEY_SPACE = 0x39;
constexpr uint16_t KEY_CAPITAL = 0x3A;
constexpr uint16_t KEY_F1 = 0x3B, KEY_F2 = 0x3C, KEY_F3 = 0x3D, KEY_F4 = 0x3E, KEY_F5 = 0x3F;
constexpr uint16_t KEY_F6 = 0x40, KEY_F7 = 0x41, KEY_F8 = 0x42, KEY_F9 = 0x43, KEY_F10 = 0x44;
constexpr uint16_t KEY_NUMLOCK = 0x45, KEY_SCROLL = 0x46;
constexpr uint16_t KEY_NUMPAD7 = 0x47, KEY_NUMPAD8 = 0x48, KEY_NUMPAD9 = 0x49, KEY_SUBTRACT = 0x4A;
constexpr uint16_t KEY_NUMPAD4 = 0x4B, KEY_NUMPAD5 = 0x4C, KEY_NUMPAD6 = 0x4D, KEY_ADD = 0x4E;
constexpr uint16_t KEY_NUMPAD1 = 0x4F, KEY_NUMPAD2 = 0x50, KEY_NUMPAD3 = 0x51, KEY_NUMPAD0 = 0x52;
constexpr uint16_t KEY_DECIMAL = 0x53, KEY_F11 = 0x57, KEY_F12 = 0x58;
constexpr uint16_t KEY_NUMPADENTER = 0x9C, KEY_RCONTROL = 0x9D, KEY_DIVIDE = 0xB5, KEY_RMENU = 0xB8;
constexpr uint16_t KEY_HOME = 0xC7, KEY_UPARROW = 0xC8, KEY_PRIOR = 0xC9, KEY_LEFTARROW = 0xCB;
constexpr uint16_t KEY_RIGHTARROW = 0xCD, KEY_END = 0xCF, KEY_DOWNARROW = 0xD0, KEY_NEXT = 0xD1;
constexpr uint16_t KEY_INSERT = 0xD2, KEY_DELETE = 0xD3;

// Codes past the keyboard's that have no key name; games bind them beside
// their keys (458 pauses the race like ESC, and reloads the castle game's
// configuration beside F7; 461 reloads resources beside F9; 486 deletes a
// castle difficulty's progress beside DELETE).
constexpr uint16_t KEY_UNNAMED_458 = 458, KEY_UNNAMED_461 = 461, KEY_UNNAMED_486 = 486;
