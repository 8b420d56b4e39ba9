// The keyboard: push-back, extended keys and echo.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

TEST(ConGetKey, FirstReadWaitsForTheKeyboard) {
  ResetConsole();
  TypeText("a");
  EXPECT_EQ(ConGetKey(), 'a');
  EXPECT_THROW(ConGetKey(), KeysExhausted);  // nothing pending: it waits again
}

// The scan code comes without the keyboard being asked (no key is queued
// for it), and nothing is left pending after it.
TEST(ConGetKey, ExtendedKeyReadsAsZeroThenItsScanCode) {
  for (uint8_t prefix : {uint8_t{0x00}, uint8_t{0xE0}}) {
    ResetConsole();
    TypeExtended(0x48, prefix);
    EXPECT_EQ(ConGetKey(), 0) << int{prefix};
    EXPECT_EQ(ConGetKey(), 0x48);
    EXPECT_THROW(ConGetKey(), KeysExhausted);
  }
}

// With no key queued, every read below that returns comes from the slot.
TEST(ConUngetKey, OneSlotHoldingTheLowByte) {
  ResetConsole();
  EXPECT_EQ(ConUngetKey(65), 65);
  EXPECT_EQ(ConUngetKey(66), kConSlotFull);
  EXPECT_EQ(ConGetKey(), 65);
  TypeText("z");
  EXPECT_EQ(ConGetKey(), 'z');

  EXPECT_EQ(ConUngetKey(-1), 255);
  EXPECT_EQ(ConGetKey(), 255);
  EXPECT_EQ(ConUngetKey(0x141), 0x41);
  EXPECT_EQ(ConGetKey(), 0x41);
  EXPECT_THROW(ConGetKey(), KeysExhausted);
}

TEST(ConUngetKey, PushedKeyComesBeforeThePendingScanCode) {
  ResetConsole();
  TypeExtended(0x50);
  EXPECT_EQ(ConGetKey(), 0);
  ConUngetKey(65);
  EXPECT_EQ(ConGetKey(), 65);
  EXPECT_EQ(ConGetKey(), 0x50);
  EXPECT_THROW(ConGetKey(), KeysExhausted);
}

// A failed read leaves nothing pushed back or pending: the read after it
// takes the next key from the keyboard.
TEST(ConGetKey, FailedReadReturnsMinusOneAndChangesNothing) {
  ResetConsole();
  TypeFailedRead();
  TypeText("k");
  EXPECT_EQ(ConGetKey(), -1);
  EXPECT_EQ(ConGetKey(), 'k');

  DevAttachKeySource(nullptr);  // no key source at all
  EXPECT_EQ(ConGetKey(), -1);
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
  EXPECT_EQ(ConGetKeyEcho(), 'y');
  TypeFailedRead();  // no key: nothing to show
  EXPECT_EQ(ConGetKeyEcho(), -1);
  EXPECT_EQ(ScreenRow(0).substr(0, 4), std::string("x\0H ", 4));
  EXPECT_EQ(Cursor(), "3,0");
}

}  // namespace
