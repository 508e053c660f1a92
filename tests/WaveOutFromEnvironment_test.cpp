// The program's choice of sound device from KEYLARK_AUDIO. The file device chosen this way is
// tested with the file device (winmm_file_test).
#include "WaveOutFromEnvironment.h"

#include "ScopedEnv.h"
#include "WaveMessageLog.h"

#include <gtest/gtest.h>

namespace {

TEST(WaveOutFromEnvironment, NoneFailsEveryOpeningAsWithoutASoundDevice) {
  const ScopedEnv audio("KEYLARK_AUDIO", "none");
  const auto api = WaveOutFromEnvironment();
  MessageLog log;
  const WAVEFORMATEX format = MorseFormat();
  HWAVEOUT h = nullptr;
  EXPECT_EQ(api->waveOutOpen(&h, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&log), 0,
                             CALLBACK_WINDOW),
            MMSYSERR_NODRIVER);
  EXPECT_EQ(h, nullptr);
  log.Deliver();
  EXPECT_TRUE(log.messages.empty());
}

}  // namespace
