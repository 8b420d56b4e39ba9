// The page's input as keys: what the widget sends for a keystroke, taken
// in one piece, gives the keys a terminal's bytes give; the keys a terminal
// makes signals of end the run or, for Ctrl-Z, vanish; a sequence split
// over two takes is one key, however long the dialogue worked between.
#include "web_input.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::pair<int, int>>;  // {charCode, scanCode}

Keys Drain(WebInput* input) {
  Keys keys;
  DeviceKey key;
  while (WebInputNext(input, &key)) keys.emplace_back(key.charCode, key.scanCode);
  return keys;
}

int Take(WebInput* input, const std::string& bytes) {
  return WebInputTake(input, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

struct Sent {
  const char* name;
  std::string bytes;
  int signal;
  Keys keys;
};

class WebInputSent : public ::testing::TestWithParam<Sent> {};

TEST_P(WebInputSent, GivesTheKeysOfATerminal) {
  const Sent& sent = GetParam();
  WebInput input;
  WebInputStart(&input);
  EXPECT_EQ(Take(&input, sent.bytes), sent.signal);
  EXPECT_EQ(Drain(&input), sent.keys);
}

INSTANTIATE_TEST_SUITE_P(Widget, WebInputSent,
                         ::testing::Values(Sent{"Letters", "q9", 0, {{'q', 0}, {'9', 0}}},
                                           // xterm's Enter and Backspace, as the range field reads them.
                                           Sent{"EnterAndBackspace", "\r\x7f", 0, {{13, 0}, {8, 0}}},
                                           Sent{"PageDown", "\x1b[6~", 0, {{0, 0x51}}},
                                           Sent{"F1", "\x1bOP", 0, {{0, 0x3B}}},
                                           Sent{"UpThenALetter", "\x1b[Ak", 0, {{0, 0x48}, {'k', 0}}},
                                           // UTF-8 as the widget sends it, as the code page 437 byte.
                                           Sent{"AccentedLetter", "\xc3\xa9", 0, {{0x82, 0}}},
                                           // A terminal raises SIGINT and drops what came with it.
                                           Sent{"CtrlCAmongKeys",
                                                "ab\x03"
                                                "cd",
                                                SIGINT,
                                                {}},
                                           Sent{"CtrlBackslash", "\x1c", SIGQUIT, {}},
                                           // Ctrl-Z would stop the program for a shell the tab has not.
                                           Sent{"CtrlZ",
                                                "a\x1a"
                                                "b",
                                                0,
                                                {{'a', 0}, {'b', 0}}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(WebInput, ALoneEscapeIsTheEscapeKeyOnceInputHasBeenQuietForTheTimeout) {
  WebInput input;
  WebInputStart(&input);
  EXPECT_EQ(WebInputTimeoutMs(input), -1);
  Take(&input, "\x1b");
  EXPECT_EQ(Drain(&input), Keys{});
  int timeout = WebInputTimeoutMs(input);
  ASSERT_GT(timeout, 0);
  WebInputWaited(&input, timeout - 1);
  EXPECT_GT(WebInputTimeoutMs(input), 0);
  WebInputWaited(&input, 1);
  EXPECT_EQ(WebInputTimeoutMs(input), 0);
  WebInputExpire(&input);
  EXPECT_EQ(Drain(&input), (Keys{{27, 0}}));
}

// Only time spent waiting counts: the rest of a sequence that comes in a
// later take, after a short wait, completes it.
TEST(WebInput, ASequenceSplitOverTwoTakesIsOneKey) {
  WebInput input;
  WebInputStart(&input);
  Take(&input, "\x1b[");
  EXPECT_EQ(Drain(&input), Keys{});
  WebInputWaited(&input, 5);
  Take(&input, "6~");
  EXPECT_EQ(Drain(&input), (Keys{{0, 0x51}}));
}

}  // namespace
