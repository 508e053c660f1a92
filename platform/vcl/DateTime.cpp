/*
 * Converts between calendar parts and the day-count value by way of day numbers counted from 1
 * January 1970. Encoding checks the parts, gets the day number, shifts it by kEpochFrom1970 and
 * joins the time of day as a fraction; decoding undoes these steps. In both directions the sign
 * belongs to the day alone, and the fraction's size is the time of day.
 */
#include "DateTime.h"

#include <cmath>
#include <string>

namespace {
// Day number of 30 December 1899 counted from 1 January 1970 in the proleptic Gregorian calendar.
constexpr long long kEpochFrom1970 = -25569;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days since 1 January 1970 (H. Hinnant's days_from_civil).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as the end of the year before, so that a leap day falls last in its
  // year.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 gives the days before that month: 0 for March, 31
  // for April, 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  // Rounds the division down for negative days too, which keeps doe within 0 to 146096.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing. Day 1460 is the leap day that ends year 3: (1460 - 1)
  // / 365 = 3, where 1460 / 365 would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}
}  // namespace

TDateTime EncodeDate(int Year, int Month, int Day) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month))
    throw EConvertError("Invalid argument to date encode");
  return static_cast<double>(
      DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) -
      kEpochFrom1970);
}

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                         int Millisecond) {
  const double date = EncodeDate(Year, Month, Day);
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 ||
      Millisecond < 0 || Millisecond > 999)
    throw EConvertError("Invalid argument to time encode");
  const double time =
      (((Hour * 60.0 + Minute) * 60.0 + Second) * 1000.0 + Millisecond) / MSecsPerDay;
  // The time moves the value away from zero: 18:00 gives 2.75 on day 2 and -2.75 on day -2.
  return date < 0 ? date - time : date + time;
}

TDateTimeParts DecodeDateTime(TDateTime Value) {
  // Must come before the integer conversions, which have no defined result for NaN or infinity.
  if (!std::isfinite(Value) || std::fabs(Value) > 3e6)
    throw EConvertError("Invalid date-time value");
  double whole = std::trunc(Value);
  long long ms = std::llround(std::fabs(Value - whole) * MSecsPerDay);
  long long days = static_cast<long long>(whole);
  if (ms >= static_cast<long long>(MSecsPerDay)) {  // rounds up to midnight: the next calendar day
    ms -= static_cast<long long>(MSecsPerDay);
    ++days;
  }
  TDateTimeParts p{};
  CivilFromDays(days + kEpochFrom1970, p.Year, p.Month, p.Day);
  p.Millisecond = static_cast<int>(ms % 1000);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Hour = static_cast<int>(ms / 3600000);
  return p;
}

void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute,
                    int& Second, int& Millisecond) {
  const TDateTimeParts p = DecodeDateTime(Value);
  Year = p.Year;
  Month = p.Month;
  Day = p.Day;
  Hour = p.Hour;
  Minute = p.Minute;
  Second = p.Second;
  Millisecond = p.Millisecond;
}
