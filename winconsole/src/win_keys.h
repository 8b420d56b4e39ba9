// Console key events to PC keystrokes: what a KEY_EVENT_RECORD of the
// Windows console stands for as DeviceKeys. Pure, with its own record and
// the console's documented values, so it is tested without a console.
#pragma once

#include <cstdint>

#include "device.h"

// dwControlKeyState bits.
constexpr uint32_t kWinRightAltPressed = 0x0001;
constexpr uint32_t kWinLeftAltPressed = 0x0002;
constexpr uint32_t kWinRightCtrlPressed = 0x0004;
constexpr uint32_t kWinLeftCtrlPressed = 0x0008;
constexpr uint32_t kWinShiftPressed = 0x0010;
constexpr uint32_t kWinEnhancedKey = 0x0100;

// Virtual-key codes the table treats apart.
constexpr uint16_t kWinVkShift = 0x10;
constexpr uint16_t kWinVkControl = 0x11;
constexpr uint16_t kWinVkMenu = 0x12;  // Alt

// The fields of a KEY_EVENT_RECORD.
struct WinKeyEvent {
  bool keyDown;
  uint16_t repeatCount;
  uint16_t virtualKeyCode;
  uint16_t virtualScanCode;
  uint16_t character;  // the UTF-16 code unit typed; 0 for none
  uint32_t controlKeyState;
};

// PC scan codes that differ from the key's make code: the keyboard BIOS
// reports F11 and F12 by these (as the Linux key decoder does).
constexpr uint8_t kWinScanF11 = 0x85;
constexpr uint8_t kWinScanF12 = 0x86;

// Stores in key the keystroke event stands for and returns how many times
// it is typed (its repeat count; a count of 0 is one press), or 0 when it
// is no keystroke:
// - a key-up is none, except the release of Alt carrying a character: the
//   console's way of giving a character composed with Alt and the keypad;
// - a key that has a character gives its code page 437 byte, whatever the
//   modifiers (Ctrl-A is 1, an AltGr character is the character, Alt with
//   a letter the letter); a character outside code page 437, a UTF-16
//   surrogate among them, gives none;
// - Escape, Tab, Enter, Backspace and Space give 27, 9, 13, 8 and 32 even
//   where the console reports no character for them;
// - a key without a character gives {0x00, scan code}, or {0xE0, scan code}
//   for an enhanced key (the cursor and editing block beside the main
//   keys), the scan code read from the event or, where it is 0, from the
//   virtual-key code; F11 and F12 as kWinScanF11 and kWinScanF12;
// - Shift, Ctrl, Alt, the Windows keys, the lock keys, Pause and Print
//   Screen alone give none, as they put nothing in the PC keyboard's
//   buffer, and so does a key with neither scan code nor known
//   virtual-key code.
int WinKeyFromEvent(const WinKeyEvent& event, DeviceKey* key);
