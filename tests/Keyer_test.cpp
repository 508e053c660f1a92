/*
 * Tests the keyer by listening to its samples: a character is rendered into a buffer, split into
 * stretches of tone and silence, and compared with expected lengths in samples or dot lengths. The
 * fixture replaces the sine with a constant level, so that timing can be read from zero and
 * non-zero values. Tests that concern the waveform or the loudness build the real tone table first
 * and script the random draw it takes. Control values are set as plain fields and take effect when
 * the matching change handler is called.
 */
#include "Keyer.h"

#include "ScriptedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Plain fields take the place of the window's controls. The constructor allocates the tone table
// itself, since BuildToneTable gives up without one and RenderTone reads it unchecked.
class TestKeyer : public TKeyer {
 public:
  explicit TestKeyer(IRandom& random) : TKeyer(random) {
    ToneTable = std::make_unique<std::int16_t[]>(kToneTableSize);
  }
  int volumePosition = 8;
  int speedWpm = 20;
  int spacingIndex = 0;
  int pitchHz = 700;

 protected:
  int VolumePosition() const override { return volumePosition; }
  int SpeedValue() const override { return speedWpm; }
  int SpacingIndex() const override { return spacingIndex; }
  int PitchValue() const override { return pitchHz; }
};

constexpr std::int32_t kBufferSamples = 56000;  // one player buffer: 112,000 bytes
// Differs from both silence and kMarkLevel, so an element the renderer wrote can be told from one
// it left alone.
constexpr std::int16_t kUntouched = 0x5a5a;
// High enough to outlast the envelope: the last sample of an element goes through 33 steps of 8/9,
// which still leaves roughly 200 of 10000 and not 0.
constexpr std::int16_t kMarkLevel = 10000;

// A stretch of the rendered sound: tone (mark) or silence (space), in samples.
struct Stretch {
  bool mark;
  std::int32_t samples;
  bool operator==(const Stretch&) const = default;
};

class KeyerTest : public ::testing::Test {
 protected:
  // The spare elements let Render look just past the end even when a character fills the whole
  // buffer.
  KeyerTest() : buffer(kBufferSamples + 16) {
    // Every tone sample non-zero, so that marks and spaces can be told apart by value alone.
    std::fill_n(keyer.ToneTable.get(), TToneGenerator::kToneTableSize, kMarkLevel);
    keyer.PitchChange();
    Set(20, 0);
  }
  void Set(int speedWpm, int spacingIndex) {
    keyer.speedWpm = speedWpm;
    keyer.spacingIndex = spacingIndex;
    // Setting the fields alone changes nothing; the handlers turn them into DotLength and
    // ExtraSpacing.
    keyer.SpeedChange();
    keyer.SpacingChange();
  }
  // Renders one character; checks the byte count is even and nothing beyond it was written.
  std::vector<std::int16_t> Render(unsigned char c) {
    std::fill(buffer.begin(), buffer.end(), kUntouched);
    const std::int32_t bytes = keyer.RenderCharacter(buffer.data(), c);
    EXPECT_EQ(bytes % 2, 0);
    EXPECT_LE(bytes / 2, kBufferSamples);
    EXPECT_EQ(buffer[bytes / 2], kUntouched);
    return {buffer.begin(), buffer.begin() + bytes / 2};
  }
  static std::vector<Stretch> Runs(const std::vector<std::int16_t>& samples) {
    std::vector<Stretch> runs;
    for (std::int16_t s : samples) {
      const bool mark = s != 0;
      // A new stretch starts where tone and silence change over, so neighbouring gaps merge: the
      // dot-long gap after a symbol and the character gap come out as one.
      if (runs.empty() || runs.back().mark != mark) runs.push_back({mark, 0});
      ++runs.back().samples;
    }
    return runs;
  }
  // Joins the samples before splitting them, so a gap that runs across several characters is
  // measured as a whole.
  std::vector<Stretch> RunsOf(const std::string& text) {
    std::vector<std::int16_t> all;
    for (char c : text) {
      const auto samples = Render(static_cast<unsigned char>(c));
      all.insert(all.end(), samples.begin(), samples.end());
    }
    return Runs(all);
  }
  // The character's code as heard: a mark of one dot length is a dot, of three a dash.
  std::string Heard(unsigned char c) {
    std::string code;
    for (const Stretch& r : Runs(Render(c))) {
      // At 20 wpm a mark of 480 samples is a dot and one of 1440 a dash; another length becomes
      // '?', which matches no code.
      if (r.mark)
        code += r.samples == keyer.DotLength ? '.' : r.samples == 3 * keyer.DotLength ? '-' : '?';
    }
    return code;
  }

