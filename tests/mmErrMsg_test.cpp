/*
 * Checks the translation of 16-bit error codes into texts, first by a table of chosen codes and
 * then over the whole range.
 */
#include "mmErrMsg.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
// A std::string, so that comparing it with a const char* compares text and not addresses.
const std::string kDefault = "invalid parameter passed to error translation routine!";
}

TEST(TranslateMMError, GivesTheTextOfEachCode) {
  const struct {
    std::uint16_t code;
    std::string text;
    // clang-format off
  } cases[] = {
      {0, "no error"},
      {6, "no device driver present"},
      {7, " memory allocation error"},  // begins with a space
      {11, "invalid parameter passed"},
      {12, kDefault},
      {32, "unsupported wave format"},
      {33, "still something playing"},
      {65, "still something playing"},
      {34, "header not prepared"},
      {64, "header not prepared"},
      {97, "request not completed"},
      {166, "request not completed"},
      {129, "time struct size"},
      {167, "joystick is unplugged"},
      {266, "file is unbuffered"},
      {267, kDefault},
      {96, kDefault},
      {128, kDefault},
      {130, kDefault},
      {160, kDefault},
      {164, kDefault},
      {168, kDefault},
      {256, kDefault},
      {65535, kDefault},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(TranslateMMError(c.code), c.text) << c.code;
  EXPECT_EQ(std::string(TranslateMMError(7)).size(), 24u);
}

TEST(TranslateMMError, HoldsThirtySevenCodesAndThirtyFiveTexts) {
  std::set<const char*> stored;
  int codes = 0;
  // An int counter, because a 16-bit one would wrap at 0xFFFF and never end the loop.
  for (int code = 0; code <= 0xFFFF; ++code) {
    const char* text = TranslateMMError(static_cast<std::uint16_t>(code));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(*text, '\0');
    if (kDefault != text) ++codes;
    stored.insert(text);
  }
  EXPECT_EQ(codes, 37);
  // The set holds addresses, so equal texts stored twice would count twice. Three pairs of codes
  // share a text, such as 33 and 65: 37 - 3 + 1 for the default gives 35.
  EXPECT_EQ(stored.size(), 35u);  // shared texts are stored once
}
