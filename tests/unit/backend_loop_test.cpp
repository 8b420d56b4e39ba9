// The run loop on a fake port: what each wait gives is scripted, and what
// the loop asks of the port (settings taken and given back, frames and
// notices with their bells, waits with their time-outs) is logged. The
// checks and refusals, the settings, the failed reads, the notice and the
// keys it drops, the bell cap, the key decoder's clock, the end hook and
// the exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "backend.h"
#include "backend_port.h"
#include "device.h"
#include "status.h"

namespace {

using ::testing::ElementsAre;

// What one wait gives.
struct Event {
  PortWaited waited = kPortWoke;
  std::string bytes;
  int columns = 0;  // with rows: the screen changed to this size
  int rows = 0;
  DeviceKey key{};
  int repeats = 0;
  int endStatus = 0;
  void (*during)() = nullptr;  // what happens meanwhile
};

Event Typed(const std::string& bytes) {
  Event event;
  event.bytes = bytes;
  return event;
}
Event Resized(int columns, int rows, const std::string& bytes = "") {
  Event event = Typed(bytes);
  event.columns = columns;
  event.rows = rows;
  return event;
}
Event Waited(PortWaited waited) {
  Event event;
  event.waited = waited;
  return event;
}
Event Keystroke(DeviceKey key, int repeats) {
  Event event;
  event.key = key;
  event.repeats = repeats;
  return event;
}
Event Ended(int status) {
  Event event = Waited(kPortEnd);
  event.endStatus = status;
  return event;
}
Event Meanwhile(void (*during)()) {
  Event event;
  event.during = during;
  return event;
}

struct Fake {
  const char* checkRefusal = nullptr;
  int columns = 80;
  int rows = 25;
  int failingSetting = -1;  // the setting whose take fails
  bool utf8 = true;
  int drawFailures = 0;  // draws still to fail
  std::deque<Event> script;
  std::vector<std::string> log;
};
Fake fake;

// Thrown by the fake PortExit, to bring the test back.
struct Exited {
  int status;
};
// Thrown by a wait that has nothing left in the script.
struct ScriptOver {};

void EndHook() { fake.log.push_back("end hook"); }

bool Take(int index) {
  fake.log.push_back("take " + std::to_string(index));
  return index != fake.failingSetting;
}
void GiveBack(int index) { fake.log.push_back("give back " + std::to_string(index)); }

}  // namespace

// ---- The fake port

const char kPortScreenName[] = "a fake screen";
const char kPortThisScreen[] = "this fake screen";

const char* PortCheck(int* columns, int* rows) {
  fake.log.push_back("check");
  *columns = fake.columns;
  *rows = fake.rows;
  return fake.checkRefusal;
}

const PortSetting kPortSettings[] = {
    {"cannot take the first", [] { return Take(0); }, [] { GiveBack(0); }},
    {"cannot take the second", [] { return Take(1); }, nullptr},
    {"cannot take the third", [] { return Take(2); }, [] { GiveBack(2); }},
};
const int kPortSettingCount = 3;

PortGrid PortGridOf() { return PortGrid{kBackendNeededColumns, kBackendNeededRows, fake.utf8}; }

void PortSize(int* columns, int* rows) {
  *columns = fake.columns;
  *rows = fake.rows;
}

bool PortDraw(const DeviceScreen&, const char* notice, int bells) {
  fake.log.push_back(std::string(notice ? notice : "frame") + ", bells " + std::to_string(bells));
  if (fake.drawFailures == 0) return true;
  --fake.drawFailures;
  return false;
}

PortWaited PortWait(int timeoutMs, PortInput* input) {
  fake.log.push_back("wait " + std::to_string(timeoutMs));
  if (fake.script.empty()) throw ScriptOver{};
  Event event = fake.script.front();
  fake.script.pop_front();
  if (event.columns > 0) {
    fake.columns = event.columns;
    fake.rows = event.rows;
    input->changed = true;
  }
  input->byteCount = static_cast<int>(event.bytes.size());
  event.bytes.copy(reinterpret_cast<char*>(input->bytes), event.bytes.size());
  input->key = event.key;
  input->repeats = event.repeats;
  input->endStatus = event.endStatus;
  if (event.during) event.during();
  return event.waited;
}

void PortExit(int status) { throw Exited{status}; }

void PortHoldScreen() {}
void PortRowsOutput() {}
bool PortReaderGone(int) { return false; }
const char* PortTimeZone() { return nullptr; }

