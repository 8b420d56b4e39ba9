// The page's input as a terminal's: the keys a terminal makes signals of
// end the run, dropping what came with them, or for Ctrl-Z vanish; the
// rest go on to the key decoder as they came.
#include "web_input.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

struct Sent {
  const char* name;
  std::string bytes;
  int signal;
  std::string kept;
};

class WebInputSent : public ::testing::TestWithParam<Sent> {};

TEST_P(WebInputSent, ActsAsATerminalOnTheKeysOfItsSignals) {
  const Sent& sent = GetParam();
  std::string bytes = sent.bytes;
  int count = static_cast<int>(bytes.size());
  EXPECT_EQ(WebInputSignal(reinterpret_cast<uint8_t*>(bytes.data()), &count), sent.signal);
  EXPECT_EQ(bytes.substr(0, static_cast<size_t>(count)), sent.kept);
}

INSTANTIATE_TEST_SUITE_P(Widget, WebInputSent,
                         ::testing::Values(Sent{"Letters", "q9", 0, "q9"}, Sent{"ASequence", "\x1b[6~", 0, "\x1b[6~"},
                                           // A terminal raises SIGINT and drops what came with it.
                                           Sent{"CtrlCAmongKeys",
                                                "ab\x03"
                                                "cd",
                                                SIGINT, ""},
                                           Sent{"CtrlBackslash", "\x1c", SIGQUIT, ""},
                                           // Ctrl-Z would stop the program for a shell the tab has not.
                                           Sent{"CtrlZ",
                                                "a\x1a"
                                                "b\x1a",
                                                0, "ab"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
