// The waveOut facade over the in-process test device: the promises the player relies on.
#include "TestWaveOut.h"
#include "WaveMessageLog.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Drives the waveOut calls against an in-process device and checks four things side by side: the
// result code, the flags in the header, the device's queue and the notifications. The address of
// the log is passed as the callback window, and notifications stay pending until the test calls
// Deliver. No time passes here: FinishNext stands for the end of a buffer. A usual test opens,
// prepares and writes headers, finishes or resets them, and then delivers and compares the whole
// message sequence.
constexpr UINT kHdrSize = sizeof(WAVEHDR);

// A new fixture is built for each test, so the queue, the call record and the log start empty. The
// headers and samples live in the fixture because the device refers to them by address while they
// are queued.
class FacadeTest : public ::testing::Test {
 protected:
  WaveOutApi& api() { return waveOut.Api(); }

  // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. After
  // a failed opening the test goes on with whatever handle was stored. A successful opening leaves
  // an MM_WOM_OPEN pending, so it comes first in the messages that tests compare.
  HWAVEOUT Open() {
    const WAVEFORMATEX format = MorseFormat();
    HWAVEOUT h = nullptr;
    EXPECT_EQ(api().waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                                CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    return h;
  }

  // A prepared header over samples of its own, each sample equal to value.
  WAVEHDR& Header(int i, std::int16_t value, DWORD samples = 4) {
    // Fills all eight samples of the slot, even when the header covers fewer. A device that
    // ignored the length would therefore record too many samples.
    buffers[i].fill(value);
    // The length is in bytes: the default of 4 samples gives 8. The flags restart at 0, so a
    // header taken from here has to be prepared before it can be written. The slot number must be
    // 0 to 2 and the sample count at most 8, as neither is checked.
    headers[i] = {reinterpret_cast<LPSTR>(buffers[i].data()), samples * 2, 0, 0, 0, 1, nullptr, 0};
    return headers[i];
  }

  // May be called again for a header that has come back without unpreparing it first. A fatal
  // failure here leaves the helper but not the calling test.
  void Queue(HWAVEOUT h, WAVEHDR& header) {
    ASSERT_EQ(api().waveOutPrepareHeader(h, &header, kHdrSize), MMSYSERR_NOERROR);
    ASSERT_EQ(api().waveOutWrite(h, &header, kHdrSize), MMSYSERR_NOERROR);
  }

  // Holds what has been delivered so far, so it is meaningful after Deliver. Comparing the whole
  // list catches extra and misplaced messages as well as absent ones.
  std::vector<UINT> Msgs() const {
    std::vector<UINT> msgs;
    for (const auto& m : log.messages) msgs.push_back(m.msg);
    return msgs;
  }
  // Compares by address, so a header that was played twice appears twice.
  std::vector<WAVEHDR*> DoneHeaders() const {
    std::vector<WAVEHDR*> done;
    for (const auto& m : log.messages)
      if (m.msg == MM_WOM_DONE) done.push_back(m.header);
    return done;
  }

  TestWaveOut waveOut;
  MessageLog log;
  std::array<std::array<std::int16_t, 8>, 3> buffers{};
  std::array<WAVEHDR, 3> headers{};
};

// The handle is checked while the log is still empty. This pins the order a caller needs: by the
// time the target handles MM_WOM_OPEN, the handle variable is already filled in.
TEST_F(FacadeTest, OpenStoresHandleThenPostsOpenToTheTarget) {
  HWAVEOUT h = Open();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(log.messages.empty()) << "posted, never delivered by a direct call";
  log.Deliver();
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].msg, MM_WOM_OPEN);
  EXPECT_EQ(log.messages[0].device, h);
  EXPECT_TRUE(waveOut.IsOpen());
  EXPECT_EQ(waveOut.OpenCount(), 1);
}

