#pragma once
// Test helper: a private PulseAudio server for the life of the object, with a null sink named
// "keylark" in the program's sample format (SampleFormat.h) and a socket in a temporary folder.
// While it lives, PULSE_SERVER points this process at it. It can record the sink's monitor into
// memory and can be killed to play a server that goes away. Works as root, without a display or a
// sound card.
//
// Everything it starts (the server, parec) ends with the object, and also when the test process
// dies. Not thread-safe apart from the recording, which a thread of its own reads.
#include "ScopedEnv.h"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class PrivatePulse {
 public:
  // withSink false starts a server with no sink at all: it accepts clients but refuses streams.
  explicit PrivatePulse(bool withSink = true);
  ~PrivatePulse();
  PrivatePulse(const PrivatePulse&) = delete;
  PrivatePulse& operator=(const PrivatePulse&) = delete;

  // The server answers; otherwise Error() says why (with the server's log).
  bool Started() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& ServerAddress() const { return address_; }  // "unix:/tmp/.../native"
  pid_t ServerPid() const { return serverPid_; }

  // Starts recording keylark.monitor; returns once the first samples have arrived (false if none
  // came within a few seconds).
  bool StartRecording();
  // The samples recorded so far.
  std::vector<std::int16_t> Recorded() const;
  std::size_t RecordedCount() const;
  // When the sample at index reached this process (the end of the recording if not yet).
  std::chrono::steady_clock::time_point ArrivalOf(std::size_t index) const;
  // Waits until at least count samples have been recorded, for at most timeoutMs.
  bool WaitForSamples(std::size_t count, int timeoutMs) const;
  void StopRecording();

  // Playback streams open on the server now (pactl list short sink-inputs); -1 if unknown.
  int StreamCount() const;

  // The recording's reader thread carries this name (to tell its CPU time from the program's).
  static constexpr const char* kReaderThreadName = "keylark-parec";

  // Ends the server at once (SIGKILL): its clients see the connection go.
  void KillServer();
  // Stops the server without ending it (SIGSTOP): it takes connections and answers nothing.
  void FreezeServer();
  // Lets a frozen server go on (SIGCONT).
  void ThawServer();

 private:
  void ReadRecording(int fd);
  std::string ServerLog() const;
  std::vector<std::string> ClientEnvironment() const;

  std::string dir_;
  std::string address_;
  std::string error_;
  std::optional<ScopedEnv> pulseServer_;  // set once the server answers
  pid_t serverPid_ = -1;
  pid_t parecPid_ = -1;
  std::thread reader_;
  mutable std::mutex recordingMutex_;
  mutable std::condition_variable recordingGrew_;
  std::vector<char> recording_;
  // For each read from parec: the sample count after it, and when it came.
  std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> arrivals_;
};
