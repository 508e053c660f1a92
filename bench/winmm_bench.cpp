// The pulse device against a private PulseAudio server with a null sink:
//  - latency from waveOutOpen to the first sample at the sink (from the monitor's recording),
//  - CPU seconds of this program per minute of sound while it sends Morse continuously at 60 wpm
//    in two buffers as the player does, beside the sound server's own,
//  - CPU while the program only waits for a playing buffer to come back (as StopSending does),
//  - gap samples and dropouts of the whole continuous run, compared sample by sample,
//  - with the server frozen (SIGSTOP) in the middle of a buffer, the time until the device has
//    handed everything back and its close has been posted,
//  - with --program=PATH (and an X display): the time from asking the real program's window to
//    close, while its sound server is frozen in the middle of a transmission, to its end.
#include "Keyer.h"
#include "PrivatePulse.h"
#include "PulseWaveDriver.h"
#include "SampleFormat.h"
#include "TempSettingsFile.h"
#include "WaveMessageLog.h"
#include "WaveOutApi.h"
#include "WaveOutMessage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Samples = std::vector<std::int16_t>;
constexpr int kDotSamples = TKeyer::kDotSamplesAtOneWpm / 60;  // 60 wpm: a dot lasts 20 ms
constexpr std::size_t kBufferSamples = 7 * kSampleRateHz;      // the player's 7 s buffers
constexpr UINT kHdrSize = sizeof(WAVEHDR);

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU seconds of the threads of a process (from each thread's schedstat, in nanoseconds),
// leaving out the threads named `leaveOut`.
double ThreadsCpuSeconds(const std::string& proc, const std::string& leaveOut = "") {
  double total = 0;
  DIR* tasks = opendir((proc + "/task").c_str());
  if (tasks == nullptr) return 0;
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    const std::string task = proc + "/task/" + e->d_name;
    std::ifstream comm(task + "/comm");
    std::string name;
    std::getline(comm, name);
    if (!leaveOut.empty() && name == leaveOut) continue;
    std::ifstream stat(task + "/schedstat");
    double ns = 0;
    if (stat >> ns) total += ns / 1e9;
  }
  closedir(tasks);
  return total;
}

