#pragma once
// What the test device and the test shares: the calls made, the refusal to open, the device
// that is open.
#include "TestWaveDriver.h"

class TestWaveDevice;

struct TestWaveLog {
  MMRESULT refuseCode = MMSYSERR_NOERROR;
  std::vector<TestWaveDriver::Call> calls;
  int openCount = 0;
  TestWaveDevice* openDevice = nullptr;
};
