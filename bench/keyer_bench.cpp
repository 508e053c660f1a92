// RenderCharacter in samples per second, for a contest-like mix of characters at 20 wpm and full
// volume; BuildToneTable in milliseconds a table.
#include "Keyer.h"
#include "SampleFormat.h"

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

namespace {

class BenchKeyer : public TKeyer {
 public:
  // The table is allocated here because both benchmarks use the keyer directly after constructing
  // it.
  explicit BenchKeyer(IRandom& random) : TKeyer(random) {
    ToneTable = std::make_unique<std::int16_t[]>(kToneTableSize);
  }

 protected:
  int VolumePosition() const override { return 8; }
  int SpeedValue() const override { return 20; }
  int SpacingIndex() const override { return 0; }
  int PitchValue() const override { return 700; }
};

constexpr std::int32_t kBufferSamples = 7 * kSampleRateHz;  // the player's 7 s buffers

void BM_RenderCharacter(benchmark::State& state) {
  TRandom random;
  BenchKeyer keyer(random);
  // These run once, before the timed loop, so their cost stays out of the rendering figure.
  keyer.SpeedChange();
  keyer.SpacingChange();
  keyer.PitchChange();
  keyer.VolumeChange();
  std::vector<std::int16_t> buffer(kBufferSamples);
  constexpr std::string_view kText = "CQ TEST DL1ABC DL1ABC 5NN 0123 K? R TU 73 #";
  std::int64_t samples = 0;
  for (auto _ : state) {
    for (char c : kText) {
      // Each character is written from the buffer's start over the previous one, so the buffer
      // needs room for the longest single character, not for the whole text.
      const std::int32_t bytes =
          keyer.RenderCharacter(buffer.data(), static_cast<unsigned char>(c));
      samples += bytes / static_cast<std::int32_t>(kBytesPerSample);
      // Makes the compiler assume the samples are read, so it cannot drop the rendering as unused
      // work.
      benchmark::DoNotOptimize(buffer.data());
      benchmark::ClobberMemory();
    }
  }
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderCharacter);

void BM_BuildToneTable(benchmark::State& state) {
  TRandom random;
  BenchKeyer keyer(random);
  for (auto _ : state) {
    keyer.BuildToneTable();
    benchmark::DoNotOptimize(keyer.ToneTable.get());
    benchmark::ClobberMemory();
  }
  // Seconds per table; the time column reads in milliseconds too.
  state.counters["s/table"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildToneTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
