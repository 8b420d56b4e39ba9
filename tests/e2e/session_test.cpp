// Whole sessions as a person plays them: the range entry, screens of picks
// kept and rejected, the full screen and the next one, and the quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <ostream>

#include "e2e_steps.h"
#include "pick6_screens.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// The generator of the random source, as an independent oracle: the picks
// that a seed gives for a bound.
class PickOracle {
 public:
  explicit PickOracle(int32_t seed) : state_(static_cast<uint32_t>(seed)) {}

  Pick NextPick(int32_t upper) {
    Pick pick{};
    for (auto& place : pick) {
      int candidate;
      do candidate = 1 + Below(upper);
      while (std::find(pick.begin(), pick.end(), candidate) != pick.end());
      place = candidate;
    }
    std::sort(pick.begin(), pick.end());
    return pick;
  }

 private:
  int32_t Below(int32_t bound) {
    if (bound == 0) return 0;
    state_ = state_ * 22695477u + 1u;
    int32_t value = static_cast<int32_t>(state_ & 0x7FFFFFFFu);
    return value % bound;  // value >= 0: the remainder is value mod |bound|
  }

  uint32_t state_;
};

TEST(Session, KeepRejectFillTwoScreensAndQuit) {
  TmuxSession tmux;
  Player player(tmux);
  player.Start();

  // The field echoes each digit; after two places it waits for one more key.
  tmux.Type("4");
  player.Until([](const Screen& s) { return s.Text(7, 59, 2) == "4 " && s.cursorColumn == 60 ? "" : "no echo of 4"; });
  tmux.Type("9");
  player.Until([](const Screen& s) { return s.Text(7, 59, 2) == "49" && s.cursorColumn == 61 ? "" : "no echo of 9"; });
  Screen waiting = tmux.WaitUntilStill();
  EXPECT_TRUE(waiting.RowIsBlank(8)) << waiting.Dump();
  tmux.SendKey("Enter");
  player.Until([](const Screen& s) { return CheckRangeShown(s, 49); });

  player.Answer("x", 1);
  player.Answer(" ", 2);
  player.Answer("y", 3);
  // A rejected row is drawn again in its place: the key after it adds one row.
  player.Answer("nk", 4);
  player.Answer("N\r", 5);
  player.Answer(Repeat("k", 16), 20, true);

  // The full-screen wait takes any key, N and Q included: a fresh screen.
  player.Answer("n", 1);
  player.Answer(Repeat("k", 19), 20);
  // N on the twentieth row draws it again; the message comes only once it
  // is kept.
  player.Answer("Nk", 20, true);
  player.Answer("Q", 1);
  player.Answer("k", 2);

  player.Quit("q");
}

// Entries that leave fewer than six drawable values are shown, and after
// the next key the upper number is asked for again.
TEST(Session, EntriesBelowSixAskAgain) {
  struct Entry {
    const char* keys;
    int rangeLimit;
  };
  TmuxSession tmux;
  Player player(tmux);
  player.Start();
  for (Entry entry :
       {Entry{"5\r", 5}, Entry{"-5\r", 123}, Entry{"0\r", 0}, Entry{"x", 0}, Entry{"-\r", 0}, Entry{"1\b", 1}}) {
    SCOPED_TRACE(entry.keys);
    player.EnterUpper(entry.keys, entry.rangeLimit);
    tmux.Type("k");
    player.Until(CheckUpperPrompt);
  }
  player.EnterUpper("49\r", 49);
  player.Answer("k", 1);
}

// Upper numbers of every kind, typed ahead of the screen: the title shows
// the range as entered AND 0x7F, the picks lie in 1..|entry|.
struct Bound {
  const char* name;
  const char* keys;
  int upper;
  int rangeLimit;
  const char* echoLeftOfTheRangeLine;
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const Bound& c) { return out << c.name; }
};

class Bounds : public ::testing::TestWithParam<Bound> {};

TEST_P(Bounds, FillAScreenWithPicksInRange) {
  const Bound& bound = GetParam();
  TmuxSession tmux;
  Player player(tmux, bound.rangeLimit, bound.upper);
  player.Start();
  player.EnterUpper(bound.keys, bound.rangeLimit, bound.echoLeftOfTheRangeLine);
  player.Answer(Repeat("k", 21), 20, true);
}

