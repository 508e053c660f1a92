/*
 * Opens one device at a time and logs each attempt, refused ones included. The refusal code set by
 * the test takes precedence over MMSYSERR_ALLOCATED.
 */
#include "TestWaveDriver.h"

#include "TestWaveDevice.h"

MMRESULT TestWaveDriver::Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) {
  MMRESULT result = log_->refuseCode;
  if (result == MMSYSERR_NOERROR && log_->openDevice != nullptr) result = MMSYSERR_ALLOCATED;
  log_->calls.push_back({TestWaveOut::CallKind::Open, nullptr, {}, result});
  if (result != MMSYSERR_NOERROR) return result;
  *device = std::make_unique<TestWaveDevice>(target, log_);
  ++log_->openCount;
  return MMSYSERR_NOERROR;
}
