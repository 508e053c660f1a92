/*
 * Plays queued sound into a WAV file at the clock's pace. The thread works out from the time since
 * an epoch which bytes are due, copies them from the queue to the file, then finishes the buffers
 * up to that position. One mutex guards the positions and flags that the thread shares with the
 * hooks.
 */
#include "FileWaveDevice.h"

#include "SampleFormat.h"

#include <algorithm>

namespace {
constexpr auto kLongestSleep = std::chrono::milliseconds(100);
}  // namespace

// The thread is the last member, so the mutex and flags exist before Run uses them.
FileWaveDevice::FileWaveDevice(QObject* target, std::shared_ptr<WavFile> file)
    : WaveOutDevice(target), file_(std::move(file)), thread_(&FileWaveDevice::Run, this) {}

FileWaveDevice::~FileWaveDevice() { Shutdown(); }

void FileWaveDevice::Queued() {
  std::scoped_lock lock(mutex_);
  wake_.notify_one();
}

void FileWaveDevice::Silence() {
  std::scoped_lock lock(mutex_);
  // Sound due by now still reaches the file; only what follows is skipped.
  WriteDue(Clock::now());
  writtenByte_ = QueuedEndByte();  // the rest is never played
  playing_ = false;
}

void FileWaveDevice::Shutdown() {
  {
    std::scoped_lock lock(mutex_);
    if (stop_) return;
    stop_ = true;
    wake_.notify_one();
  }
  // Joined without the lock, because Run must take the mutex again to leave its wait.
  thread_.join();
  file_->UpdateHeader();
  file_.reset();  // lets the driver open the next device on the file
}

void FileWaveDevice::Run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    const Clock::time_point now = Clock::now();
    if (writtenByte_ >= QueuedEndByte()) {
      playing_ = false;
      wake_.wait(lock, [&] { return stop_ || writtenByte_ < QueuedEndByte(); });
      continue;
    }
    if (!playing_) {
      // Sound starts now, as on a sound card after it ran dry: no silence is added for the wait.
      playing_ = true;
      epoch_ = now;
      epochByte_ = writtenByte_;
    }
    WriteDue(now);
    std::uint64_t nextByte = writtenByte_ + kBytesPerSecond / 10;
    std::uint64_t headEnd = 0;
    // Wakes at the end of the first buffer, but at least one sample ahead, so that the wake-up
    // time moves past the written position.
    if (HeadEndByte(&headEnd))
      nextByte =
          std::min(nextByte, std::max<std::uint64_t>(headEnd, writtenByte_ + kBytesPerSample));
    const auto wakeAt =
        epoch_ + std::chrono::microseconds((nextByte - epochByte_) * 1000000 / kBytesPerSecond);
    wake_.wait_until(lock, std::min(wakeAt, now + kLongestSleep));
  }
}

void FileWaveDevice::WriteDue(Clock::time_point now) {
  if (!playing_) return;
  const auto elapsedUs =
      std::chrono::duration_cast<std::chrono::microseconds>(now - epoch_).count();
  // Counted from the epoch, not from the last wake-up, so rounding down to whole samples does not
  // add up.
  const std::uint64_t dueByte = WholeSampleBytes(
      epochByte_ + static_cast<std::uint64_t>(elapsedUs) * kBytesPerSecond / 1000000);
  const std::uint64_t target = std::min(dueByte, QueuedEndByte());
  char chunk[4096];
  while (writtenByte_ < target) {
    const std::size_t n = CopyQueued(
        writtenByte_, chunk,
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, target - writtenByte_)));
    if (n == 0) {
      writtenByte_ = target;
      break;
    }
    file_->Append(chunk, n);
    writtenByte_ += n;
  }
  FinishPlayedUpTo(writtenByte_);
}
