#pragma once
// The test device: plays nothing; the test finishes buffers one at a time. GUI thread only.
#include "TestWaveLog.h"
#include "WaveOutDevice.h"

#include <memory>

class TestWaveDevice : public WaveOutDevice {
 public:
  TestWaveDevice(QObject* target, std::shared_ptr<TestWaveLog> log);
  ~TestWaveDevice() override;

  MMRESULT Prepare(WAVEHDR* header) override;
  MMRESULT Write(WAVEHDR* header) override;
  MMRESULT Reset() override;
  MMRESULT Unprepare(WAVEHDR* header) override;
  MMRESULT Close() override;

  bool FinishNext();

 protected:
  void Queued() override {}
  void Silence() override {}
  void Shutdown() override {}

 private:
  MMRESULT Record(TestWaveOut::CallKind kind, WAVEHDR* header, MMRESULT result,
                  std::vector<std::int16_t> samples = {});

  std::shared_ptr<TestWaveLog> log_;
};
