#include "PulseWaveDevice.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::uint32_t kBytesPerSecond = 16000;
// The server holds about this much of our sound: the sink's latency and the stream's buffer
// together. The server gives the sink (200 - 2 * 75) / 2 = 25 ms of it, which is what delays the
// first sample; the rest covers a late wake-up of our thread (buffers of a few milliseconds drop
// out on a busy desktop). A reset does not wait for it: it removes the stream.
constexpr std::uint32_t kTargetLatencyMs = 200;
// The server asks for more in steps of this: few, large requests cost little CPU.
constexpr std::uint32_t kRequestMs = 75;
// Between two answers of the server, the playback time is interpolated from the last one.
constexpr pa_usec_t kTimingRefreshUs = PA_USEC_PER_SEC;
constexpr pa_usec_t kMinCheckUs = 2000;

constexpr std::uint32_t BytesForMs(std::uint32_t ms) { return ms * kBytesPerSecond / 1000; }

bool IsFinal(pa_context_state_t s) {
  return s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED;
}
bool IsFinal(pa_stream_state_t s) { return s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED; }

}  // namespace

PulseWaveDevice::PulseWaveDevice(QObject* target) : WaveOutDevice(target) {}

PulseWaveDevice::~PulseWaveDevice() { Teardown(); }

MMRESULT PulseWaveDevice::Connect(int timeoutMs) {
  loop_ = pa_threaded_mainloop_new();
  if (loop_ == nullptr) return MMSYSERR_NOMEM;
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    return MMSYSERR_NOMEM;
  }
  pa_threaded_mainloop_lock(loop_);
  MMRESULT result = MMSYSERR_NOERROR;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Keylark");
  pa_time_event* deadline = nullptr;
  if (context_ == nullptr) {
    result = MMSYSERR_NOMEM;
  } else {
    pa_context_set_state_callback(context_, &PulseWaveDevice::OnContextState, this);
    deadline = pa_context_rttime_new(context_, pa_rtclock_now() + pa_usec_t(timeoutMs) * 1000,
                                     &PulseWaveDevice::OnDeadline, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      result = MMSYSERR_NODRIVER;
    } else {
      pa_context_state_t s;
      while (!timedOut_ && (s = pa_context_get_state(context_)) != PA_CONTEXT_READY &&
             !IsFinal(s)) {
        pa_threaded_mainloop_wait(loop_);
      }
      if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        result = MMSYSERR_NODRIVER;
      } else if (!CreateStream()) {
        result = MMSYSERR_NOTENABLED;
      } else {
        pa_stream_state_t t;
        while (!timedOut_ && (t = pa_stream_get_state(stream_)) != PA_STREAM_READY &&
               !IsFinal(t)) {
          pa_threaded_mainloop_wait(loop_);
        }
        if (pa_stream_get_state(stream_) != PA_STREAM_READY) result = MMSYSERR_NOTENABLED;
      }
    }
  }
  if (deadline != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(deadline);
  connecting_ = false;
  pa_threaded_mainloop_unlock(loop_);
  if (result != MMSYSERR_NOERROR) Teardown();
  return result;
}

void PulseWaveDevice::Queued() {
  pa_threaded_mainloop_lock(loop_);
  if (CurrentState() == State::Open) {
    if (stream_ == nullptr) {
      // The first write after a reset: a new stream, fed once it is ready.
      if (!CreateStream()) GoLost();
    } else {
      Feed();
    }
  }
  pa_threaded_mainloop_unlock(loop_);
}

void PulseWaveDevice::Silence() {
  pa_threaded_mainloop_lock(loop_);
  DropStream();
  pa_threaded_mainloop_unlock(loop_);
}

void PulseWaveDevice::Shutdown() { Teardown(); }

void PulseWaveDevice::OnContextState(pa_context* context, void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  if (device->connecting_) {
    pa_threaded_mainloop_signal(device->loop_, 0);
  } else if (IsFinal(pa_context_get_state(context))) {
    device->GoLost();
  }
}

void PulseWaveDevice::OnStreamState(pa_stream* stream, void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  if (device->connecting_) {
    pa_threaded_mainloop_signal(device->loop_, 0);
  } else if (IsFinal(pa_stream_get_state(stream))) {
    device->GoLost();
  }
}

void PulseWaveDevice::OnWriteRequest(pa_stream*, std::size_t, void* self) {
  static_cast<PulseWaveDevice*>(self)->Feed();
}

void PulseWaveDevice::OnTimingUpdate(pa_stream*, int, void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  pa_operation_unref(device->timing_);
  device->timing_ = nullptr;
  device->timingAtUs_ = pa_rtclock_now();
  device->CheckPlayed();
}

void PulseWaveDevice::OnCheckTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                   void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  device->checkArmed_ = false;
  if (pa_rtclock_now() - device->timingAtUs_ > kTimingRefreshUs) {
    device->RequestTiming();
  } else {
    device->CheckPlayed();
  }
}

void PulseWaveDevice::OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                 void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  device->timedOut_ = true;
  pa_threaded_mainloop_signal(device->loop_, 0);
}

