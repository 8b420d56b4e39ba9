// The clock reading from local date and time, and the zone setup from TZ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "clock.h"
#include "random.h"
#include "scoped_seam.h"

namespace {

RndDateTime clockNow;
int FixedClock(RndDateTime* now) {
  *now = clockNow;
  return 0;
}
int FailingClock(RndDateTime*) { return 1; }

// TZ values of the zones the readings use.
constexpr const char* kUtc = "UTC0";
constexpr const char* kEastern = "EST5EDT";
constexpr const char* kEasternNoDaylight = "EST5";

class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override { RndZoneSetupFrom(nullptr); }
  ScopedSeam<RndClockReader, RndClockReader> clock{RndSetClockReader, FixedClock};
};

struct ReadingCase {
  const char* what;
  const char* zone;  // a TZ value
  RndDateTime local;
  int32_t expected;
};

const ReadingCase kReadings[] = {
    {"last countable second", kUtc, {2038, 1, 19, 3, 14, 7}, 2147483647},
    {"one second past the last", kUtc, {2038, 1, 19, 3, 14, 8}, -1},
    {"last second from five hours west", kEastern, {2038, 1, 18, 22, 14, 7}, 2147483647},
    {"the epoch itself", kUtc, {1970, 1, 1, 0, 0, 0}, -1},
    {"one second after the epoch", kUtc, {1970, 1, 1, 0, 0, 1}, 1},
    {"local 1969 though UTC is 1970", kEastern, {1969, 12, 31, 19, 0, 1}, -1},
    {"year after 2038", kUtc, {2039, 1, 1, 0, 0, 0}, -1},
    {"leap day", kUtc, {2000, 2, 29, 12, 0, 0}, 951825600},
    {"day after a leap day", kUtc, {2000, 3, 1, 0, 0, 0}, 951868800},
    {"March is standard", kEastern, {1993, 3, 31, 7, 0, 0}, 733579200},
    {"July is daylight", kEastern, {1993, 7, 1, 12, 0, 0}, 741542400},
    {"no daylight when the zone has none", kEasternNoDaylight, {1993, 7, 1, 12, 0, 0}, 741546000},
    {"November is standard", kEastern, {1993, 11, 1, 0, 0, 0}, 752130000},
    {"1993 first Sunday of April, before 2:00", kEastern, {1993, 4, 4, 1, 59, 59}, 733906799},
    {"1993 first Sunday of April, at 2:00", kEastern, {1993, 4, 4, 2, 0, 0}, 733903200},
    {"1993 day before the last Sunday of October", kEastern, {1993, 10, 30, 19, 0, 0}, 752022000},
    {"1993 last Sunday of October, before 2:00", kEastern, {1993, 10, 31, 1, 59, 59}, 752047199},
    {"1993 last Sunday of October, at 2:00", kEastern, {1993, 10, 31, 2, 0, 0}, 752050800},
    {"1986 first Sunday of April is still standard", kEastern, {1986, 4, 6, 3, 0, 0}, 513158400},
    {"1986 last Sunday of April, before 2:00", kEastern, {1986, 4, 27, 1, 59, 59}, 514969199},
    {"1986 last Sunday of April, at 2:00", kEastern, {1986, 4, 27, 2, 0, 0}, 514965600},
    {"1987 first Sunday of April, before 2:00", kEastern, {1987, 4, 5, 1, 59, 59}, 544604399},
    {"1987 first Sunday of April, at 2:00", kEastern, {1987, 4, 5, 2, 0, 0}, 544600800},
    {"month out of range", kUtc, {1993, 13, 1, 0, 0, 0}, -1},
    {"month zero", kUtc, {1993, 0, 1, 0, 0, 0}, -1},
};

TEST_F(ClockTest, ReadingsFromLocalDateAndTime) {
  for (const ReadingCase& c : kReadings) {
    RndZoneSetupFrom(c.zone);
    clockNow = c.local;
    EXPECT_EQ(RndClockSeconds(), c.expected) << c.what;
  }
}

