/*
 * Drives the wave player against a simulated output device that logs its calls and finishes a
 * buffer only when told to. A test starts a text, pumps the event queue so the player handles its
 * notifications, and calls FinishNext to move playback on by one buffer. StopSending waits by
 * running the event loop, so a test that needs a buffer to finish during that wait schedules it
 * with a timer beforehand. Written turns the logged samples back into characters, which shows what
 * was queued and in which order.
 */
#include "WavePlayer.h"

#include "Random.h"
#include "ScriptedRandom.h"
#include "TestWaveOut.h"
#include "WaveOutMessage.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QTimer>

#include <string>
#include <vector>

namespace {
using Kind = TestWaveOut::CallKind;

// Hosts the player as the main window does: notifications arrive as events of this object.
class PlayerHost : public QObject, public TWavePlayer {
 public:
  PlayerHost(IRandom& random, WaveOutApi& waveOut) : TWavePlayer(random, waveOut) {}
  // Wave notifications are offered to the player first; events it does not recognise go on to
  // QObject. Without this override the player would never learn that the device opened, finished a
  // buffer or closed.
  bool event(QEvent* e) override { return DispatchWaveMessage(e) || QObject::event(e); }

  std::vector<std::string> Warnings;
  std::vector<std::string> Messages;

 protected:
  // The player's notifications are posted to this handle, so returning the object itself brings
  // them to event() above.
  HWND WindowHandle() override { return this; }
  void ShowWarning(const std::string& text) override { Warnings.push_back(text); }
  void ShowMessageBox(const std::string& text) override { Messages.push_back(text); }
  int VolumePosition() const override { return 8; }
  int SpeedValue() const override { return 60; }
  int SpacingIndex() const override { return 0; }
  int PitchValue() const override { return 700; }
};

// Handling one notification can cause another, as when a finished buffer leads to the close, so
// several passes are made to let the chain settle.
void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class WavePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.AllocateSenderMemory());
    host.BuildToneTable();
    host.SpeedChange();
    host.SpacingChange();
    host.PitchChange();
    // Drops anything logged during preparation, so the call lists the tests compare begin with
    // their own opening.
    waveOut.ClearCalls();
  }
  void TearDown() override {
    // The device plays out whatever is still queued so that the stop can finish.
    QTimer finisher;
    QObject::connect(&finisher, &QTimer::timeout, [this] { waveOut.FinishNext(); });
    finisher.start(1);
    host.StopSending();
    // StopSending returns at once if the text has already ended, even with the close still
    // pending. Waiting here keeps the buffers alive until the device is done with them.
    host.WaitForDeviceClosed();
    host.ReleaseSenderMemory();
  }

  // SendPos counts from 1. The fields are overwritten before StartSending runs, so a text still
  // playing is stopped with the new text and state already in place.
  void Start(const std::string& text, std::uint8_t state) {
    host.SendText = text;
    host.SendPos = 1;
    host.QsoState = state;
    host.StartSending();
  }

  // The samples that the keyer renders for one character.
  std::vector<std::int16_t> Rendered(unsigned char c) {
    // Sizes are in bytes and a sample takes two, hence the halving both here and for the count
    // that RenderCharacter returns.
    std::vector<std::int16_t> buffer(TWavePlayer::kBufferSizeBytes / 2);
    buffer.resize(host.RenderCharacter(buffer.data(), c) / 2);
    return buffer;
  }

  // The characters written to the device, in order, identified by their samples.
  std::string Written(const std::string& alphabet) {
    std::string out;
    for (const auto& call : waveOut.Calls()) {
      if (call.kind != Kind::Write) continue;
      char found = '~';
      // The zero character is tried last. Samples matching nothing in the alphabet show up as '~',
      // so a test has to pass every character it expects to find.
      for (char c : alphabet + std::string(1, '\0'))
        if (call.samples == Rendered(static_cast<unsigned char>(c))) {
          found = c == '\0' ? '0' : c;  // '0' marks the zero character's gap
          break;
        }
      out += found;
    }
    return out;
  }

  std::vector<Kind> Kinds() {
    std::vector<Kind> kinds;
    for (const auto& call : waveOut.Calls()) kinds.push_back(call.kind);
    return kinds;
  }

  // The player is constructed from random and waveOut, so both must be declared before host; they
  // are then also destroyed after it.
  ScriptedRandom random{0};
  TestWaveOut waveOut;
  PlayerHost host{random, waveOut.Api()};
};