// This program's CPU time, less the recording's reader thread, which only the benchmark has.
double GuiThreadCpuSeconds() {
  std::ifstream stat("/proc/self/task/" + std::to_string(getpid()) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns / 1e9;
}

struct CpuMark {
  double program = ThreadsCpuSeconds("/proc/self", PrivatePulse::kReaderThreadName);
  double gui = GuiThreadCpuSeconds();
  double server;
  Clock::time_point at = Clock::now();
  explicit CpuMark(pid_t serverPid)
      : server(ThreadsCpuSeconds("/proc/" + std::to_string(serverPid))) {}
};

// Receives the device's notifications and hands each to the current handler; a wait in
// RunUntil ends from here, so the program sleeps while it waits, as the player does.
class Target : public QObject {
 public:
  std::function<void(UINT, WAVEHDR*)> onMessage;
  std::function<void()> afterMessage;
  bool event(QEvent* e) override {
    if (e->type() != WaveOutMessage::EventType()) return QObject::event(e);
    const auto* m = static_cast<WaveOutMessage*>(e);
    if (onMessage) onMessage(m->msg, m->header);
    if (afterMessage) afterMessage();
    return true;
  }
};

void RunUntil(Target& target, const std::function<bool()>& done, int timeoutMs) {
  if (done()) return;
  QEventLoop loop;
  target.afterMessage = [&] {
    if (done()) loop.quit();
  };
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  target.afterMessage = nullptr;
}

// Morse at 60 wpm; the silences carry a faint non-zero pattern so that a gap shows in the
// recording as zeros.
class MorseSource {
 public:
  std::size_t Render(std::int16_t* out) {
    // clang-format off
    static const char* const kCodes[] = {".-",   "-...", "-.-.", "-..",  ".",    "..-.", "--.",
                                         "....", "..",   ".---", "-.-",  ".-..", "--",   "-.",
                                         "---",  ".--.", "--.-", ".-.",  "...",  "-",    "..-",
                                         "...-", ".--",  "-..-", "-.--", "--..", ""};
    // clang-format on
    const char* code = kCodes[std::uniform_int_distribution<int>(0, 26)(random_)];
    std::size_t n = 0;
    for (const char* e = code; *e; ++e) {
      n += Tone(out + n, (*e == '-' ? 3 : 1) * kDotSamples);
      n += Quiet(out + n, kDotSamples);
    }
    n += Quiet(out + n, (*code ? 2 : 4) * kDotSamples);  // character gap, or a word space
    return n;
  }

 private:
  std::size_t Tone(std::int16_t* out, int count) {
    for (int i = 0; i < count; ++i, ++phase_) {
      const auto v = static_cast<std::int16_t>(
          std::lround(8000 * std::sin(phase_ * 2 * M_PI * 700 / kSampleRateHz)));
      out[i] = v != 0 ? v : 1;
    }
    return count;
  }
  std::size_t Quiet(std::int16_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(1 + (random_() & 3));
    return count;
  }
  std::mt19937 random_{1};
  long phase_ = 0;
};

// A header over the whole of samples, ready to be prepared.
WAVEHDR HeaderOver(Samples& samples) {
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(samples.data());
  header.dwBufferLength = DWORD(samples.size() * kBytesPerSample);
  header.dwLoops = 1;
  return header;
}

HWAVEOUT Open(WaveOutApi& api, Target& target) {
  const WAVEFORMATEX format = MorseFormat();
  HWAVEOUT h = nullptr;
  const MMRESULT r = api.waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&target),
                                     0, CALLBACK_WINDOW);
  if (r != MMSYSERR_NOERROR) std::fprintf(stderr, "waveOutOpen failed: %u\n", r);
  return h;
}

void MeasureLatency(PrivatePulse& pulse, WaveOutApi& api, Target& target) {
  std::vector<double> latenciesMs, openMs;
  Samples tone(800);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(3000 + i);
  for (int trial = 0; trial < 10; ++trial) {
    WAVEHDR header{};
    bool closed = false, done = false;
    HWAVEOUT h = nullptr;
    target.onMessage = [&](UINT msg, WAVEHDR*) {
      if (msg == MM_WOM_OPEN) {
        header = HeaderOver(tone);
        api.waveOutPrepareHeader(h, &header, kHdrSize);
        api.waveOutWrite(h, &header, kHdrSize);
      } else if (msg == MM_WOM_DONE) {
        done = true;
      } else if (msg == MM_WOM_CLOSE) {
        closed = true;
      }
    };
    const std::size_t before = pulse.RecordedCount();
    const auto start = Clock::now();
    h = Open(api, target);
    openMs.push_back(Seconds(Clock::now() - start) * 1000);
    if (h == nullptr) return;
    RunUntil(
        target, [&] { return done; }, 3000);
    api.waveOutUnprepareHeader(h, &header, kHdrSize);
    api.waveOutClose(h);
    RunUntil(
        target, [&] { return closed; }, 1000);
    pulse.WaitForSamples(pulse.RecordedCount() + 800, 2000);
    const Samples rec = pulse.Recorded();
    const auto first = std::find_if(rec.begin() + before, rec.end(), [](auto v) { return v != 0; });
    if (first == rec.end()) continue;
    // When the first sample reached us through the monitor: an upper bound of when the sink
    // played it (the monitor adds its own 10 ms or so).
    latenciesMs.push_back(Seconds(pulse.ArrivalOf(first - rec.begin()) - start) * 1000);
  }
  std::sort(latenciesMs.begin(), latenciesMs.end());
  std::sort(openMs.begin(), openMs.end());
  if (latenciesMs.empty()) {
    std::printf("latency: no sound recorded\n");
    return;
  }
  std::printf(
      "latency waveOutOpen -> first sample at the sink (upper bound, %zu trials): "
      "median %.1f ms, max %.1f ms (target <= 50); waveOutOpen itself: median %.1f ms, max %.1f "
      "ms\n",
      latenciesMs.size(), latenciesMs[latenciesMs.size() / 2], latenciesMs.back(),
      openMs[openMs.size() / 2], openMs.back());
}

