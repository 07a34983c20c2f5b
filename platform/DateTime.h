#pragma once
// Day-count date and time: days since 1899-12-30, the fraction being the time
// of day; 0 means "no date". Routines keep the names the algorithms use
// (EncodeDate, IncMinute, FormatDateTime ...). All values are local wall-clock
// times unless a routine says otherwise.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace platform {

using TDateTime = double;

inline constexpr double HoursPerDay = 24.0;
inline constexpr double MinsPerDay = 24.0 * 60.0;
inline constexpr double SecsPerDay = 24.0 * 60.0 * 60.0;
inline constexpr double MSecsPerDay = SecsPerDay * 1000.0;
// Day number of 1970-01-01.
inline constexpr double UnixDateDelta = 25569.0;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Encoding; the Encode* forms throw EConvertError on an invalid date/time.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec = 0);

// Decoding (the time is rounded to the nearest millisecond).
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);
int MilliSecondOf(TDateTime value);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// Clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
TDateTime NowUTC();

TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
TDateTime StartOfTheMonth(TDateTime value);
TDateTime EndOfTheMonth(TDateTime value);  // last day, 23:59:59.999
TDateTime StartOfTheDay(TDateTime value);
TDateTime EndOfTheDay(TDateTime value);    // 23:59:59.999
bool SameDate(TDateTime a, TDateTime b);

// Arithmetic.
TDateTime IncYear(TDateTime value, int n = 1);
TDateTime IncMonth(TDateTime value, int n = 1);  // day clipped to the month's length
TDateTime IncWeek(TDateTime value, int n = 1);
TDateTime IncDay(TDateTime value, int n = 1);
TDateTime IncHour(TDateTime value, int64_t n = 1);
TDateTime IncMinute(TDateTime value, int64_t n = 1);
TDateTime IncSecond(TDateTime value, int64_t n = 1);
TDateTime IncMilliSecond(TDateTime value, int64_t n = 1);

// Whole units between two moments (always >= 0, order does not matter).
int64_t DaysBetween(TDateTime a, TDateTime b);
int64_t HoursBetween(TDateTime a, TDateTime b);
int64_t MinutesBetween(TDateTime a, TDateTime b);
int64_t SecondsBetween(TDateTime a, TDateTime b);
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
int MonthsBetween(TDateTime a, TDateTime b);  // whole calendar months

// Unix seconds (UTC) <-> TDateTime of the same instant in UTC.
int64_t DateTimeToUnix(TDateTime utc);
TDateTime UnixToDateTime(int64_t seconds);
TDateTime LocalToUTC(TDateTime local);
TDateTime UTCToLocal(TDateTime utc);
// The local zone's offset from UTC at that local moment, in minutes (-180 for Brasília).
int LocalUtcOffsetMinutes(TDateTime local);

// Formatting with the format tokens: d dd ddd dddd m mm mmm mmmm yy yyyy h hh
// n nn s ss z zzz am/pm ampm, "quoted" or 'quoted' literal text; any other
// character is copied. "m"/"mm" right after an hour token means minutes.
// Tokens are read without regard to letter case. Month and day names are
// Portuguese. Example: FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", v).
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string DateToStr(TDateTime value);      // dd/mm/yyyy
std::string TimeToStr(TDateTime value);      // hh:nn:ss
std::string DateTimeToStr(TDateTime value);  // dd/mm/yyyy hh:nn:ss (no time part when it is 0)

// Parsing with the same tokens (numeric tokens only: d m y h n s z plus
// literals). Each numeric token takes as many digits as it has letters at most
// (yyyy up to 4, zzz up to 3, one-letter tokens up to 2). Leading and trailing
// spaces are ignored; anything else must match. Throws EConvertError.
TDateTime StrToDateTimeFmt(std::string_view text, std::string_view format);
bool TryStrToDateTimeFmt(std::string_view text, std::string_view format, TDateTime& out);
// dd/mm/yyyy; dd/mm/yyyy [hh:nn[:ss]].
TDateTime StrToDate(std::string_view text);
bool TryStrToDate(std::string_view text, TDateTime& out);
TDateTime StrToDateTime(std::string_view text);
bool TryStrToDateTime(std::string_view text, TDateTime& out);

// UTC offsets written as "-03:00" / "+05:30" / "Z". Minutes east of UTC.
std::string UtcOffsetText(int minutes);              // -180 -> "-03:00"
bool TryParseUtcOffset(std::string_view text, int& minutes);

// ISO 8601: "yyyy-mm-dd", "yyyy-mm-ddThh:nn[:ss[.f...]]" (a space is also
// accepted in place of T; fractional seconds of any length, read to the
// millisecond), either with an optional zone "Z", "+hh:mm", "+hhmm" or
// "+hh" after it: every lexical form of xsd:date and xsd:dateTime with a
// four-digit year ("2016-08-12Z", "2016-08-12-03:00"; "T24:00:00" is the
// first moment of the next day). The value is the wall-clock time as
// written; the offset, when present, is returned in *offsetMinutes and
// *hasOffset.
bool TryISO8601ToDate(std::string_view text, TDateTime& out, int* offsetMinutes = nullptr,
                      bool* hasOffset = nullptr);
TDateTime ISO8601ToDate(std::string_view text, int* offsetMinutes = nullptr,
                        bool* hasOffset = nullptr);
// The same moment in UTC (a text without offset is taken as local time).
TDateTime ISO8601ToUTC(std::string_view text);
// "yyyy-mm-ddThh:nn:ss" followed by the offset text when one is given
// (e.g. DateToISO8601(v, "-03:00")).
std::string DateToISO8601(TDateTime value, std::string_view utcOffset = {});

}  // namespace platform
