#include "PulseWaveDriver.h"

#include "PulseWaveDevice.h"

namespace {
// A server that answers nothing in this time counts as absent: opening never hangs.
constexpr int kOpenTimeoutMs = 3000;
}  // namespace

MMRESULT PulseWaveDriver::Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) {
  auto opened = std::make_unique<PulseWaveDevice>(target);
  const MMRESULT result = opened->Connect(kOpenTimeoutMs);
  if (result == MMSYSERR_NOERROR) *device = std::move(opened);
  return result;
}
