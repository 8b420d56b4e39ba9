// POSIX time zones: TZ read by its own grammar, and the local time of a
// UTC second under the zone's two changes a year, on the Gregorian
// calendar throughout.
#include "zone_rules.h"

#include <climits>
#include <cstring>

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Without changes given, a daylight zone changes as the United States do
// from 2007 on, as the C libraries take it: the second Sunday of March and
// the first of November, at 02:00.
constexpr RndZoneChange kDefaultStart = {'M', 0, 3, 2, 2 * 3600};
constexpr RndZoneChange kDefaultEnd = {'M', 0, 11, 1, 2 * 3600};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Digits at *text, at most maxDigits of them and at least one, into
// *value; false past max.
bool Number(const char** text, int maxDigits, int max, int* value) {
  const char* start = *text;
  *value = 0;
  while (IsDigit(**text) && *text - start < maxDigits) *value = *value * 10 + (*(*text)++ - '0');
  return *text > start && *value <= max;
}

// A zone's name: three letters or more, or <...> of letters, digits, '+'
// and '-', three or more of them.
bool Name(const char** text) {
  const char* p = *text;
  if (*p == '<') {
    const char* start = ++p;
    while (IsLetter(*p) || IsDigit(*p) || *p == '+' || *p == '-') ++p;
    if (*p != '>' || p - start < 3) return false;
    *text = p + 1;
    return true;
  }
  while (IsLetter(*p)) ++p;
  if (p - *text < 3) return false;
  *text = p;
  return true;
}

// [+-]hh[:mm[:ss]], hh at most maxHours, in seconds.
bool Offset(const char** text, int maxHours, int32_t* seconds) {
  bool negative = **text == '-';
  if (**text == '+' || **text == '-') ++*text;
  int parts[3] = {0, 0, 0};  // hours, minutes, seconds
  if (!Number(text, 3, maxHours, &parts[0])) return false;
  for (int i = 1; i < 3 && **text == ':'; ++i) {
    ++*text;
    if (!Number(text, 2, 59, &parts[i])) return false;
  }
  int32_t total = parts[0] * 3600 + parts[1] * 60 + parts[2];
  *seconds = negative ? -total : total;
  return true;
}

// Jn, n or Mm.w.d, then an optional /time.
bool Change(const char** text, RndZoneChange* change) {
  *change = RndZoneChange{'D', 0, 0, 0, 2 * 3600};
  if (**text == 'J') {
    ++*text;
    change->form = 'J';
    if (!Number(text, 3, 365, &change->day) || change->day < 1) return false;
  } else if (**text == 'M') {
    ++*text;
    change->form = 'M';
    if (!Number(text, 2, 12, &change->month) || change->month < 1 || *(*text)++ != '.') return false;
    if (!Number(text, 1, 5, &change->week) || change->week < 1 || *(*text)++ != '.') return false;
    if (!Number(text, 1, 6, &change->day)) return false;
  } else if (!Number(text, 3, 365, &change->day)) {
    return false;
  }
  if (**text != '/') return true;
  ++*text;
  return Offset(text, 167, &change->time);
}

bool IsLeap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days from 1970-01-01 to year-month-day of the Gregorian calendar, by
// counting in eras of 400 years from a year that starts in March.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The year, month (1-12) and day of days since 1970-01-01; the inverse of
// DaysFromCivil.
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t shifted = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  *month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  *year = yearOfEra + era * 400 + (*month <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The weekday of days since 1970-01-01, a Thursday; 0 Sunday.
int Weekday(int64_t days) { return static_cast<int>(((days + 4) % 7 + 7) % 7); }

// The local seconds since 1970 at which change falls in year.
int64_t ChangeInYear(const RndZoneChange& change, int64_t year) {
  int64_t days = DaysFromCivil(year, 1, 1);
  if (change.form == 'J') {
    days += change.day - 1 + (IsLeap(year) && change.day >= 60 ? 1 : 0);
  } else if (change.form == 'D') {
    days += change.day;
  } else {
    static const int kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int64_t first = DaysFromCivil(year, change.month, 1);
    int length = kDaysIn[change.month - 1] + (change.month == 2 && IsLeap(year) ? 1 : 0);
    int day = 1 + (change.day - Weekday(first) + 7) % 7 + 7 * (change.week - 1);
    while (day > length) day -= 7;
    days = first + day - 1;
  }
  return days * kSecondsPerDay + change.time;
}

}  // namespace

bool RndReadZoneRules(const char* value, RndZoneRules* rules) {
  if (value == nullptr) return false;
  if (std::strcmp(value, "UTC") == 0 || std::strcmp(value, "GMT") == 0) {
    *rules = RndZoneRules{0, false, 0, kDefaultStart, kDefaultEnd};
    return true;
  }
  const char* p = value;
  int32_t west;
  if (!Name(&p) || !Offset(&p, 24, &west)) return false;
  RndZoneRules read{west, false, west - 3600, kDefaultStart, kDefaultEnd};
  if (*p != '\0') {
    if (!Name(&p)) return false;
    read.daylight = true;
    if (*p != '\0' && *p != ',' && !Offset(&p, 24, &read.daylightWest)) return false;
    if (*p == ',') {
      ++p;
      if (!Change(&p, &read.start) || *p++ != ',' || !Change(&p, &read.end)) return false;
    }
    if (*p != '\0') return false;
  }
  *rules = read;
  return true;
}

bool RndLocalByRules(const RndZoneRules& rules, int64_t utc, tm* local) {
  bool inDaylight = false;
  if (rules.daylight) {
    int64_t year;
    int month, day;
    CivilFromDays(FloorDiv(utc - rules.standardWest, kSecondsPerDay), &year, &month, &day);
    int64_t start = ChangeInYear(rules.start, year) + rules.standardWest;
    int64_t end = ChangeInYear(rules.end, year) + rules.daylightWest;
    // Southern zones' daylight time runs over the new year.
    inDaylight = start < end ? utc >= start && utc < end : !(utc >= end && utc < start);
  }
  int64_t seconds = utc - (inDaylight ? rules.daylightWest : rules.standardWest);
  int64_t days = FloorDiv(seconds, kSecondsPerDay), rest = seconds - days * kSecondsPerDay;
  int64_t year;
  int month, day;
  CivilFromDays(days, &year, &month, &day);
  if (year - 1900 < INT_MIN || year - 1900 > INT_MAX) return false;
  *local = tm{};
  local->tm_year = static_cast<int>(year - 1900);
  local->tm_mon = month - 1;
  local->tm_mday = day;
  local->tm_hour = static_cast<int>(rest / 3600);
  local->tm_min = static_cast<int>(rest / 60 % 60);
  local->tm_sec = static_cast<int>(rest % 60);
  local->tm_wday = Weekday(days);
  local->tm_yday = static_cast<int>(days - DaysFromCivil(year, 1, 1));
  local->tm_isdst = inDaylight ? 1 : 0;
  return true;
}
