// The pulse device end to end: played into a private server's null sink, recorded from its
// monitor and compared sample by sample.
#include "PrivatePulse.h"
#include "PulseWaveDriver.h"
#include "ScopedEnv.h"
#include "WaveMessageLog.h"
#include "WaveOutApi.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace {

using Clock = std::chrono::steady_clock;
using Samples = std::vector<std::int16_t>;
// Plays tones through the pulse driver into a private server and compares what its monitor
// recorded, sample for sample, with what was written. The fixture starts the server and the
// recording before it opens the device, so the first sample is caught after some leading silence.
// Notifications are handled while the log waits, and their times are compared with the length of
// the sound. Later tests kill or freeze the server, or open against one that cannot serve, and
// check that the calls still end within a time limit.
constexpr UINT kHdrSize = sizeof(WAVEHDR);
constexpr int kRate = 8000;

// A tone whose samples are never 0, so that any silence the device inserts shows.
Samples Tone(int count, double frequencyHz, double startPhase = 0) {
  Samples s(count);
  for (int i = 0; i < count; ++i) {
    const double phase = startPhase + 2 * M_PI * frequencyHz * i / kRate;
    s[i] = static_cast<std::int16_t>(std::lround(9000 * std::sin(phase)));
    // With a start phase of 0 the very first sample would be 0, and the search for the first sound
    // would then start one sample late.
    if (s[i] == 0) s[i] = 1;
  }
  return s;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Where `wanted` starts in `recording`, checked exactly; -1 when the first sound differs.
long FindExact(const Samples& recording, const Samples& wanted) {
  // Skips the leading silence and takes the first sound as sample 0 of the wanted tone, which
  // holds because tones contain no zeros. A recording of 0, 0, 1, 5 with 1, 5 wanted gives 2.
  const auto first =
      std::find_if(recording.begin(), recording.end(), [](auto v) { return v != 0; });
  if (first == recording.end()) return -1;
  const long at = first - recording.begin();
  // The recording ends before the wanted samples could fit, and comparing them would read past its
  // end.
  if (recording.size() - at < wanted.size()) return -1;
  return std::equal(wanted.begin(), wanted.end(), first) ? at : -1;
}

// Differences, for a readable failure: the first index where the recording leaves `wanted`.
std::string Describe(const Samples& recording, const Samples& wanted) {
  // Finds the start in the same way as FindExact, so the index reported belongs to the alignment
  // that failed. Indexes count from the start of the wanted samples.
  const auto first =
      std::find_if(recording.begin(), recording.end(), [](auto v) { return v != 0; });
  if (first == recording.end()) return "the recording is silent";
  const long at = first - recording.begin();

  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (at + i >= recording.size()) return "recording ends after " + std::to_string(i) + " samples";
    if (recording[at + i] != wanted[i]) {
      return "sample " + std::to_string(i) + " of " + std::to_string(wanted.size()) + " is " +
             std::to_string(recording[at + i]) + ", not " + std::to_string(wanted[i]);
    }
  }
  return "equal";
}

class PulseDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pulse.Started()) << pulse.Error();
    ASSERT_TRUE(pulse.StartRecording());
  }

  // Returns the code instead of asserting, so each caller decides whether a failure ends its test.
  MMRESULT Open() {
    const WAVEFORMATEX format = MorseFormat();
    openedAt = Clock::now();
    return api.waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                           CALLBACK_WINDOW);
  }

  // The header keeps a pointer into the vector, so neither may change or go away until the buffer
  // has been handed back.
  void Write(WAVEHDR& header, Samples& samples) {
    header = {
        reinterpret_cast<LPSTR>(samples.data()), DWORD(samples.size() * 2), 0, 0, 0, 1, nullptr, 0};
    ASSERT_EQ(api.waveOutPrepareHeader(h, &header, kHdrSize), MMSYSERR_NOERROR);
    ASSERT_EQ(api.waveOutWrite(h, &header, kHdrSize), MMSYSERR_NOERROR);
  }

  // Expects the headers to be prepared and none of them queued. Exactly one MM_WOM_CLOSE is
  // awaited, so a test that opens twice has to clear the log in between.
  void Close(std::initializer_list<WAVEHDR*> headers) {
    for (WAVEHDR* header : headers) {
      EXPECT_EQ(api.waveOutUnprepareHeader(h, header, kHdrSize), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(api.waveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_CLOSE) == 1; }, 2000));
  }

  // The monitor lags behind the sink: record a little more before looking.
  Samples RecordingAfterMoreMs(int ms) {
    // 300 ms asks for 2400 further samples. The result of the wait is not checked: after a timeout
    // the caller gets what has been recorded, and its comparison then decides.
    pulse.WaitForSamples(pulse.Recorded().size() + ms * kRate / 1000, ms + 2000);
    return pulse.Recorded();
  }

  // Two long buffers are playing: the test then ends the server its own way.
  void PlayTwoLongBuffers() {
    ASSERT_EQ(Open(), MMSYSERR_NOERROR);
    Write(headerOne, longOne);
    Write(headerTwo, longTwo);
    // Waits for another 1600 recorded samples, or 0.2 s. The buffers last 3 s each, so both are
    // still outstanding when the server is disturbed.
    ASSERT_TRUE(pulse.WaitForSamples(pulse.Recorded().size() + kRate / 5, 3000));
  }

  // Once the server has gone: both buffers came back, a write fails, and reset, unprepare and
  // close still work.
  void ExpectGoneButClosable() {
    Samples more = Tone(100, 700);
    WAVEHDR c{};
    c = {reinterpret_cast<LPSTR>(more.data()), 200, 0, 0, 0, 1, nullptr, 0};
    // Preparing still succeeds after the loss, and it is the write that reports it.
    ASSERT_EQ(api.waveOutPrepareHeader(h, &c, kHdrSize), MMSYSERR_NOERROR);
    EXPECT_EQ(api.waveOutWrite(h, &c, kHdrSize), MMSYSERR_NODRIVER);
    EXPECT_EQ(c.dwFlags & WHDR_INQUEUE, 0u);
    EXPECT_EQ(api.waveOutReset(h), MMSYSERR_NOERROR);
    // The refused header is included because it was prepared, even though it was never queued.
    Close({&headerOne, &headerTwo, &c});
    // Two in all: the refused write gives no notification, and the reset does not repeat those
    // already given.
    EXPECT_EQ(log.Count(MM_WOM_DONE), 2);
  }

  PrivatePulse pulse;
  // Declared after pulse, so the driver is destroyed while the server object still exists.
  WaveOutApi api{std::make_shared<PulseWaveDriver>()};
  MessageLog log;
  HWAVEOUT h = nullptr;
  Clock::time_point openedAt;
  Samples longOne = Tone(3 * kRate, 600), longTwo = Tone(3 * kRate, 800);
  WAVEHDR headerOne{}, headerTwo{};
};

TEST_F(PulseDeviceTest, PlaysEveryBufferInOrderWithoutGapsAndHandsEachBackWhenPlayed) {
  // The player's pattern: two headers in turn, each refilled when the device hands it back.
  std::vector<Samples> pieces;
  // The lengths go from 900 to 2555 samples and the pitches from 500 to 950 Hz, so pieces that
  // were swapped or cut at the wrong place do not match.
  for (int k = 0; k < 6; ++k) pieces.push_back(Tone(900 + 331 * k, 500 + 90 * k));
  std::array<Samples, 2> buffers;
  std::array<WAVEHDR, 2> headers{};
  std::size_t next = 0;
  // Replacing the vector frees the old samples, so a slot may be refilled only after its header
  // has come back. Once all six pieces are used, the last notifications queue nothing.
  auto queueNext = [&](int slot) {
    if (next == pieces.size()) return;
    buffers[slot] = pieces[next++];
    Write(headers[slot], buffers[slot]);
  };
  // Set before the opening, so that the handler sees MM_WOM_OPEN and can queue the first two
  // pieces from it.
  log.onMessage = [&](const MessageLog::Message& m) {
    if (m.msg == MM_WOM_OPEN) {
      queueNext(0);
      queueNext(1);
    } else if (m.msg == MM_WOM_DONE) {
      queueNext(m.header == &headers[0] ? 0 : 1);
    }
  };
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 6; }, 8000));
  // Recorded before the close, so that the tail after the last buffer can be examined as well.
  const Samples recording = RecordingAfterMoreMs(300);
  EXPECT_EQ(pulse.StreamCount(), 1);
  Close({&headers[0], &headers[1]});
  EXPECT_EQ(pulse.StreamCount(), 0) << "no stream stays open while nothing is sent";

  Samples all;
  for (const Samples& p : pieces) all.insert(all.end(), p.begin(), p.end());
  const long start = FindExact(recording, all);
  ASSERT_GE(start, 0) << Describe(recording, all);
  // The extra 300 ms of recording makes sure that a sample exists at this index.
  EXPECT_EQ(recording[start + all.size()], 0) << "nothing after the last buffer";

  // Each buffer comes back once its last sample has played, not earlier, and not much later.
  double endMs = 0;
  int k = 0;
  for (const auto& m : log.messages) {
    if (m.msg != MM_WOM_DONE) continue;
    // Adds up the lengths: 900 samples end at 112.5 ms, and the next 1231 at about 266.4 ms. The
    // index has moved on by the time it is printed, so buffers are numbered from 1 in failures.
    endMs += pieces[k++].size() * 1000.0 / kRate;
    const double doneMs = Ms(m.at - openedAt);
    EXPECT_GE(doneMs, endMs - 2) << "buffer " << k;
    EXPECT_LE(doneMs, endMs + 250) << "buffer " << k;
  }
  EXPECT_EQ(log.messages.back().msg, MM_WOM_CLOSE);
}

