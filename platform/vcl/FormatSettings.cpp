/*
 * Fills the settings that FormatDateTime reads. FromLocale starts from the English defaults and
 * replaces a month name or the time separator only where the locale's own can be stored as
 * Latin-1.
 */
#include "QtFormatParts.h"
#include "SysUtils.h"

#include <QLocale>
#include <algorithm>

namespace {
bool IsLatin1(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() <= 0xFF && !c.isSurrogate(); });
}

// The literal text between the hour and the minute field of the locale's short time format.
QString SeparatorOfShortTime(const QLocale& locale) {
  const std::vector<TQtFormatPart> parts = SplitQtFormat(locale.timeFormat(QLocale::ShortFormat));
  auto hour = std::find_if(parts.begin(), parts.end(), [](const TQtFormatPart& p) {
    return p.IsField && (p.Letter == u'h' || p.Letter == u'H');
  });
  if (hour == parts.end()) return {};
  QString between;
  for (auto it = hour + 1; it != parts.end(); ++it) {
    // "HH:mm" gives ":", but when the field after the hour is not the minutes the result is empty
    // and the caller keeps its default.
    if (it->IsField) return it->Letter == u'm' ? between : QString();
    between += it->Text;
  }
  return {};
}
}  // namespace

TFormatSettings TFormatSettings::Default() {
  return {{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
          ':'};
}

TFormatSettings TFormatSettings::FromLocale(const QLocale& Locale) {
  TFormatSettings settings = Default();
  for (int month = 1; month <= 12; ++month) {
    const QString name = Locale.monthName(month, QLocale::ShortFormat);
    // Each month is judged alone, so one unusable name falls back to English without affecting the
    // others.
    if (!name.isEmpty() && IsLatin1(name))
      settings.ShortMonthNames[static_cast<std::size_t>(month - 1)] = FromQString(name);
  }
  const QString separator = SeparatorOfShortTime(Locale);
  // TimeSeparator holds one character, so a longer separator such as " h " leaves the colon in
  // place.
  if (separator.size() == 1 && IsLatin1(separator))
    settings.TimeSeparator = static_cast<char>(separator[0].unicode());
  return settings;
}
