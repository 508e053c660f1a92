#include "ToneGenerator.h"

#include "ScriptedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class TestToneGenerator : public TToneGenerator {
 public:
  explicit TestToneGenerator(IRandom& random) : TToneGenerator(random) {
    ToneTable = std::make_unique<std::int16_t[]>(kToneTableSize);
  }
  int volumePosition = 8;

 protected:
  int VolumePosition() const override { return volumePosition; }
};

constexpr std::int16_t kUntouched = 0x5a5a;

class ToneGeneratorTest : public ::testing::Test {
 protected:
  // A table at full loudness: volume 8 with the draw 0 gives a VolumeFactor of 1.
  void BuildFullTable() {
    rng.Push(0);
    gen.volumePosition = 8;
    gen.BuildToneTable();
  }
  // Every entry the same, so that a sample shows its envelope steps whatever its phase.
  void FillTable(std::int16_t value) {
    std::fill_n(gen.ToneTable.get(), TToneGenerator::kToneTableSize, value);
  }
  // Entry j holds j, so that a sample shows the table index it was read from.
  void FillRamp() {
    for (int j = 0; j < TToneGenerator::kToneTableSize; ++j)
      gen.ToneTable[j] = static_cast<std::int16_t>(j);
  }
  std::vector<std::int16_t> Tone(double frequencyHz, std::int32_t n) {
    gen.Frequency = frequencyHz;
    std::vector<std::int16_t> out(std::max(n, 0));
    std::int32_t index = 0;
    gen.RenderTone(out.data(), index, n);
    return out;
  }

  ScriptedRandom rng;
  TestToneGenerator gen{rng};
};

// The reference gain: s × 8 div 9, truncated at every step.
std::int32_t Shaped(std::int32_t s, int steps) {
  for (int k = 0; k < steps; ++k) s = s * 8 / 9;
  return s;
}

struct TableRow {
  int volume, draw;
  double factor;
  std::int16_t e0, e1, e2, peak, trough, last;
};

TEST_F(ToneGeneratorTest, BuildToneTableGivesTheLoudnessOfPositionAndDraw) {
  // clang-format off
  const TableRow rows[] = {
      {8, 0, 1.0, 0, 6, 13, 32767, -32767, -6},
      {8, 7, 8.0 / 15, 0, 3, 7, 17476, -17476, -3},
      {4, 0, 0.5, 0, 3, 6, 16384, -16384, -3},
      {1, 0, 1.0 / 8, 0, 1, 2, 4096, -4096, -1},
      {1, 6, 1.0 / 14, 0, 0, 1, 2340, -2340, 0},
      {0, 3, 0.0, 0, 0, 0, 0, 0, 0},
  };
  // clang-format on
  for (const TableRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "volume " << row.volume << " draw " << row.draw);
    FillTable(kUntouched);
    rng.ClearBounds();
    rng.Push(row.draw);
    gen.volumePosition = row.volume;
    gen.BuildToneTable();
    EXPECT_EQ(rng.Bounds(), std::vector<int>{8});
    EXPECT_EQ(rng.Remaining(), 0u);
    EXPECT_DOUBLE_EQ(gen.VolumeFactor, row.factor);
    const std::int16_t* t = gen.ToneTable.get();
    EXPECT_EQ(t[0], row.e0);
    EXPECT_EQ(t[1], row.e1);
    EXPECT_EQ(t[2], row.e2);
    EXPECT_EQ(t[8192], row.peak);
    EXPECT_EQ(t[16384], 0);
    EXPECT_EQ(t[24576], row.trough);
    EXPECT_EQ(t[32767], row.last);
    if (row.volume == 0) {
      EXPECT_TRUE(std::all_of(t, t + TToneGenerator::kToneTableSize,
                              [](std::int16_t v) { return v == 0; }));
    }
  }
}

