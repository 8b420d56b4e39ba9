// The keyboard: reads without echo, one key of push-back, the two-read form
// of extended keys, and reads with echo.
#include "keyboard.h"

#include <cstdint>

#include "console.h"
#include "device.h"

namespace {

KeyboardState keyboardState;

constexpr uint8_t kNoPrefix = 0xFF;
constexpr uint8_t kExtendedPrefix = 0x00;
constexpr uint8_t kExtendedPrefixE0 = 0xE0;

bool IsExtendedPrefix(uint8_t code) { return code == kExtendedPrefix || code == kExtendedPrefixE0; }

}  // namespace

void ConResetKeyboard() { keyboardState = KeyboardState{}; }

int ConGetKey() {
  KeyboardState& k = keyboardState;
  if (k.hasPushedKey) {
    k.hasPushedKey = 0;
    return k.pushedKey;
  }
  // A key pushed back between the two halves of an extended key is returned first; the scan code
  // stays pending and follows it.
  if (IsExtendedPrefix(k.pendingPrefix)) {
    k.pendingPrefix = kNoPrefix;
    return k.pendingScanCode;
  }
  DeviceKey key{};
  if (DevKbdCharIn(&key) != 0) return kConReadFailed;
  // Either prefix is returned as 0: charCode 0xE0 with scanCode 0x48 gives 0, then 72 on the next
  // call.
  if (IsExtendedPrefix(key.charCode)) {
    k.pendingScanCode = key.scanCode;
    k.pendingPrefix = key.charCode;
    return 0;
  }
  return key.charCode;
}

int ConUngetKey(int key) {
  KeyboardState& k = keyboardState;
  if (k.hasPushedKey) return kConSlotFull;
  k.hasPushedKey = 1;
  // A failed read put back, -1, is stored as 255 and later returned as an ordinary key.
  k.pushedKey = static_cast<uint8_t>(key & 0xFF);
  return k.pushedKey;
}

int ConGetKeyEcho() {
  // Tested before the read, because ConGetKey clears the flag.
  if (keyboardState.hasPushedKey) return ConGetKey();
  int key = ConGetKey();
  if (key != kConReadFailed) ConPutChar(key);
  return key;
}
