#pragma once
// The pulse device: one connection to the sound server and one playback stream per opening,
// signed 16-bit mono at 8000 Hz.
//
// Threads: a pa_threaded_mainloop thread runs the server's callbacks. When the server asks for
// more, it feeds the stream from the queued buffers (a few tens of milliseconds ahead, never a
// whole buffer, so that a reset silences at once). It hands a buffer back once the stream's
// playback time has passed the buffer's last sample: it sleeps until the first queued buffer
// should end and then looks (asking the server at most once a second). The last buffer before the stream runs dry, whose end no
// playback time reaches, comes back when the server reports the stream drained. The GUI-thread hooks take the mainloop's
// lock; the order is always the mainloop's lock first, then the queue's.
#include "WaveOutDevice.h"

#include <pulse/pulseaudio.h>

class PulseWaveDevice : public WaveOutDevice {
 public:
  explicit PulseWaveDevice(QObject* target);
  ~PulseWaveDevice() override;

  // Connects to the server (PULSE_SERVER and the usual lookup, never spawning one) and waits, at
  // most timeoutMs, until the stream can play. MMSYSERR_NODRIVER: no server answers;
  // MMSYSERR_NOTENABLED: the server refuses the stream.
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
  void RequestTiming();
  void ArmCheck(pa_usec_t delayUs);
  void RequestDrain();
  void GoLost();
  void Teardown();

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* checkTimer_ = nullptr;
  pa_operation* timing_ = nullptr;     // a pending request for the server's playback position
  bool checkArmed_ = false;
  pa_usec_t timingAtUs_ = 0;           // when the server last told the playback position
  pa_operation* drain_ = nullptr;      // the server tells when all it had has been played
  std::uint64_t drainByte_ = 0;        // queue position that the pending drain covers
  bool connecting_ = true;  // Connect waits for the server
  bool timedOut_ = false;
  std::uint64_t streamStartByte_ = 0;  // queue position of the stream's first byte
  std::uint64_t writtenByte_ = 0;      // queue position of the next byte to give the stream
};
