#include "ToneGenerator.h"

#include "SampleFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::uint32_t kPhaseMask = (1u << 30) - 1;  // one period of the tone is 2^30
constexpr int kPhaseToIndexShift = 15;                // top 15 of the 30 phase bits index the table
constexpr std::int32_t kAttackSamples = 31;
constexpr std::int32_t kDecaySamples = 32;

// The gain of 8/9 applied Steps times, truncating at every step as the keying envelope requires.
std::int32_t Attenuate(std::int32_t s, std::int32_t Steps) {
  for (std::int32_t k = 0; k < Steps; ++k) s = s * 8 / 9;
  return s;
}

}  // namespace

void TToneGenerator::BuildToneTable() {
  const int r = rng_.Random(8);
  VolumeFactor = static_cast<double>(VolumePosition()) / (r + 8);
  const double A = VolumeFactor * 32767;
  std::int16_t* table = ToneTable.get();
  if (table == nullptr) return;  // no memory for the table: the player refuses to open
  for (int i = 0; i < kToneTableSize; ++i) {
    const double angle = static_cast<double>(i) * 2 * std::numbers::pi / kToneTableSize;
    // nearbyint under the default rounding mode sends an exact half to the even neighbour.
    table[i] = static_cast<std::int16_t>(std::nearbyint(std::sin(angle) * A));
  }
}

void TToneGenerator::RenderTone(std::int16_t* Buffer, std::int32_t& Index, std::int32_t N) {
  if (N <= 0) return;
  const std::int16_t* table = ToneTable.get();
  // Read once per element; only the low 30 bits of the step matter, so a negative or oversized
  // step wraps in unsigned arithmetic without overflow.
  const auto step =
      static_cast<std::int64_t>(std::llrint(Frequency * 1073741824.0 / kSampleRateHz));
  const std::uint32_t stepBits =
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(step)) & kPhaseMask;
  std::uint32_t phase = 0;
  std::int16_t* out = Buffer + Index;

  // Envelope steps of sample i (counted from 1): the attack's, then the decay's when they overlap.
  auto steps = [N](std::int32_t i) {
    std::int32_t k = 0;
    if (i <= kAttackSamples) k += 33 - i;
    if (i >= N - (kDecaySamples - 1)) k += i - N + 33;
    return k;
  };
  auto shapedSample = [&](std::int32_t i) {
    const std::int32_t s = table[phase >> kPhaseToIndexShift];
    out[i - 1] = static_cast<std::int16_t>(Attenuate(s, steps(i)));
    phase = (phase + stepBits) & kPhaseMask;
  };

  const std::int32_t headEnd = std::min(N, kAttackSamples);
  const std::int32_t tailStart = std::max(headEnd + 1, N - (kDecaySamples - 1));
  std::int32_t i = 1;
  for (; i <= headEnd; ++i) shapedSample(i);
  // The body between the ramps: a plain table walk, one lookup, one add and one mask per sample.
  for (; i < tailStart; ++i) {
    out[i - 1] = table[phase >> kPhaseToIndexShift];
    phase = (phase + stepBits) & kPhaseMask;
  }
  for (; i <= N; ++i) shapedSample(i);

  Phase = static_cast<std::int32_t>(phase);
  Index += N;
}

void TToneGenerator::RenderSilence(std::int16_t* Buffer, std::int32_t& Index, std::int32_t N) {
  if (N <= 0) return;
  std::fill_n(Buffer + Index, N, std::int16_t{0});
  Index += N;
}
