/*
 * Pads and compares byte strings without regard to the locale.
 */
#include "StrUtils.h"

#include <algorithm>

std::string PadLeft(const std::string& S, int Width) {
  // For "abc" and Width 5, the last 5 of 19 characters are kept: two spaces and abc.
  const std::string padded = std::string(16, ' ') + S;
  const auto width = static_cast<std::size_t>(std::max(Width, 0));
  return width >= padded.size() ? padded : padded.substr(padded.size() - width);
}

std::string PadRight(const std::string& S, int Width) {
  return (S + std::string(16, ' ')).substr(0, static_cast<std::size_t>(std::max(Width, 0)));
}

bool SameText(std::string_view A, std::string_view B) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  // The sizes are compared first because std::equal reads as many characters from B as A has.
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [&](char x, char y) { return upper(x) == upper(y); });
}