// Walks the sent sound through the recording: zeros where sound was sent are gap samples.
void CompareRecording(const Samples& sent, const Samples& rec, std::size_t from) {
  auto j = static_cast<std::size_t>(
      std::find_if(rec.begin() + from, rec.end(), [](auto v) { return v != 0; }) - rec.begin());
  std::size_t i = 0, gapSamples = 0, dropouts = 0, wrong = 0;
  bool inGap = false;
  while (i < sent.size() && j < rec.size()) {
    if (rec[j] == sent[i]) {
      ++i, ++j;
      inGap = false;
    } else if (rec[j] == 0) {
      ++gapSamples, ++j;
      if (!inGap) ++dropouts;
      inGap = true;
    } else {
      ++wrong, ++i, ++j;
    }
  }
  const std::size_t missing = sent.size() - i;
  std::printf(
      "continuous run: %zu samples sent (%.1f s); gap samples %zu, dropouts %zu, "
      "wrong samples %zu, missing at the end %zu\n",
      sent.size(), sent.size() / double(kSampleRateHz), gapSamples, dropouts, wrong, missing);
}

void SendContinuously(PrivatePulse& pulse, WaveOutApi& api, Target& target, double seconds,
                      bool record) {
  std::vector<std::int16_t> buffers[2] = {Samples(kBufferSamples), Samples(kBufferSamples)};
  WAVEHDR headers[2] = {};
  Samples sent;
  sent.reserve(static_cast<std::size_t>(seconds * kSampleRateHz) + kBufferSamples);
  MorseSource morse;
  const auto soundTarget = static_cast<std::size_t>(seconds * kSampleRateHz);
  int outstanding = 0;
  bool closed = false;
  HWAVEOUT h = nullptr;
  auto queue = [&](int k) {
    if (sent.size() >= soundTarget) return;
    const std::size_t n = morse.Render(buffers[k].data());
    sent.insert(sent.end(), buffers[k].begin(), buffers[k].begin() + n);
    headers[k].dwBufferLength = DWORD(n * kBytesPerSample);
    api.waveOutWrite(h, &headers[k], kHdrSize);
    ++outstanding;
  };
  target.onMessage = [&](UINT msg, WAVEHDR* header) {
    if (msg == MM_WOM_OPEN) {
      for (int k = 0; k < 2; ++k) {
        headers[k] = HeaderOver(buffers[k]);
        api.waveOutPrepareHeader(h, &headers[k], kHdrSize);
        queue(k);
      }
    } else if (msg == MM_WOM_DONE) {
      --outstanding;
      queue(header == &headers[0] ? 0 : 1);
    } else if (msg == MM_WOM_CLOSE) {
      closed = true;
    }
  };

  const std::size_t recordedBefore = pulse.RecordedCount();
  h = Open(api, target);
  if (h == nullptr) return;
  const CpuMark start(pulse.ServerPid());
  RunUntil(
      target, [&] { return sent.size() >= soundTarget && outstanding == 0; },
      static_cast<int>(seconds * 1000) + 20000);
  const CpuMark end(pulse.ServerPid());
  for (WAVEHDR& header : headers) api.waveOutUnprepareHeader(h, &header, kHdrSize);
  api.waveOutClose(h);
  RunUntil(
      target, [&] { return closed; }, 1000);

  const double soundMinutes = sent.size() / double(kSampleRateHz) / 60;
  std::printf(
      "sending %.1f s of Morse at 60 wpm (wall %.1f s, %s): program %.3f CPU-s per "
      "minute of sound (target <= 0.2), sound server %.3f CPU-s per minute\n",
      sent.size() / double(kSampleRateHz), Seconds(end.at - start.at),
      record ? "monitor recorded at 10 ms" : "no recording",
      (end.program - start.program) / soundMinutes, (end.server - start.server) / soundMinutes);
  std::printf("streams open after the close: %d\n", pulse.StreamCount());
  if (!record) return;
  // The monitor may lag behind on a busy machine: wait until it has caught up.
  pulse.WaitForSamples(recordedBefore + sent.size() + 1600, 10000);
  CompareRecording(sent, pulse.Recorded(), recordedBefore);
}