TEST_F(FacadeTest, OpenRejectsWhatTheDeviceCannotDo) {
  const WAVEFORMATEX good = MorseFormat();
  // Changes one field of a copy and leaves the rest alone, so dependent fields such as nBlockAlign
  // keep the good format's values.
  auto with = [&](auto change) {
    WAVEFORMATEX f = good;
    change(f);
    return f;
  };
  // Each row departs from a good call in one argument, which ties the expected code to that
  // argument.
  struct Case {
    const char* what;
    UINT deviceId;
    WAVEFORMATEX format;
    DWORD_PTR callback;
    DWORD flags;
    MMRESULT expected;
  };
  const auto target = reinterpret_cast<DWORD_PTR>(&log);
  // clang-format off
  const Case cases[] = {
      {"device 1", 1, good, target, CALLBACK_WINDOW, MMSYSERR_BADDEVICEID},
      {"stereo", WAVE_MAPPER, with([](auto& f) { f.nChannels = 2; }), target, CALLBACK_WINDOW,
       WAVERR_BADFORMAT},
      {"44100 Hz", WAVE_MAPPER, with([](auto& f) { f.nSamplesPerSec = 44100; }), target,
       CALLBACK_WINDOW, WAVERR_BADFORMAT},
      {"8 bit", WAVE_MAPPER, with([](auto& f) { f.wBitsPerSample = 8; }), target, CALLBACK_WINDOW,
       WAVERR_BADFORMAT},
      {"float", WAVE_MAPPER, with([](auto& f) { f.wFormatTag = 3; }), target, CALLBACK_WINDOW,
       WAVERR_BADFORMAT},
      {"no callback flag", WAVE_MAPPER, good, target, 0, MMSYSERR_INVALFLAG},
      {"function callback", WAVE_MAPPER, good, target, 0x00030000, MMSYSERR_INVALFLAG},
      {"no window", WAVE_MAPPER, good, 0, CALLBACK_WINDOW, MMSYSERR_INVALPARAM},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Starts from a value that is not null, so the check below proves that a refused opening
    // clears the handle.
    HWAVEOUT h = reinterpret_cast<HWAVEOUT>(1);
    EXPECT_EQ(api().waveOutOpen(&h, c.deviceId, &c.format, c.callback, 0, c.flags), c.expected)
        << c.what;
    EXPECT_EQ(h, nullptr) << c.what;
  }
  // The null format needs a call of its own because Case holds its format by value.
  HWAVEOUT h = nullptr;
  EXPECT_EQ(api().waveOutOpen(&h, WAVE_MAPPER, nullptr, target, 0, CALLBACK_WINDOW),
            MMSYSERR_INVALPARAM);
  EXPECT_EQ(api().waveOutOpen(&h, 0, &good, target, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR)
      << "device 0 is the one device";
  // Eight refused rows, the refused null format and one good opening have run by now, and a single
  // message may come of them.
  log.Deliver();
  EXPECT_EQ(Msgs(), std::vector<UINT>{MM_WOM_OPEN}) << "only the good opening is notified";
}

// Makes the device refuse with each code in turn. The code must reach the caller unchanged, with
// no handle, no notification and no counted opening.
TEST_F(FacadeTest, RefusedOpenGivesTheChosenCodeAndPostsNothing) {
  for (MMRESULT code : {MMSYSERR_NODRIVER, MMSYSERR_NOTENABLED, MMSYSERR_ALLOCATED}) {
    waveOut.RefuseOpen(code);
    HWAVEOUT h = nullptr;
    const WAVEFORMATEX format = MorseFormat();
    EXPECT_EQ(api().waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                                CALLBACK_WINDOW),
              code);
    EXPECT_EQ(h, nullptr);
  }
  log.Deliver();
  EXPECT_TRUE(log.messages.empty());
  EXPECT_FALSE(waveOut.IsOpen());
  EXPECT_EQ(waveOut.OpenCount(), 0);
  // Refused openings still enter the call record along with their result, although OpenCount stays
  // 0.
  ASSERT_EQ(waveOut.Calls().size(), 3u);
  EXPECT_EQ(waveOut.Calls()[0].kind, TestWaveOut::CallKind::Open);
  EXPECT_EQ(waveOut.Calls()[0].result, MMSYSERR_NODRIVER);

  // Choosing MMSYSERR_NOERROR lifts the refusal.
  waveOut.RefuseOpen(MMSYSERR_NOERROR);
  EXPECT_NE(Open(), nullptr);
}

