#pragma once
// The driver behind TestWaveOut's facade: opens test devices, or refuses as the test chose.
#include "TestWaveLog.h"
#include "WaveDriver.h"

class TestWaveDriver : public WaveDriver {
 public:
  explicit TestWaveDriver(std::shared_ptr<TestWaveLog> log) : log_(std::move(log)) {}
  MMRESULT Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) override;

 private:
  std::shared_ptr<TestWaveLog> log_;
};
