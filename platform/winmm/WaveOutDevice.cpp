/*
 * Keeps the written buffers as adjoining ranges of byte positions in one running sound. Write
 * appends a range, the device's thread reads it through CopyQueued, and FinishPlayedUpTo moves the
 * played position on and hands back the buffers it has passed. Reset and Lose hand back the whole
 * queue by moving that position to the end. The mutex guards the queue, the positions and the
 * state, but is released before a hook runs, because a hook may wait for a thread that needs it.
 */
#include "WaveOutDevice.h"

#include "SampleFormat.h"

#include <algorithm>
#include <cstring>

WaveOutDevice::WaveOutDevice(QObject* target) : notifier_(target, this) {}

WaveOutDevice::~WaveOutDevice() = default;

MMRESULT WaveOutDevice::Prepare(WAVEHDR* header) {
  std::scoped_lock lock(mutex_);
  if (state_ == State::Closed) return MMSYSERR_INVALHANDLE;
  if (header->lpData == nullptr && header->dwBufferLength > 0) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Write(WAVEHDR* header) {
  {
    std::scoped_lock lock(mutex_);
    switch (state_) {
      case State::Closed:
        return MMSYSERR_INVALHANDLE;
      case State::Lost:
        return LostError();
      case State::Open:
        break;
    }
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    // The queue itself is searched, not WHDR_INQUEUE, because the caller can alter the flags. A
    // second entry for one header would get it handed back twice.
    if (IsQueuedLocked(header)) return WAVERR_STILLPLAYING;
    if (header->lpData == nullptr && header->dwBufferLength > 0) return MMSYSERR_INVALPARAM;
    // A length of 321 bytes counts as 320. Behind a first buffer at 0 to 320, another of that
    // length takes 320 to 640.
    const std::uint64_t lengthBytes = WholeSampleBytes(header->dwBufferLength);
    header->dwFlags = (header->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    queue_.push_back({header, endByte_, endByte_ + lengthBytes});
    endByte_ += lengthBytes;
    // An empty buffer behind nothing is finished already.
    FinishLocked(playedByte_);
    // An empty buffer behind others adds no samples to fetch; it is handed back together with the
    // one ahead of it.
    if (queue_.empty() || lengthBytes == 0) return MMSYSERR_NOERROR;
  }
  Queued();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Reset() {
  {
    std::scoped_lock lock(mutex_);
    switch (state_) {
      case State::Closed:
        return MMSYSERR_INVALHANDLE;
      case State::Lost:
        return MMSYSERR_NOERROR;  // nothing is queued any more
      case State::Open:
        break;
    }
  }
  // The sound stops before the buffers go back, since their owner may refill them as soon as they
  // are returned.
  Silence();
  std::scoped_lock lock(mutex_);
  HandBackAllLocked();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Unprepare(WAVEHDR* header) {
  std::scoped_lock lock(mutex_);
  if (state_ == State::Closed) return MMSYSERR_INVALHANDLE;
  if (IsQueuedLocked(header)) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Close() {
  {
    std::scoped_lock lock(mutex_);
    if (state_ == State::Closed) return MMSYSERR_INVALHANDLE;
    if (!queue_.empty()) return WAVERR_STILLPLAYING;
  }
  // The state stays as it was until the device's thread has ended.
  Shutdown();
  std::scoped_lock lock(mutex_);
  state_ = State::Closed;
  return MMSYSERR_NOERROR;
}

// Unlike Close, this accepts a queue that still holds buffers; they are neither marked done nor
// posted.
void WaveOutDevice::Abandon() {
  {
    std::scoped_lock lock(mutex_);
    if (state_ == State::Closed) return;
  }
  Shutdown();
  std::scoped_lock lock(mutex_);
  state_ = State::Closed;
}

WaveOutDevice::State WaveOutDevice::CurrentState() const {
  std::scoped_lock lock(mutex_);
  return state_;
}

std::vector<WAVEHDR*> WaveOutDevice::QueuedHeaders() const {
  std::scoped_lock lock(mutex_);
  std::vector<WAVEHDR*> headers;
  for (const Entry& e : queue_) headers.push_back(e.header);
  return headers;
}

// Fills dst across buffer borders: with buffers at 0 to 320 and 320 to 640, a request for 100
// bytes from 300 takes 20 from the first and 80 from the second. Holding the lock keeps a buffer
// from being handed back in mid-copy.
std::size_t WaveOutDevice::CopyQueued(std::uint64_t fromByte, char* dst,
                                      std::size_t maxBytes) const {
  std::scoped_lock lock(mutex_);
  std::size_t copied = 0;
  for (const Entry& e : queue_) {
    if (copied == maxBytes) break;
    const std::uint64_t at = fromByte + copied;
    if (at >= e.endByte || at < e.startByte) continue;
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(e.endByte - at, maxBytes - copied));
    std::memcpy(dst + copied, e.header->lpData + (at - e.startByte), n);
    copied += n;
  }
  return copied;
}

std::uint64_t WaveOutDevice::QueuedEndByte() const {
  std::scoped_lock lock(mutex_);
  return endByte_;
}

std::uint64_t WaveOutDevice::PlayedByte() const {
  std::scoped_lock lock(mutex_);
  return playedByte_;
}

bool WaveOutDevice::HeadEndByte(std::uint64_t* endByte) const {
  std::scoped_lock lock(mutex_);
  if (queue_.empty()) return false;
  *endByte = queue_.front().endByte;
  return true;
}

void WaveOutDevice::FinishPlayedUpTo(std::uint64_t playedByte) {
  std::scoped_lock lock(mutex_);
  FinishLocked(playedByte);
}

void WaveOutDevice::Lose() {
  std::scoped_lock lock(mutex_);
  // A repeated loss does nothing, and a closed device stays closed.
  if (state_ != State::Open) return;
  state_ = State::Lost;
  HandBackAllLocked();
}

void WaveOutDevice::FinishLocked(std::uint64_t playedByte) {
  // The position never moves back and never passes what was written, so a late or excessive report
  // does no harm. With the buffers above, 400 finishes the first and leaves the second queued.
  playedByte_ = std::clamp(playedByte, playedByte_, endByte_);
  while (!queue_.empty() && queue_.front().endByte <= playedByte_) {
    WAVEHDR* header = queue_.front().header;
    queue_.pop_front();
    // The flags are set before the post, because the receiver's thread may reuse the header at
    // once.
    header->dwFlags = (header->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE;
    notifier_.Post(MM_WOM_DONE, header);
  }
}

// Positions are not rewound: the next buffer starts where the dropped ones ended.
void WaveOutDevice::HandBackAllLocked() { FinishLocked(endByte_); }

bool WaveOutDevice::IsQueuedLocked(const WAVEHDR* header) const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [header](const Entry& e) { return e.header == header; });
}
