// The start screen on the grid: texts, colours, cursor, window.
#include <gtest/gtest.h>

#include "dialogue_fixture.h"

namespace {

using namespace dialogue_tests;

TEST_F(DialogueTest, StartScreenPaintsTextsInWhiteOnBlueWithCursorBehindPrompt) {
  // The reset attribute differs from 0x1F, so the final check proves that PickStartScreen set it.
  ASSERT_EQ(ConState().attribute, 0x07);
  PickStartScreen();
  ExpectStartScreen();
  EXPECT_EQ(ConState().attribute, 0x1F);
}

TEST_F(DialogueTest, StartScreenClearsBlinkFromTheAttribute) {
  ConSetTextBackground(1);
  // 0x9E carries the blink bit 0x80 besides colour 0x0E; background 1 stays.
  ConSetTextColor(0x9E);
  ASSERT_EQ(ConState().attribute, 0x9E);
  PickStartScreen();
  EXPECT_EQ(ConState().attribute, 0x1F);
  ExpectStartScreen();
}

TEST_F(DialogueTest, StartScreenLeavesTheWindowTheWholeScreen) {
  PickStartScreen();
  EXPECT_EQ(ConState().windowLeft, 0);
  EXPECT_EQ(ConState().windowTop, 0);
  EXPECT_EQ(ConState().windowRight, 79);
  EXPECT_EQ(ConState().windowBottom, 24);
  // Window positions count from 1, so this reaches the last cell only if the window spans the
  // screen.
  ConGotoXY(80, 25);
  ExpectCursor(79, 24);
}

}  // namespace