namespace {

using Key = std::pair<int, int>;  // {charCode, scanCode}

class BackendLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = Fake{};
    ASSERT_EQ(BackendStart(EndHook), 0);
    fake.log.clear();
  }
  void TearDown() override { BackendRestore(); }

  // Reads a key as the console does. A failed read gives {-1, -1}.
  static Key Read() {
    DeviceKey key{};
    if (DevKbdCharIn(&key) != 0) return {-1, -1};
    return {key.charCode, key.scanCode};
  }

  // Reads keys until the script is over.
  static std::vector<Key> ReadAll() {
    std::vector<Key> keys;
    try {
      for (;;) keys.push_back(Read());
    } catch (ScriptOver) {
    }
    return keys;
  }

  // Reads keys until the run ends; its status.
  static int ReadUntilTheEnd() {
    try {
      for (;;) Read();
    } catch (Exited exited) {
      return exited.status;
    }
  }

  // The notice on a screen of columns x rows, with bells.
  static std::string Notice(int columns, int rows, int bells = 0) {
    return "pick6 needs 80 x 25; this fake screen is " + std::to_string(columns) + " x " + std::to_string(rows) +
           ", bells " + std::to_string(bells);
  }
};

constexpr Key kFailed{-1, -1};

TEST_F(BackendLoop, ScatteredFailedReadsDoNotEndTheRun) {
  for (int round = 0; round < 3; ++round) {
    for (int i = 1; i < kBackendMaxFailedReads; ++i) fake.script.push_back(Waited(kPortFailed));
    fake.script.push_back(Typed("k"));
  }
  std::vector<Key> keys = ReadAll();
  std::vector<Key> expected;
  for (int round = 0; round < 3; ++round) {
    expected.insert(expected.end(), kBackendMaxFailedReads - 1, kFailed);
    expected.push_back({'k', 0});
  }
  EXPECT_EQ(keys, expected);
}

// Only a read that gave input ends a run: a wake with nothing (a read to
// try again), a time-out or a change of size does not.
TEST_F(BackendLoop, ARunOfFailedReadsEndsTheRunWithTheScreenGivenBackFirst) {
  bool first = true;
  for (Event between : {Waited(kPortWoke), Waited(kPortTimedOut), Resized(90, 30)}) {
    if (!first) SetUp();
    first = false;
    fake.script.push_back(Typed("k"));
    for (int i = 1; i < kBackendMaxFailedReads; ++i) {
      fake.script.push_back(Waited(kPortFailed));
      if (i == 3) fake.script.push_back(between);
    }
    fake.script.push_back(Waited(kPortFailed));
    EXPECT_EQ(Read(), Key('k', 0));
    fake.log.clear();
    EXPECT_EQ(ReadUntilTheEnd(), kExitInputEnded);
    ASSERT_GE(fake.log.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(fake.log.end() - 4, fake.log.end()),
                ElementsAre("frame, bells 0", "give back 2", "give back 0", "end hook"));
  }
}

TEST_F(BackendLoop, InputThatIsOverOrAnEndTheWaitSaysEndTheRun) {
  fake.script.push_back(Waited(kPortInputOver));
  EXPECT_EQ(ReadUntilTheEnd(), kExitInputEnded);
  SetUp();
  fake.script.push_back(Ended(ExitForSignal(15)));
  EXPECT_EQ(ReadUntilTheEnd(), ExitForSignal(15));
  EXPECT_EQ(fake.log.back(), "end hook");
}

// The picture goes out before each wait, and only then: the keys of one
// read are answered in one frame.
TEST_F(BackendLoop, FlushesBeforeEachWaitAndDecodesTheBytesTyped) {
  fake.script = {Typed("ab\r\x7f\x1b[A"), Typed("\xc3\xa9\x1b"), Typed("x")};
  EXPECT_THAT(ReadAll(), ElementsAre(Key('a', 0), Key('b', 0), Key(13, 0), Key(8, 0), Key(0, 0x48), Key(0x82, 0),
                                     Key(27, 0), Key('x', 0)));
  // The ESC that ends a read is no Alt for the next read's x.
  EXPECT_THAT(fake.log, ElementsAre("frame, bells 0", "wait -1", "frame, bells 0", "wait -1", "frame, bells 0",
                                    "wait 30", "frame, bells 0", "wait -1"));
}

// The wait is given the decoder's time-out; a sequence split over two
// reads is one key.
TEST_F(BackendLoop, ALoneEscapeIsTheEscapeKeyOnceTheWaitForMoreTimesOut) {
  fake.script = {Typed("\x1b"),   Waited(kPortTimedOut), Typed("\x1bx\x1b["),
                 Typed("6~\x1b"), Typed("\x1b"),         Waited(kPortTimedOut)};
  EXPECT_THAT(ReadAll(), ElementsAre(Key(27, 0), Key(0, 0x2D), Key(0, 0x51), Key(27, 0), Key(27, 0)));
  EXPECT_THAT(fake.log, ElementsAre("frame, bells 0", "wait -1", "frame, bells 0", "wait 30", "frame, bells 0",
                                    "wait -1", "frame, bells 0", "wait 30", "frame, bells 0", "wait 30",
                                    "frame, bells 0", "wait 30", "frame, bells 0", "wait -1"));
}

TEST_F(BackendLoop, APortsKeystrokeComesAsOftenAsItWasTyped) {
  fake.script.push_back(Keystroke({0, 0x50}, 3));
  EXPECT_THAT(ReadAll(), ElementsAre(Key(0, 0x50), Key(0, 0x50), Key(0, 0x50)));
}