TEST_F(ClockTest, ExtremeZoneDoesNotOverflow) {
  clockNow = {2038, 12, 31, 23, 59, 59};
  RndZoneSetupFrom("EST596523");  // the farthest west that fits
  EXPECT_EQ(RndClockSeconds(), -1);
  clockNow = {1970, 1, 1, 0, 0, 0};
  RndZoneSetupFrom("EST-596523EDT");
  EXPECT_EQ(RndClockSeconds(), -1);
}

TEST_F(ClockTest, FailingClockGivesMinusOne) {
  clock.Set(FailingClock);
  RndZoneSetupFrom(kUtc);
  EXPECT_EQ(RndClockSeconds(), -1);
}

TEST_F(ClockTest, PlatformClockMatchesSystemTime) {
  // With the C library's zone set to UTC, the local reading is UTC itself.
  setenv("TZ", "UTC0", 1);
  tzset();
  clock.Set(clock.Original());
  RndZoneSetupFrom(kUtc);
  time_t before = time(nullptr);
  int32_t reading = RndClockSeconds();
  time_t after = time(nullptr);
  EXPECT_GE(reading, before);
  EXPECT_LE(reading, after);
}

// With TZ set, the local date and time are the UTC clock's in pick6's
// zone, the same on every platform.
struct LocalCase {
  const char* zone;
  int64_t utc;
  RndDateTime local;
};

const LocalCase kLocals[] = {
    {kUtc, 1, {1970, 1, 1, 0, 0, 1}},
    {kUtc, 951825600, {2000, 2, 29, 12, 0, 0}},
    {"JST-9", 0, {1970, 1, 1, 9, 0, 0}},
    {kEastern, 3600, {1969, 12, 31, 20, 0, 0}},
    {kEastern, 741542400, {1993, 7, 1, 12, 0, 0}},
    {kEasternNoDaylight, 741546000, {1993, 7, 1, 12, 0, 0}},
    // Spring: 01:59:59 standard time, then 03:00:00 daylight time.
    {kEastern, 733906799, {1993, 4, 4, 1, 59, 59}},
    {kEastern, 733906800, {1993, 4, 4, 3, 0, 0}},
    // Autumn: 01:59:59 daylight time, then 01:00:00 standard time again.
    {kEastern, 752047199, {1993, 10, 31, 1, 59, 59}},
    {kEastern, 752047200, {1993, 10, 31, 1, 0, 0}},
    {kEastern, 752050800, {1993, 10, 31, 2, 0, 0}},
    // Zones pick6 does not accept are its default, five hours west with
    // daylight saving, whatever the C library makes of them.
    {"Europe/Berlin", 741542400, {1993, 7, 1, 12, 0, 0}},
    {"garbage", 733906800, {1993, 4, 4, 3, 0, 0}},
    {"ABC-1DEFG", 741542400, {1993, 7, 1, 18, 0, 0}},
    {kUtc, 2147483647, {2038, 1, 19, 3, 14, 7}},
};

TEST_F(ClockTest, LocalTimeFromTheUtcClockInTheZone) {
  for (const LocalCase& c : kLocals) {
    SCOPED_TRACE(testing::Message() << c.zone << " at " << c.utc);
    RndZoneSetupFrom(c.zone);
    RndDateTime local{};
    ASSERT_EQ(RndLocalFromUtc(c.utc, &local), 0);
    EXPECT_EQ(local.year, c.local.year);
    EXPECT_EQ(local.month, c.local.month);
    EXPECT_EQ(local.day, c.local.day);
    EXPECT_EQ(local.hours, c.local.hours);
    EXPECT_EQ(local.minutes, c.local.minutes);
    EXPECT_EQ(local.seconds, c.local.seconds);
  }
}

int64_t utcNow;
int64_t FixedUtc() { return utcNow; }

