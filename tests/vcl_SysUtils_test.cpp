/*
 * Fixes the behaviour of the date, text and clock routines. A TDateTime counts days, with the time
 * of day as its fraction; the tests take it from calendar parts to a number and back, then to text
 * under fixed and locale settings. The later tests cover the Latin-1 conversions and both clocks.
 * Table rows pair an input with its exact result, so a changed rule shows up as a failing row.
 */
#include "SysUtils.h"
#include "TestClock.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {
// 7 March 2009, 09:05. Day, month and hour have one digit, which shows whether a format pads them
// with zeros.
const TDateTime kStart = EncodeDateTime(2009, 3, 7, 9, 5, 0, 0);
}

TEST(EncodeDateTime, CountsDaysFrom30December1899WithTheTimeAsFraction) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
    // Noon is half a day, so .5; 09:05 is 545 of 1440 minutes, about 0.378. Before the epoch the
    // fraction is taken away from the day number: day -1 at 06:00 is -1 - 0.25 = -1.25, not -0.75.
    double expected;
    // clang-format off
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0.0},
      {1899, 12, 31, 0, 0, 0, 0, 1.0},
      {1900, 3, 1, 0, 0, 0, 0, 61.0},  // 1900 is no leap year
      {2000, 2, 29, 0, 0, 0, 0, 36585.0},
      {2009, 3, 7, 9, 5, 0, 0, 39879.0 + (9 * 60 + 5) / 1440.0},
      {2009, 3, 7, 12, 0, 0, 0, 39879.5},
      {1899, 12, 29, 6, 0, 0, 0, -1.25},  // before the epoch the time counts forward from the day
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), c.expected)
        << c.y << "-" << c.mo << "-" << c.d;
}

