#include "PulseWaveDriver.h"

#include "PulseWaveDevice.h"

namespace {
// The bound on an opening: a server, or a name lookup for it, that answers nothing in this time
// counts as absent. The connection that failed is ended on a thread of its own, so that a
// lookup still running holds nobody up.
constexpr int kOpenTimeoutMs = 3000;
}  // namespace

MMRESULT PulseWaveDriver::Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) {
  auto opened = std::make_unique<PulseWaveDevice>(target);
  const MMRESULT result = opened->Connect(kOpenTimeoutMs);
  if (result == MMSYSERR_NOERROR) *device = std::move(opened);
  return result;
}
