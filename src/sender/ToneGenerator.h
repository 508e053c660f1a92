#pragma once
// The tone generator: one period of a sine at the current loudness (ToneTable), an oscillator
// with a 30-bit phase stepping through it, and the keying envelope laid over each element.
// GUI thread only; rendering allocates nothing and uses no floating point per sample.
#include "Random.h"

#include <cstdint>
#include <memory>

class TToneGenerator {
 public:
  static constexpr int kToneTableSize = 32768;

  virtual ~TToneGenerator() = default;

  // One draw below 8 for the loudness, then every entry of ToneTable for the volume position.
  void BuildToneTable();
  // N samples of shaped tone at Frequency from Index on; Index advances by N. Nothing for N <= 0.
  void RenderTone(std::int16_t* Buffer, std::int32_t& Index, std::int32_t N);
  // N samples of 0 from Index on; Index advances by N. Nothing for N <= 0.
  void RenderSilence(std::int16_t* Buffer, std::int32_t& Index, std::int32_t N);

  // The oscillator's phase after the last sample rendered. Rendering never reads it back (every
  // element starts at 0); it shows the whole 30-bit phase, of which a sample shows the top 15 bits.
  std::int32_t Phase = 0;
  // Allocated and released by the waveform player (AllocateSenderMemory, ReleaseSenderMemory);
  // the generator fills it and reads it.
  std::unique_ptr<std::int16_t[]> ToneTable;
  double Frequency = 0;  // hertz
  double VolumeFactor = 0;

 protected:
  explicit TToneGenerator(IRandom& Random) : rng_(Random) {}
  // The volume control's position, 0 to 8.
  virtual int VolumePosition() const = 0;

  IRandom& rng_;
};
