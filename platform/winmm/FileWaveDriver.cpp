#include "FileWaveDriver.h"

MMRESULT FileWaveDriver::Open(QObject*, std::unique_ptr<WaveOutDevice>*) {
  return MMSYSERR_NODRIVER;  // the file device follows
}
