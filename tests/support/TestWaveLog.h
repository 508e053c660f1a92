#pragma once
// What the test device and the test shares: the calls made, the refusal to open, the device
// that is open.
#include "TestWaveOut.h"

class TestWaveDevice;

struct TestWaveLog {
  MMRESULT refuseCode = MMSYSERR_NOERROR;
  std::vector<TestWaveOut::Call> calls;
  int openCount = 0;
  TestWaveDevice* openDevice = nullptr;
};
