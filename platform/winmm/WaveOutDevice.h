#pragma once
// One opened device behind the facade. This part keeps the queue of written buffers, counted in
// byte positions of the sound the device plays, and hands finished buffers back; a concrete
// device moves the samples.
//
// Threads: the public functions and the hooks run on the GUI thread. The device's own thread may
// call the "device side" functions only. Every queue change and every notification happens under
// the queue's lock, so the order of the posts is the order in which the device changed.
#include "WaveNotifier.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct WaveOutDevice {
 public:
  // Open: plays what is written. Lost: the sound went away under the device (the server quit):
  // everything queued has been handed back and writes fail. Closed: shut down for good.
  enum class State { Open, Lost, Closed };

  explicit WaveOutDevice(QObject* target);
  virtual ~WaveOutDevice();
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;

  virtual MMRESULT Prepare(WAVEHDR* header);
  virtual MMRESULT Write(WAVEHDR* header);
  virtual MMRESULT Reset();
  virtual MMRESULT Unprepare(WAVEHDR* header);
  // On success the device's thread has ended and nothing more is posted; the facade then posts
  // MM_WOM_CLOSE.
  virtual MMRESULT Close();
  // Shuts the device down without any notification (the facade goes away with the device open).
  void Abandon();

  State CurrentState() const;
  std::vector<WAVEHDR*> QueuedHeaders() const;  // in play order
  const WaveNotifier& Notifier() const { return notifier_; }

 protected:
  // Hooks, GUI thread, called without the queue's lock.
  virtual void Queued() = 0;    // a buffer has been added behind the others
  virtual void Silence() = 0;   // stop the sound at once; the queue is handed back right after
  virtual void Shutdown() = 0;  // end the device's thread for good; nothing is queued
  virtual MMRESULT LostError() const { return MMSYSERR_NODRIVER; }  // for writes once lost

  // Device side, any thread. A position counts bytes over every buffer written since the opening.
  // Copies queued samples from position fromByte on; returns the bytes copied (0 past the end).
  std::size_t CopyQueued(std::uint64_t fromByte, char* dst, std::size_t maxBytes) const;
  std::uint64_t QueuedEndByte() const;             // just past the last byte written so far
  std::uint64_t PlayedByte() const;                // every buffer up to here has been handed back
  bool HeadEndByte(std::uint64_t* endByte) const;  // false when nothing is queued
  // Hands back every buffer whose last byte lies before playedByte.
  void FinishPlayedUpTo(std::uint64_t playedByte);
  // The sound went away: Open becomes Lost and every buffer is handed back.
  void Lose();

 private:
  struct Entry {
    WAVEHDR* header;
    std::uint64_t startByte;
    std::uint64_t endByte;
  };
  void FinishLocked(std::uint64_t playedByte);
  void HandBackAllLocked();
  bool IsQueuedLocked(const WAVEHDR* header) const;

  mutable std::mutex mutex_;
  WaveNotifier notifier_;
  State state_ = State::Open;
  std::deque<Entry> queue_;
  std::uint64_t endByte_ = 0;
  std::uint64_t playedByte_ = 0;
};
