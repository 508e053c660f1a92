#pragma once
// KEYLARK_AUDIO=none: a machine without a sound device; every opening fails.
#include "WaveDriver.h"

class NoneWaveDriver : public WaveDriver {
 public:
  MMRESULT Open(QObject*, std::unique_ptr<WaveOutDevice>*) override { return MMSYSERR_NODRIVER; }
};
