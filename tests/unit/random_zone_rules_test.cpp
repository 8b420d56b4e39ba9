// The POSIX TZ reader of the journal's stamps on Windows, held against the
// C library of this system, which reads the same values by the same rules:
// each zone at each of its changes, the seconds either side, and a spread
// of seconds over the years.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "zone_rules.h"

namespace {

// The C library's local time of utc under tz.
tm LibraryLocal(const char* tz, int64_t utc) {
  setenv("TZ", tz, 1);
  tzset();
  time_t seconds = static_cast<time_t>(utc);
  tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string Shown(const tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d dst %d wday %d yday %d", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_isdst > 0, t.tm_wday, t.tm_yday);
  return text;
}

class ZoneRules : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool hadTz_ = false;
};

// The changes of 2026 (UTC seconds): EST5EDT at 2026-03-08 07:00 and
// 2026-11-01 06:00, CET-1CEST at 2026-03-29 01:00 and 2026-10-25 01:00.
constexpr int64_t kEasternSpring = 1772953200, kEasternAutumn = 1793512800;
constexpr int64_t kCentralSpring = 1774746000, kCentralAutumn = 1792890000;

TEST_F(ZoneRules, AgreeWithTheCLibraryAtEachChangeAndAcrossTheYears) {
  const char* const kZones[] = {
      "EST5EDT",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "EST5EDT,M3.2.0/2:00:00,M11.1.0/2",
      "AEST-10AEDT,M10.1.0,M4.1.0/3",  // southern: daylight over the new year
      "NZST-12NZDT,M9.5.0,M4.1.0/3",
      "<+0330>-3:30",
      "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1",  // negative change times
      "IST-2IDT,M3.4.4/26,M10.5.0",        // a change time past 24 hours
      "XYZ3ABC2,J60/1:30,J300/2",
      "ABC-2DEF,60/0,300/24",
      "JST-9",
      "UTC0",
      "HST10",
      "UTC",
  };
  std::vector<int64_t> seconds = {0, 86399, 951782400, 1700000000, 2147483647, 4102444800};
  for (int64_t change : {kEasternSpring, kEasternAutumn, kCentralSpring, kCentralAutumn})
    for (int64_t delta : {-3601, -3600, -1, 0, 1, 3599, 3600}) seconds.push_back(change + delta);
  for (int64_t s = 820454400; s < 2000000000; s += 9876543) seconds.push_back(s);
  for (const char* zone : kZones) {
    RndZoneRules rules;
    ASSERT_TRUE(RndReadZoneRules(zone, &rules)) << zone;
    // A daylight zone without its changes reads as the United States' of
    // 2007 on; the C library takes one of such a name from its database,
    // with the years before.
    bool changesGiven = std::string(zone).find(',') != std::string::npos;
    for (int64_t utc : seconds) {
      if (rules.daylight && !changesGiven && utc < 1173596400) continue;
      tm ours;
      ASSERT_TRUE(RndLocalByRules(rules, utc, &ours)) << zone;
      ASSERT_EQ(Shown(ours), Shown(LibraryLocal(zone, utc))) << zone << " at " << utc;
    }
  }
}

TEST_F(ZoneRules, ReadOnlyWhatThePosixGrammarGives) {
  const char* const kRefused[] = {
      nullptr,
      "",
      "Europe/Berlin",
      ":Europe/Berlin",
      "America/New_York",
      "garbage",
      "EST",
      "ES5",
      "EST25",
      "EST5:60",
      "EST5EDT,",
      "EST5EDT,M3.2.0",
      "EST5EDT,M13.1.0,M11.1.0",
      "EST5EDT,M3.6.0,M11.1.0",
      "EST5EDT,J0,J300",
      "EST5EDT,366,1",
      "EST5EDT,M3.2.0/168,M11.1.0",
      "<AB>5",
      "EST5 ",
  };
  for (const char* value : kRefused) {
    RndZoneRules rules;
    EXPECT_FALSE(RndReadZoneRules(value, &rules)) << (value ? value : "null");
  }
  RndZoneRules rules;
  ASSERT_TRUE(RndReadZoneRules("CET-1CEST,M3.5.0,M10.5.0/3", &rules));
  EXPECT_EQ(rules.standardWest, -3600);
  EXPECT_EQ(rules.daylightWest, -7200) << "an hour less than standard where not given";
  EXPECT_EQ(rules.end.time, 3 * 3600);
  ASSERT_TRUE(RndReadZoneRules("EST5EDT", &rules));
  EXPECT_EQ(rules.start.month, 3) << "the United States' changes where none are given";
  EXPECT_EQ(rules.end.month, 11);
}

}  // namespace
