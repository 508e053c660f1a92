#include "PulseWaveDriver.h"

MMRESULT PulseWaveDriver::Open(QObject*, std::unique_ptr<WaveOutDevice>*) {
  return MMSYSERR_NODRIVER;  // the pulse device follows
}
