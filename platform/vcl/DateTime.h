#pragma once
// The date-time value as the program computes with it: days since 30 December 1899, the time of
// day as the fraction, in local time. Days before that date are negative with the time of day
// counted forward from the whole part (-1.25 is 29 December 1899, 06:00).
#include <stdexcept>

using TDateTime = double;

inline constexpr double HoursPerDay = 24;
inline constexpr double MinsPerDay = 24 * 60;
inline constexpr double SecsPerDay = 24 * 60 * 60;
inline constexpr double MSecsPerDay = SecsPerDay * 1000;

// A date or time that cannot be encoded (month 13, 30 February, hour 24, year 0 ...).
class EConvertError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Years 1 to 9999; throws EConvertError for a date or time that does not exist.
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second,
                         int Millisecond);
TDateTime EncodeDate(int Year, int Month, int Day);

// The parts of a value, rounded to the nearest millisecond.
struct TDateTimeParts {
  int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
TDateTimeParts DecodeDateTime(TDateTime Value);
void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute,
                    int& Second, int& Millisecond);
