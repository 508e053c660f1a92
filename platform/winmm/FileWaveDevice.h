#pragma once
// The file device: writes what it plays to a WAV file, paced in real time as a sound card would
// play it, so that buffers come back when their sound would have ended.
//
// Threads: a thread of its own writes the samples that are due and hands buffers back; it
// sleeps until the first queued buffer ends (at most 100 ms at a time) or a hook wakes it. Lock
// order: this device's lock, then the queue's.
#include "WavFile.h"
#include "WaveOutDevice.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>

class FileWaveDevice : public WaveOutDevice {
 public:
  FileWaveDevice(QObject* target, std::shared_ptr<WavFile> file);
  ~FileWaveDevice() override;

 protected:
  void Queued() override;
  void Silence() override;
  void Shutdown() override;

 private:
  using Clock = std::chrono::steady_clock;
  void Run();
  void WriteDue(Clock::time_point now);  // with mutex_ held

  std::shared_ptr<WavFile> file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool playing_ = false;     // sound is running; false once the queue ran dry
  Clock::time_point epoch_;  // when the sound at epochByte_ was played
  std::uint64_t epochByte_ = 0;
  std::uint64_t writtenByte_ = 0;  // queue position written to the file
  std::thread thread_;
};
