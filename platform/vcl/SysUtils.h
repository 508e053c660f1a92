#pragma once
// Date and time formatting and the program's strings. Strings in the program are single-byte
// Latin-1 std::string; they meet Qt only through ToQString and FromQString.
#include "Clock.h"
#include "DateTime.h"

#include <QString>
#include <array>
#include <string>

class QLocale;

QString ToQString(const std::string& Text);
// Characters outside Latin-1 become '?', one for each character.
std::string FromQString(const QString& Text);

// The parts of the user's regional settings that FormatDateTime uses.
struct TFormatSettings {
  std::array<std::string, 12> ShortMonthNames;
  char TimeSeparator;

  // "Jan" to "Dec" and ':'.
  static TFormatSettings Default();
  // The locale's abbreviated month names and the time separator of its short time format. Where
  // the locale gives none, or gives one that Latin-1 cannot hold (or a separator of more than one
  // character), the default stands in for it.
  static TFormatSettings FromLocale(const QLocale& Locale);
};

// Formats Value by the tokens of Format (letters in either case):
//   d dd       day of the month, 1-31 / 01-31
//   m mm       month 1-12 / 01-12, or minutes when it directly follows an hour token
//   mmm        the abbreviated month name from Settings
//   yy yyyy    year in two / four digits
//   h hh       hour 0-23 / 00-23
//   n nn       minute 0-59 / 00-59
//   s ss       second 0-59 / 00-59
//   z zzz      millisecond 0-999 / 000-999
//   :          the time separator from Settings
//   "..." '...' literal text; every other character stands for itself.
// Tokens that need settings not held here (day and long month names, am/pm, c, t) throw
// EConvertError rather than print something wrong.
std::string FormatDateTime(const std::string& Format, TDateTime Value,
                           const TFormatSettings& Settings);

// Hours and minutes as the locale's short time format writes them, in Latin-1 bytes: seconds
// that the format may hold are left out, digits are written as 0-9, other characters outside
// Latin-1 become '?'.
std::string ShortTimeString(TDateTime Value, const QLocale& Locale);