bool PulseWaveDevice::CreateStream() {
  const pa_sample_spec spec = {PA_SAMPLE_S16LE, 8000, 1};
  stream_ = pa_stream_new(context_, "Morse", &spec, nullptr);
  if (stream_ == nullptr) return false;
  pa_stream_set_state_callback(stream_, &PulseWaveDevice::OnStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseWaveDevice::OnWriteRequest, this);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = BytesForMs(kTargetLatencyMs);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = BytesForMs(kRequestMs);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  // No automatic timing updates: the device asks for the position only when a buffer ends.
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    pa_stream_unref(stream_);
    stream_ = nullptr;
    return false;
  }
  streamStartByte_ = writtenByte_ = PlayedByte();
  return true;
}

void PulseWaveDevice::DropStream() {
  ArmCheck(PA_USEC_INVALID);
  for (pa_operation** op : {&drain_, &timing_}) {
    if (*op == nullptr) continue;
    pa_operation_cancel(*op);
    pa_operation_unref(*op);
    *op = nullptr;
  }
  if (stream_ == nullptr) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void PulseWaveDevice::Feed() {
  if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  const std::uint64_t endByte = QueuedEndByte();
  std::size_t writable = pa_stream_writable_size(stream_);
  bool wrote = false;
  while (writable > 0 && writtenByte_ < endByte) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(writable, endByte - writtenByte_));
    void* data = nullptr;
    if (pa_stream_begin_write(stream_, &data, &n) < 0 || data == nullptr) break;
    n = CopyQueued(writtenByte_, static_cast<char*>(data), n & ~std::size_t{1});
    if (n == 0) {
      pa_stream_cancel_write(stream_);
      break;
    }
    if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    writtenByte_ += n;
    writable -= std::min(writable, n);
    wrote = true;
  }
  // All we have is with the server: a drain plays it even when it is less than the prebuffer,
  // and tells us when its last sample has been played.
  if (wrote && writtenByte_ >= endByte) RequestDrain();
  if (wrote && !checkArmed_) CheckPlayed();
}

void PulseWaveDevice::CheckPlayed() {
  if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  pa_usec_t playedUs = 0;
  if (pa_stream_get_time(stream_, &playedUs) < 0) {
    RequestTiming();  // nothing from the server yet
    return;
  }
  const std::uint64_t streamBytes = (playedUs * kBytesPerSecond / PA_USEC_PER_SEC) & ~std::uint64_t{1};
  // Past the end of what the server has, the playback time stops or runs on by interpolation:
  // only the drain finishes the buffer that ends there.
  const bool allWritten = writtenByte_ >= QueuedEndByte();
  const std::uint64_t limit = allWritten && writtenByte_ > 0 ? writtenByte_ - 1 : writtenByte_;
  const std::uint64_t played = std::min(streamStartByte_ + streamBytes, limit);
  FinishPlayedUpTo(played);
  std::uint64_t headEnd = 0;
  if (!HeadEndByte(&headEnd) || (allWritten && headEnd >= writtenByte_)) {
    ArmCheck(PA_USEC_INVALID);  // nothing queued, or only the drain can finish it
    return;
  }
  const pa_usec_t waitUs =
      headEnd > played ? (headEnd - played) * PA_USEC_PER_SEC / kBytesPerSecond : 0;
  ArmCheck(std::max(waitUs, kMinCheckUs));
}

void PulseWaveDevice::RequestTiming() {
  if (timing_ != nullptr || stream_ == nullptr) return;
  timing_ = pa_stream_update_timing_info(stream_, &PulseWaveDevice::OnTimingUpdate, this);
}

void PulseWaveDevice::ArmCheck(pa_usec_t delayUs) {
  checkArmed_ = delayUs != PA_USEC_INVALID;
  const pa_usec_t at = delayUs == PA_USEC_INVALID ? PA_USEC_INVALID : pa_rtclock_now() + delayUs;
  if (checkTimer_ == nullptr) {
    if (at == PA_USEC_INVALID) return;
    checkTimer_ = pa_context_rttime_new(context_, at, &PulseWaveDevice::OnCheckTimer, this);
  } else {
    pa_context_rttime_restart(context_, checkTimer_, at);
  }
}

void PulseWaveDevice::RequestDrain() {
  if (drain_ != nullptr) return;  // one at a time; its end asks again if more came meanwhile
  drainByte_ = writtenByte_;
  drain_ = pa_stream_drain(stream_, &PulseWaveDevice::OnDrained, this);
}

void PulseWaveDevice::OnDrained(pa_stream*, int success, void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  pa_operation_unref(device->drain_);
  device->drain_ = nullptr;
  if (success) device->FinishPlayedUpTo(device->drainByte_);
  if (device->writtenByte_ > device->drainByte_ &&
      device->writtenByte_ >= device->QueuedEndByte()) {
    device->RequestDrain();
  }
  device->CheckPlayed();
}

void PulseWaveDevice::GoLost() {
  DropStream();
  Lose();
}

void PulseWaveDevice::Teardown() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  DropStream();
  if (checkTimer_ != nullptr) {
    pa_threaded_mainloop_get_api(loop_)->time_free(checkTimer_);
    checkTimer_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}
