#pragma once
// The in-process device for unit tests: nothing is played; a buffer is finished only when the
// test says so, and every call that reaches the device is recorded. GUI thread only.
#include "mmsystem.h"

#include <cstdint>
#include <memory>
#include <vector>

class TestWaveDriver {
 public:
  enum class CallKind { Open, Prepare, Write, Reset, Unprepare, Close };
  struct Call {
    CallKind Kind;
    WAVEHDR* Header;                 // Prepare, Write, Unprepare; null otherwise
    std::vector<std::int16_t> Samples;  // Write: a copy of the dwBufferLength bytes written
  };

  TestWaveDriver();
  ~TestWaveDriver();

  // The facade to give the sender; it opens this test device.
  WaveOutApi& Api();

  // Every later waveOutOpen fails with this code (MMSYSERR_NOERROR: openings succeed again).
  void RefuseOpen(MMRESULT code);

  const std::vector<Call>& Calls() const;
  void ClearCalls();
  int OpenCount() const;            // successful openings so far
  bool IsOpen() const;              // a device is open and not yet closed
  std::vector<WAVEHDR*> Queued() const;  // headers written and not yet handed back, in play order

  // The device finishes the first queued buffer: marks it WHDR_DONE, clears WHDR_INQUEUE and
  // posts its MM_WOM_DONE. Returns false when nothing is queued.
  bool FinishNext();

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<WaveOutApi> api_;
};
