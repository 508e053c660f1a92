// The file device: a WAV file of what is played, paced in real time.
#include "FileWaveDriver.h"
#include "ScopedEnv.h"
#include "WaveMessageLog.h"
#include "WaveOutApi.h"
#include "WaveOutFromEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;
using Samples = std::vector<std::int16_t>;
// Plays ramps of samples through the file driver in real time and reads the resulting WAV file
// back. Each test opens, writes buffers, lets the log wait for the notifications and closes before
// it looks at the file. Times run from just before the opening to the moment stored with each
// message. The close helper empties the log, so message counts and indexes start afresh with the
// next opening.
constexpr UINT kHdrSize = sizeof(WAVEHDR);

// Neighbouring samples differ, so a lost, repeated or misplaced one shows. Ramp(800, -3000) runs
// from -3000 to -2201.
Samples Ramp(int count, std::int16_t from) {
  Samples s(count);
  for (int i = 0; i < count; ++i) s[i] = static_cast<std::int16_t>(from + i);
  return s;
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // Goes from the highest byte down: the bytes 40 1F 00 00 in hex give 0x1F40, which is 8000.
  // Without the cast, a byte of 0x80 or more could be extended with its sign and spoil the upper
  // bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::uint16_t Le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

// Checks the header of a 16-bit mono 8000 Hz WAV file and gives its samples.
Samples ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(b.size(), 44u);
  // The check above does not stop the function, so a short file has to leave here before the fixed
  // offsets below are read.
  if (b.size() < 44) return {};
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes. With 2400 samples the data takes 4800 bytes,
  // the file 4844, and this field holds 4836.
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le16(b, 20), 1) << "PCM";
  EXPECT_EQ(Le16(b, 22), 1) << "mono";
  EXPECT_EQ(Le32(b, 24), 8000u);
  // Bytes per second: 8000 samples of 2 bytes each.
  EXPECT_EQ(Le32(b, 28), 16000u);
  EXPECT_EQ(Le16(b, 32), 2);
  EXPECT_EQ(Le16(b, 34), 16);
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(Le32(b, 40), b.size() - 44);
  Samples s((b.size() - 44) / 2);
  // Copies the bytes as they are, which takes a little-endian host for granted. The guard avoids
  // passing a null pointer when there are no samples.
  if (!s.empty()) std::memcpy(s.data(), b.data() + 44, s.size() * 2);
  return s;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class FileDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  void Open(WaveOutApi& api) {
    const WAVEFORMATEX format = MorseFormat();
    // Taken before the call, so the measured times include the opening and the lower bounds on
    // them still hold.
    openedAt = Clock::now();
    ASSERT_EQ(api.waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                              CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
  }
  // The header points into the caller's vector. Both must stay alive, and the vector must not be
  // resized, until the buffer has come back.
  void Write(WaveOutApi& api, WAVEHDR& header, Samples& samples) {
    header = {
        reinterpret_cast<LPSTR>(samples.data()), DWORD(samples.size() * 2), 0, 0, 0, 1, nullptr, 0};
    ASSERT_EQ(api.waveOutPrepareHeader(h, &header, kHdrSize), MMSYSERR_NOERROR);
    ASSERT_EQ(api.waveOutWrite(h, &header, kHdrSize), MMSYSERR_NOERROR);
  }
  void Close(WaveOutApi& api) {
    ASSERT_EQ(api.waveOutClose(h), MMSYSERR_NOERROR);
    // Waits before clearing, since a late MM_WOM_CLOSE would otherwise be counted in the next
    // opening.
    EXPECT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_CLOSE) > 0; }, 1000));
    log.messages.clear();
  }

  QTemporaryDir dir;
  // Initialised from dir, so it must stay declared after it.
  std::string path = dir.filePath("sound.wav").toStdString();
  MessageLog log;
  HWAVEOUT h = nullptr;
  Clock::time_point openedAt;
};

