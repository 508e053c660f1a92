/*
 * Turns a multimedia result code into a fixed text by searching a table of pairs, with one
 * fallback for codes the table lacks.
 */
#include "mmErrMsg.h"

namespace {
// The text is a constant that lives as long as the program, so callers may keep the pointer and
// must not free it.
struct ErrorText {
  std::uint16_t code;
  const char* text;
};

// Each of these texts serves two codes, 33 and 65 for the first, so a text alone does not identify
// its code.
constexpr const char kStillPlaying[] = "still something playing";
constexpr const char kUnprepared[] = "header not prepared";
constexpr const char kNotCompleted[] = "request not completed";

// The codes have gaps, for example between 11 and 32, so a code can't be used as an index. Each
// code appears once; of two equal ones only the first would be found.
constexpr ErrorText kTexts[] = {
    {0, "no error"},
    {1, "unspecified error"},
    {2, "device ID out of range"},
    {3, "driver failed enable"},
    {4, "device already allocated"},
    {5, "device handle is invalid"},
    {6, "no device driver present"},
    {7, " memory allocation error"},
    {8, "function isn't supported"},
    {9, "error value out of range"},
    {10, "invalid flag passed"},
    {11, "invalid parameter passed"},
    {32, "unsupported wave format"},
    {33, kStillPlaying},
    {34, kUnprepared},
    {35, "device is synchronous"},
    {64, kUnprepared},
    {65, kStillPlaying},
    {66, "no current map"},
    {67, "hardware is still busy"},
    {68, "port no longer connected"},
    {69, "invalid setup"},
    {97, kNotCompleted},
    {129, "time struct size"},
    {165, "bad parameters"},
    {166, kNotCompleted},
    {167, "joystick is unplugged"},
    {257, "file not found"},
    {258, "out of memory"},
    {259, "cannot open"},
    {260, "cannot close"},
    {261, "cannot read"},
    {262, "cannot write"},
    {263, "cannot seek"},
    {264, "cannot expand file"},
    {265, "chunk not found"},
    {266, "file is unbuffered"},
};
}  // namespace

const char* TranslateMMError(std::uint16_t code) {
  for (const auto& entry : kTexts)
    if (entry.code == code) return entry.text;
  // Reached by a code such as 12, which has no entry.
  return "invalid parameter passed to error translation routine!";
}