TEST_F(ToneGeneratorTest, ExactHalfAtThePeakGoesToTheEvenNeighbour) {
  rng.Push(0);
  gen.volumePosition = 4;
  gen.BuildToneTable();
  EXPECT_EQ(gen.ToneTable[8191], 16383);
  EXPECT_EQ(gen.ToneTable[8192], 16384);
  EXPECT_EQ(gen.ToneTable[8193], 16383);
}

TEST_F(ToneGeneratorTest, ShortElementAt700HzMatchesKnownSamples) {
  BuildFullTable();
  EXPECT_EQ(Tone(700, 10), (std::vector<std::int16_t>{0, 19, 37, 41, 32, 14, -3, -25, -38, -40}));
}

TEST_F(ToneGeneratorTest, RendersFromTheIndexAndAdvancesIt) {
  BuildFullTable();
  gen.Frequency = 700;
  std::int16_t buffer[20];
  std::fill(std::begin(buffer), std::end(buffer), kUntouched);
  std::int32_t index = 5;
  gen.RenderTone(buffer, index, 10);
  EXPECT_EQ(index, 15);
  EXPECT_EQ(buffer[4], kUntouched);
  EXPECT_EQ(buffer[5], 0);
  EXPECT_EQ(buffer[14], -40);
  EXPECT_EQ(buffer[15], kUntouched);

  gen.RenderTone(buffer, index, 1);  // one sample: entry 0, which is 0
  EXPECT_EQ(index, 16);
  EXPECT_EQ(buffer[15], 0);
  EXPECT_EQ(buffer[16], kUntouched);
}

TEST_F(ToneGeneratorTest, NothingIsRenderedForZeroOrNegativeLength) {
  BuildFullTable();
  gen.Frequency = 700;
  for (std::int32_t n : {0, -1, -1000}) {
    std::int16_t buffer[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    std::int32_t index = 2;
    gen.RenderTone(buffer, index, n);
    EXPECT_EQ(index, 2);
    gen.RenderSilence(buffer, index, n);
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer),
                            [](std::int16_t v) { return v == kUntouched; }));
  }
}

TEST_F(ToneGeneratorTest, SilenceWritesZerosFromTheIndex) {
  std::int16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), kUntouched);
  std::int32_t index = 3;
  gen.RenderSilence(buffer, index, 4);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(buffer[2], kUntouched);
  EXPECT_TRUE(std::all_of(buffer + 3, buffer + 7, [](std::int16_t v) { return v == 0; }));
  EXPECT_EQ(buffer[7], kUntouched);
}

TEST_F(ToneGeneratorTest, TruncatesAtEveryEnvelopeStep) {
  // Sample 31 takes two steps: 100 → 88 → 78, not the 79 of one multiplication by 64/81.
  for (std::int16_t value : {100, -100}) {
    FillTable(value);
    EXPECT_EQ(Tone(0, 200)[30], value > 0 ? 78 : -78);
  }
}

struct EnvelopeCase {
  std::int32_t n;
  std::int32_t sample;  // counted from 1
  int steps;
};

TEST_F(ToneGeneratorTest, EnvelopeStepsBySampleNumber) {
  // clang-format off
  const EnvelopeCase cases[] = {
      // A long element: the attack on 1 to 31, the body untouched, the decay on the last 32.
      {200, 1, 32}, {200, 2, 31}, {200, 31, 2}, {200, 32, 0}, {200, 168, 0},
      {200, 169, 2}, {200, 199, 32}, {200, 200, 33},
      // 64: one untouched sample, 32.
      {64, 31, 2}, {64, 32, 0}, {64, 33, 2}, {64, 64, 33},
      // 63: every sample shaped, none twice.
      {63, 31, 2}, {63, 32, 2}, {63, 63, 33},
      // 62: sample 31 is in both ramps, 2 + 2.
      {62, 30, 3}, {62, 31, 2 + 2}, {62, 32, 3}, {62, 62, 33},
      // A single sample takes both whole ramps.
      {1, 1, 32 + 33},
  };
  // clang-format on
  constexpr std::int16_t kLevel = 30000;
  FillTable(kLevel);
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.n << " sample " << c.sample);
    EXPECT_EQ(Tone(0, c.n)[c.sample - 1], Shaped(kLevel, c.steps));
  }
}