TEST_F(FacadeTest, BuffersFinishInOrderEachWithItsOwnDone) {
  HWAVEOUT h = Open();
  WAVEHDR& a = Header(0, 100);
  WAVEHDR& b = Header(1, 200);
  Queue(h, a);
  Queue(h, b);
  // Compares all flags, so this also proves that DONE is not set yet.
  EXPECT_EQ(a.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  EXPECT_EQ(waveOut.Queued(), (std::vector<WAVEHDR*>{&a, &b}));

  // Finishes the buffer at the front of the queue. Its flags change at once, while its message is
  // still pending.
  ASSERT_TRUE(waveOut.FinishNext());
  EXPECT_EQ(a.dwFlags, WHDR_PREPARED | WHDR_DONE) << "marked before the notification is handled";
  EXPECT_EQ(b.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  // Refilled and queued again while b plays, as the player does.
  Queue(h, a);
  EXPECT_EQ(a.dwFlags & WHDR_DONE, 0u) << "a write clears DONE";
  // The queue is now b, a, because the second write put a behind b. Two calls empty it, and the
  // next one reports false.
  ASSERT_TRUE(waveOut.FinishNext());
  ASSERT_TRUE(waveOut.FinishNext());
  EXPECT_FALSE(waveOut.FinishNext());

  log.Deliver();
  EXPECT_EQ(Msgs(), (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_DONE, MM_WOM_DONE}));
  // The header a was done twice, on either side of b.
  EXPECT_EQ(DoneHeaders(), (std::vector<WAVEHDR*>{&a, &b, &a}));
  for (const auto& m : log.messages) EXPECT_EQ(m.device, h);

  const auto& calls = waveOut.Calls();
  ASSERT_EQ(calls.size(), 7u);  // open, then prepare and write three times
  // The record runs open, prepare a, write a, prepare b, write b, so the first two writes are at
  // indexes 2 and 4. Four samples are recorded out of the eight in the slot, as the header's
  // length says.
  EXPECT_EQ(calls[2].kind, TestWaveOut::CallKind::Write);
  EXPECT_EQ(calls[2].samples, std::vector<std::int16_t>(4, 100));
  EXPECT_EQ(calls[4].samples, std::vector<std::int16_t>(4, 200));
}

TEST_F(FacadeTest, ResetHandsBackEveryQueuedBufferBeforeTheClose) {
  HWAVEOUT h = Open();
  WAVEHDR& a = Header(0, 1);
  WAVEHDR& b = Header(1, 2);
  Queue(h, a);
  Queue(h, b);
  // The player's stop: reset, unprepare both, close, all before any notification is handled.
  EXPECT_EQ(api().waveOutReset(h), MMSYSERR_NOERROR);
  // The reset has emptied the queue by the time it returns, which is what lets the unprepare and
  // close calls below succeed.
  EXPECT_TRUE(waveOut.Queued().empty());
  EXPECT_EQ(a.dwFlags, WHDR_PREPARED | WHDR_DONE);
  EXPECT_EQ(api().waveOutUnprepareHeader(h, &a, kHdrSize), MMSYSERR_NOERROR);
  EXPECT_EQ(api().waveOutUnprepareHeader(h, &b, kHdrSize), MMSYSERR_NOERROR);
  // Unpreparing removes PREPARED and leaves DONE as it was.
  EXPECT_EQ(b.dwFlags, WHDR_DONE);
  EXPECT_EQ(api().waveOutClose(h), MMSYSERR_NOERROR);
  EXPECT_FALSE(waveOut.IsOpen());

  // Delivery happens after the close, so messages posted earlier must outlive the open device and
  // still arrive ahead of MM_WOM_CLOSE.
  log.Deliver();
  EXPECT_EQ(Msgs(), (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_DONE, MM_WOM_CLOSE}));
  EXPECT_EQ(DoneHeaders(), (std::vector<WAVEHDR*>{&a, &b}));
}

TEST_F(FacadeTest, QueuedBuffersKeepTheDeviceOpen) {
  HWAVEOUT h = Open();
  WAVEHDR& a = Header(0, 1);
  Queue(h, a);
  // Refused because a is still queued, and the refusal must leave the device open and the header
  // untouched.
  EXPECT_EQ(api().waveOutClose(h), WAVERR_STILLPLAYING);
  EXPECT_EQ(api().waveOutUnprepareHeader(h, &a, kHdrSize), WAVERR_STILLPLAYING);
  EXPECT_EQ(api().waveOutWrite(h, &a, kHdrSize), WAVERR_STILLPLAYING) << "already queued";
  EXPECT_EQ(a.dwFlags, WHDR_PREPARED | WHDR_INQUEUE);
  EXPECT_TRUE(waveOut.IsOpen());

  // Once a has finished it is no longer queued, and the calls refused above now succeed.
  ASSERT_TRUE(waveOut.FinishNext());
  EXPECT_EQ(api().waveOutUnprepareHeader(h, &a, kHdrSize), MMSYSERR_NOERROR);
  EXPECT_EQ(api().waveOutClose(h), MMSYSERR_NOERROR);
  log.Deliver();
  EXPECT_EQ(Msgs(), (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE}));
}

