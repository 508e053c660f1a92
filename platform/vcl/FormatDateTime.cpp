/*
 * Writes date-time values as text in two ways. FormatDateTime walks a pattern once, copying quoted
 * text and punctuation and turning each run of one letter into a number or a month name, taken
 * from the decoded parts and the settings. ShortTimeString takes the locale's own Qt pattern, cuts
 * it to hours and minutes, lets QLocale write the time and then reduces the result to Latin-1
 * characters.
 */
#include "QtFormatParts.h"
#include "SysUtils.h"

#include <QList>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {
// digits is a minimum width: 5 with two digits gives "05", while 12 with one digit stays "12".
void AppendNumber(std::string& out, int value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
  out += buffer;
}

// Only the text is folded to upper case, so prefix must be given in capitals.
bool StartsWithNoCase(const std::string& text, std::size_t at, const char* prefix) {
  for (std::size_t k = 0; prefix[k] != '\0'; ++k)
    if (at + k >= text.size() ||
        std::toupper(static_cast<unsigned char>(text[at + k])) != prefix[k])
      return false;
  return true;
}

[[noreturn]] void Unsupported(char token) {
  throw EConvertError(std::string("FormatDateTime: format token not supported: ") + token);
}
}  // namespace

std::string FormatDateTime(const std::string& Format, TDateTime Value,
                           const TFormatSettings& Settings) {
  const TDateTimeParts t = DecodeDateTime(Value);
  std::string out;
  char lastToken = ' ';  // the last letter token, for "m" after "h" meaning minutes
  for (std::size_t i = 0; i < Format.size();) {
    const char c = Format[i];
    if (c == '"' || c == '\'') {
      // A missing closing quote makes the rest of the format literal, and an empty pair of quotes
      // adds nothing.
      const std::size_t end = Format.find(c, i + 1);
      out.append(Format, i + 1, (end == std::string::npos ? Format.size() : end) - i - 1);
      i = end == std::string::npos ? Format.size() : end + 1;
      continue;
    }
    if (c == ':') {
      out += Settings.TimeSeparator;
      ++i;
      continue;
    }
    char token = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (token < 'A' || token > 'Z') {
      out += c;
      ++i;
      continue;
    }
    // Tested before runs are counted, as "AM/PM" would otherwise be read as a literal A followed
    // by a month.
    if (token == 'A' && (StartsWithNoCase(Format, i, "AM/PM") ||
                         StartsWithNoCase(Format, i, "A/P") || StartsWithNoCase(Format, i, "AMPM")))
      Unsupported(c);
    std::size_t count = 1;
    while (i + count < Format.size() &&
           std::toupper(static_cast<unsigned char>(Format[i + count])) == token)
      ++count;
    // Only letter runs outside quotes set lastToken, so in "hh:mm" the colon does not hide the H
    // and mm means minutes. The run is then remembered as N, so a further mm would be the month.
    if (token == 'M' && lastToken == 'H') token = 'N';
    lastToken = token;
    switch (token) {
      case 'Y':
        // For 2024, one or two letters give "24" and three or more give "2024".
        if (count <= 2)
          AppendNumber(out, t.Year % 100, 2);
        else
          AppendNumber(out, t.Year, 4);
        break;
      case 'M':
        if (count <= 2)
          AppendNumber(out, t.Month, static_cast<int>(count));
        else if (count == 3)
          out += Settings.ShortMonthNames[static_cast<std::size_t>(t.Month - 1)];
        else
          Unsupported(c);
        break;
      case 'D':
        if (count > 2) Unsupported(c);
        AppendNumber(out, t.Day, static_cast<int>(count));
        break;
      case 'H':
        AppendNumber(out, t.Hour, count == 1 ? 1 : 2);
        break;
      case 'N':
        AppendNumber(out, t.Minute, count == 1 ? 1 : 2);
        break;
      case 'S':
        AppendNumber(out, t.Second, count == 1 ? 1 : 2);
        break;
      case 'Z':
        AppendNumber(out, t.Millisecond, count == 1 ? 1 : 3);
        break;
      case 'C':
      case 'T':
        // Unsupported throws and does not return, so control cannot run on into the default case.
        Unsupported(c);
      default:  // a letter that is no token stands for itself
        out.append(Format, i, count);
        break;
    }
    i += count;
  }
  return out;
}

std::string ShortTimeString(TDateTime Value, const QLocale& Locale) {
  // Some short formats carry seconds (the C locale's "HH:mm:ss"): cut them and the text before
  // them.
  std::vector<TQtFormatPart> parts = SplitQtFormat(Locale.timeFormat(QLocale::ShortFormat));
  auto isLetter = [](QChar letter) {
    return [letter](const TQtFormatPart& p) { return p.IsField && p.Letter == letter; };
  };
  auto seconds = std::find_if(parts.begin(), parts.end(), isLetter(u's'));
  if (seconds != parts.end()) {
    // Milliseconds go with the seconds: in "HH:mm:ss.zzz" last moves past the point and zzz, first
    // moves back to the colon, and "HH:mm" is left. In "h:mm:ss AP" the space and AP stay.
    auto last = seconds + 1;
    if (last != parts.end() && !last->IsField && last + 1 != parts.end() &&
        isLetter(u'z')(*(last + 1)))
      last += 2;
    else if (last != parts.end() && isLetter(u'z')(*last))
      ++last;
    auto first = seconds;
    if (first != parts.begin() && !(first - 1)->IsField) --first;
    parts.erase(first, last);
  }
  const TDateTimeParts t = DecodeDateTime(Value);
  // The seconds are dropped, not rounded: 10:59:59 shows as 10:59.
  const QString text = Locale.toString(QTime(t.Hour, t.Minute), JoinQtFormat(parts));
  std::string out;
  // Whole code points are read, so a character that takes two UTF-16 units gives one digit or one
  // question mark, not two.
  for (char32_t c : text.toUcs4()) {
    const int digit = QChar::digitValue(c);
    if (digit >= 0 && c > 0x7F)
      out += static_cast<char>('0' + digit);  // the log is Latin-1: write native digits as 0-9
    else if (c > 0xFF && QChar::isSpace(c))
      out += ' ';  // narrow no-break space and the like
    else
      out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}
