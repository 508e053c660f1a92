#include "Graphics.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>

TEST(MakeFont, WindowsNamesMapToTheDesktopsFamiliesAtTheSamePixelSize) {
  // What matters for the log's columns: every character of the fixed font is equally wide.
  const QFontMetrics fixed(MakeFont("Courier New", 11));
  EXPECT_EQ(fixed.horizontalAdvance("iiii 1.:"), fixed.horizontalAdvance("WWWW M0@"));
  EXPECT_EQ(QFontInfo(MakeFont("Courier New", 11)).pixelSize(), 11);
  const QFontMetrics sans(MakeFont("MS Sans Serif", 11));
  EXPECT_LT(sans.horizontalAdvance("iiii"), sans.horizontalAdvance("WWWW"));
  EXPECT_EQ(QFontInfo(MakeFont("MS Sans Serif", 11)).pixelSize(), 11);
}