TEST_F(PulseDeviceTest, ShortBuffersPlayAloneAndAfterTheStreamRanDry) {
  // 80 and 120 samples last 10 and 15 ms, and the third buffer has none.
  Samples first = Tone(80, 700), second = Tone(120, 900), empty;
  WAVEHDR a{}, b{}, c{};
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  Write(a, first);
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 1; }, 2000));
  // Waiting for 200 ms more lets the stream run out of data before the next write.
  Samples recording = RecordingAfterMoreMs(200);
  EXPECT_GE(FindExact(recording, first), 0) << Describe(recording, first);

  Write(b, second);
  Write(c, empty);
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 3; }, 2000));
  recording = RecordingAfterMoreMs(200);
  Close({&a, &b, &c});

  const long firstAt = FindExact(recording, first);
  ASSERT_GE(firstAt, 0);
  // Cuts away everything up to the end of the first tone, since FindExact looks at the first sound
  // it meets. The silence in between is then skipped.
  const Samples rest(recording.begin() + firstAt + first.size(), recording.end());
  EXPECT_GE(FindExact(rest, second), 0) << Describe(rest, second);
  // Messages 0 to 3 are the opening, a, b and c.
  EXPECT_EQ(log.messages[3].header, &c) << "the empty buffer comes back after the one ahead";
}

TEST_F(PulseDeviceTest, ResetSilencesAtOnceAndHandsEveryBufferBackBeforeTheClose) {
  Samples longTone = Tone(3 * kRate, 600), queued = Tone(3 * kRate, 800);
  WAVEHDR a{}, b{};
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  Write(a, longTone);
  Write(b, queued);
  ASSERT_TRUE(pulse.WaitForSamples(pulse.Recorded().size() + kRate / 2, 3000));
  // Taken before the call, so the time the reset itself needs counts against the allowance below.
  const auto resetAt = Clock::now();
  ASSERT_EQ(api.waveOutReset(h), MMSYSERR_NOERROR);
  // Both headers must be marked as soon as the reset returns, before the log has handled their
  // messages.
  EXPECT_EQ(a.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  EXPECT_EQ(b.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);

  // The device stays usable after a reset. (Its first sample differs from every one of the
  // tone before, so that the boundary shows.)
  Samples after = Tone(400, 1000, 0.5);
  WAVEHDR c{};
  Write(c, after);
  // Three in all: the two buffers handed back by the reset and the new one.
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 3; }, 2000));
  const Samples recording = RecordingAfterMoreMs(300);
  Close({&a, &b, &c});

  EXPECT_EQ((std::vector<WAVEHDR*>{log.messages[1].header, log.messages[2].header}),
            (std::vector<WAVEHDR*>{&a, &b}));
  EXPECT_EQ(log.messages.back().msg, MM_WOM_CLOSE);

  // What played of the long tone is the part before the reset, and none of the queued one.
  const auto first =
      std::find_if(recording.begin(), recording.end(), [](auto v) { return v != 0; });
  ASSERT_NE(first, recording.end());
  // Counts how far the recording follows the long tone, so 4000 matching samples mean 500 ms of it
  // was heard.
  std::size_t played = 0;
  while (first + played != recording.end() && first[played] == longTone[played]) ++played;
  const double playedMs = played * 1000.0 / kRate;
  EXPECT_LT(playedMs, Ms(resetAt - openedAt) + 60) << "silenced within the stream's latency";
  // About 500 ms had been recorded before the reset, so much less than that would mean sound was
  // lost.
  EXPECT_GE(playedMs, 400);
  // Starts at the first sample that departs from the long tone. The next sound must be the new
  // buffer, so any piece of the queued tone would fail the match.
  const Samples rest(first + played, recording.end());
  EXPECT_GE(FindExact(rest, after), 0) << Describe(rest, after);
}

