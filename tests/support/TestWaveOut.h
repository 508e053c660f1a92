#pragma once
// The in-process device for unit tests: nothing is played; a buffer is finished only when the
// test says so, and every call that reaches the device is recorded. GUI thread only.
//
// A call reaches the device when its handle is valid (for Open: when the facade accepts its
// arguments); it is recorded whatever it returns, refused openings included. One device at a time:
// an opening while one is open gives MMSYSERR_ALLOCATED. A buffer of 0 bytes finishes by itself as
// soon as the buffers ahead of it have finished (at once when none is queued ahead of it).
#include "WaveOutApi.h"

#include <cstdint>
#include <memory>
#include <vector>

class TestWaveOut {
 public:
  enum class CallKind { Open, Prepare, Write, Reset, Unprepare, Close };
  struct Call {
    CallKind kind;
    WAVEHDR* header;                     // Prepare, Write, Unprepare; null otherwise
    std::vector<std::int16_t> samples;   // Write: a copy of the dwBufferLength bytes written
    MMRESULT result = MMSYSERR_NOERROR;  // what the call returned
  };

  TestWaveOut();
  ~TestWaveOut();

  // The facade to give the sender; it opens this test device.
  WaveOutApi& Api();

  // Every later waveOutOpen fails with this code (MMSYSERR_NOERROR: openings succeed again).
  void RefuseOpen(MMRESULT code);

  const std::vector<Call>& Calls() const;
  void ClearCalls();
  int OpenCount() const;                 // successful openings so far
  bool IsOpen() const;                   // a device is open and not yet closed
  std::vector<WAVEHDR*> Queued() const;  // headers written and not yet handed back, in play order

  // The device finishes the first queued buffer: marks it WHDR_DONE, clears WHDR_INQUEUE and
  // posts its MM_WOM_DONE (and those of the 0-byte buffers right behind it). Returns false when
  // nothing is queued.
  bool FinishNext();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<WaveOutApi> api_;
};
