// The clock reading in seconds since 1970 and the time zone it relies on.
#include "clock.h"

#include <cstdlib>
#include <ctime>

#include "local_time.h"
#include "random.h"

namespace {

constexpr RndZone kDefaultZone = {18000, true, false};  // five hours west, with daylight saving
RndZone zone = kDefaultZone;

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kLastCount = 2147483647;
constexpr int kThursday = 4;  // weekday of 1970-01-01, Sunday being 0

int64_t ReadUtc() { return static_cast<int64_t>(time(nullptr)); }
RndUtcReader readUtc = ReadUtc;

// The platform's local time, or with TZ set the UTC clock's in pick6's
// zone: the C library reads TZ by rules of its own, which differ between
// platforms (Windows' takes neither Europe/Berlin nor America/New_York).
int ReadLocalClock(RndDateTime* now) {
  int64_t utc = readUtc();
  if (utc == -1) return 1;
  if (zone.fromTz) return RndLocalFromUtc(utc, now);
  time_t seconds = static_cast<time_t>(utc);
  tm local;
  RndLocalTimeReadZone();
  if (localtime_r(&seconds, &local) == nullptr) return 1;
  now->year = local.tm_year + 1900;
  now->month = local.tm_mon + 1;
  now->day = local.tm_mday;
  now->hours = local.tm_hour;
  now->minutes = local.tm_min;
  now->seconds = local.tm_sec;
  return 0;
}

// Every fourth year is exact for 1970-2038.
bool IsLeap(int year) { return year % 4 == 0; }

// Days from 1970-01-01 to the given date; month must be 1-12.
int64_t DaysSinceEpoch(int year, int month, int day) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int64_t days = 0;
  for (int y = 1970; y < year; ++y) days += IsLeap(y) ? 366 : 365;
  days += kDaysBefore[month - 1];
  if (month > 2 && IsLeap(year)) ++days;
  return days + day - 1;
}

// The date and time days and seconds into 1970-01-01, days possibly
// negative; false past the years the count of days is exact for.
bool CivilFromSeconds(int64_t seconds, RndDateTime* t) {
  static const int kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr int64_t kYearsHeld = 200;  // around 1970, far beyond 1970-2038
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  int year = 1970;
  for (; days < 0 && year > 1970 - kYearsHeld; --year) days += IsLeap(year - 1) ? 366 : 365;
  for (; days >= (IsLeap(year) ? 366 : 365) && year < 1970 + kYearsHeld; ++year) days -= IsLeap(year) ? 366 : 365;
  if (days < 0 || days >= (IsLeap(year) ? 366 : 365)) return false;
  int month = 0;
  for (; days >= kDaysIn[month] + (month == 1 && IsLeap(year) ? 1 : 0); ++month)
    days -= kDaysIn[month] + (month == 1 && IsLeap(year) ? 1 : 0);
  *t = RndDateTime{year,
                   month + 1,
                   static_cast<int>(days) + 1,
                   static_cast<int>(rest / 3600),
                   static_cast<int>(rest / 60 % 60),
                   static_cast<int>(rest % 60)};
  return true;
}

int Weekday(int year, int month, int day) {
  return static_cast<int>((DaysSinceEpoch(year, month, day) + kThursday) % 7);
}

// Day of the month of the Sunday on or before the given day.
int SundayOnOrBefore(int year, int month, int day) { return day - Weekday(year, month, day); }

bool InDaylight(const RndDateTime& t) {
  if (t.month >= 5 && t.month <= 9) return true;
  if (t.month == 4) {
    // The change moved from the last to the first Sunday of April in 1987.
    int start = SundayOnOrBefore(t.year, 4, t.year >= 1987 ? 7 : 30);
    return t.day > start || (t.day == start && t.hours >= 2);
  }
  if (t.month == 10) {
    int end = SundayOnOrBefore(t.year, 10, 31);
    return t.day < end || (t.day == end && t.hours < 2);
  }
  return false;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAccepted(const char* value) {
  for (int i = 0; i < 3; ++i)
    if (!IsLetter(value[i])) return false;  // also stops at the terminator
  if (IsDigit(value[3])) return true;
  return (value[3] == '+' || value[3] == '-') && IsDigit(value[4]);
}

// Hours west from a signed decimal at text; false when the seconds would not
// fit in 32 bits. The digits are checked as they come, so none overflow.
bool ParseSecondsWest(const char* text, int32_t* secondsWest) {
  constexpr int64_t kMaxHours = 2147483647 / 3600;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  int64_t hours = 0;
  for (; IsDigit(*text); ++text) {
    hours = hours * 10 + (*text - '0');
    if (hours > kMaxHours) return false;
  }
  *secondsWest = static_cast<int32_t>((negative ? -hours : hours) * 3600);
  return true;
}

// Only the first letter after the offset is tried as a daylight name.
bool HasDaylightName(const char* text) {
  while (*text != '\0' && !IsLetter(*text)) ++text;
  return IsLetter(text[0]) && IsLetter(text[1]) && IsLetter(text[2]);
}

RndClockReader readClock = ReadLocalClock;

}  // namespace

int RndLocalFromUtc(int64_t utc, RndDateTime* local) {
  int64_t standard = utc - zone.secondsWest;
  RndDateTime t;
  if (!CivilFromSeconds(standard, &t)) return 1;
  RndDateTime summer;
  if (zone.hasDaylight && InDaylight(t) && CivilFromSeconds(standard + 3600, &summer) && InDaylight(summer)) t = summer;
  *local = t;
  return 0;
}

RndUtcReader RndSetUtcReader(RndUtcReader reader) {
  RndUtcReader previous = readUtc;
  readUtc = reader;
  return previous;
}

RndClockReader RndSetClockReader(RndClockReader reader) {
  RndClockReader previous = readClock;
  readClock = reader;
  return previous;
}

const RndZone& RndZoneSettings() { return zone; }

int32_t RndClockSeconds() {
  RndDateTime t;
  if (readClock(&t) != 0) return -1;
  if (t.year < 1970 || t.year > 2038) return -1;
  if (t.month < 1 || t.month > 12) return -1;  // no such date to count
  int64_t count = DaysSinceEpoch(t.year, t.month, t.day) * kSecondsPerDay + int64_t{t.hours} * 3600 +
                  int64_t{t.minutes} * 60 + t.seconds + zone.secondsWest;
  if (zone.hasDaylight && InDaylight(t)) count -= 3600;
  if (count <= 0 || count > kLastCount) return -1;
  return static_cast<int32_t>(count);
}

void RndZoneSetupFrom(const char* value) {
  RndLocalTimeSetupFrom(value);
  zone = kDefaultZone;
  if (value == nullptr) return;
  zone.fromTz = true;
  int32_t secondsWest;
  if (!IsAccepted(value) || !ParseSecondsWest(value + 3, &secondsWest)) return;
  zone = {secondsWest, HasDaylightName(value + 3), true};
}

void RndZoneSetup() { RndZoneSetupFrom(getenv("TZ")); }
