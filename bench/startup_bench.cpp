// Measures, against the X server in DISPLAY: the time from launching a program to the mapping
// of its first top-level window (median of several launches), its resident memory once shown
// and idle, and its CPU use while idle.
//
//   startup_bench [--runs N] [--idle-seconds S] -- /path/to/keylark
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Starts the program in argv and blocks until some top-level window is mapped. The child's process
// id goes out through child, and the caller must stop that process.
double MapLatencyMs(Display* display, char** argv, pid_t& child) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  // Events are selected before the fork so that a fast start cannot be missed; True discards what
  // is already queued, such as a window left over from the previous run.
  XSync(display, True);
  const auto start = Clock::now();
  child = fork();
  if (child == 0) {
    execv(argv[0], argv);
    // Reached when execv fails; _exit skips the exit handlers and stdio buffers copied from the
    // parent.
    _exit(127);
  }
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    // With the root window as the event's receiver, the mapped window is a direct child of the
    // root, not a widget nested inside another window.
    if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
}

// The value follows the six characters of "VmRSS:"; strtol skips the blanks and stops at the unit.
// The result is -1 when no such line can be read.
long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The program's name stands in parentheses and may itself hold blanks or a ')', so the split
  // starts after the last one. The first field read is then number 3, where the loop's count
  // begins.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  // Clock ticks become seconds: at 100 ticks per second, 150 ticks are 1.5 s.
  return static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
}

void Stop(pid_t child) {
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}
}  // namespace

int main(int argc, char** argv) {
  int runs = 11;
  int idleSeconds = 60;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--idle-seconds") && i + 1 < argc) idleSeconds = std::atoi(argv[++i]);
  }
  // Here i stands at "--", and at least one argument must follow it as the program to launch.
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: startup_bench [--runs N] [--idle-seconds S] -- program [args]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup_bench: cannot open the X display\n");
    return 1;
  }
  std::vector<double> latencies;
  pid_t child = 0;
  for (int run = 0; run < runs; ++run) {
    latencies.push_back(MapLatencyMs(display, argv + i + 1, child));
    // The last launch keeps running, because the memory and CPU figures below are taken from it.
    if (run + 1 < runs) Stop(child);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("start-up to window mapped: median %.1f ms (min %.1f, max %.1f, %d runs)\n",
              latencies[latencies.size() / 2], latencies.front(), latencies.back(), runs);

  std::this_thread::sleep_for(std::chrono::seconds(2));  // let the shown window settle
  std::printf("resident memory once shown, idle: %.1f MB\n", ResidentKb(child) / 1024.0);
  const double cpuBefore = CpuSeconds(child);
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double cpu = CpuSeconds(child) - cpuBefore;
  std::printf("CPU while idle for %d s: %.3f s, %.4f%% of one core\n", idleSeconds, cpu,
              100.0 * cpu / idleSeconds);
  Stop(child);
  XCloseDisplay(display);
  return 0;
}