void MeasureWaiting(PrivatePulse& pulse, WaveOutApi& api, Target& target) {
  Samples tone(3 * kSampleRateHz, 1000);
  WAVEHDR header{};
  bool done = false, closed = false;
  HWAVEOUT h = nullptr;
  target.onMessage = nullptr;
  h = Open(api, target);
  if (h == nullptr) return;
  header = HeaderOver(tone);
  api.waveOutPrepareHeader(h, &header, kHdrSize);
  api.waveOutWrite(h, &header, kHdrSize);
  // As StopSending waits: the event loop sleeps until the buffer that plays comes back.
  const CpuMark start(pulse.ServerPid());
  QEventLoop loop;
  target.onMessage = [&](UINT msg, WAVEHDR*) {
    if (msg == MM_WOM_DONE) {
      done = true;
      loop.quit();
    }
    if (msg == MM_WOM_CLOSE) closed = true;
  };
  QTimer::singleShot(6000, &loop, &QEventLoop::quit);
  loop.exec();
  const CpuMark end(pulse.ServerPid());
  target.onMessage = [&](UINT msg, WAVEHDR*) {
    if (msg == MM_WOM_CLOSE) closed = true;
  };
  api.waveOutUnprepareHeader(h, &header, kHdrSize);
  api.waveOutClose(h);
  RunUntil(
      target, [&] { return closed; }, 1000);
  const double waited = Seconds(end.at - start.at);
  std::printf(
      "waiting %.2f s for the playing buffer (done: %s): program %.1f CPU-ms per second "
      "(GUI thread %.2f, the rest feeds the stream), sound server %.1f CPU-ms per second\n",
      waited, done ? "yes" : "no", (end.program - start.program) * 1000 / waited,
      (end.gui - start.gui) * 1000 / waited, (end.server - start.server) * 1000 / waited);
}

// The player's part on a frozen server: two long buffers are playing when the server stops; on
// each buffer handed back the device is reset and closed as the player would.
void MeasureFrozen(PrivatePulse& pulse, WaveOutApi& api, Target& target) {
  std::vector<double> closeMs;
  Samples tone(4 * kSampleRateHz);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(1000 + i % 500);
  std::mt19937 random(7);
  for (int trial = 0; trial < 5; ++trial) {
    WAVEHDR headers[2] = {};
    bool closed = false, stopped = false;
    HWAVEOUT h = Open(api, target);
    if (h == nullptr) return;
    target.onMessage = [&](UINT msg, WAVEHDR*) {
      if (msg == MM_WOM_DONE && !stopped) {
        stopped = true;
        api.waveOutReset(h);
        for (WAVEHDR& header : headers) api.waveOutUnprepareHeader(h, &header, kHdrSize);
        api.waveOutClose(h);
      } else if (msg == MM_WOM_CLOSE) {
        closed = true;
      }
    };
    for (WAVEHDR& header : headers) {
      header = HeaderOver(tone);
      api.waveOutPrepareHeader(h, &header, kHdrSize);
      api.waveOutWrite(h, &header, kHdrSize);
    }
    // Somewhere in the first buffer, at another point of the device's timing requests each time.
    const int playMs = std::uniform_int_distribution<int>(300, 2500)(random);
    RunUntil(
        target, [] { return false; }, playMs);
    pulse.FreezeServer();
    const auto frozenAt = Clock::now();
    RunUntil(
        target, [&] { return closed; }, 15000);
    closeMs.push_back(closed ? Seconds(Clock::now() - frozenAt) * 1000 : -1);
    pulse.ThawServer();
    if (!closed) break;
  }
  std::sort(closeMs.begin(), closeMs.end());
  std::printf(
      "server frozen mid-play -> close posted (%zu trials): median %.0f ms, max %.0f ms "
      "(target <= 3000)%s\n",
      closeMs.size(), closeMs[closeMs.size() / 2], closeMs.back(),
      closeMs.front() < 0 ? "; a close never came" : "");
}

