/*
 * Runs a pulseaudio process in a temporary folder and works with it through pactl and parec child
 * processes. The constructor spawns the server, polls it with pactl until it answers and only then
 * sets PULSE_SERVER; a failure it detects on the way fills error_, which Started reads.
 * StartRecording joins parec's output through a pipe to a reader thread, which fills recording_
 * and arrivals_ under recordingMutex_ and wakes WaitForSamples. The destructor ends the child
 * processes before it removes their folder.
 */
#include "PrivatePulse.h"

#include "SampleFormat.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// Needed because execve takes a path and does no search. The PATH used is this process's own, not
// the one in the child's environment.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Starts a program with exactly the given environment; its standard output goes to stdoutFd
// (or /dev/null), its errors to stderrPath. It dies with this process.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd,
            const std::string& stderrPath) {
  const std::string program = FindProgram(argv[0]);
  if (program.empty()) return -1;
  // Everything the child needs is built before the fork: after it only system calls are safe.
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int errFd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The death signal covers only a parent that dies from now on; if it died between fork and
    // prctl, the child already has another parent and must leave by itself.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // The copies made by dup2 lose O_CLOEXEC, so they stay open across execve while the originals
    // close.
    dup2(nullFd, 0);
    dup2(stdoutFd >= 0 ? stdoutFd : nullFd, 1);
    dup2(errFd >= 0 ? errFd : nullFd, 2);
    execve(program.c_str(), args.data(), envp.data());
    _exit(127);
  }
  if (errFd >= 0) close(errFd);
  if (nullFd >= 0) close(nullFd);
  return pid;
}