INSTANTIATE_TEST_SUITE_P(Entries, Bounds,
                         ::testing::Values(Bound{"MinusNine", "-9\r", -9, 119, ""}, Bound{"Six", "6\r", 6, 6, ""},
                                           Bound{"NinetyNine", "99\r", 99, 99, ""}, Bound{"PlusEight", "+8x", 8, 8, ""},
                                           Bound{"LeadingZero", "07\r", 7, 7, ""},
                                           Bound{"SpaceFirst", " 7\r", 7, 7, ""},
                                           // Enter before the digits sends their echo to column 1.
                                           Bound{"EnterFirst", "\r49\r", 49, 49, "49"}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Cursor and function keys (TwoReadKey, e2e_steps.h) in the Linux terminal.

class TwoReads : public ::testing::TestWithParam<TwoReadKey> {};

TEST_P(TwoReads, EachReadAnswersTheNextWait) {
  const TwoReadKey& c = GetParam();
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine();
  player.PlayTwoReads(c);
}

INSTANTIATE_TEST_SUITE_P(Keys, TwoReads, ::testing::ValuesIn(kExtendedKeys),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(PickOracle, MatchesTheWorkedExamples) {
  PickOracle oracle(1);
  EXPECT_EQ(oracle.NextPick(49), (Pick{2, 5, 6, 15, 33, 34}));
  EXPECT_EQ(oracle.NextPick(49), (Pick{3, 19, 20, 25, 36, 40}));
  EXPECT_EQ(PickOracle(1).NextPick(-9), (Pick{2, 3, 4, 7, 8, 9}));
}

// The seed is the clock reading when a screen opens: with TZ set, the UTC
// clock in pick6's zone, so the UTC seconds whatever the zone; but in the
// hour that a zone's autumn change repeats, read as daylight time, an hour
// less. Here the zone setup does not accept "UTC" and takes its default,
// five hours west with daylight saving.
struct Zone {
  const char* name;
  const char* tz;
  std::vector<int> offsets;  // seconds added to the UTC clock
  // Test names and messages show the case by its name.
  friend std::ostream& operator<<(std::ostream& out, const Zone& c) { return out << c.name; }
};

class Clock : public ::testing::TestWithParam<Zone> {};

// Which of the seeds from `from` to `to` (plus an offset) draws `first`;
// nullopt if none.
std::optional<int32_t> SeedFor(const Pick& first, time_t from, time_t to, const std::vector<int>& offsets) {
  for (time_t t = from; t <= to; ++t)
    for (int offset : offsets) {
      int32_t seed = static_cast<int32_t>(t + offset);
      if (PickOracle(seed).NextPick(49) == first) return seed;
    }
  return std::nullopt;
}

TEST_P(Clock, SeedsEachScreenWithTheClockReading) {
  const Zone& zone = GetParam();
  TmuxSession tmux;
  Player player(tmux);
  player.StartAtRangeLine({std::string("TZ=") + zone.tz});

  for (int screenNumber = 1; screenNumber <= 2; ++screenNumber) {
    SCOPED_TRACE(screenNumber);
    time_t before = std::time(nullptr);
    Screen screen = player.Answer("k", 1);
    time_t after = std::time(nullptr);
    std::optional<int32_t> seed = SeedFor(ReadPick(screen, 3), before, after, zone.offsets);
    ASSERT_TRUE(seed) << screen.Dump();
    // The rows after the first continue the same sequence.
    PickOracle oracle(*seed);
    oracle.NextPick(49);
    screen = player.Answer(Repeat("k", 19), 20);
    for (int row = 4; row <= 22; ++row) ASSERT_EQ(ReadPick(screen, row), oracle.NextPick(49)) << "row " << row;
    player.Answer("k", 20, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Zones, Clock,
                         ::testing::Values(Zone{"Utc", "UTC0", {0}}, Zone{"NineHoursEast", "JST-9", {0}},
                                           Zone{"NotAccepted", "UTC", {0, -3600}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace e2e
