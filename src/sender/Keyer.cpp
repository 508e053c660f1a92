#include "Keyer.h"

namespace {

constexpr int kFirstCode = 32;  // space
constexpr int kLastCode = 90;   // 'Z'

}  // namespace

std::int32_t TKeyer::RenderCharacter(std::int16_t* Buffer, unsigned char Character) {
  std::int32_t index = 0;
  if (Character >= kFirstCode && Character <= kLastCode) {
    for (const char* symbol = MorseCodes[Character - kFirstCode]; *symbol != '\0'; ++symbol) {
      RenderTone(Buffer, index, *symbol == '-' ? 3 * DotLength : DotLength);
      RenderSilence(Buffer, index, DotLength);
    }
  }
  // Every character, with a code or without, ends with the character gap.
  RenderSilence(Buffer, index, (ExtraSpacing + 2) * DotLength);
  return index * static_cast<std::int32_t>(kBytesPerSample);
}

void TKeyer::SpeedChange() {
  // The box reports whatever its text holds while the user types, so "14" passes through 1 on
  // the way. Below kMinSpeedWpm a character no longer fits a buffer, above kDotSamplesAtOneWpm
  // a dot has no samples: keep the last usable speed until the text reads one again.
  const int speedWpm = SpeedValue();
  if (speedWpm >= kMinSpeedWpm && speedWpm <= kDotSamplesAtOneWpm)
    DotLength = kDotSamplesAtOneWpm / speedWpm;
}

void TKeyer::SpacingChange() { ExtraSpacing = SpacingIndex() * 3; }

void TKeyer::PitchChange() { Frequency = PitchValue(); }

void TKeyer::VolumeChange() { BuildToneTable(); }
