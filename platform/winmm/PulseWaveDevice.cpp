#include "PulseWaveDevice.h"

#include "SampleFormat.h"
#include "SoundLog.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

// The server holds about this much of our sound: the sink's latency and the stream's buffer
// together. The server gives the sink (200 - 2 * 75) / 2 = 25 ms of it, which is what delays the
// first sample; the rest covers a late wake-up of our thread (buffers of a few milliseconds drop
// out on a busy desktop). A reset does not wait for it: it removes the stream.
constexpr std::uint32_t kTargetLatencyMs = 200;
// The server asks for more in steps of this: few, large requests cost little CPU.
constexpr std::uint32_t kRequestMs = 75;
// Between two answers of the server, the playback time is interpolated from the last one; while
// buffers are queued the server is asked again once the last answer is this old.
constexpr pa_usec_t kTimingRefreshUs = PA_USEC_PER_SEC;
// While buffers are queued the device looks at least this often, so that a server that stops
// answering is noticed even during a long buffer.
constexpr pa_usec_t kWatchUs = 250 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kMinCheckUs = 2000;
// The bound on a server that stops answering while it plays: once it has left a timing request
// unanswered and told no playback time for this long, or once the playback position has not
// moved for this long short of the end of the first queued buffer, the device counts as lost.
// A healthy server answers within milliseconds and plays on; a timing request is sent at least
// 0.75 s before this bound runs out. With the quarter-second look, the loss is seen at most
// 2.25 s after the server's last answer.
constexpr pa_usec_t kServerSilenceUs = 2 * PA_USEC_PER_SEC;
// The drain tells when the last sample the server holds has played. The caller writes its next
// buffer within milliseconds of being handed one back, so the drain is asked only once nothing
// more has come for this long: once, after the last buffer of a transmission.
constexpr pa_usec_t kDrainGraceUs = 50 * PA_USEC_PER_MSEC;

constexpr std::uint32_t BytesForMs(std::uint32_t ms) { return ms * kBytesPerSecond / 1000; }

bool IsFinal(pa_context_state_t s) { return s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED; }
bool IsFinal(pa_stream_state_t s) { return s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED; }

const char* ErrorText(pa_context* context) {
  return context ? pa_strerror(pa_context_errno(context)) : "no connection";
}

// Ends a connection and its mainloop. Without a server this returns at once; a connection still
// waiting for a name lookup waits here until the lookup ends (the resolver's thread is joined).
void EndConnection(pa_threaded_mainloop* loop, pa_context* context) {
  pa_threaded_mainloop_lock(loop);
  if (context != nullptr) {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
  pa_threaded_mainloop_unlock(loop);
  pa_threaded_mainloop_stop(loop);
  pa_threaded_mainloop_free(loop);
}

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
    // The whole opening, a name lookup included, ends by this deadline.
    deadline = pa_context_rttime_new(context_, pa_rtclock_now() + pa_usec_t(timeoutMs) * 1000,
                                     &PulseWaveDevice::OnDeadline, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      qCInfo(lcSound, "no sound server: %s", ErrorText(context_));
      result = MMSYSERR_NODRIVER;
    } else {
      pa_context_state_t s;
      while (!timedOut_ && (s = pa_context_get_state(context_)) != PA_CONTEXT_READY &&
             !IsFinal(s)) {
        pa_threaded_mainloop_wait(loop_);
      }
      if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        if (timedOut_) {
          qCInfo(lcSound, "the sound server did not answer within %d ms", timeoutMs);
        } else {
          qCInfo(lcSound, "no sound server: %s", ErrorText(context_));
        }
        result = MMSYSERR_NODRIVER;
      } else if (!CreateStream()) {
        qCInfo(lcSound, "the sound server refused the stream: %s", ErrorText(context_));
        result = MMSYSERR_NOTENABLED;
      } else {
        pa_stream_state_t t;
        while (!timedOut_ && (t = pa_stream_get_state(stream_)) != PA_STREAM_READY && !IsFinal(t)) {
          pa_threaded_mainloop_wait(loop_);
        }
        if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
          if (timedOut_) {
            qCInfo(lcSound, "the sound server did not set up the stream within %d ms", timeoutMs);
          } else {
            qCInfo(lcSound, "the sound server refused the stream: %s", ErrorText(context_));
          }
          result = MMSYSERR_NOTENABLED;
        }
      }
    }
  }
  if (deadline != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(deadline);
  connecting_ = false;
  if (result != MMSYSERR_NOERROR) DropStream();
  pa_threaded_mainloop_unlock(loop_);
  if (result != MMSYSERR_NOERROR) TeardownInBackground();
  return result;
}

