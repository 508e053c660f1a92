#pragma once
// The pulse device: one connection to the sound server and one playback stream per opening, in
// the sample format of SampleFormat.h.
//
// Threads: a pa_threaded_mainloop thread runs the server's callbacks. When the server asks for
// more, it feeds the stream from the queued buffers (a few tens of milliseconds ahead, never a
// whole buffer, so that a reset silences at once). It hands a buffer back once the stream's
// playback time has passed the buffer's last sample: it sleeps until the first queued buffer
// should end, or at most a quarter of a second, and then looks (asking the server for the time
// at most once a second). The last buffer before the stream runs dry, whose end no playback time
// reaches, comes back when the server reports the stream drained. A server that stops answering
// while buffers are queued counts as gone (see Lose). The GUI-thread hooks take the mainloop's
// lock; the order is always the mainloop's lock first, then the queue's.
#include "WaveOutDevice.h"

#include <pulse/pulseaudio.h>

class PulseWaveDevice : public WaveOutDevice {
 public:
  explicit PulseWaveDevice(QObject* target);
  ~PulseWaveDevice() override;

  // Connects to the server (PULSE_SERVER and the usual lookup, never spawning one) and waits, at
  // most timeoutMs, until the stream can play. MMSYSERR_NODRIVER: no server answers;
  // MMSYSERR_NOTENABLED: the server refuses the stream. A failed opening leaves the teardown of
  // its connection, which a hung name lookup can hold up, to a thread of its own.
  MMRESULT Connect(int timeoutMs);

 protected:
  void Queued() override;
  void Silence() override;
  void Shutdown() override;

 private:
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnWriteRequest(pa_stream* stream, std::size_t bytes, void* self);
  static void OnTimingUpdate(pa_stream* stream, int success, void* self);
  static void OnCheckTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  static void OnDrained(pa_stream* stream, int success, void* self);
  static void OnDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

  // With the mainloop's lock held.
  bool CreateStream();
  void DropStream();
  void Feed();
  void CheckPlayed();
  bool ServerIsHung(pa_usec_t nowUs, std::uint64_t played);
  void RequestTiming();
  void ArmCheck(pa_usec_t delayUs);
  void RequestDrain();
  void CancelDrain();
  void GoLost(const char* why);
  void Teardown();
  void TeardownInBackground();

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* checkTimer_ = nullptr;
  pa_operation* timing_ = nullptr;  // a pending request for the server's playback position
  pa_usec_t timingAskedAtUs_ = 0;   // when that request was sent
  bool checkArmed_ = false;
  pa_usec_t timingAtUs_ = 0;        // when the server last told the playback position
  pa_usec_t answeredAtUs_ = 0;      // the same, or the stream's creation if that is later
  pa_operation* drain_ = nullptr;   // the server tells when all it had has been played
  std::uint64_t drainByte_ = 0;     // queue position that the pending drain covers
  pa_usec_t drainWaitSinceUs_ = 0;  // since when only a drain can finish the first buffer
  std::uint64_t progressByte_ = 0;  // the furthest playback position seen so far...
  pa_usec_t progressAtUs_ = 0;      // ...and when it was reached (or nothing was expected)
  bool connecting_ = true;          // Connect waits for the server
  bool timedOut_ = false;
  std::uint64_t streamStartByte_ = 0;  // queue position of the stream's first byte
  std::uint64_t writtenByte_ = 0;      // queue position of the next byte to give the stream
};