TEST_F(WavePlayerTest, OneCharacterIsHeardInFullAndTheStateAdvances) {
  Start("E", qsSending);
  Pump();
  ASSERT_EQ(waveOut.Queued().size(), 2u);
  EXPECT_EQ(Written("E"), "E0");  // header 2 holds only the zero character's gap
  // Finishing the one real character is enough: the player then resets the device, which hands
  // back the gap buffer as well, and both headers are unprepared before the close.
  ASSERT_TRUE(waveOut.FinishNext());
  Pump();
  EXPECT_EQ(Kinds(),
            (std::vector<Kind>{Kind::Open, Kind::Prepare, Kind::Write, Kind::Prepare, Kind::Write,
                               Kind::Reset, Kind::Unprepare, Kind::Unprepare, Kind::Close}));
  EXPECT_EQ(host.SendPos, 3);
  EXPECT_EQ(host.QsoState, qsAwaitCall);
  EXPECT_EQ(host.ReplyTimeout, 4);
  EXPECT_FALSE(host.Sending);
  EXPECT_EQ(host.hWaveOut, nullptr);
  EXPECT_FALSE(waveOut.IsOpen());
}

// Two characters are queued at the opening, and each finished buffer queues the next. For "ABCD",
// finishing A queues C, finishing B queues D, and finishing C ends the text while D is just
// starting. A text of n characters thus takes n - 1 finished buffers and leaves SendPos at n + 1.
TEST_F(WavePlayerTest, TextsEndWithTheLastCharacterCutAsItBegins) {
  const struct {
    std::string text;
    std::uint8_t stateBefore, stateAfter;
    int timeoutAfter;
    int finished;  // buffers the device finishes before the end of the text stops it
    // clang-format off
  } cases[] = {
      {"? ", qsSending, qsAwaitCall, 4, 1},
      {"AB", qsAnswering, qsAwaitExchange, 10, 1},
      {"ABCD", qsSending, qsAwaitCall, 4, 3},
      {"CQ TEST", qsAnswering, qsAwaitExchange, 10, 6},
  };
  // clang-format on
  for (const auto& c : cases) {
    waveOut.ClearCalls();
    Start(c.text, c.stateBefore);
    Pump();
    for (int i = 0; i < c.finished; ++i) {
      // Checked before each finish, so a player that stopped too early fails here and not in the
      // totals below.
      ASSERT_TRUE(host.Sending) << c.text << " " << i;
      ASSERT_TRUE(waveOut.FinishNext());
      Pump();
    }
    EXPECT_EQ(Written(c.text), c.text) << "every character queued once, in order";
    EXPECT_FALSE(waveOut.IsOpen()) << c.text;
    EXPECT_EQ(host.SendPos, static_cast<int>(c.text.size()) + 1) << c.text;
    EXPECT_EQ(host.QsoState, c.stateAfter) << c.text;
    EXPECT_EQ(host.ReplyTimeout, c.timeoutAfter) << c.text;
    // Header 1 carries characters 1, 3, 5...; header 2 characters 2, 4, 6...
    std::vector<WAVEHDR*> writes;
    for (const auto& call : waveOut.Calls())
      if (call.kind == Kind::Write) writes.push_back(call.header);
    for (std::size_t i = 0; i < writes.size(); ++i)
      EXPECT_EQ(writes[i], i % 2 ? host.p_wave_hdr2 : host.p_wave_hdr1) << c.text << " " << i;
  }
}

TEST_F(WavePlayerTest, StopInTheMiddleEndsThePlayingCharacterAndKeepsTheState) {
  Start("ABCDEF", qsSending);
  host.ReplyTimeout = 7;
  Pump();
  // The timer fires inside the event loop that StopSending runs while waiting; without it no
  // buffer would finish and the wait could not end. SendPos has reached 3 of 6 characters, so the
  // text counts as interrupted and the state stays.
  QTimer::singleShot(0, [&] { waveOut.FinishNext(); });
  host.StopSending();
  EXPECT_TRUE(host.DeviceClosed);
  EXPECT_FALSE(host.Sending);
  EXPECT_FALSE(waveOut.IsOpen());
  EXPECT_EQ(Written("ABCDEF"), "AB");  // nothing is queued after the stop
  EXPECT_EQ(host.QsoState, qsSending);
  EXPECT_EQ(host.ReplyTimeout, 7);
}

TEST_F(WavePlayerTest, StopInsideAnotherStopsWaitWaitsForTheSameClose) {
  Start("ABCDEF", qsAnswering);
  Pump();
  bool innerReturned = false;
  // The inner stop runs from within the outer one's wait and schedules the finish that both depend
  // on. innerReturned takes DeviceClosed at the moment the inner call returns, so it stays false
  // if that call came back early.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] { waveOut.FinishNext(); });
    host.StopSending();
    innerReturned = host.DeviceClosed;
  });
  host.StopSending();
  EXPECT_TRUE(innerReturned);
  EXPECT_TRUE(host.DeviceClosed);
  EXPECT_EQ(waveOut.OpenCount(), 1);
  EXPECT_EQ(host.QsoState, qsAnswering);
}

// Both characters are queued at the opening, so SendPos is already past the end when the stop
// comes. The text counts as sent, although B was not played out.
TEST_F(WavePlayerTest, StopAfterTheLastCharacterWasQueuedAdvancesTheState) {
  Start("AB", qsSending);
  Pump();
  QTimer::singleShot(0, [&] { waveOut.FinishNext(); });
  host.StopSending();
  EXPECT_EQ(host.QsoState, qsAwaitCall);
  EXPECT_EQ(host.ReplyTimeout, 4);
}

