// The player through the real sound server: a private PulseAudio server's null sink is recorded
// and compared, sample for sample, with what the keyer rendered.
#include "PrivatePulse.h"
#include "PulseWaveDriver.h"
#include "WavePlayer.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// Takes the main window's part: WindowHandle returns this object, so the player's notifications
// arrive as its events, and event offers them to DispatchWaveMessage first. Both kinds of message
// go into Warnings, so one check shows a failure of either kind.
class PlayerHost : public QObject, public TWavePlayer {
 public:
  PlayerHost(IRandom& random, WaveOutApi& waveOut, int speedWpm)
      : TWavePlayer(random, waveOut), speedWpm_(speedWpm) {}
  bool event(QEvent* e) override { return DispatchWaveMessage(e) || QObject::event(e); }
  std::vector<std::string> Warnings;

 protected:
  HWND WindowHandle() override { return this; }
  void ShowWarning(const std::string& text) override { Warnings.push_back(text); }
  void ShowMessageBox(const std::string& text) override { Warnings.push_back(text); }
  int VolumePosition() const override { return 8; }
  int SpeedValue() const override { return speedWpm_; }
  int SpacingIndex() const override { return 0; }
  int PitchValue() const override { return 700; }

 private:
  int speedWpm_;
};

TEST(WavePlayerThroughPulse, EveryCharacterButTheLastIsHeardExactlyAndWithoutGaps) {
  PrivatePulse pulse;
  ASSERT_TRUE(pulse.Started()) << pulse.Error();
  ASSERT_TRUE(pulse.StartRecording());
  WaveOutApi api(std::make_shared<PulseWaveDriver>());
  const std::string text = "CQ TEST DE K1ABC K1ABC K ";

  for (int speedWpm : {60, 20}) {
    SCOPED_TRACE(speedWpm);
    TRandom random;
    PlayerHost host(random, api, speedWpm);
    ASSERT_TRUE(host.AllocateSenderMemory());
    host.BuildToneTable();
    host.SpeedChange();
    host.SpacingChange();
    host.PitchChange();

    // What the device must play: characters 1 to n - 1, one after the other.
    std::vector<std::int16_t> expected;
    std::vector<std::int16_t> buffer(TWavePlayer::kBufferSizeBytes / 2);
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      const int samples =
          host.RenderCharacter(buffer.data(), static_cast<unsigned char>(text[i])) / 2;
      expected.insert(expected.end(), buffer.begin(), buffer.begin() + samples);
    }

    const std::size_t recordedBefore = pulse.Recorded().size();
    host.SendText = text;
    host.SendPos = 1;
    host.QsoState = qsSending;
    host.StartSending();
    ASSERT_TRUE(host.Warnings.empty()) << host.Warnings.front();
    QElapsedTimer waited;
    waited.start();
    while (host.QsoState != qsAwaitCall && waited.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(host.QsoState, qsAwaitCall) << "the text was sent to its end";
    ASSERT_TRUE(pulse.WaitForSamples(recordedBefore + expected.size() + 4000, 10000));

    std::vector<std::int16_t> recording = pulse.Recorded();
    recording.erase(recording.begin(), recording.begin() + static_cast<long>(recordedBefore));
    // Align on the first sound: the tone starts at phase 0, so its first samples are quiet.
    const auto firstExpected =
        std::find_if(expected.begin(), expected.end(), [](auto v) { return v != 0; });
    const auto firstRecorded =
        std::find_if(recording.begin(), recording.end(), [](auto v) { return v != 0; });
    ASSERT_NE(firstRecorded, recording.end()) << "the recording is silent";
    const long offset = (firstRecorded - recording.begin()) - (firstExpected - expected.begin());
    ASSERT_GE(offset, 0);
    ASSERT_GE(recording.size(), offset + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      ASSERT_EQ(recording[offset + i], expected[i]) << "sample " << i << " of " << expected.size();
    host.ReleaseSenderMemory();
  }
}

// Runs the event loop until done() holds, for at most timeoutMs.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < timeoutMs)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return done();
}

TEST(WavePlayerThroughPulse, StopSendingReturnsWhenTheServerStopsAnsweringMidText) {
  PrivatePulse pulse;
  ASSERT_TRUE(pulse.Started()) << pulse.Error();
  ASSERT_TRUE(pulse.StartRecording());
  WaveOutApi api(std::make_shared<PulseWaveDriver>());
  TRandom random;
  PlayerHost host(random, api, 20);
  ASSERT_TRUE(host.AllocateSenderMemory());
  host.BuildToneTable();
  host.SpeedChange();
  host.SpacingChange();
  host.PitchChange();

  // Long characters (1.26 s each at 20 wpm): the one playing when the server stops cannot have
  // been handed to it whole.
  host.SendText = "0000 ";
  host.SendPos = 1;
  host.QsoState = qsSending;
  host.StartSending();
  ASSERT_TRUE(host.Warnings.empty()) << host.Warnings.front();
  RunUntil([] { return false; }, 500);  // half a second into the first character
  ASSERT_TRUE(host.Sending);
  pulse.FreezeServer();
  QElapsedTimer stopping;
  stopping.start();
  host.StopSending();
  EXPECT_LT(stopping.elapsed(), 5000);
  EXPECT_FALSE(host.Sending);
  EXPECT_EQ(host.hWaveOut, nullptr);
  EXPECT_EQ(host.QsoState, qsSending) << "a stopped text moves no state on";

  // The next opening against the hung server fails with the warning, within its own bound.
  host.SendPos = 1;
  stopping.restart();
  host.StartSending();
  EXPECT_LT(stopping.elapsed(), 5000);
  ASSERT_EQ(host.Warnings.size(), 1u);
  EXPECT_EQ(host.Warnings[0].rfind("Error opening waveform audio!\r\n", 0), 0u) << host.Warnings[0];

  // Once it answers again, the player plays again.
  pulse.ThawServer();
  host.SendText = "E ";
  host.SendPos = 1;
  host.QsoState = qsSending;
  host.StartSending();
  EXPECT_EQ(host.Warnings.size(), 1u);
  EXPECT_TRUE(RunUntil([&] { return host.QsoState == qsAwaitCall; }, 5000))
      << "the text was sent to its end";
  host.StopSending();
  host.ReleaseSenderMemory();
}
}  // namespace
