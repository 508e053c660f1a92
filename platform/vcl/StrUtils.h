#pragma once
// Helpers on the program's single-byte strings: plain C++, so that the window and the registry
// layer share them without Qt.
#include <string>
#include <string_view>

// S right-aligned in Width characters, with at most 16 spaces added; a longer S keeps its end.
std::string PadLeft(const std::string& S, int Width);
// S left-aligned in Width characters, with at most 16 spaces added; a longer S is cut.
std::string PadRight(const std::string& S, int Width);
// Equal texts once the letters a to z are taken as A to Z; nothing is trimmed, and no other
// character is folded.
bool SameText(std::string_view A, std::string_view B);