// Keylark's window is asked to close as a window manager asks it.
void RequestClose(Display* display, ::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

void PressReturn(Display* display, ::Window window) {
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  for (int type : {KeyPress, KeyRelease}) {
    XEvent event{};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.subwindow = None;
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
  }
  XFlush(display);
}

bool WaitForExit(pid_t child, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    if (waitpid(child, nullptr, WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The real program under the X display: Tune starts a station's call at full volume, the server
// is frozen while it sounds, and the window is asked to close.
void MeasureProgramClose(PrivatePulse& pulse, const std::string& program) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::printf("program close: no X display\n");
    return;
  }
  const TempSettingsFile settings("keylark-bench");  // the program inherits KEYLARK_REGISTRY
  std::ofstream(settings.Path()) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannoc\\Keylark]\n"
                                    "\"Volume\"=dword:00000008\n\"Speed\"=dword:0000000c\n\n";
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  const pid_t child = fork();
  if (child == 0) {
    unsetenv("KEYLARK_AUDIO");
    unsetenv("QT_QPA_PLATFORM");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::Window window = None;
  while (window == None) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
      window = event.xmap.window;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::size_t before = pulse.RecordedCount();
  PressReturn(display, window);
  // The station's first character at 12 wpm lasts more than a second: freeze well inside it.
  bool sounding = false;
  for (int waited = 0; waited < 5000 && !sounding; waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Samples rec = pulse.Recorded();
    sounding = std::any_of(rec.begin() + static_cast<long>(before), rec.end(),
                           [](auto v) { return v != 0; });
  }
  if (sounding) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pulse.FreezeServer();
    const auto closeAt = Clock::now();
    RequestClose(display, window);
    const bool ended = WaitForExit(child, 30000);
    const double endMs = Seconds(Clock::now() - closeAt) * 1000;
    pulse.ThawServer();
    if (ended) {
      std::printf(
          "program window closed with its server frozen mid-transmission -> program end: "
          "%.0f ms (target <= 8000)\n",
          endMs);
    } else {
      std::printf("program close: the program had not ended 30 s after the close request\n");
    }
  } else {
    std::printf("program close: Tune brought no sound (is the window focused?)\n");
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 20;
  bool record = true;
  std::string program;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--seconds=", 10) == 0) {
      seconds = std::atof(argv[i] + 10);
    } else if (std::strncmp(argv[i], "--program=", 10) == 0) {
      program = argv[i] + 10;
    } else if (std::strcmp(argv[i], "--no-record") == 0) {
      record = false;  // the sound server's CPU without the monitor's 10 ms blocks
    } else {
      std::fprintf(stderr, "usage: %s [--seconds=N] [--no-record] [--program=PATH]\n", argv[0]);
      return 2;
    }
  }
  QCoreApplication app(argc, argv);
  PrivatePulse pulse;
  if (!pulse.Started() || (record && !pulse.StartRecording())) {
    std::fprintf(stderr, "no private sound server: %s\n", pulse.Error().c_str());
    return 1;
  }
  std::printf("cores: %u\n", std::thread::hardware_concurrency());
  WaveOutApi api(std::make_shared<PulseWaveDriver>());
  Target target;
  if (record) MeasureLatency(pulse, api, target);
  MeasureWaiting(pulse, api, target);
  SendContinuously(pulse, api, target, seconds, record);
  MeasureFrozen(pulse, api, target);
  if (!program.empty()) MeasureProgramClose(pulse, program);
  return 0;
}