void PulseWaveDevice::Queued() {
  pa_threaded_mainloop_lock(loop_);
  // The watch's bounds count from the latest write at the earliest: an idle device waits for
  // nothing, and a buffer that was just written has not had time to play.
  answeredAtUs_ = progressAtUs_ = pa_rtclock_now();
  if (CurrentState() == State::Open) {
    if (stream_ == nullptr && !CreateStream()) {
      // The first write after a reset: a new stream, fed once it is ready.
      GoLost("the sound server refused a new stream");
    } else {
      Feed();
      if (!checkArmed_) CheckPlayed();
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
    device->GoLost(ErrorText(context));
  }
}

void PulseWaveDevice::OnStreamState(pa_stream* stream, void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  if (device->connecting_) {
    pa_threaded_mainloop_signal(device->loop_, 0);
  } else if (IsFinal(pa_stream_get_state(stream))) {
    device->GoLost(ErrorText(device->context_));
  }
}

void PulseWaveDevice::OnWriteRequest(pa_stream*, std::size_t, void* self) {
  static_cast<PulseWaveDevice*>(self)->Feed();
}

void PulseWaveDevice::OnTimingUpdate(pa_stream*, int success, void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  pa_operation_unref(device->timing_);
  device->timing_ = nullptr;
  if (success) {
    device->timingAtUs_ = device->answeredAtUs_ = pa_rtclock_now();
  } else {
    qCInfo(lcSound, "the sound server failed a timing request: %s", ErrorText(device->context_));
  }
  device->CheckPlayed();
}

void PulseWaveDevice::OnCheckTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                   void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  device->checkArmed_ = false;
  if (pa_rtclock_now() - device->timingAtUs_ > kTimingRefreshUs) device->RequestTiming();
  device->CheckPlayed();
}

void PulseWaveDevice::OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                 void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  device->timedOut_ = true;
  pa_threaded_mainloop_signal(device->loop_, 0);
}

bool PulseWaveDevice::CreateStream() {
  const pa_sample_spec spec = {PA_SAMPLE_S16LE, kSampleRateHz, kChannelCount};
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
  // No automatic timing updates: the device asks for the position only while buffers wait.
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    pa_stream_unref(stream_);
    stream_ = nullptr;
    return false;
  }
  streamStartByte_ = writtenByte_ = PlayedByte();
  // A new stream's silence is counted from its creation; its first check asks for the time.
  answeredAtUs_ = progressAtUs_ = pa_rtclock_now();
  timingAtUs_ = timingAskedAtUs_ = 0;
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
  // Neither call waits for the server: the request is queued and the stream is forgotten.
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
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(writable, endByte - writtenByte_));
    void* data = nullptr;
    if (pa_stream_begin_write(stream_, &data, &n) < 0 || data == nullptr) break;
    n = CopyQueued(writtenByte_, static_cast<char*>(data), WholeSampleBytes(n));
    if (n == 0) {
      pa_stream_cancel_write(stream_);
      break;
    }
    if (pa_stream_write(stream_, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      qCInfo(lcSound, "writing to the stream failed: %s", ErrorText(context_));
      pa_stream_cancel_write(stream_);
      break;
    }
    writtenByte_ += n;
    writable -= std::min(writable, n);
    wrote = true;
  }
  if (!wrote) return;
  // A drain asked for earlier no longer marks the end of what the server has.
  CancelDrain();
  if (writtenByte_ >= endByte) {
    // All we have is with the server: start it even when that is less than the prebuffer.
    if (pa_operation* trigger = pa_stream_trigger(stream_, nullptr, nullptr)) {
      pa_operation_unref(trigger);
    }
  }
  // While only a drain could finish the first buffer, the check waits long; now that more
  // follows it, look again when it ends.
  if (!checkArmed_ || drainWaitSinceUs_ != 0) CheckPlayed();
}

