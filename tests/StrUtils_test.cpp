#include "StrUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PadTest, LeftAndRight) {
  const struct {
    const char* s;
    int width;
    const char* left;
    const char* right;
    // clang-format off
  } cases[] = {
      {"7", 4, "   7", "7   "},
      {"1234", 4, "1234", "1234"},
      {"12345", 4, "2345", "1234"},
      {"", 4, "    ", "    "},
      {"DL1ABC", 10, "    DL1ABC", "DL1ABC    "},
      {"K1ABCDEF123", 10, "1ABCDEF123", "K1ABCDEF12"},
      {"7", 0, "", ""},
      // At most sixteen spaces are added.
      {"7", 20, "                7", "7                "},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeft(c.s, c.width), c.left) << c.s << " " << c.width;
    EXPECT_EQ(PadRight(c.s, c.width), c.right) << c.s << " " << c.width;
  }
}

TEST(SameTextTest, FoldsOnlyTheAsciiLetters) {
  using namespace std::string_literals;
  const struct {
    std::string a, b;
    bool same;
    // clang-format off
  } cases[] = {
      {"dl1abc", "DL1ABC", true},
      {"Software\\Brannoc", "SOFTWARE\\brannoc", true},
      {"", "", true},
      {"K1A", "K1A ", false},  // nothing is trimmed
      {"K1A", "K1B", false},
      {"[\\]^", "{|}~", false},  // a case bit set on any character would take these as equal
      {"@", "`", false},
      {"caf\xE9", "CAF\xC9", false},  // letters beyond ASCII keep their case
      {"a\0b"s, "A\0C"s, false},  // a NUL ends neither text
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " | " << c.b;
}

}  // namespace
