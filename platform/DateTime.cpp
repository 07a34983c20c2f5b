/*
 * Implements the day-count date and time routines, where a value is a double counting days from
 * 1899-12-30 and its fraction is the time of day. Decoding and arithmetic turn a value into a
 * signed count of milliseconds (ToMs/FromMs), then split that into a day number and a millisecond
 * of the day with floor division. Calendar dates go through DaysFromCivil and CivilFromDays, which
 * count days from 1970-01-01, shifted by UnixDateDelta. Formatting and parsing share the token
 * scanner helpers RunLength and StartsNoCase, and the rule that m right after an hour token means
 * minutes. Local time uses localtime_r, mktime and timegm: a wall-clock reading taken as UTC is
 * compared with the real instant.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

// Milliseconds in a day as an integer, for exact floor division; MSecsPerDay is the same number as
// a double.
constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Treats March as the first month, so the leap day ends the year and January and February count
  // in the year before. Eras are 400 years of 146097 days, and the last constant moves day zero to
  // 1970-01-01. Example 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Floor division for negative years, so yoe stays in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: (153*mp+2)/5 is the number of days before month index mp (0 =
  // March); for example, mp 10 (January) gives 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: it finds the era, year of era, day of year and month index, then moves
// January and February into the next civil year. Example z = 0: doe 135080, yoe 369, doy 306, mp
// 10, so day 1, month 1, year 1969 + 1 = 1970.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The three divisions take out the leap days of the 4-, 100- and 400-year cycles before dividing
  // by 365.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// A day-count value as a continuous count of milliseconds since 1899-12-30.
// Values below zero keep the time of day as a positive fraction, so the day
// and the time are taken apart before counting.
int64_t ToMs(TDateTime v) {
  const double day = std::trunc(v);
  // fabs is needed because the fraction of a negative value is negative after trunc, while its
  // magnitude is the time of day. Example -1.25: day -1, ms 21600000, result -64800000.
  int64_t ms = std::llround(std::fabs(v - day) * MSecsPerDay);
  return static_cast<int64_t>(day) * kMsPerDay + ms;
}

TDateTime FromMs(int64_t ms) {
  // Floor division: a negative remainder is made non-negative so the day is the one the moment
  // falls in. Example -64800000: day 0 and rest -64800000 become day -1 and rest 21600000, t is
  // 0.25, and the result is -1.25, the inverse of ToMs.
  int64_t day = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --day;
  }
  const double t = static_cast<double>(rest) / MSecsPerDay;
  return day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t;
}

// Indexed by month - 1 here and by DayOfWeek - 1 (Sunday first) in FormatDateTime.
const char* const kShortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonths[] = {"janeiro", "fevereiro", "março",    "abril",
                                   "maio",    "junho",     "julho",    "agosto",
                                   "setembro", "outubro",  "novembro", "dezembro"};
const char* const kShortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDays[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                 "quinta-feira", "sexta-feira",   "sábado"};

// ASCII-only lowercase; the bytes of UTF-8 letters such as ç pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Length of the run of the same letter starting at i, ignoring case, so "Mm" is one two-letter
// token; i must be a valid index.
size_t RunLength(std::string_view f, size_t i) {
  const char c = Lower(f[i]);
  size_t n = 1;
  while (i + n < f.size() && Lower(f[i + n]) == c) ++n;
  return n;
}

bool StartsNoCase(std::string_view s, size_t i, std::string_view what) {
  // i must not pass s.size(), because the subtraction is unsigned; at i == s.size() only an empty
  // what matches.
  if (s.size() - i < what.size()) return false;
  for (size_t k = 0; k < what.size(); ++k)
    if (Lower(s[i + k]) != Lower(what[k])) return false;
  return true;
}

void AppendNum(std::string& out, int value, int width) {
  char buf[16];
  // Zero-pads to width digits; width 1 means no padding, so 7 gives "7" and 12 gives "12".
  std::snprintf(buf, sizeof buf, "%0*d", width, value);
  out += buf;
}

// timegm reads the fields as UTC, so a local wall-clock reading passed here, minus its real
// instant, gives the zone offset; it may normalise the fields, which is why callers pass a copy.
int64_t TmToUnix(std::tm& tm) { return static_cast<int64_t>(timegm(&tm)); }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A bad month gives 0, which no day passes.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  // Years 1..9999 only; the day is checked against the month's length, so 29 February needs a leap
  // year.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInAMonth(year, month))
    return false;
  // Days from 1970-01-01 shifted to days from 1899-12-30. Example 2000-01-01: 10957 + 25569 =
  // 36526.
  out = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                          static_cast<unsigned>(day)) +
                            static_cast<int64_t>(UnixDateDelta));
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 ||
      msec > 999)
    return false;
  // Fraction of a day: 18:00:00.000 gives 64800000 / 86400000 = 0.75.
  out = ((hour * 3600000.0) + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime v;
  if (!TryEncodeDate(year, month, day, v))
    throw EConvertError("Data inválida: " + std::to_string(day) + "/" + std::to_string(month) +
                        "/" + std::to_string(year));
  return v;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime v;
  if (!TryEncodeTime(hour, min, sec, msec, v))
    throw EConvertError("Hora inválida: " + std::to_string(hour) + ":" + std::to_string(min) +
                        ":" + std::to_string(sec));
  return v;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  const TDateTime d = EncodeDate(year, month, day);
  const TDateTime t = EncodeTime(hour, min, sec, msec);
  // Before 1899-12-30 the time is subtracted, so its magnitude still counts forward from the start
  // of the day, as ToMs reads it: 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
  return d < 0 ? d - t : d + t;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec) {
  // Going through whole milliseconds rounds the time to the nearest one and floor-splits negative
  // values. Example 36526.75: days 36526, rest 64800000, so 2000-01-01 18:00:00.000.
  const int64_t ms = ToMs(value);
  int64_t days = ms / kMsPerDay;
  int64_t rest = ms % kMsPerDay;
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  CivilFromDays(days - static_cast<int64_t>(UnixDateDelta), year, month, day);
  hour = static_cast<int>(rest / 3600000);
  min = static_cast<int>(rest / 60000 % 60);
  sec = static_cast<int>(rest / 1000 % 60);
  msec = static_cast<int>(rest % 1000);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int h, n, s, z;
  DecodeDateTime(value, year, month, day, h, n, s, z);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  int y, m, d;
  DecodeDateTime(value, y, m, d, hour, min, sec, msec);
}

// Each accessor decodes the whole value and keeps one field.
int YearOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return y; }
int MonthOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return m; }
int DayOf(TDateTime v) { int y, m, d; DecodeDate(v, y, m, d); return d; }
int HourOf(TDateTime v) { int h, n, s, z; DecodeTime(v, h, n, s, z); return h; }
int MinuteOf(TDateTime v) { int h, n, s, z; DecodeTime(v, h, n, s, z); return n; }
int SecondOf(TDateTime v) { int h, n, s, z; DecodeTime(v, h, n, s, z); return s; }
int MilliSecondOf(TDateTime v) { int h, n, s, z; DecodeTime(v, h, n, s, z); return z; }

int DayOfWeek(TDateTime value) {
  int64_t days = ToMs(value) / kMsPerDay;
  // Floors the day number for negative values that are not whole days, as DecodeDateTime does.
  if (ToMs(value) < 0 && ToMs(value) % kMsPerDay != 0) --days;
  // 1899-12-30 was a Saturday (7).
  int64_t r = (days + 6) % 7;
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

TDateTime NowUTC() {
  const auto now = std::chrono::system_clock::now();
  // Milliseconds since 1970-01-01 UTC, moved by UnixDateDelta days to the 1899-12-30 origin.
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return FromMs(ms + static_cast<int64_t>(UnixDateDelta) * kMsPerDay);
}

// Built from the local broken-down time, so unlike NowUTC it is the wall clock.
TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  // A leap second (tm_sec 60) is clamped to 59 because EncodeTime would reject it; the
  // milliseconds come from the clock reading.
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ms % 1000));
}

TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

TDateTime DateOf(TDateTime v) { return std::trunc(v); }
// fabs gives the time of day for negative values too: -1.25 gives 0.25.
TDateTime TimeOf(TDateTime v) { return std::fabs(v - std::trunc(v)); }

// The time of day is dropped, giving the first day at 00:00.
TDateTime StartOfTheMonth(TDateTime v) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime v) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  // The last millisecond of the month's last day.
  return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

TDateTime StartOfTheDay(TDateTime v) { return DateOf(v); }

TDateTime EndOfTheDay(TDateTime v) {
  int y, m, d;
  DecodeDate(v, y, m, d);
  return EncodeDateTime(y, m, d, 23, 59, 59, 999);
}

bool SameDate(TDateTime a, TDateTime b) {
  int y1, m1, d1, y2, m2, d2;
  DecodeDate(a, y1, m1, d1);
  DecodeDate(b, y2, m2, d2);
  return y1 == y2 && m1 == m2 && d1 == d2;
}

TDateTime IncMonth(TDateTime v, int n) {
  int y, m, d, h, mi, s, z;
  DecodeDateTime(v, y, m, d, h, mi, s, z);
  // Counts months from year 0, so adding n carries into the year. Example: 2024-01-31 plus 1 gives
  // total 24289, so year 2024, month 2, and day 31 is clipped to 29. The result must still lie in
  // years 1..9999, or EncodeDateTime throws.
  int total = y * 12 + (m - 1) + n;
  y = total / 12;
  m = total % 12 + 1;
  if (d > DaysInAMonth(y, m)) d = DaysInAMonth(y, m);
  return EncodeDateTime(y, m, d, h, mi, s, z);
}

TDateTime IncYear(TDateTime v, int n) { return IncMonth(v, n * 12); }
// Works on whole milliseconds, so a step across day 0 or through negative values stays continuous.
TDateTime IncMilliSecond(TDateTime v, int64_t n) { return FromMs(ToMs(v) + n); }
TDateTime IncSecond(TDateTime v, int64_t n) { return IncMilliSecond(v, n * 1000); }
TDateTime IncMinute(TDateTime v, int64_t n) { return IncMilliSecond(v, n * 60000); }
TDateTime IncHour(TDateTime v, int64_t n) { return IncMilliSecond(v, n * 3600000); }
// Widened before multiplying, so a large day count does not overflow int.
TDateTime IncDay(TDateTime v, int n) { return IncMilliSecond(v, static_cast<int64_t>(n) * kMsPerDay); }
TDateTime IncWeek(TDateTime v, int n) { return IncDay(v, n * 7); }

int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
  // Absolute difference; the coarser routines below truncate it, so 1 day and 23 hours gives
  // DaysBetween 1.
  const int64_t d = ToMs(a) - ToMs(b);
  return d < 0 ? -d : d;
}
int64_t SecondsBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 1000; }
int64_t MinutesBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 60000; }
int64_t HoursBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / 3600000; }
int64_t DaysBetween(TDateTime a, TDateTime b) { return MilliSecondsBetween(a, b) / kMsPerDay; }

int MonthsBetween(TDateTime a, TDateTime b) {
  // Orders the pair so a is the later one; the result is never negative.
  if (ToMs(a) < ToMs(b)) std::swap(a, b);
  int n = 0;
  int y1, m1, d1, y2, m2, d2;
  DecodeDate(a, y1, m1, d1);
  DecodeDate(b, y2, m2, d2);
  n = (y1 - y2) * 12 + (m1 - m2);
  // The calendar difference is one too many when b's day or time of day has not yet been reached
  // in a's month. Example: b is 2023-01-31 10:00 and a is 2023-02-28 09:00, so n = 1; IncMonth
  // gives 2023-02-28 10:00, which is later than a, so the result is 0.
  if (n > 0 && ToMs(IncMonth(b, n)) > ToMs(a)) --n;
  return n;
}

int64_t DateTimeToUnix(TDateTime utc) {
  int64_t ms = ToMs(utc) - static_cast<int64_t>(UnixDateDelta) * kMsPerDay;
  int64_t s = ms / 1000;
  // Floors to the second: ms -500 gives s 0, which becomes -1.
  if (ms % 1000 < 0) --s;
  return s;
}

TDateTime UnixToDateTime(int64_t seconds) {
  return FromMs(seconds * 1000 + static_cast<int64_t>(UnixDateDelta) * kMsPerDay);
}

int LocalUtcOffsetMinutes(TDateTime local) {
  int y, m, d, h, n, s, z;
  DecodeDateTime(local, y, m, d, h, n, s, z);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = n;
  tm.tm_sec = s;
  // -1 lets mktime decide whether daylight saving applies at that wall-clock time.
  tm.tm_isdst = -1;
  // The copy keeps the fields as given, since mktime normalises tm.
  std::tm copy = tm;
  const std::time_t t = mktime(&tm);  // local wall clock -> instant
  // If mktime fails the offset is 0, so LocalToUTC returns the value unchanged.
  if (t == static_cast<std::time_t>(-1)) return 0;
  // The wall clock read as UTC, minus the instant. For a zone three hours behind UTC, 12:00 local
  // is 15:00 UTC, giving -3 hours, -180.
  return static_cast<int>((TmToUnix(copy) - static_cast<int64_t>(t)) / 60);
}

TDateTime LocalToUTC(TDateTime local) {
  // Subtracts the offset: with -180, 12:00 becomes 15:00.
  return IncMinute(local, -LocalUtcOffsetMinutes(local));
}

TDateTime UTCToLocal(TDateTime utc) {
  std::time_t t = static_cast<std::time_t>(DateTimeToUnix(utc));
  std::tm tm{};
  localtime_r(&t, &tm);
  std::tm copy = tm;
  // Offset in seconds at that instant, found as in LocalUtcOffsetMinutes; the milliseconds of utc
  // survive because only the offset is added to it.
  const int64_t offsetSecs = TmToUnix(copy) - static_cast<int64_t>(t);
  return IncSecond(utc, offsetSecs);
}

std::string FormatDateTime(std::string_view f, TDateTime value) {
  int y, mo, d, h, mi, s, z;
  DecodeDateTime(value, y, mo, d, h, mi, s, z);
  // Scanned before any output because hour tokens come before the marker in formats such as "hh:nn
  // am/pm" and must already use the 12-hour clock.
  const bool ampm = [&] {
    for (size_t i = 0; i < f.size(); ++i)
      if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "ampm") || StartsNoCase(f, i, "a/p"))
        return true;
    return false;
  }();
  // 12-hour clock: 0 and 12 give 12, and 13 gives 1.
  int h12 = h % 12;
  if (h12 == 0) h12 = 12;
  std::string out;
  // Set by an hour token and cleared by the other date and time tokens, but not by literals or
  // separators, so in "hh:mm" the mm is minutes.
  bool lastWasHour = false;
  size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    const char lc = Lower(c);
    if (c == '"' || c == '\'') {
      // An unclosed quote copies to the end; i then passes f.size() and the loop ends.
      size_t j = f.find(c, i + 1);
      if (j == std::string_view::npos) j = f.size();
      out.append(f.substr(i + 1, j - i - 1));
      i = j + 1;
      continue;
    }
    if (StartsNoCase(f, i, "am/pm")) {
      // The case of the first letter picks AM/PM or am/pm.
      if (f[i] == 'A')
        out += h < 12 ? "AM" : "PM";
      else
        out += h < 12 ? "am" : "pm";
      i += 5;
      continue;
    }
    if (StartsNoCase(f, i, "ampm")) {
      out += h < 12 ? "AM" : "PM";
      i += 4;
      continue;
    }
    if (StartsNoCase(f, i, "a/p")) {
      out += h < 12 ? (f[i] == 'A' ? "A" : "a") : (f[i] == 'A' ? "P" : "p");
      i += 3;
      continue;
    }
    // Characters consumed; each case sets it to the token length it used, and letters beyond that
    // start a new token on the next pass.
    size_t n = 1;
    switch (lc) {
      case 'y':
        n = RunLength(f, i);
        // One or two letters give the last two digits of the year; three or more give four digits.
        if (n <= 2)
          AppendNum(out, y % 100, 2);
        else
          AppendNum(out, y, 4);
        lastWasHour = false;
        break;
      case 'm':
        n = RunLength(f, i);
        // Minutes only for m or mm right after an hour token; mmm and longer are always month
        // names.
        if (lastWasHour && n <= 2) {
          AppendNum(out, mi, n == 1 ? 1 : 2);
        } else if (n == 1 || n == 2) {
          AppendNum(out, mo, static_cast<int>(n));
        } else if (n == 3) {
          out += kShortMonths[mo - 1];
        } else {
          // Runs longer than four take four letters, and the rest is read again as a new token.
          n = 4;
          out += kLongMonths[mo - 1];
        }
        lastWasHour = false;
        break;
      case 'd':
        n = RunLength(f, i);
        if (n <= 2) {
          AppendNum(out, d, static_cast<int>(n));
        } else if (n == 3) {
          out += kShortDays[DayOfWeek(value) - 1];
        } else if (n == 4) {
          out += kLongDays[DayOfWeek(value) - 1];
        } else if (n == 5) {
          // ddddd is the short date and dddddd the long date, each made by a recursive call; the
          // long date quotes "de" so its letters are not read as tokens.
          out += FormatDateTime("dd/mm/yyyy", value);
        } else {
          n = 6;
          out += FormatDateTime("dddd, d \"de\" mmmm \"de\" yyyy", value);
        }
        lastWasHour = false;
        break;
      case 'h':
        // At most two letters, so hhh is hh followed by h.
        n = std::min<size_t>(RunLength(f, i), 2);
        AppendNum(out, ampm ? h12 : h, static_cast<int>(n));
        lastWasHour = true;
        break;
      case 'n':
        n = std::min<size_t>(RunLength(f, i), 2);
        AppendNum(out, mi, static_cast<int>(n));
        lastWasHour = false;
        break;
      case 's':
        n = std::min<size_t>(RunLength(f, i), 2);
        AppendNum(out, s, static_cast<int>(n));
        lastWasHour = false;
        break;
      case 'z':
        n = RunLength(f, i);
        // zzz pads to three digits; z takes one letter and writes the millisecond unpadded.
        if (n >= 3) {
          n = 3;
          AppendNum(out, z, 3);
        } else {
          n = 1;
          AppendNum(out, z, 1);
        }
        lastWasHour = false;
        break;
      case 't':
        n = RunLength(f, i);
        // t is hh:nn, and tt or longer is hh:nn:ss; the whole run is consumed.
        out += FormatDateTime(n >= 2 ? "hh:nn:ss" : "hh:nn", value);
        break;
      case 'c':
        // c writes the date, plus the time when it is not midnight, through DateTimeToStr.
        out += DateTimeToStr(value);
        break;
      default:
        // Any other character, including an a not followed by /p or m/pm, is copied.
        out += c;
        break;
    }
    i += n;
  }
  return out;
}

std::string DateToStr(TDateTime v) { return FormatDateTime("dd/mm/yyyy", v); }
std::string TimeToStr(TDateTime v) { return FormatDateTime("hh:nn:ss", v); }

std::string DateTimeToStr(TDateTime v) {
  // Whole days print without a time: 36526.0 gives 01/01/2000, and 36526.5 gives 01/01/2000
  // 12:00:00.
  if (ToMs(v) % kMsPerDay == 0) return DateToStr(v);
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", v);
}

// Walks the format with i and the text with p together; every token must consume its own text, and
// only the leading and trailing spaces are skipped.
bool TryStrToDateTimeFmt(std::string_view text, std::string_view f, TDateTime& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Defaults for fields the format lacks. The date is used only if a date token was read;
  // otherwise the result is the time alone.
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0, z = 0;
  bool hasDate = false, lastWasHour = false, pm = false, hasAmPm = false;
  size_t p = 0, i = 0;
  // Takes up to maxDigits digits, fewer if a non-digit comes first; with no digit it fails and
  // leaves value unchanged.
  auto readNum = [&](size_t maxDigits, int& value) {
    size_t k = 0;
    int v = 0;
    while (k < maxDigits && p < text.size() && text[p] >= '0' && text[p] <= '9') {
      v = v * 10 + (text[p] - '0');
      ++p;
      ++k;
    }
    if (k == 0) return false;
    value = v;
    return true;
  };
  while (i < f.size()) {
    const char c = f[i];
    const char lc = Lower(c);
    if (c == '"' || c == '\'') {
      size_t j = f.find(c, i + 1);
      if (j == std::string_view::npos) j = f.size();
      const auto lit = f.substr(i + 1, j - i - 1);
      // Quoted literals must match exactly, case included.
      if (text.substr(p, lit.size()) != lit) return false;
      p += lit.size();
      i = j + 1;
      continue;
    }
    if (StartsNoCase(f, i, "am/pm") || StartsNoCase(f, i, "ampm")) {
      // am or pm in any case; the format's am/pm and ampm both read two letters of text.
      if (StartsNoCase(text, p, "am")) {
        pm = false;
      } else if (StartsNoCase(text, p, "pm")) {
        pm = true;
      } else {
        return false;
      }
      hasAmPm = true;
      p += 2;
      i += StartsNoCase(f, i, "ampm") ? 4 : 5;
      continue;
    }
    size_t n = 1;
    switch (lc) {
      case 'y': {
        n = RunLength(f, i);
        const size_t pStart = p;
        if (!readNum(n <= 2 ? 2 : 4, y)) return false;
        // Decided by the digits read, not the token length, so yyyy with "24" also gives 2024.
        if (p - pStart <= 2) {
          // Two-digit years: 00-49 are 2000-2049, 50-99 are 1950-1999.
          y += y < 50 ? 2000 : 1900;
        }
        hasDate = true;
        lastWasHour = false;
        break;
      }
      case 'm':
        n = RunLength(f, i);
        // Month names are not parsed.
        if (n > 2) return false;
        if (!readNum(2, lastWasHour ? mi : mo)) return false;
        if (!lastWasHour) hasDate = true;
        lastWasHour = false;
        break;
      case 'd':
        n = RunLength(f, i);
        if (n > 2) return false;
        if (!readNum(2, d)) return false;
        hasDate = true;
        lastWasHour = false;
        break;
      case 'h':
        n = RunLength(f, i);
        if (!readNum(2, h)) return false;
        lastWasHour = true;
        break;
      case 'n':
        n = RunLength(f, i);
        if (!readNum(2, mi)) return false;
        lastWasHour = false;
        break;
      case 's':
        n = RunLength(f, i);
        if (!readNum(2, s)) return false;
        lastWasHour = false;
        break;
      case 'z': {
        n = RunLength(f, i);
        const size_t pStart = p;
        if (!readNum(3, z)) return false;
        // "5" after a decimal point means 500 ms when the token is zzz.
        if (n >= 3)
          for (size_t k = p - pStart; k < 3; ++k) z *= 10;
        lastWasHour = false;
        break;
      }
      default:
        // Any other format character must appear as is in the text.
        if (p >= text.size() || text[p] != c) return false;
        ++p;
        break;
    }
    i += n;
  }
  // Trailing text rejects the whole string.
  if (p != text.size()) return false;
  if (hasAmPm) {
    if (h < 1 || h > 12) return false;
    // 12am is 0, 12pm is 12, and 1pm is 13.
    h = h % 12 + (pm ? 12 : 0);
  }
  TDateTime date = 0, time = 0;
  if (hasDate) {
    if (!TryEncodeDate(y, mo, d, date)) return false;
  }
  // Hours, minutes and seconds are range-checked here, so hour 24 fails.
  if (!TryEncodeTime(h, mi, s, z, time)) return false;
  out = date < 0 ? date - time : date + time;
  return true;
}

TDateTime StrToDateTimeFmt(std::string_view text, std::string_view format) {
  TDateTime v;
  if (!TryStrToDateTimeFmt(text, format, v))
    throw EConvertError("'" + std::string(text) + "' não é uma data válida (formato " +
                        std::string(format) + ")");
  return v;
}

bool TryStrToDate(std::string_view text, TDateTime& out) {
  return TryStrToDateTimeFmt(text, "dd/mm/yyyy", out);
}

TDateTime StrToDate(std::string_view text) {
  TDateTime v;
  if (!TryStrToDate(text, v))
    throw EConvertError("'" + std::string(text) + "' não é uma data válida");
  return v;
}

bool TryStrToDateTime(std::string_view text, TDateTime& out) {
  // out is written only by a successful attempt, and each attempt must consume the whole text, so
  // at most one of these formats matches.
  return TryStrToDateTimeFmt(text, "dd/mm/yyyy hh:nn:ss", out) ||
         TryStrToDateTimeFmt(text, "dd/mm/yyyy hh:nn", out) ||
         TryStrToDateTimeFmt(text, "dd/mm/yyyy", out);
}

TDateTime StrToDateTime(std::string_view text) {
  TDateTime v;
  if (!TryStrToDateTime(text, v))
    throw EConvertError("'" + std::string(text) + "' não é uma data e hora válida");
  return v;
}

std::string UtcOffsetText(int minutes) {
  const char sign = minutes < 0 ? '-' : '+';
  const int a = minutes < 0 ? -minutes : minutes;
  char buf[16];
  // Example 330 gives +05:30; the hours are not capped at 23.
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, a / 60, a % 60);
  return buf;
}

bool TryParseUtcOffset(std::string_view t, int& minutes) {
  if (t == "Z" || t == "z") {
    minutes = 0;
    return true;
  }
  if (t.size() < 3 || (t[0] != '+' && t[0] != '-')) return false;
  auto dig = [&](size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };
  if (!dig(1) || !dig(2)) return false;
  int hh = (t[1] - '0') * 10 + (t[2] - '0');
  int mm = 0;
  // Accepts ±hh:mm, ±hhmm and ±hh; "-0330" gives -(3*60+30) = -210.
  if (t.size() == 6 && t[3] == ':' && dig(4) && dig(5)) {
    mm = (t[4] - '0') * 10 + (t[5] - '0');
  } else if (t.size() == 5 && dig(3) && dig(4)) {
    mm = (t[3] - '0') * 10 + (t[4] - '0');
  } else if (t.size() != 3) {
    return false;
  }
  if (hh > 23 || mm > 59) return false;
  minutes = (hh * 60 + mm) * (t[0] == '-' ? -1 : 1);
  return true;
}

// Trims the text, parses the date from the first ten characters, then reads either a zone alone,
// or a separator, a time and an optional zone.
bool TryISO8601ToDate(std::string_view text, TDateTime& out, int* offsetMinutes, bool* hasOffset) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.size() < 10) return false;
  TDateTime date;
  // text[4] == '-' requires four year digits; yyyy alone would accept fewer, and two would be
  // moved into 1950..2049.
  if (!TryStrToDateTimeFmt(text.substr(0, 10), "yyyy-mm-dd", date) || text[4] != '-') return false;
  std::string_view rest = text.substr(10);
  int offset = 0;
  bool withOffset = false;
  TDateTime time = 0;
  // The zone designator, after the time or right after the date (an
  // xsd:date such as "2016-08-12Z" or "2016-08-12-03:00").
  auto splitZone = [&](std::string_view& part) {
    // Searching for a sign works in the time part, which has no '+' or '-'. With no zone, part
    // stays whole and withOffset stays false.
    const size_t zpos = part.find_first_of("Zz+-");
    if (zpos == std::string_view::npos) return true;
    const std::string_view zone = part.substr(zpos);
    part = part.substr(0, zpos);
    withOffset = true;
    return TryParseUtcOffset(zone, offset);
  };
  // Text right after the date can only be a zone, and it must take all of that text.
  if (!rest.empty() && rest[0] != 'T' && rest[0] != 't' && rest[0] != ' ') {
    if (!splitZone(rest) || !rest.empty()) return false;
  } else if (!rest.empty()) {
    rest.remove_prefix(1);
    if (!splitZone(rest)) return false;
    // hh:nn[:ss[.fff...]]
    std::string_view frac;
    // Either '.' or ',' starts the fraction, which must be at least one digit and only digits.
    if (size_t dot = rest.find_first_of(".,"); dot != std::string_view::npos) {
      frac = rest.substr(dot + 1);
      rest = rest.substr(0, dot);
      if (frac.empty()) return false;
      for (char c : frac)
        if (c < '0' || c > '9') return false;
    }
    // Five characters are hh:nn and eight are hh:nn:ss; any other length is refused.
    const char* fmt = rest.size() == 5 ? "hh:nn" : "hh:nn:ss";
    if (rest.size() != 5 && rest.size() != 8) return false;
    // Hour 24 is accepted only as 24:00:00 with an absent or all-zero fraction.
    if (rest == "24:00:00" && frac.find_first_not_of('0') == std::string_view::npos) {
      // The end of the day, which xsd:dateTime writes so: the first moment
      // of the next one.
      date += 1;
      frac = {};
    } else if (!TryStrToDateTimeFmt(rest, fmt, time)) {
      return false;
    }
    if (!frac.empty()) {
      int ms = 0;
      // Takes the first three fraction digits, padding with zeros: ".5" gives 500 ms, and ".1239"
      // gives 123 ms because later digits are dropped.
      for (size_t k = 0; k < 3; ++k) ms = ms * 10 + (k < frac.size() ? frac[k] - '0' : 0);
      time += ms / MSecsPerDay;
    }
  }
  // Before 1899-12-30 the day count is negative and the time of day still
  // counts forward from it, as in EncodeDateTime.
  out = date < 0 ? date - time : date + time;
  // Null pointers skip the outputs.
  if (offsetMinutes) *offsetMinutes = offset;
  if (hasOffset) *hasOffset = withOffset;
  return true;
}

TDateTime ISO8601ToDate(std::string_view text, int* offsetMinutes, bool* hasOffset) {
  TDateTime v;
  if (!TryISO8601ToDate(text, v, offsetMinutes, hasOffset))
    throw EConvertError("'" + std::string(text) + "' não é uma data ISO 8601 válida");
  return v;
}

TDateTime ISO8601ToUTC(std::string_view text) {
  int offset = 0;
  bool has = false;
  const TDateTime v = ISO8601ToDate(text, &offset, &has);
  // With an offset, subtracting it gives UTC: "T12:00-03:00" has offset -180, so the result is
  // 15:00.
  return has ? IncMinute(v, -offset) : LocalToUTC(v);
}

std::string DateToISO8601(TDateTime value, std::string_view utcOffset) {
  // Milliseconds are not written; utcOffset is appended as given.
  return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", value) + std::string(utcOffset);
}

}  // namespace platform