  // Declared before the keyer, which keeps a reference to it.
  ScriptedRandom rng;
  TestKeyer keyer{rng};
  std::vector<std::int16_t> buffer;
};

struct TimingCase {
  unsigned char character;
  int speedWpm, spacingIndex;
  std::int32_t bytes;
  std::vector<Stretch> runs;
};

// Expected sizes are dot lengths times samples times 2 bytes. 'A' with spacing 1 takes 1 + 1 + 3 +
// 6 = 11 dots, the last gap being the symbol's own dot plus ExtraSpacing 3 plus 2. '0' takes five
// dashes, four inner gaps and a final gap of 9, which is 28 dots; at 5 wpm that is 53,760 of the
// buffer's 56,000 samples.
TEST_F(KeyerTest, CharacterTiming) {
  // clang-format off
  const TimingCase cases[] = {
      {'E', 20, 0, 3840, {{true, 480}, {false, 1440}}},
      {'T', 20, 0, 5760, {{true, 1440}, {false, 1440}}},
      {'A', 20, 1, 2 * 480 * 11, {{true, 480}, {false, 480}, {true, 1440}, {false, 480 * 6}}},
      {' ', 20, 0, 1920, {{false, 960}}},
      {' ', 20, 2, 7680, {{false, 3840}}},
      // The longest character at the slowest speed and the longest spacing fills 28 dot lengths.
      {'0', 5, 2, 28 * 1920 * 2,
       {{true, 5760}, {false, 1920}, {true, 5760}, {false, 1920}, {true, 5760}, {false, 1920},
        {true, 5760}, {false, 1920}, {true, 5760}, {false, 1920 * 9}}},
      // No spacing selected: the gap after the character is negative and renders nothing.
      {'E', 20, -1, 1920, {{true, 480}, {false, 480}}},
      {' ', 20, -1, 0, {}},
      {'z', 20, -1, 0, {}},
  };
  // clang-format on
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "'" << c.character << "' " << c.speedWpm << " wpm, spacing " << c.spacingIndex);
    Set(c.speedWpm, c.spacingIndex);
    const auto samples = Render(c.character);
    EXPECT_EQ(static_cast<std::int32_t>(samples.size()) * 2, c.bytes);
    EXPECT_EQ(Runs(samples), c.runs);
  }
}

// Covers both ways to have no code: outside the table, such as '[' just after 'Z', and inside it
// with an empty entry, such as the double quote.
TEST_F(KeyerTest, CharactersWithoutCodeRenderAsASpace) {
  for (int spacing : {0, 2}) {
    Set(20, spacing);
    const auto space = Render(' ');
    for (unsigned char c :
         {'e', '[', '(', '\0', '"', '\'', ')', ':', ';', '<', '>', '\x7f', '\xff'}) {
      SCOPED_TRACE(static_cast<int>(c));
      EXPECT_EQ(Render(c), space);
    }
  }
}

TEST_F(KeyerTest, DollarAndAsteriskSoundTheSame) {
  // With a real sine in the table the comparison covers the waveform as well as the timing.
  rng.Push(0);
  keyer.BuildToneTable();
  const auto dollar = Render('$');
  EXPECT_EQ(Render('*'), dollar);
}

struct GapCase {
  int spacingIndex;
  std::int32_t betweenCharactersDots, betweenWordsDots, twoSpacesDots;
};

TEST_F(KeyerTest, GapsBetweenCharactersAndWords) {
  // With spacing 0 a character ends in 1 + 2 = 3 silent dots and a space adds 2, giving 3, 5 and
  // 7. With spacing 2 the final gap is 1 + 8 = 9 and a space adds 8, giving 9, 17 and 25.
  const GapCase cases[] = {{0, 3, 5, 7}, {1, 6, 11, 16}, {2, 9, 17, 25}};
  for (const GapCase& c : cases) {
    SCOPED_TRACE(c.spacingIndex);
    Set(20, c.spacingIndex);
    const std::int32_t dot = keyer.DotLength;
    EXPECT_EQ(RunsOf("EE")[1], (Stretch{false, c.betweenCharactersDots * dot}));
    EXPECT_EQ(RunsOf("E E")[1], (Stretch{false, c.betweenWordsDots * dot}));
    EXPECT_EQ(RunsOf("E  E")[1], (Stretch{false, c.twoSpacesDots * dot}));
  }
}