TEST_F(BackendLoop, BellsAreCappedPerFrameAndRungOnce) {
  fake.script = {Typed("a"), Typed("b")};
  for (int i = 0; i < kBackendMaxBells + 5; ++i) DevBeep();
  Read();
  DevBeep();
  Read();
  EXPECT_THAT(fake.log, ElementsAre("frame, bells 16", "wait -1", "frame, bells 1", "wait -1"));
}

void Bell() { DevBeep(); }
void BellThenAFailedDraw() {
  Bell();
  fake.drawFailures = 1;
}

// While the screen is too small the notice stands in for the picture,
// drawn again for a new size, for bells, or after a draw that failed; the
// keys typed meanwhile, and those not yet answered, are dropped, their
// bytes still decoded so that a sequence begun before is no key after.
TEST_F(BackendLoop, ASmallScreenShowsTheNoticeAndDropsKeysUntilItFitsAgain) {
  fake.script = {
      Typed("x\x1b["),        Resized(60, 20, "Aqq\x1b[A"),   Typed("pq"),       Meanwhile(Bell),     Resized(70, 20),
      Keystroke({'r', 0}, 3), Meanwhile(BellThenAFailedDraw), Waited(kPortWoke), Resized(80, 25, "z")};
  EXPECT_EQ(Read(), Key('x', 0));
  fake.log.clear();
  EXPECT_THAT(ReadAll(), ElementsAre(Key('z', 0)));
  EXPECT_THAT(fake.log,
              ElementsAre("frame, bells 0", "wait 30", Notice(60, 20), "wait -1", "wait -1", Notice(60, 20, 1),
                          "wait -1", Notice(70, 20), "wait -1", "wait -1", Notice(70, 20, 1), "wait -1", Notice(70, 20),
                          "wait -1", "frame, bells 0", "wait -1"));
}

// Checked once, by start-up's BackendCheck or else by BackendStart.
TEST(BackendStartUp, TakesTheSettingsInOrderAndGivesThemBackLastFirstOnce) {
  for (bool checkFirst : {false, true}) {
    fake = Fake{};
    if (checkFirst) {
      ASSERT_EQ(BackendCheck(), 0);
    }
    ASSERT_EQ(BackendStart(EndHook), 0);
    EXPECT_EQ(DevScreen().columns, 80);
    EXPECT_EQ(DevScreen().rows, 25);
    EXPECT_FALSE(DevScreen().cellsReadable);
    BackendRestore();
    BackendRestore();
    EXPECT_THAT(fake.log,
                ElementsAre("check", "take 0", "take 1", "take 2", "frame, bells 0", "give back 2", "give back 0"));
  }
}

TEST(BackendStartUp, ASettingRefusedGivesBackThoseTakenAndSaysWhy) {
  fake = Fake{};
  fake.failingSetting = 2;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BackendStart(EndHook), kExitUnusable);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "pick6: cannot take the third\n");
  EXPECT_THAT(fake.log, ElementsAre("check", "take 0", "take 1", "take 2", "give back 0"));
  BackendRestore();
  EXPECT_EQ(fake.log.size(), 5u) << "nothing more to give back";
}

TEST(BackendStartUp, RefusesWhatTheCheckRefusesAndAScreenTooSmall) {
  struct {
    const char* refusal;
    int columns, rows;
    const char* said;
  } cases[] = {
      {"standard input is not a fake", 80, 25, "pick6: standard input is not a fake\n"},
      {nullptr, 79, 25, "pick6: needs a fake screen of at least 80 x 25, this one is 79 x 25\n"},
      {nullptr, 80, 24, "pick6: needs a fake screen of at least 80 x 25, this one is 80 x 24\n"},
  };
  for (const auto& c : cases) {
    fake = Fake{};
    ASSERT_EQ(BackendCheck(), 0) << "a screen that changes after a check is checked again";
    fake.checkRefusal = c.refusal;
    fake.columns = c.columns;
    fake.rows = c.rows;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(BackendCheck(), kExitUnusable);
    EXPECT_EQ(BackendStart(EndHook), kExitUnusable) << "checks again";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string(c.said) + c.said);
    EXPECT_THAT(fake.log, ElementsAre("check", "check", "check")) << "nothing taken";
  }
}

// The hook runs once the screen is given back, once only, even when the
// hook itself ends the run.
void HookThatEnds() {
  fake.log.push_back("end hook");
  BackendEnd(kExitPicksLost);
}

TEST(BackendEnd, GivesTheScreenBackThenRunsTheHookOnceThenExits) {
  fake = Fake{};
  ASSERT_EQ(BackendStart(HookThatEnds), 0);
  fake.log.clear();
  int status = -1;
  try {
    BackendEnd(kExitOk);
  } catch (Exited exited) {
    status = exited.status;
  }
  EXPECT_EQ(status, kExitPicksLost);
  EXPECT_THAT(fake.log, ElementsAre("frame, bells 0", "give back 2", "give back 0", "end hook"));
}

}  // namespace