TEST_F(FileDeviceTest, WritesWhatIsPlayedInRealTimeAndAppendsLaterOpenings) {
  // Must be set before the next line, which chooses the device from the environment.
  const ScopedEnv audio("KEYLARK_AUDIO", ("file:" + path).c_str());
  const auto api = WaveOutFromEnvironment();
  // At 8000 samples a second these last 200, 100 and 50 ms.
  Samples one = Ramp(1600, 1), two = Ramp(800, -3000), three = Ramp(400, 5000);
  WAVEHDR a{}, b{};
  Open(*api);
  Write(*api, a, one);
  Write(*api, b, two);
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 2; }, 2000));
  // Message 0 is the opening, so 1 and 2 are the two buffers. The second is due at 200 + 100 = 300
  // ms, with 2 ms allowed for early arrival and 200 ms for late.
  EXPECT_GE(Ms(log.messages[1].at - openedAt), 200 - 2) << "paced: 0.2 s of sound";
  EXPECT_GE(Ms(log.messages[2].at - openedAt), 300 - 2);
  EXPECT_LE(Ms(log.messages[2].at - openedAt), 300 + 200);
  Close(*api);

  Samples played = one;
  played.insert(played.end(), two.begin(), two.end());
  EXPECT_EQ(ReadWav(path), played) << "header sizes right after the close";

  // The same device object opens the same path again. The earlier 2400 samples must survive, with
  // the 400 new ones after them.
  Open(*api);
  Write(*api, a, three);
  ASSERT_TRUE(log.WaitFor([&] { return log.Count(MM_WOM_DONE) == 1; }, 2000));
  Close(*api);
  played.insert(played.end(), three.begin(), three.end());
  EXPECT_EQ(ReadWav(path), played);
}

TEST_F(FileDeviceTest, ResetKeepsWhatHasPlayedAndDropsTheRest) {
  WaveOutApi api{std::make_shared<FileWaveDriver>(path)};
  Samples longOne = Ramp(16000, 1), queued = Ramp(800, -9000);
  WAVEHDR a{}, b{};
  Open(api);
  Write(api, a, longOne);
  Write(api, b, queued);
  // The condition is never true, so this simply handles messages for 250 ms of the 2 s buffer.
  log.WaitFor([] { return false; }, 250);
  const double resetMs = Ms(Clock::now() - openedAt);
  ASSERT_EQ(api.waveOutReset(h), MMSYSERR_NOERROR);
  Close(api);

  const Samples played = ReadWav(path);
  ASSERT_FALSE(played.empty());
  // 8000 samples a second is 8 per millisecond.
  const double playedMs = played.size() / 8.0;
  EXPECT_LE(playedMs, resetMs + 5);
  EXPECT_GE(playedMs, 200);
  // What was kept must be the start of the long ramp. A sample from the queued buffer, which
  // begins at -9000, would break the match.
  EXPECT_TRUE(std::equal(played.begin(), played.end(), longOne.begin()));
}

TEST_F(FileDeviceTest, FileThatCannotBeCreatedFailsTheOpening) {
  // The directory in this path does not exist, so the file cannot be created.
  WaveOutApi api{std::make_shared<FileWaveDriver>(dir.filePath("missing/sound.wav").toStdString())};
  const WAVEFORMATEX format = MorseFormat();
  EXPECT_EQ(api.waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                            CALLBACK_WINDOW),
            MMSYSERR_NOTENABLED);
  EXPECT_EQ(h, nullptr);
  log.Deliver();
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(FileDeviceTest, OneDeviceAtATime) {
  WaveOutApi api{std::make_shared<FileWaveDriver>(path)};
  Open(api);
  const WAVEFORMATEX format = MorseFormat();
  HWAVEOUT second = nullptr;
  EXPECT_EQ(api.waveOutOpen(&second, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                            CALLBACK_WINDOW),
            MMSYSERR_ALLOCATED);
  // Closing the first opening frees the device, and the same object must then open again.
  Close(api);
  Open(api);
  Close(api);
}

}  // namespace
