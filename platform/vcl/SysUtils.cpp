/*
 * Both directions map one character to one byte, so text within Latin-1 survives the round trip
 * unchanged.
 */
#include "SysUtils.h"

#include <QList>

QString ToQString(const std::string& Text) {
  return QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size()));
}

std::string FromQString(const QString& Text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(Text.size()));
  for (char32_t c : Text.toUcs4()) out += c <= 0xFF ? static_cast<char>(c) : '?';
  return out;
}