// The flag would be set if the stop ran the event loop, so false shows that it returned without
// waiting.
TEST_F(WavePlayerTest, StopWhileNothingIsSendingReturnsAtOnceWithoutHandlingMessages) {
  bool handled = false;
  QTimer::singleShot(0, [&] { handled = true; });
  host.StopSending();
  EXPECT_FALSE(handled);
}

TEST_F(WavePlayerTest, StopBeforeTheOpeningWasHandledClosesTheDevice) {
  Start("ABC", qsSending);
  host.StopSending();  // MM_WOM_OPEN still waits in the queue
  EXPECT_TRUE(host.DeviceClosed);
  EXPECT_FALSE(waveOut.IsOpen());
  EXPECT_EQ(Written("ABC"), "");
  EXPECT_EQ(host.QsoState, qsSending);
}

TEST_F(WavePlayerTest, StartWhileSendingStopsFirstAndAdvancesNoState) {
  Start("ABCDEF", qsSending);
  Pump();
  QTimer::singleShot(0, [&] { waveOut.FinishNext(); });
  // The stop inside this call finds qsAnswering already set and must leave it alone. A and B were
  // queued from the first text, C was not, hence "ABXY".
  Start("XY", qsAnswering);
  EXPECT_EQ(waveOut.OpenCount(), 2);
  EXPECT_TRUE(host.Sending);
  EXPECT_EQ(host.QsoState, qsAnswering);
  Pump();
  EXPECT_EQ(Written("ABCDEFXY"), "ABXY");
}

TEST_F(WavePlayerTest, EndOfTextThenTuneLeavesTheStateAtTheClose) {
  Start("AB", qsSending);
  Pump();
  ASSERT_TRUE(waveOut.FinishNext());
  // Handle only the finished buffer: the end of the text stops the device, its close waits.
  QCoreApplication::sendPostedEvents(&host, WaveOutMessage::EventType());
  ASSERT_FALSE(host.Sending);
  ASSERT_NE(host.hWaveOut, nullptr) << "the close is still to come";
  host.QsoState = qsAwaitCall;  // what Tune sets after a StopSending that returned at once
  // The player sets 4 when a sent text ends, so a close that advanced the state a second time
  // would be noticed by this 0 being overwritten.
  host.ReplyTimeout = 0;
  Pump();
  EXPECT_EQ(host.QsoState, qsAwaitCall);
  EXPECT_EQ(host.ReplyTimeout, 0);
  EXPECT_EQ(host.hWaveOut, nullptr);
}

TEST_F(WavePlayerTest, FailedOpeningWarnsWithTheErrorText) {
  const struct {
    MMRESULT code;
    std::string text;
    // clang-format off
  } cases[] = {{MMSYSERR_NODRIVER, "no device driver present"},
               {MMSYSERR_NOMEM, " memory allocation error"},
               {MMSYSERR_ALLOCATED, "device already allocated"}};
  // clang-format on
  for (const auto& c : cases) {
    // The refusal applies until it is lifted after the loop, and clearing the list lets each round
    // expect exactly one warning.
    host.Warnings.clear();
    waveOut.RefuseOpen(c.code);
    Start("CQ", qsAnswering);
    ASSERT_EQ(host.Warnings.size(), 1u);
    EXPECT_EQ(host.Warnings[0], "Error opening waveform audio!\r\n" + c.text);
    EXPECT_FALSE(host.Sending);
    EXPECT_EQ(host.hWaveOut, nullptr);
    EXPECT_EQ(host.QsoState, qsAnswering);
    EXPECT_EQ(host.SendPos, 1);
    host.StopSending();  // returns at once
  }
  waveOut.RefuseOpen(MMSYSERR_NOERROR);
  Start("E", qsSending);
  EXPECT_TRUE(host.Sending);
}

TEST_F(WavePlayerTest, FailedRelockIsReportedAndTheHeaderIsNeverUsedAgain) {
  Start("E", qsSending);
  Pump();
  // The real handle is kept so that it can be put back at the end, for TearDown to release the
  // block.
  HGLOBAL header1 = host.hWaveHdr1;
  host.hWaveHdr1 = nullptr;  // the block can no longer be locked
  waveOut.FinishNext();
  Pump();
  EXPECT_EQ(host.Messages, (std::vector<std::string>{"Failed to re-lock buffer p_wave_hdr1!"}));
  EXPECT_EQ(host.p_wave_hdr1, nullptr);
  EXPECT_EQ(host.QsoState, qsAwaitCall);  // the close goes on with its remaining steps

  // With the header pointer gone, StartSending reports a memory error without calling the device,
  // so the number of openings must not change.
  const int opens = waveOut.OpenCount();
  Start("E", qsSending);
  EXPECT_EQ(waveOut.OpenCount(), opens);
  EXPECT_EQ(
      host.Warnings,
      (std::vector<std::string>{"Error opening waveform audio!\r\n memory allocation error"}));
  host.hWaveHdr1 = header1;
}
}  // namespace