TEST_F(PulseDeviceTest, ServerThatGoesAwayHandsEverythingBackAndTheCloseStillComes) {
  PlayTwoLongBuffers();
  pulse.KillServer();
  const auto killedAt = Clock::now();
  // The two buffers last 6 s together, so getting both back this soon cannot come from playing
  // them to the end.
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 2; }, 2000));
  EXPECT_LT(Ms(Clock::now() - killedAt), 1000);
  ExpectGoneButClosable();
}

// A frozen server still exists, so the loss has to be noticed by a time limit. The limit is
// shorter than the 6 s the buffers last.
TEST_F(PulseDeviceTest, ServerThatStopsAnsweringMidPlayCountsAsGoneWithinItsBound) {
  PlayTwoLongBuffers();
  pulse.FreezeServer();
  const auto frozenAt = Clock::now();
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 2; }, 5000))
      << "every buffer comes back although the server answers nothing";
  EXPECT_LT(Ms(Clock::now() - frozenAt), 5000);
  ExpectGoneButClosable();
  // Measured from the same moment as before, so the failed write, the reset and the close have to
  // fit in the same 5 s.
  EXPECT_LT(Ms(Clock::now() - frozenAt), 5000) << "the close is posted within the bound";

  // Once the server answers again, a new opening plays.
  pulse.ThawServer();
  // Marks where the new part of the recording begins, as the earlier part holds the old tones.
  const std::size_t recordedAtThaw = pulse.Recorded().size();
  // The counts below, and the one in Close, start again from zero for the new opening.
  log.messages.clear();
  Samples after = Tone(2000, 1000, 0.5);
  WAVEHDR d{};
  ASSERT_EQ(Open(), MMSYSERR_NOERROR);
  Write(d, after);
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 1; }, 3000));
  const Samples recording = RecordingAfterMoreMs(300);
  Close({&d});
  const Samples rest(recording.begin() + static_cast<long>(recordedAtThaw), recording.end());
  // Searches the whole rest, because remains of the old tones may come before the new one and
  // FindExact would stop at them.
  EXPECT_NE(std::search(rest.begin(), rest.end(), after.begin(), after.end()), rest.end())
      << "the new opening is heard whole";
}

TEST(PulseDeviceOpening, UnreachableServerGivesNoDriverAtOnce) {
  // Set before the driver is made. No such socket exists, so the connection must fail quickly and
  // not wait for a time limit.
  const ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/keylark/native");
  WaveOutApi api{std::make_shared<PulseWaveDriver>()};
  MessageLog log;
  const WAVEFORMATEX format = MorseFormat();
  HWAVEOUT h = nullptr;
  const auto start = Clock::now();
  EXPECT_EQ(api.waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                            CALLBACK_WINDOW),
            MMSYSERR_NODRIVER);
  EXPECT_LT(Ms(Clock::now() - start), 1000);
  EXPECT_EQ(h, nullptr);
  log.Deliver();
  EXPECT_TRUE(log.messages.empty());
}

TEST(PulseDeviceOpening, ServerThatAnswersNothingFailsTheOpeningWithinItsBound) {
  PrivatePulse pulse;
  ASSERT_TRUE(pulse.Started()) << pulse.Error();
  // Frozen before the opening, so the connection attempt itself gets no answer and has to be given
  // up.
  pulse.FreezeServer();
  WaveOutApi api{std::make_shared<PulseWaveDriver>()};
  MessageLog log;
  const WAVEFORMATEX format = MorseFormat();
  HWAVEOUT h = nullptr;
  const auto start = Clock::now();
  EXPECT_EQ(api.waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                            CALLBACK_WINDOW),
            MMSYSERR_NODRIVER);
  EXPECT_LT(Ms(Clock::now() - start), 3500);
  log.Deliver();
  EXPECT_TRUE(log.messages.empty());
}