TEST_F(ToneGeneratorTest, LongElementBodyIsTheTableUnchanged) {
  constexpr std::int16_t kLevel = 30000;
  FillTable(kLevel);
  const auto samples = Tone(440, 5000);
  EXPECT_TRUE(std::all_of(samples.begin() + 31, samples.end() - 32,
                          [](std::int16_t v) { return v == kLevel; }));
  EXPECT_NE(samples[30], kLevel);
  EXPECT_NE(samples[5000 - 32], kLevel);
}

struct StepCase {
  double frequencyHz;
  std::int32_t step;  // the phase after one sample, modulo 2^30
};

TEST_F(ToneGeneratorTest, PhaseStepFromPitch) {
  // clang-format off
  const StepCase cases[] = {
      {750, 100663296},
      {1000, 134217728},
      {700, 93952410},   // 93,952,409.6 rounded
      {0, 0},
      {4000, 1 << 29},
      {8750, 100663296},               // 750 Hz plus one whole period per sample
      {16750, 100663296},              // a step beyond 2^31 counts only modulo 2^30
      {-750, (1 << 30) - 100663296},  // negative: backwards, modulo 2^30
  };
  // clang-format on
  BuildFullTable();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.frequencyHz);
    Tone(c.frequencyHz, 1);
    EXPECT_EQ(gen.Phase, c.step);
    Tone(c.frequencyHz, 3);
    EXPECT_EQ(gen.Phase, static_cast<std::int32_t>((3LL * c.step) % (1 << 30)));
  }
}

TEST_F(ToneGeneratorTest, TableIndexFollowsTheTopPhaseBits) {
  // In the body a sample is the entry at the phase's top 15 bits: 750 Hz moves 3,072 entries a
  // sample, 1,000 Hz 4,096, -750 Hz runs back 3,072; sample 32 has taken 31 steps.
  FillRamp();
  EXPECT_EQ(Tone(750, 200)[31], (31 * 3072) % 32768);
  EXPECT_EQ(Tone(1000, 200)[31], (31 * 4096) % 32768);
  EXPECT_EQ(Tone(-750, 200)[31], 32768 * 3 - 31 * 3072);
  const auto body = Tone(750, 200);
  EXPECT_EQ(body[40] - body[39], 3072);
}

TEST_F(ToneGeneratorTest, PitchesOnTheZeroEntriesAreSilent) {
  BuildFullTable();
  for (double f : {0.0, 4000.0, 8000.0, 12000.0}) {
    SCOPED_TRACE(f);
    const auto samples = Tone(f, 2000);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t v) { return v == 0; }));
  }
}

TEST_F(ToneGeneratorTest, PitchesOneSampleRateApartSoundTheSame) {
  BuildFullTable();
  for (double f : {700.0, 733.0, 999.0, -650.0}) {
    SCOPED_TRACE(f);
    const auto base = Tone(f, 3000);
    EXPECT_EQ(Tone(f + 8000, 3000), base);
    EXPECT_EQ(Tone(f - 8000, 3000), base);
  }
}

TEST_F(ToneGeneratorTest, NegativePitchRunsThePhaseBackwards) {
  // Sample 2 of -700 Hz reads the entry just below the top of the table, the mirror of +700 Hz.
  BuildFullTable();
  const auto up = Tone(700, 10);
  const auto down = Tone(-700, 10);
  EXPECT_EQ(down[0], 0);
  const std::int32_t phase = (1 << 30) - 93952410;
  EXPECT_EQ(down[1], Shaped(gen.ToneTable[phase >> 15], 31 + 25));
  EXPECT_LT(down[1], 0);
  EXPECT_GT(up[1], 0);
}

TEST_F(ToneGeneratorTest, EveryElementStartsAtPhaseZero) {
  BuildFullTable();
  const auto first = Tone(733, 400);
  Tone(910, 77);
  EXPECT_EQ(Tone(733, 400), first);
}

}  // namespace