// kill with 0 or -1 would signal a whole process group or nearly every process, hence the guard.
// waitpid reaps the child, and the -1 left in pid makes a second call do nothing.
void EndProcess(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// True means that the child has also been reaped, so the caller must drop the pid, which the
// system may reuse.
bool Exited(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

PrivatePulse::PrivatePulse(bool withSink) {
  char pattern[] = "/tmp/keylark-pulse-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    error_ = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return;
  }
  dir_ = pattern;
  std::filesystem::create_directories(dir_ + "/run");
  std::filesystem::create_directories(dir_ + "/home");
  address_ = "unix:" + dir_ + "/native";

  // A private home and runtime folder keep the user's own server and its settings out.
  const std::vector<std::string> env = {
      "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
      "HOME=" + dir_ + "/home", "XDG_RUNTIME_DIR=" + dir_ + "/run",
      "XDG_CONFIG_HOME=" + dir_ + "/home/.config", "LANG=C"};
  std::vector<std::string> argv = {"pulseaudio",         "-n",
                                   "--daemonize=no",     "--exit-idle-time=-1",
                                   "--disallow-exit",    "--use-pid-file=no",
                                   "--log-target=stderr"};
  if (withSink) {
    // No rewinds: a sink that rewinds to start a new stream at once re-renders sound that the
    // monitor has already handed to parec, and the recording loses the stream's first samples.
    argv.push_back("-L");
    argv.push_back("module-null-sink sink_name=keylark rate=" + std::to_string(kSampleRateHz) +
                   " channels=" + std::to_string(kChannelCount) + " format=s16le norewinds=1");
  }
  argv.push_back("-L");
  argv.push_back("module-native-protocol-unix auth-anonymous=1 socket=" + dir_ + "/native");
  serverPid_ = Spawn(argv, env, -1, dir_ + "/server.log");
  if (serverPid_ < 0) {
    error_ = "pulseaudio is not installed";
    return;
  }

  const std::vector<std::string> clientEnv = ClientEnvironment();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    pid_t pactl = Spawn({"pactl", "info"}, clientEnv, -1, dir_ + "/pactl.log");
    // -1 does not read as a normal exit, so a failed waitpid counts as no answer yet.
    int status = -1;
    if (pactl > 0) waitpid(pactl, &status, 0);
    if (pactl > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
    if (pactl < 0) {
      error_ = "pactl is not installed";
      return;
    }
    if (Exited(serverPid_)) {
      serverPid_ = -1;
      error_ = "pulseaudio ended at start:\n" + ServerLog();
      return;
    }
    if (Clock::now() > deadline) {
      error_ = "pulseaudio does not answer:\n" + ServerLog();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  pulseServer_.emplace("PULSE_SERVER", address_.c_str());
}

// StopRecording joins reader_, which must happen before the members go: destroying a joinable
// std::thread ends the process. PULSE_SERVER gets its old value back after this body, when
// pulseServer_ is destroyed.
PrivatePulse::~PrivatePulse() {
  StopRecording();
  EndProcess(serverPid_);
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

bool PrivatePulse::StartRecording() {
  if (!Started() || parecPid_ > 0) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  // A short latency: with the default the monitor loses the start of a new stream.
  parecPid_ = Spawn(
      {"parec", "--latency-msec=10", "--format=s16le", "--rate=" + std::to_string(kSampleRateHz),
       "--channels=" + std::to_string(kChannelCount), "-d", "keylark.monitor"},
      ClientEnvironment(), fds[1], dir_ + "/parec.log");
  // The parent's copy of the write end has to go, or the reader would never see end of file once
  // parec ends.
  close(fds[1]);
  if (parecPid_ < 0) {
    close(fds[0]);
    return false;
  }
  reader_ = std::thread(&PrivatePulse::ReadRecording, this, fds[0]);
  pthread_setname_np(reader_.native_handle(), kReaderThreadName);
  return WaitForSamples(1, 5000);
}

std::size_t PrivatePulse::RecordedCount() const {
  std::scoped_lock lock(recordingMutex_);
  // Two bytes make a sample, and each channel's sample counts separately; an odd last byte is left
  // out until its partner arrives.
  return recording_.size() / 2;
}

std::chrono::steady_clock::time_point PrivatePulse::ArrivalOf(std::size_t index) const {
  std::scoped_lock lock(recordingMutex_);
  // Finds the first read whose running count is above index. With counts 100 and 250, index 99
  // gives the first read's time, 100 to 249 the second's, and 250 has not arrived, so the result
  // is now.
  const auto it =
      std::upper_bound(arrivals_.begin(), arrivals_.end(), index,
                       [](std::size_t i, const auto& arrival) { return i < arrival.first; });
  return it == arrivals_.end() ? Clock::now() : it->second;
}

int PrivatePulse::StreamCount() const {
  if (!Started()) return -1;
  const std::string listPath = dir_ + "/sink-inputs.txt";
  const int out = open(listPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) return -1;
  pid_t pactl = Spawn({"pactl", "list", "short", "sink-inputs"}, ClientEnvironment(), out,
                      dir_ + "/pactl.log");
  close(out);
  int status = -1;
  if (pactl < 0 || waitpid(pactl, &status, 0) != pactl || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  std::ifstream in(listPath);
  int lines = 0;
  // One line per stream, so a server without streams gives 0, distinct from the -1 of a failed
  // query.
  for (std::string line; std::getline(in, line);) lines += !line.empty();
  return lines;
}

std::vector<std::string> PrivatePulse::ClientEnvironment() const {
  return {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
          "HOME=" + dir_ + "/home", "XDG_RUNTIME_DIR=" + dir_ + "/run", "PULSE_SERVER=" + address_};
}

bool PrivatePulse::WaitForSamples(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(recordingMutex_);
  // The lock is released while waiting, so the reader can append. The condition is checked first,
  // so a count already reached returns at once.
  return recordingGrew_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return recording_.size() / 2 >= count; });
}

std::vector<std::int16_t> PrivatePulse::Recorded() const {
  std::scoped_lock lock(recordingMutex_);
  std::vector<std::int16_t> samples(recording_.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), recording_.data(), samples.size() * 2);
  return samples;
}

void PrivatePulse::StopRecording() {
  // Ending parec comes first: while it runs, the reader stays in its loop and join would not
  // return.
  EndProcess(parecPid_);
  if (reader_.joinable()) reader_.join();  // the pipe closes with parec
}

// Works on a frozen server too, as SIGKILL also ends a stopped process.
void PrivatePulse::KillServer() { EndProcess(serverPid_); }

void PrivatePulse::FreezeServer() {
  if (serverPid_ > 0) kill(serverPid_, SIGSTOP);
}

void PrivatePulse::ThawServer() {
  if (serverPid_ > 0) kill(serverPid_, SIGCONT);
}

void PrivatePulse::ReadRecording(int fd) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    {
      // Bytes and arrival go in under one lock, so that ArrivalOf never sees a count that
      // disagrees with the recording. A read may end inside a sample; the next one completes it.
      std::scoped_lock lock(recordingMutex_);
      recording_.insert(recording_.end(), chunk, chunk + n);
      arrivals_.emplace_back(recording_.size() / 2, Clock::now());
    }
    recordingGrew_.notify_all();
  }
  close(fd);
}

std::string PrivatePulse::ServerLog() const {
  std::ifstream in(dir_ + "/server.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
