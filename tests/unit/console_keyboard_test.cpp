// The keyboard: push-back, extended keys, the input mode around each read,
// and echo.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

constexpr int kRawNoEcho = kDeviceEchoOff | kDeviceRawInput;

// The keyboard was not touched since the last look: the read came from
// the push-back slot or the pending half of an extended key.
struct ReadsWatcher {
  long start = DevCalls().kbdCharIn;
  long Reads() const { return DevCalls().kbdCharIn - start; }
};

TEST(ConGetKey, FirstReadWaitsForTheKeyboard) {
  ResetConsole();
  TypeText("a");
  EXPECT_EQ(ConGetKey(), 'a');
  EXPECT_EQ(DevCalls().kbdCharIn, 1);
  EXPECT_THROW(ConGetKey(), KeysExhausted);  // nothing pending: it waits again
}

TEST(ConGetKey, ExtendedKeyReadsAsZeroThenItsScanCode) {
  for (uint8_t prefix : {uint8_t{0x00}, uint8_t{0xE0}}) {
    ResetConsole();
    TypeExtended(0x48, prefix);
    EXPECT_EQ(ConGetKey(), 0) << int{prefix};
    ReadsWatcher watch;
    EXPECT_EQ(ConGetKey(), 0x48);
    EXPECT_EQ(watch.Reads(), 0);
    EXPECT_EQ(ConKeyboardState().pendingPrefix, 0xFF);
  }
}

TEST(ConUngetKey, OneSlotHoldingTheLowByte) {
  ResetConsole();
  EXPECT_EQ(ConUngetKey(65), 65);
  EXPECT_EQ(ConUngetKey(66), -1);
  EXPECT_EQ(ConGetKey(), 65);
  TypeText("z");
  EXPECT_EQ(ConGetKey(), 'z');
  EXPECT_EQ(DevCalls().kbdCharIn, 1);

  EXPECT_EQ(ConUngetKey(-1), 255);
  EXPECT_EQ(ConGetKey(), 255);
  EXPECT_EQ(ConUngetKey(0x141), 0x41);
  EXPECT_EQ(ConGetKey(), 0x41);
  EXPECT_EQ(DevCalls().kbdCharIn, 1);
}

TEST(ConUngetKey, PushedKeyComesBeforeThePendingScanCode) {
  ResetConsole();
  TypeExtended(0x50);
  EXPECT_EQ(ConGetKey(), 0);
  ConUngetKey(65);
  EXPECT_EQ(ConGetKey(), 65);
  EXPECT_EQ(ConGetKey(), 0x50);
  EXPECT_EQ(DevCalls().kbdCharIn, 1);
}

TEST(ConGetKey, FailedReadReturnsMinusOneAndChangesNothing) {
  ResetConsole();
  TypeFailedRead();
  KeyboardState before = ConKeyboardState();
  EXPECT_EQ(ConGetKey(), -1);
  EXPECT_EQ(ConKeyboardState().hasPushedKey, before.hasPushedKey);
  EXPECT_EQ(ConKeyboardState().pendingPrefix, before.pendingPrefix);

  DevAttachKeySource(nullptr);  // no key source at all
  EXPECT_EQ(ConGetKey(), -1);
}

int modeDuringRead;
int RecordModeThenFail(DeviceKey*) {
  modeDuringRead = DevKeyboardMode();
  return 1;
}
int RecordModeThenKey(DeviceKey* key) {
  modeDuringRead = DevKeyboardMode();
  *key = DeviceKey{'k', 0};
  return 0;
}

TEST(ConGetKey, SwitchesToRawModeOnlyForTheReadThatNeedsIt) {
  struct Case {
    int mode;
    bool statusFails;
    bool readFails;
    long modeChanges;  // KbdSetStatus calls: switch plus restore
    int modeDuringRead;
  };
  const Case cases[] = {
      {kRawNoEcho, false, false, 0, kRawNoEcho},
      {kRawNoEcho | 0x0100, false, false, 0, kRawNoEcho | 0x0100},
      {0, false, false, 2, kRawNoEcho},
      {kDeviceEchoOff, false, false, 2, kRawNoEcho},
      {kDeviceRawInput | 0x0100, false, false, 2, kRawNoEcho},
      {0, false, true, 2, kRawNoEcho},  // restored also after a failed read
      {0, true, false, 0, 0},           // status unknown: read as it is
  };
  for (const Case& c : cases) {
    ResetConsole();
    DevKbdSetStatus(c.mode);
    DevSetKeyboardStatusFails(c.statusFails);
    DevAttachKeySource(c.readFails ? RecordModeThenFail : RecordModeThenKey);
    DevClearCalls();
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " status fails " << c.statusFails << " read fails "
                                    << c.readFails);
    EXPECT_EQ(ConGetKey(), c.readFails ? -1 : 'k');
    EXPECT_EQ(DevCalls().kbdSetStatus, c.modeChanges);
    EXPECT_EQ(modeDuringRead, c.modeDuringRead);
    EXPECT_EQ(DevKeyboardMode(), c.mode);
  }
}

TEST(ConGetKeyEcho, EchoesReadKeysButNotPushedBackOnes) {
  ResetConsole();
  TypeText("x");
  TypeExtended(0x48);
  EXPECT_EQ(ConGetKeyEcho(), 'x');
  EXPECT_EQ(ConGetKeyEcho(), 0);
  EXPECT_EQ(ConGetKeyEcho(), 0x48);  // the pending half is echoed too
  EXPECT_EQ(ScreenRow(0).substr(0, 3), std::string("x\0H", 3));
  EXPECT_EQ(Cursor(), "3,0");

  ConUngetKey('y');
  long writes = DevCalls().writeCharStr;
  EXPECT_EQ(ConGetKeyEcho(), 'y');
  EXPECT_EQ(DevCalls().writeCharStr, writes);
  EXPECT_EQ(Cursor(), "3,0");

  TypeFailedRead();  // no key: nothing to show
  EXPECT_EQ(ConGetKeyEcho(), -1);
  EXPECT_EQ(DevCalls().writeCharStr, writes);
  EXPECT_EQ(Cursor(), "3,0");
}

}  // namespace
