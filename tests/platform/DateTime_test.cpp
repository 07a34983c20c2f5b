/*
 * Checks the date-time library, which stores a moment as a fractional count of days from
 * 1899-12-30. Most tests build values with EncodeDate or EncodeDateTime and read them back through
 * decoding, formatting, parsing and ISO 8601, so each conversion is checked against the others.
 * Where floating sums may differ in their last bits, ExpectSameMoment compares the two values by
 * their MilliSecondsBetween being zero. Exact equality is kept elsewhere. The clock test reads the
 * real system time.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Two day-count values that stand for the same millisecond.
void ExpectSameMoment(TDateTime a, TDateTime b) { EXPECT_EQ(MilliSecondsBetween(a, b), 0); }

}  // namespace

// Day counts are whole days from 1899-12-30 and are negative before it: 1970-01-01 is 25569, the
// number the Unix conversions below rest on.
TEST(DateTime, EncodesDayCountsOfKnownDates) {
  struct Case { int y, m, d; double days; } cases[] = {
      {1899, 12, 30, 0}, {1900, 1, 1, 2}, {1970, 1, 1, 25569},
      {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1899, 12, 29, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.days, y, m, d);
    // Packing the date as yyyymmdd, so 2024-02-29 becomes 20240229, checks the three decoded
    // fields in one comparison with a readable failure.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
  EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
}

TEST(DateTime, RefusesInvalidDatesAndTimes) {
  TDateTime v;
  // 2023 is not a leap year, so 29 February is refused; below, 2000 is accepted and 1900 refused,
  // which is the century rule at work.
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, v));
  EXPECT_FALSE(TryEncodeDate(2024, 4, 31, v));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, v));
  EXPECT_THROW(EncodeDate(2024, 0, 1), EConvertError);
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, v));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, v));
}

TEST(DateTime, DecodeRoundsToTheMillisecond) {
  const TDateTime v = EncodeDateTime(2024, 12, 31, 23, 59, 59, 999);
  int y, mo, d, h, mi, s, z;
  DecodeDateTime(v, y, mo, d, h, mi, s, z);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, z}),
            std::vector<int>({2024, 12, 31, 23, 59, 59, 999}));
  // A time a hair below midnight rounds to the next day, never to 24:00.
  DecodeDateTime(EncodeDate(2024, 12, 31) + 0.99999999999, y, mo, d, h, mi, s, z);
  // The gap to midnight is 1e-11 day, under a thousandth of a millisecond, so rounding carries
  // through the day, month and year.
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, z}), std::vector<int>({2025, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);  // a Tuesday
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);  // a Sunday
}

TEST(DateTime, FormatsWithTheTokensInUse) {
  const TDateTime v = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  struct Case { const char* format; const char* expected; } cases[] = {
      {"dd/mm/yyyy", "05/03/2024"},
      {"DD/MM/YYYY", "05/03/2024"},
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
      {"dd.mm.yyyy hh:nn:ss", "05.03.2024 07:08:09"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2024-03-05T07:08:09"},
      {"hh:nn", "07:08"},
      {"hh:mm", "07:08"},
      {"hhnnsszzz", "070809045"},
      {"yyyymmddhhnnss", "20240305070809"},
      {"yyyymm", "202403"},
      {"d/m/yy", "5/3/24"},
      {"MM-DD-YYYY", "03-05-2024"},
      {"dd 'de' mmmm", "05 de março"},
      {"h:nn am/pm", "7:08 am"},
  };
  // DD, MM and YYYY act as their lower-case forms; mm after hh means minutes; zzz pads to three
  // digits (045); d and m write no leading zero; mmmm gives the Portuguese month name.
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, v), c.expected) << c.format;
  // am/pm switches hh to a 12-hour clock: 15:30 becomes 03:30 pm.
  EXPECT_EQ(FormatDateTime("hh:nn am/pm", EncodeTime(15, 30, 0)), "03:30 pm");
  EXPECT_EQ(DateTimeToStr(v), "05/03/2024 07:08:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05/03/2024");
}

TEST(DateTime, ParsesWhatItFormats) {
  const TDateTime v = EncodeDateTime(2031, 11, 28, 22, 4, 59, 7);
  const char* formats[] = {"dd/mm/yyyy hh:nn:ss.zzz", "yyyy-mm-dd\"T\"hh:nn:ss.zzz",
                           "dd.mm.yyyy hh:nn:ss:zzz", "yyyymmddhhnnsszzz", "MM-DD-YYYY hh:mm:ss.zzz"};
  for (const char* f : formats) {
    TDateTime back = 0;
    // Every format carries milliseconds, so the round trip holds to the millisecond, which is what
    // ExpectSameMoment compares.
    ASSERT_TRUE(TryStrToDateTimeFmt(FormatDateTime(f, v), f, back)) << f;
    ExpectSameMoment(back, v);
  }
  const char* dateFormats[] = {"dd/mm/yyyy", "yyyy-mm-dd", "DD-MM-YYYY", "yyyymmdd", "dd.mm.yyyy"};
  for (const char* f : dateFormats) EXPECT_EQ(StrToDateTimeFmt(FormatDateTime(f, v), f), DateOf(v)) << f;
}

TEST(DateTime, ParsingIsLenientOnWidthButStrictOnContent) {
  struct Case { const char* text; const char* format; bool ok; TDateTime expected; } cases[] = {
      {"1/2/2024", "dd/mm/yyyy", true, EncodeDate(2024, 2, 1)},
      {"  05/03/2024 ", "dd/mm/yyyy", true, EncodeDate(2024, 3, 5)},
      {"05/03/24", "dd/mm/yy", true, EncodeDate(2024, 3, 5)},
      {"05/03/99", "dd/mm/yy", true, EncodeDate(1999, 3, 5)},
      {"2024-03-05", "yyyy-MM-dd", true, EncodeDate(2024, 3, 5)},
      {"14:30", "hh:nn", true, EncodeTime(14, 30, 0)},
      {"31/02/2024", "dd/mm/yyyy", false, 0},
      {"05/03/2024x", "dd/mm/yyyy", false, 0},
      {"05-03-2024", "dd/mm/yyyy", false, 0},
      {"", "dd/mm/yyyy", false, 0},
      {"24:00", "hh:nn", false, 0},
  };
  for (const auto& c : cases) {
    TDateTime v = -99;
    // One-digit fields, surrounding spaces and two-digit years (24 as 2024, 99 as 1999) are read.
    // An impossible day, trailing characters, another separator, empty text and hour 24 are
    // refused.
    EXPECT_EQ(TryStrToDateTimeFmt(c.text, c.format, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.expected) << c.text;
    }
  }
  // StrToDateTime and StrToDate read dd/mm/yyyy text without a format, and missing seconds count
  // as zero.
  EXPECT_THROW(StrToDateTimeFmt("x", "dd/mm/yyyy"), EConvertError);
  EXPECT_EQ(StrToDateTime("05/03/2024 10:11"), EncodeDateTime(2024, 3, 5, 10, 11, 0));
  EXPECT_EQ(StrToDate("05/03/2024"), EncodeDate(2024, 3, 5));
}

TEST(DateTime, ArithmeticIsExactToTheMillisecond) {
  const TDateTime v = EncodeDateTime(2024, 1, 31, 10, 0, 0);
  // A month is added by keeping the day where it exists and otherwise taking the last day of the
  // target month: 31 January 2024 goes to 29 February.
  EXPECT_EQ(IncMonth(v), EncodeDateTime(2024, 2, 29, 10, 0, 0));
  EXPECT_EQ(IncMonth(EncodeDate(2023, 3, 31), -1), EncodeDate(2023, 2, 28));
  EXPECT_EQ(IncMonth(EncodeDate(2023, 12, 15), 1), EncodeDate(2024, 1, 15));
  EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29)), EncodeDate(2025, 2, 28));
  ExpectSameMoment(IncMinute(v, 90), EncodeDateTime(2024, 1, 31, 11, 30, 0));
  // Minus 660 minutes from 10:00 crosses midnight back to 23:00 the day before.
  ExpectSameMoment(IncMinute(v, -60 * 11), EncodeDateTime(2024, 1, 30, 23, 0, 0));
  ExpectSameMoment(IncSecond(v, 86400), IncDay(v));
  ExpectSameMoment(IncHour(v, 14), EncodeDateTime(2024, 2, 1, 0, 0, 0));
  EXPECT_EQ(IncDay(v, -31), EncodeDateTime(2023, 12, 31, 10, 0, 0));
  // Minute counts stay exact for every span tried, up to 100000 minutes.
  for (int n : {1, 59, 60, 61, 1439, 100000}) EXPECT_EQ(MinutesBetween(v, IncMinute(v, n)), n);
  // The between functions count whole units elapsed, so 1 day 23:59:59 is 1 day and 2999 ms is 2
  // seconds; the hours and months cases show that argument order does not matter.
  EXPECT_EQ(DaysBetween(EncodeDateTime(2024, 1, 1, 12, 0, 0), EncodeDateTime(2024, 1, 3, 11, 59, 59)), 1);
  EXPECT_EQ(HoursBetween(IncHour(v, 5), v), 5);
  EXPECT_EQ(SecondsBetween(v, IncMilliSecond(v, 2999)), 2);
  // 31 January to 30 March is one whole month, because the second month is not yet complete.
  EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 31), EncodeDate(2024, 3, 30)), 1);
  EXPECT_EQ(MonthsBetween(EncodeDate(2024, 3, 31), EncodeDate(2024, 1, 31)), 2);
  EXPECT_EQ(StartOfTheMonth(v), EncodeDate(2024, 1, 1));
  // EndOfTheMonth gives the last millisecond of the last day, leap day included.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", EndOfTheMonth(EncodeDate(2024, 2, 10))),
            "29/02/2024 23:59:59.999");
  EXPECT_TRUE(SameDate(v, EncodeDate(2024, 1, 31)));
  EXPECT_EQ(DateOf(v), EncodeDate(2024, 1, 31));
}

TEST(DateTime, UnixSecondsAndClock) {
  EXPECT_EQ(DateTimeToUnix(EncodeDate(1970, 1, 1)), 0);
  EXPECT_EQ(UnixToDateTime(86400), EncodeDate(1970, 1, 2));
  // DateTimeToUnix applies no zone: 2024-03-05 12:00 is 1709640000, the same instant read as UTC.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 3, 5, 12, 0, 0)), 1709640000);
  const TDateTime utc = NowUTC();
  // One minute of slack lets the clock advance between the two calls.
  EXPECT_LE(MinutesBetween(LocalToUTC(Now()), utc), 1);
  ExpectSameMoment(UTCToLocal(LocalToUTC(EncodeDateTime(2024, 6, 1, 12, 0, 0))),
                   EncodeDateTime(2024, 6, 1, 12, 0, 0));
  EXPECT_EQ(Date(), DateOf(Now()));
}

TEST(DateTime, UtcOffsetTexts) {
  struct Case { int minutes; const char* text; } cases[] = {
      {-180, "-03:00"}, {330, "+05:30"}, {0, "+00:00"}, {-570, "-09:30"}};
  for (const auto& c : cases) {
    // Offsets are written as a sign, two-digit hours and two-digit minutes, with + for zero; back
    // starts at 1, so the zero case proves the value is written.
    EXPECT_EQ(UtcOffsetText(c.minutes), c.text);
    int back = 1;
    EXPECT_TRUE(TryParseUtcOffset(c.text, back));
    EXPECT_EQ(back, c.minutes);
  }
  int m = 1;
  // Besides the written form, the parser accepts Z, a missing colon and hours alone.
  EXPECT_TRUE(TryParseUtcOffset("Z", m));
  EXPECT_EQ(m, 0);
  EXPECT_TRUE(TryParseUtcOffset("-0300", m));
  EXPECT_EQ(m, -180);
  EXPECT_TRUE(TryParseUtcOffset("+02", m));
  EXPECT_EQ(m, 120);
  for (const char* bad : {"", "03:00", "-3:00", "+24:00", "-03:60", "-03:0"})
    EXPECT_FALSE(TryParseUtcOffset(bad, m)) << bad;
}

TEST(DateTime, ReadsAndWritesIso8601) {
  struct Case { const char* text; TDateTime value; bool hasOffset; int offset; } cases[] = {
      {"2024-03-05T07:08:09-03:00", EncodeDateTime(2024, 3, 5, 7, 8, 9), true, -180},
      {"2024-03-05T07:08:09Z", EncodeDateTime(2024, 3, 5, 7, 8, 9), true, 0},
      {"2024-03-05T07:08:09.123+0530", EncodeDateTime(2024, 3, 5, 7, 8, 9, 123), true, 330},
      {"2024-03-05 07:08:09", EncodeDateTime(2024, 3, 5, 7, 8, 9), false, 0},
      {"2024-03-05T07:08", EncodeDateTime(2024, 3, 5, 7, 8, 0), false, 0},
      {"2024-03-05", EncodeDate(2024, 3, 5), false, 0},
      // The zone of an xsd:date, right after the date; fractional seconds
      // of any length; the end of a day as xsd:dateTime writes it.
      {"2016-08-12Z", EncodeDate(2016, 8, 12), true, 0},
      {"2016-08-12-03:00", EncodeDate(2016, 8, 12), true, -180},
      {"2016-08-12+00:00", EncodeDate(2016, 8, 12), true, 0},
      {"2016-08-12T00:00:00.1234567+14:00", EncodeDateTime(2016, 8, 12, 0, 0, 0, 123), true, 840},
      {"2016-08-12T10:20:30.5", EncodeDateTime(2016, 8, 12, 10, 20, 30, 500), false, 0},
      {"2016-12-31T24:00:00Z", EncodeDate(2017, 1, 1), true, 0},
      // Before 1899-12-30 (negative day counts) the time still runs forward
      // from the day: it was once added to the negative count and moved the
      // moment to the next day ("1011-02-03 20:55:55").
      {"1011-02-02 03:04:05", EncodeDateTime(1011, 2, 2, 3, 4, 5), false, 0},
      {"1899-12-29T18:00:00", EncodeDateTime(1899, 12, 29, 18, 0, 0), false, 0},
  };
  for (const auto& c : cases) {
    // offset and has start at values other than the expected ones, so each case proves that both
    // outputs are set.
    TDateTime v = 0;
    int offset = 99;
    bool has = !c.hasOffset;
    ASSERT_TRUE(TryISO8601ToDate(c.text, v, &offset, &has)) << c.text;
    // The value is the wall time as written; the offset is returned apart and is not applied.
    ExpectSameMoment(v, c.value);
    EXPECT_EQ(has, c.hasOffset) << c.text;
    EXPECT_EQ(offset, c.offset) << c.text;
  }
  TDateTime v;
  // A zone may follow the date directly only when no time comes after it, offsets need two-digit
  // hours, and 24:00 is valid only with zero seconds.
  for (const char* bad : {"2024-13-01", "2024-03-05T25:00:00", "2024-03-05T07:08:09-3",
                          "05/03/2024", "2024-03-05T", "2024-03-05X07:08:09", "2024-03-05-3",
                          "2024-03-05Z07:08", "2024-03-05T24:00:01", "2024-03-05+03:00T07:08:09"})
    EXPECT_FALSE(TryISO8601ToDate(bad, v)) << bad;
  // ISO8601ToUTC does apply the offset: 07:08:09 at -03:00 is 10:08:09 UTC.
  ExpectSameMoment(ISO8601ToUTC("2024-03-05T07:08:09-03:00"), EncodeDateTime(2024, 3, 5, 10, 8, 9));
  EXPECT_EQ(DateToISO8601(EncodeDateTime(2024, 3, 5, 7, 8, 9), "-03:00"), "2024-03-05T07:08:09-03:00");
  EXPECT_EQ(DateToISO8601(EncodeDateTime(2024, 3, 5, 7, 8, 9)), "2024-03-05T07:08:09");
  EXPECT_THROW(ISO8601ToDate("nada"), EConvertError);
}
