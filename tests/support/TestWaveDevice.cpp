/*
 * Passes each call to the WaveOutDevice base and appends it, with its result, to the log shared
 * with the test. The log also points at the open device, from construction until a successful
 * close or destruction.
 */
#include "TestWaveDevice.h"

#include <cstring>

using Kind = TestWaveOut::CallKind;

TestWaveDevice::TestWaveDevice(QObject* target, std::shared_ptr<TestWaveLog> log)
    : WaveOutDevice(target), log_(std::move(log)) {
  log_->openDevice = this;
}

TestWaveDevice::~TestWaveDevice() {
  // The log may already point at a later device, opened after this one was closed; that pointer
  // must stay.
  if (log_->openDevice == this) log_->openDevice = nullptr;
}

MMRESULT TestWaveDevice::Prepare(WAVEHDR* header) {
  return Record(Kind::Prepare, header, WaveOutDevice::Prepare(header));
}

MMRESULT TestWaveDevice::Write(WAVEHDR* header) {
  // Copied before the write: a 0-byte buffer may be handed back, and refilled, at once.
  std::vector<std::int16_t> samples;
  // Only whole samples are copied: 5 bytes give 2 samples, and a null or shorter buffer gives an
  // empty list.
  if (header->lpData != nullptr && header->dwBufferLength >= sizeof(std::int16_t)) {
    samples.resize(header->dwBufferLength / sizeof(std::int16_t));
    std::memcpy(samples.data(), header->lpData, samples.size() * sizeof(std::int16_t));
  }
  return Record(Kind::Write, header, WaveOutDevice::Write(header), std::move(samples));
}

MMRESULT TestWaveDevice::Reset() { return Record(Kind::Reset, nullptr, WaveOutDevice::Reset()); }

MMRESULT TestWaveDevice::Unprepare(WAVEHDR* header) {
  return Record(Kind::Unprepare, header, WaveOutDevice::Unprepare(header));
}

MMRESULT TestWaveDevice::Close() {
  const MMRESULT result = WaveOutDevice::Close();
  // After a refused close the device still counts as open.
  if (result == MMSYSERR_NOERROR) log_->openDevice = nullptr;
  return Record(Kind::Close, nullptr, result);
}

bool TestWaveDevice::FinishNext() {
  std::uint64_t endByte = 0;
  // Playing up to the end of the first buffer also finishes the 0-byte buffers right behind it, as
  // they end at the same byte.
  if (!HeadEndByte(&endByte)) return false;
  FinishPlayedUpTo(endByte);
  return true;
}

MMRESULT TestWaveDevice::Record(Kind kind, WAVEHDR* header, MMRESULT result,
                                std::vector<std::int16_t> samples) {
  log_->calls.push_back({kind, header, std::move(samples), result});
  return result;
}
