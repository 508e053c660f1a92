#pragma once
// Fonts by the names the window's controls ask for. "MS Sans Serif" and "Courier New" are
// Windows fonts; they map to the desktop's sans-serif and fixed-pitch families at the same
// pixel size, so that the log's columns still line up.
#include <QFont>
#include <string>

// Name: "MS Sans Serif", "Courier New", or any family to be taken as it is. PixelSize: the
// height of the characters in pixels (11 for 8 point at 96 pixels per inch).
QFont MakeFont(const std::string& Name, int PixelSize);
