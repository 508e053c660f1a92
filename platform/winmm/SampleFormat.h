#pragma once
// The one sample format of the program's sound: signed 16-bit mono PCM, little-endian, at 8000
// samples a second. Plain C++, so that the keyer, which knows no device, and the sound devices
// share it.
#include <cstdint>

constexpr std::uint32_t kSampleRateHz = 8000;
constexpr std::uint32_t kChannelCount = 1;
constexpr std::uint32_t kBitsPerSample = 16;
constexpr std::uint32_t kBytesPerSample = kBitsPerSample / 8 * kChannelCount;
constexpr std::uint32_t kBytesPerSecond = kSampleRateHz * kBytesPerSample;

// A byte count cut down to whole samples: an odd byte would shift every later sample.
constexpr std::uint64_t WholeSampleBytes(std::uint64_t bytes) {
  return bytes - bytes % kBytesPerSample;
}