// A name server on loopback that takes every question and never answers, seen only by a child
// process through a resolv.conf of its own (a private mount namespace). The child runs this test
// again in a fresh process (the sound library refuses to work in a forked copy of a process that
// used it), which only opens. Needs root.
constexpr const char* kLookupChild = "KEYLARK_TEST_HUNG_LOOKUP_CHILD";
TEST(PulseDeviceOpening, NameLookupThatNeverAnswersEndsTheOpeningWithinItsBound) {
  // This branch runs in the process started further down. The exit code is its sole result for the
  // parent, and _exit leaves without passing through the test framework.
  if (std::getenv(kLookupChild) != nullptr) {
    WaveOutApi api{std::make_shared<PulseWaveDriver>()};
    MessageLog log;
    const WAVEFORMATEX format = MorseFormat();
    HWAVEOUT h = nullptr;
    const auto start = Clock::now();
    const MMRESULT result = api.waveOutOpen(&h, WAVE_MAPPER, &format,
                                            reinterpret_cast<DWORD_PTR>(&log), 0, CALLBACK_WINDOW);
    const double ms = Ms(Clock::now() - start);
    std::fprintf(stderr, "opening with a hung name lookup: result %u after %.0f ms\n", result, ms);
    _exit(result == MMSYSERR_NODRIVER && ms < 3500 ? 0 : 1);
  }
  if (geteuid() != 0) GTEST_SKIP() << "a private resolv.conf and port 53 need root";
  // The descriptor closes itself in the child's new program, while the parent keeps the port bound
  // and never reads from it.
  const int dns = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(53);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (dns < 0 || bind(dns, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    GTEST_SKIP() << "port 53 on loopback is taken";
  }
  // A writable array, because mkstemp replaces the X characters in place.
  char resolv[] = "/tmp/keylark-resolv-XXXXXX";
  const int fd = mkstemp(resolv);
  ASSERT_GE(fd, 0);
  // Two tries of 5 s each would hold a lookup for about 10 s, well beyond the 3.5 s the child
  // accepts, so waiting for the resolver to give up fails the test.
  const std::string conf = "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
  ASSERT_EQ(write(fd, conf.data(), conf.size()), static_cast<ssize_t>(conf.size()));
  close(fd);

  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // Selects this one test, so that the new process runs nothing else.
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const pid_t child = fork();
  if (child == 0) {
    // The order matters: first a mount namespace of its own, then mounts made private so that
    // nothing spreads back to the parent, and then the file laid over resolv.conf.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(resolv, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
      _exit(77);
    }
    // Set after the fork, so the parent's environment stays as it was and later tests do not take
    // the child's branch.
    setenv(kLookupChild, "1", 1);
    setenv("PULSE_SERVER", "tcp:keylark-test.example", 1);
    // Starts the same program again and returns only on failure. Exit code 78 then makes the
    // parent's last check fail, while 77 above makes it skip.
    execl("/proc/self/exe", "winmm_pulse_test", filter.c_str(), static_cast<char*>(nullptr));
    _exit(78);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Closed only after the child has ended. With the port unbound earlier, a question could be
  // rejected at once and the lookup would no longer hang.
  close(dns);
  unlink(resolv);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the opening, its teardown included, ends within 3 s";
}

// Here the server can be reached but has nothing to play to, which must give a different code from
// the MMSYSERR_NODRIVER of an unreachable one.
TEST(PulseDeviceOpening, ServerWithoutSinkRefusesTheStream) {
  PrivatePulse pulse(/*withSink=*/false);
  ASSERT_TRUE(pulse.Started()) << pulse.Error();
  WaveOutApi api{std::make_shared<PulseWaveDriver>()};
  MessageLog log;
  const WAVEFORMATEX format = MorseFormat();
  HWAVEOUT h = nullptr;
  EXPECT_EQ(api.waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                            CALLBACK_WINDOW),
            MMSYSERR_NOTENABLED);
  log.Deliver();
  EXPECT_TRUE(log.messages.empty());
}

}  // namespace