void PulseWaveDevice::CheckPlayed() {
  if (stream_ == nullptr) return;  // lost, or reset and not yet written to again
  const pa_usec_t nowUs = pa_rtclock_now();
  // Past the end of what the server has, the playback time stops or runs on by interpolation:
  // only the drain finishes the buffer that ends there.
  const bool allWritten = writtenByte_ >= QueuedEndByte();
  std::uint64_t played = PlayedByte();
  pa_usec_t playedUs = 0;
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    // Still being set up after a reset: only the watch below runs.
  } else if (pa_stream_get_time(stream_, &playedUs) < 0) {
    RequestTiming();  // nothing from the server yet
  } else {
    const std::uint64_t streamBytes =
        WholeSampleBytes(playedUs * kBytesPerSecond / PA_USEC_PER_SEC);
    const std::uint64_t limit = allWritten && writtenByte_ > 0 ? writtenByte_ - 1 : writtenByte_;
    played = std::max(played, std::min(streamStartByte_ + streamBytes, limit));
    FinishPlayedUpTo(played);
  }
  std::uint64_t headEnd = 0;
  if (!HeadEndByte(&headEnd)) {
    progressAtUs_ = nowUs;  // nothing queued, nothing to wait for
    drainWaitSinceUs_ = 0;
    ArmCheck(PA_USEC_INVALID);
    return;
  }
  if (played > progressByte_) {
    progressByte_ = played;
    progressAtUs_ = nowUs;
  }
  if (ServerIsHung(nowUs, played)) return;

  pa_usec_t waitUs = kWatchUs;
  if (allWritten && headEnd >= writtenByte_) {
    // Only the drain can finish the first buffer now; the watch goes on meanwhile.
    if (drainWaitSinceUs_ == 0) drainWaitSinceUs_ = nowUs;
    if (drain_ == nullptr) {
      const pa_usec_t quietUs = nowUs - drainWaitSinceUs_;
      if (quietUs >= kDrainGraceUs) {
        RequestDrain();
      } else {
        waitUs = kDrainGraceUs - quietUs;
      }
    }
  } else {
    drainWaitSinceUs_ = 0;
    waitUs = headEnd > played ? (headEnd - played) * PA_USEC_PER_SEC / kBytesPerSecond : 0;
  }
  ArmCheck(std::clamp(waitUs, kMinCheckUs, kWatchUs));
}

bool PulseWaveDevice::ServerIsHung(pa_usec_t nowUs, std::uint64_t played) {
  if (timingAskedAtUs_ > timingAtUs_ && nowUs - answeredAtUs_ >= kServerSilenceUs) {
    GoLost("the sound server has not answered a timing request for 2 s");
    return true;
  }
  if (nowUs - progressAtUs_ >= kServerSilenceUs) {
    qCInfo(lcSound, "playback has stood at byte %llu for 2 s",
           static_cast<unsigned long long>(played));
    GoLost("the sound server stopped playing");
    return true;
  }
  return false;
}

void PulseWaveDevice::RequestTiming() {
  if (timing_ != nullptr || stream_ == nullptr) return;
  const pa_usec_t nowUs = pa_rtclock_now();
  if (nowUs - timingAskedAtUs_ < kTimingRefreshUs && timingAskedAtUs_ > timingAtUs_) return;
  timing_ = pa_stream_update_timing_info(stream_, &PulseWaveDevice::OnTimingUpdate, this);
  if (timing_ != nullptr) timingAskedAtUs_ = nowUs;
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
  if (drain_ != nullptr || stream_ == nullptr) return;
  drainByte_ = writtenByte_;
  drain_ = pa_stream_drain(stream_, &PulseWaveDevice::OnDrained, this);
}

void PulseWaveDevice::CancelDrain() {
  if (drain_ == nullptr) return;
  pa_operation_cancel(drain_);
  pa_operation_unref(drain_);
  drain_ = nullptr;
}

void PulseWaveDevice::OnDrained(pa_stream*, int success, void* self) {
  auto* device = static_cast<PulseWaveDevice*>(self);
  pa_operation_unref(device->drain_);
  device->drain_ = nullptr;
  if (!success) {
    // Without the drain nothing tells when the last buffer has played.
    device->GoLost(ErrorText(device->context_));
    return;
  }
  device->FinishPlayedUpTo(device->drainByte_);
  device->CheckPlayed();
}

void PulseWaveDevice::GoLost(const char* why) {
  if (CurrentState() == State::Open) qCInfo(lcSound, "sound device lost: %s", why);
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
  pa_threaded_mainloop_unlock(loop_);
  // A device that opened is connected: ending it does not wait for the server.
  EndConnection(loop_, context_);
  context_ = nullptr;
  loop_ = nullptr;
}

void PulseWaveDevice::TeardownInBackground() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  if (context_ != nullptr) pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_threaded_mainloop_unlock(loop_);
  // Nothing of this device is touched from here on. A lookup that never answers holds the thread
  // until the system's resolver gives up (its timeout, 10 s by default); the program goes on, and
  // at exit the thread ends with the process.
  try {
    std::thread(EndConnection, loop_, context_).detach();
  } catch (const std::system_error&) {
    EndConnection(loop_, context_);  // no thread to be had: end it here
  }
  context_ = nullptr;
  loop_ = nullptr;
}
