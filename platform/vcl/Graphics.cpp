/*
 * Maps two Windows font names to the desktop's system fonts and takes any other name as a family.
 * The pixel size is set last because assigning a system font replaces the whole font.
 */
#include "Graphics.h"

#include "SysUtils.h"

#include <QFontDatabase>

QFont MakeFont(const std::string& Name, int PixelSize) {
  QFont font;
  if (Name == "Courier New") {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
  } else if (Name == "MS Sans Serif") {
    font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
  } else {
    font.setFamily(ToQString(Name));
  }
  font.setPixelSize(PixelSize);
  return font;
}