TEST_F(KeyerTest, EveryCharacterSoundsItsCode) {
  // Written out separately from MorseCodes, so a changed table entry fails even though the sound
  // still follows the table.
  const std::string expected[59] = {
      "",       ".-...",  "",       "-.--.",  "...-.-", "...-.", "-.-.-", "",      "",      "",
      "...-.-", ".-.-.",  "--..--", "-....-", ".-.-.-", "-..-.", "-----", ".----", "..---", "...--",
      "....-",  ".....",  "-....",  "--...",  "---..",  "----.", "",      "",      "",      "-...-",
      "",       "..--..", ".-.-",   ".-",     "-...",   "-.-.",  "-..",   ".",     "..-.",  "--.",
      "....",   "..",     ".---",   "-.-",    ".-..",   "--",    "-.",    "---",   ".--.",  "--.-",
      ".-.",    "...",    "-",      "..-",    "...-",   ".--",   "-..-",  "-.--",  "--..",
  };
  for (int code = 32; code <= 90; ++code) {
    SCOPED_TRACE(static_cast<char>(code));
    ASSERT_NE(MorseCodes[code - 32], nullptr);
    EXPECT_EQ(MorseCodes[code - 32], expected[code - 32]);
    EXPECT_EQ(Heard(static_cast<unsigned char>(code)), expected[code - 32]);
  }
}

struct SpeedCase {
  int speedWpm;
  std::int32_t dotLength;
};

// The division truncates: 9600 / 11 is 872.7 and gives 872.
TEST_F(KeyerTest, DotLengthFromSpeed) {
  // clang-format off
  const SpeedCase cases[] = {{11, 872}, {12, 800}, {13, 738}, {14, 685}, {16, 600}, {18, 533},
                             {20, 480}, {30, 320}, {40, 240}, {60, 160}, {61, 157}};
  // clang-format on
  for (const SpeedCase& c : cases) {
    keyer.speedWpm = c.speedWpm;
    keyer.SpeedChange();
    EXPECT_EQ(keyer.DotLength, c.dotLength) << c.speedWpm << " wpm";
  }
}

TEST_F(KeyerTest, UnusableSpeedKeepsTheLastDotLength) {
  // From 20 wpm; the values a half-typed or mistyped speed box can report.
  // clang-format off
  const SpeedCase cases[] = {{0, 480}, {-3, 480}, {1, 480}, {4, 480}, {5, 1920},
                             {14, 685}, {9600, 1}, {9601, 480}, {99999, 480}};
  // clang-format on
  for (const SpeedCase& c : cases) {
    // Reset for each case, so that 480 afterwards means the speed was ignored. The usable range
    // ends at 9600 wpm, where a dot is one sample; 9601 would give 0.
    keyer.DotLength = 480;
    keyer.speedWpm = c.speedWpm;
    keyer.SpeedChange();
    EXPECT_EQ(keyer.DotLength, c.dotLength) << c.speedWpm << " wpm";
  }
}

TEST_F(KeyerTest, SpacingAndPitchFollowTheControls) {
  for (auto [index, extra] : {std::pair{0, 0}, {1, 3}, {2, 6}, {-1, -3}}) {
    keyer.spacingIndex = index;
    keyer.SpacingChange();
    EXPECT_EQ(keyer.ExtraSpacing, extra);
  }
  // The pitch is taken over as it stands, zero and negative values included.
  for (int pitchHz : {600, 1000, 0, 4000, -50, 12345}) {
    keyer.pitchHz = pitchHz;
    keyer.PitchChange();
    EXPECT_EQ(keyer.Frequency, pitchHz);
  }
}

TEST_F(KeyerTest, VolumeChangeDrawsANewLoudness) {
  keyer.volumePosition = 4;
  rng.Push({0, 7});
  keyer.VolumeChange();
  // Entry 8192 is a quarter of the period, the sine's peak, so it shows the amplitude itself.
  // Position 4 with draw 0 gives 4 / 8 * 32767 = 16383.5, rounded to the even 16384; position 8
  // with draw 7 gives 8 / 15 * 32767, about 17475.7, hence 17476.
  EXPECT_EQ(keyer.ToneTable[8192], 16384);
  keyer.volumePosition = 8;
  keyer.VolumeChange();
  EXPECT_EQ(keyer.ToneTable[8192], 17476);
  EXPECT_EQ(rng.Bounds(), (std::vector<int>{8, 8}));
}

}  // namespace