// With TZ set, the reading is the UTC second itself, but in the hour that
// the autumn change repeats, which the local clock reads as daylight time.
TEST_F(ClockTest, WithTzSetTheReadingIsTheUtcClock) {
  ScopedSeam<RndUtcReader, RndUtcReader> utc{RndSetUtcReader, FixedUtc};
  clock.Set(clock.Original());
  const char* zones[] = {kUtc, kEastern, "ABC-1DEFG", "Europe/Berlin", "JST-9"};
  const int64_t kRepeatedHour1993 = 752029200;  // 1993-10-31 01:00, local standard time, as seconds
  for (const char* value : zones) {
    RndZoneSetupFrom(value);
    int32_t west = RndZoneSettings().secondsWest;
    for (int64_t t = 725846400; t < 757382400; t += 900) {  // 1993, every quarter hour
      utcNow = t;
      bool repeated =
          RndZoneSettings().hasDaylight && t >= kRepeatedHour1993 + west && t < kRepeatedHour1993 + west + 3600;
      ASSERT_EQ(RndClockSeconds(), repeated ? t - 3600 : t) << value << " at " << t;
    }
  }
}

// Unset, the local time is the C library's, which the zone then shifts:
// here the C library's UTC, five hours west, daylight saving in July.
TEST_F(ClockTest, WithTzUnsetTheReadingIsThePlatformsLocalTimeInTheDefaultZone) {
  ScopedSeam<RndUtcReader, RndUtcReader> utc{RndSetUtcReader, FixedUtc};
  clock.Set(clock.Original());
  setenv("TZ", "UTC0", 1);
  tzset();
  RndZoneSetupFrom(nullptr);
  utcNow = 741542400;  // 1993-07-01 16:00 UTC
  EXPECT_EQ(RndClockSeconds(), utcNow + 18000 - 3600);
  utcNow = 726000000;  // 1993-01-02
  EXPECT_EQ(RndClockSeconds(), utcNow + 18000);
}

struct ZoneCase {
  const char* value;  // null: TZ not set
  int32_t secondsWest;
  bool hasDaylight;
};

const ZoneCase kZones[] = {
    {nullptr, 18000, true},
    {"", 18000, true},
    {"EST", 18000, true},
    {"ES5", 18000, true},
    {"1ST5", 18000, true},
    {"ESTX", 18000, true},
    {"EST+", 18000, true},
    {"EST-", 18000, true},
    {"EST-X1", 18000, true},
    {"EST5", 18000, false},
    {"est5edt", 18000, true},
    {"EST5EDT", 18000, true},
    {"ABC-1DEFG", -3600, true},
    {"EST5E", 18000, false},
    {"EST5ED", 18000, false},
    {"EST5E1T", 18000, false},
    {"EST5 EDT", 18000, true},    // non-letters before the name are skipped
    {"EST5:30EDT", 18000, true},  // no minutes part
    {"EST+5EDT", 18000, true},
    {"ABC+3", 10800, false},  // a + offset other than the default's
    {"ABC+3DEF", 10800, true},
    {"JST-9", -32400, false},
    {"EST05", 18000, false},
    {"EST0", 0, false},
    {"EST596523", 2147482800, false},  // largest offset that fits
    {"EST-596523", -2147482800, false},
    {"EST596524", 18000, true},  // seconds no longer fit in 32 bits
    {"EST-596524EDT", 18000, true},
    {"EST99999999999999999999999EDT", 18000, true},
};

TEST_F(ClockTest, ZoneFromTzValue) {
  for (const ZoneCase& c : kZones) {
    RndZoneSetupFrom("JST-9");  // setup must overwrite whatever was there
    RndZoneSetupFrom(c.value);
    const char* shown = c.value ? c.value : "(unset)";
    EXPECT_EQ(RndZoneSettings().secondsWest, c.secondsWest) << shown;
    EXPECT_EQ(RndZoneSettings().hasDaylight, c.hasDaylight) << shown;
    EXPECT_EQ(RndZoneSettings().fromTz, c.value != nullptr) << shown;
  }
}

TEST_F(ClockTest, ZoneSetupReadsTheEnvironment) {
  setenv("TZ", "ABC-1DEFG", 1);
  RndZoneSetup();
  EXPECT_EQ(RndZoneSettings().secondsWest, -3600);
  EXPECT_TRUE(RndZoneSettings().hasDaylight);
  unsetenv("TZ");
  RndZoneSetup();
  EXPECT_EQ(RndZoneSettings().secondsWest, 18000);
  EXPECT_TRUE(RndZoneSettings().hasDaylight);
}

}  // namespace
