#pragma once
// The keyer: renders one character of a text as Morse tone and gaps into one sample buffer, and
// turns the window's speed, spacing, pitch and volume controls into the sender's parameters.
#include "SampleFormat.h"
#include "ToneGenerator.h"

#include <cstdint>

// Codes for the characters from space (32) to 'Z' (90): '.' dot, '-' dash; empty: gap only.
extern const char* const MorseCodes[59];

class TKeyer : public TToneGenerator {
 public:
  static constexpr int kMinSpeedWpm = 5;  // the slowest speed whose longest character fits a buffer
  // Samples of one dot at 1 wpm: 1.2 s (a minute holds the 50 dot lengths of "PARIS " once).
  // DotLength is this divided by the speed in wpm.
  static constexpr std::int32_t kDotSamplesAtOneWpm = kSampleRateHz * 12 / 10;

  // Renders Character from the start of Buffer; returns the bytes written.
  std::int32_t RenderCharacter(std::int16_t* Buffer, unsigned char Character);

  // The change handlers of the speed, spacing, pitch and volume controls.
  void SpeedChange();
  void SpacingChange();
  void PitchChange();
  void VolumeChange();

  std::int32_t DotLength = 0;     // samples
  std::int32_t ExtraSpacing = 0;  // dot lengths added after every character

 protected:
  using TToneGenerator::TToneGenerator;
  // What the keyer reads of the window's controls.
  virtual int SpeedValue() const = 0;    // wpm, as the speed box's text reads
  virtual int SpacingIndex() const = 0;  // 0, 1, 2, or -1 when nothing is selected
  virtual int PitchValue() const = 0;    // hertz
};