TEST(EncodeDateTime, RejectsDatesAndTimesThatDoNotExist) {
  // Each call has one part just outside its range: 29 February in a common year, month 13, year 0,
  // hour 24, minute 60.
  EXPECT_THROW(EncodeDateTime(2009, 2, 29, 0, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeDateTime(2009, 13, 1, 0, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeDateTime(0, 1, 1, 0, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeDateTime(2009, 1, 1, 24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeDateTime(2009, 1, 1, 0, 60, 0, 0), EConvertError);
}

TEST(DecodeDateTime, GivesBackTheParts) {
  // The fraction is not exact in binary, so cutting it off instead of rounding could give 998
  // milliseconds.
  const TDateTimeParts p = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 58, 999));
  EXPECT_EQ(p.Year, 2024);
  EXPECT_EQ(p.Month, 2);
  EXPECT_EQ(p.Day, 29);
  EXPECT_EQ(p.Hour, 23);
  EXPECT_EQ(p.Minute, 59);
  EXPECT_EQ(p.Second, 58);
  EXPECT_EQ(p.Millisecond, 999);
  // -1.25 is day -1, 29 December, plus a quarter of a day. Rounding down to -2 would wrongly give
  // 18:00 on the 28th.
  const TDateTimeParts before = DecodeDateTime(-1.25);
  EXPECT_EQ(before.Day, 29);
  EXPECT_EQ(before.Hour, 6);
}

TEST(DecodeDateTime, RoundsToTheMillisecondAcrossMidnight) {
  // A sum of seconds that lands a hair below midnight is midnight of the next day.
  TDateTime v = EncodeDateTime(2009, 3, 7, 23, 59, 59, 0) + 1.0 / SecsPerDay - 1e-12;
  // The rounding has to carry through seconds, minutes and hours into the day: 7 March becomes 8
  // March.
  const TDateTimeParts p = DecodeDateTime(v);
  EXPECT_EQ(p.Day, 8);
  EXPECT_EQ(p.Hour, 0);
  EXPECT_EQ(p.Second, 0);
  // Comparisons of NaN with a limit are false, so a plain test for too small or too large would
  // let it through.
  EXPECT_THROW(DecodeDateTime(std::nan("")), EConvertError);
}

TEST(FormatDateTime, LogHeaderAndFileNameFormats) {
  const TFormatSettings english = TFormatSettings::Default();
  // In a format n means minutes, which leaves m free for the month.
  EXPECT_EQ(FormatDateTime("d mmm yyyy hh:nn", kStart, english), "7 Mar 2009 09:05");
  EXPECT_EQ(FormatDateTime("yyyymmddhhnn", kStart, english), "200903070905");

  const TFormatSettings german =
      TFormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
  // The month name is taken from the settings, where March has index 2, so this checks the
  // formatting and not the locale's spelling.
  EXPECT_EQ(FormatDateTime("d mmm yyyy hh:nn", kStart, german),
            "7 " + german.ShortMonthNames[2] + " 2009 09:05");
  // Short names keep the locale's own length and period; they are not cut to three letters.
  EXPECT_EQ(FormatDateTime("mmm", EncodeDate(2009, 10, 1), german), "Okt.");
  EXPECT_EQ(FormatDateTime("mmm", EncodeDate(2009, 3, 1), german), "M\xe4rz");  // Latin-1 a-umlaut

  const TFormatSettings danish =
      TFormatSettings::FromLocale(QLocale(QLocale::Danish, QLocale::Denmark));
  // A colon in a format stands for the locale's time separator, so hh:nn becomes 09.05 here.
  EXPECT_EQ(danish.TimeSeparator, '.');
  EXPECT_EQ(FormatDateTime("d mmm yyyy hh:nn", kStart, danish),
            "7 " + danish.ShortMonthNames[2] + " 2009 09.05");

  // The file name format has neither names nor separators, so it must come out the same
  // everywhere, also where the locale has digits of its own.
  for (const QLocale& locale :
       {QLocale(QLocale::German), QLocale(QLocale::Danish), QLocale(QLocale::Russian),
        QLocale(QLocale::Arabic, QLocale::Egypt), QLocale::c()})
    EXPECT_EQ(FormatDateTime("yyyymmddhhnn", kStart, TFormatSettings::FromLocale(locale)),
              "200903070905")
        << locale.name().toStdString();
}

TEST(FormatDateTime, Tokens) {
  const TFormatSettings s = TFormatSettings::Default();
  // Month 1 and minute 4 differ, so the two readings of m can be told apart: hh:mm gives 03:04,
  // but hh d m gives 03 2 1.
  const TDateTime v = EncodeDateTime(2003, 1, 2, 3, 4, 5, 6);
  struct Case {
    const char* format;
    const char* expected;
    // clang-format off
  } cases[] = {
      {"d dd m mm yy yyyy", "2 02 1 01 03 2003"},
      {"h hh n nn s ss z zzz", "3 03 4 04 5 05 6 006"},
      {"hh:mm", "03:04"},           // m straight after an hour token is minutes
      {"h 'mm' \"at\" m", "3 mm at 4"},  // quoted text is literal and leaves m as minutes
      {"hh d m", "03 2 1"},              // another token in between: m is the month again
      {"HH:NN DD-MMM", "03:04 02-Jan"},  // either case
      {"x#-", "x#-"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, v, s), c.expected) << c.format;
  // Hours run to 23, as there is no 12-hour form.
  EXPECT_EQ(FormatDateTime("hh", EncodeDateTime(2003, 1, 2, 23, 0, 0, 0), s), "23");
  // Unsupported tokens, here the day name and am/pm, throw instead of being copied into the text.
  EXPECT_THROW(FormatDateTime("ddd", v, s), EConvertError);
  EXPECT_THROW(FormatDateTime("hh am/pm", v, s), EConvertError);
}

TEST(FormatSettings, LocaleGapsFallBackToTheDefaults) {
  const TFormatSettings russian =
      TFormatSettings::FromLocale(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(russian.ShortMonthNames,
            TFormatSettings::Default().ShortMonthNames);  // Cyrillic is no Latin-1
  EXPECT_EQ(russian.TimeSeparator, ':');
  // "HH 'h' mm": a separator of three characters
  EXPECT_EQ(TFormatSettings::FromLocale(QLocale(QLocale::French, QLocale::Canada)).TimeSeparator,
            ':');
  // A separator of one character is taken over from the locale.
  EXPECT_EQ(TFormatSettings::FromLocale(QLocale(QLocale::Finnish, QLocale::Finland)).TimeSeparator,
            '.');
  EXPECT_EQ(TFormatSettings::FromLocale(QLocale::c()).ShortMonthNames[8], "Sep");
}

TEST(ShortTimeString, HoursAndMinutesInTheLocalesShortFormat) {
  struct Case {
    QLocale locale;
    TDateTime value;
    // The result is Latin-1 text, so Egypt's morning mark, a single Arabic letter, comes out as
    // one question mark.
    const char* expected;
    // clang-format off
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), kStart, "9:05 AM"},
      {QLocale(QLocale::English, QLocale::UnitedStates), EncodeDateTime(2009, 3, 7, 21, 30, 0, 0), "9:30 PM"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), kStart, "09:05"},
      {QLocale(QLocale::German, QLocale::Germany), kStart, "09:05"},
      {QLocale(QLocale::Finnish, QLocale::Finland), kStart, "9.05"},
      {QLocale::c(), EncodeDateTime(2009, 3, 7, 9, 5, 42, 0), "09:05"},  // its short format has seconds
      {QLocale(QLocale::Arabic, QLocale::Egypt), kStart, "9:05 ?"},       // native digits as 0-9
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(ShortTimeString(c.value, c.locale), c.expected) << c.locale.name().toStdString();
}

TEST(Strings, Latin1BothWays) {
  // Latin-1 codes are the first 256 of Unicode, so each byte becomes one character and the way
  // back loses nothing.
  const std::string latin1 = "M\xe4rz \xff";
  EXPECT_EQ(ToQString(latin1), QString::fromUtf8("März ÿ"));
  EXPECT_EQ(FromQString(ToQString(latin1)), latin1);
  // The emoji fills two UTF-16 units of the QString but must still give a single question mark.
  EXPECT_EQ(FromQString(QString::fromUtf8("a€b😀c")), "a?b?c");  // one '?' per character
  // The zero byte counts as a character and does not end the text.
  EXPECT_EQ(ToQString(std::string("a\0b", 3)).size(), 3);
}

TEST(Clock, TestClockStandsStillUntilMoved) {
  TestClock clock(kStart);
  EXPECT_EQ(clock.Now(), kStart);
  clock.AdvanceSeconds(30);
  // 30 seconds is 30/86400 of a day, which binary cannot hold exactly, so the moved clock is
  // compared as text and not as a number.
  EXPECT_EQ(FormatDateTime("hh:nn:ss", clock.Now(), TFormatSettings::Default()), "09:05:30");
  clock.AdvanceSeconds(3600);
  EXPECT_EQ(FormatDateTime("hh:nn:ss", clock.Now(), TFormatSettings::Default()), "10:05:30");
  clock.Set(0);
  EXPECT_EQ(clock.Now(), 0);
}

TEST(Clock, SystemClockGivesTheLocalTimeToTheMillisecond) {
  TSystemClock clock;
  // The clock is read between two readings of Qt's own, so its value must lie between them however
  // long the test takes.
  const QDateTime before = QDateTime::currentDateTime();
  const TDateTime now = clock.Now();
  const QDateTime after = QDateTime::currentDateTime();
  const TDateTimeParts p = DecodeDateTime(now);
  const QDateTime got(QDate(p.Year, p.Month, p.Day),
                      QTime(p.Hour, p.Minute, p.Second, p.Millisecond));
  // Rounding to whole milliseconds can shift the value by one, hence 1 ms of slack at either end.
  EXPECT_GE(got, before.addMSecs(-1));
  EXPECT_LE(got, after.addMSecs(1));
}
