#pragma once
// KEYLARK_AUDIO=pulse: the user's PulseAudio server.
#include "WaveDriver.h"

class PulseWaveDriver : public WaveDriver {
 public:
  MMRESULT Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) override;
};