TEST_F(FacadeTest, UnknownAndClosedHandlesAreRefused) {
  HWAVEOUT closed = Open();
  ASSERT_EQ(api().waveOutClose(closed), MMSYSERR_NOERROR);
  WAVEHDR& a = Header(0, 1);
  int dummy = 0;
  // Tries a handle that was valid once, a null one and the address of an unrelated int, so a
  // handle has to be recognised without relying on what it points to.
  for (HWAVEOUT h : {closed, static_cast<HWAVEOUT>(nullptr), reinterpret_cast<HWAVEOUT>(&dummy)}) {
    EXPECT_EQ(api().waveOutPrepareHeader(h, &a, kHdrSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(api().waveOutWrite(h, &a, kHdrSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(api().waveOutReset(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(api().waveOutUnprepareHeader(h, &a, kHdrSize), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(api().waveOutClose(h), MMSYSERR_INVALHANDLE);
  }
  // The refused prepare must not have marked the header.
  EXPECT_EQ(a.dwFlags, 0u);
  log.Deliver();
  EXPECT_EQ(Msgs(), (std::vector<UINT>{MM_WOM_OPEN, MM_WOM_CLOSE}));
}

TEST_F(FacadeTest, BadHeadersAreRefusedAndQueueNothing) {
  HWAVEOUT h = Open();
  WAVEHDR& a = Header(0, 1);
  EXPECT_EQ(api().waveOutWrite(h, &a, kHdrSize), WAVERR_UNPREPARED);
  // One byte less than the structure is enough for a refusal.
  EXPECT_EQ(api().waveOutPrepareHeader(h, &a, kHdrSize - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(api().waveOutWrite(h, nullptr, kHdrSize), MMSYSERR_INVALPARAM);
  EXPECT_TRUE(waveOut.Queued().empty());
  EXPECT_EQ(a.dwFlags, 0u);

  ASSERT_EQ(api().waveOutPrepareHeader(h, &a, kHdrSize), MMSYSERR_NOERROR);
  ASSERT_EQ(api().waveOutUnprepareHeader(h, &a, kHdrSize), MMSYSERR_NOERROR);
  // Having been prepared once is not enough: the flag must be set at the time of the write.
  EXPECT_EQ(api().waveOutWrite(h, &a, kHdrSize), WAVERR_UNPREPARED) << "unprepared again";
  EXPECT_EQ(waveOut.Calls().back().result, WAVERR_UNPREPARED);
  log.Deliver();
  EXPECT_EQ(log.Count(MM_WOM_DONE), 0);
}

TEST_F(FacadeTest, EmptyBufferIsHandedBackAsSoonAsTheOnesAheadHaveFinished) {
  HWAVEOUT h = Open();
  // Slot 0 with no samples, so the header's length is 0.
  WAVEHDR& empty = Header(0, 0, 0);
  Queue(h, empty);
  EXPECT_EQ(empty.dwFlags, WHDR_PREPARED | WHDR_DONE) << "nothing ahead: handed back at once";
  EXPECT_TRUE(waveOut.Queued().empty());

  WAVEHDR& a = Header(1, 5);
  Queue(h, a);
  // The same empty header is queued again, this time behind a buffer that has sound.
  Queue(h, empty);
  EXPECT_EQ(waveOut.Queued(), (std::vector<WAVEHDR*>{&a, &empty})) << "keeps its place";
  // One call finishes a and then also hands back the empty buffer behind it, so no second call is
  // needed.
  ASSERT_TRUE(waveOut.FinishNext());
  EXPECT_TRUE(waveOut.Queued().empty());
  log.Deliver();
  EXPECT_EQ(DoneHeaders(), (std::vector<WAVEHDR*>{&empty, &a, &empty}));
}

}  // namespace
