#pragma once
// A kind of device behind WaveOutApi: it opens devices. GUI thread only.
#include "WaveOutDevice.h"

#include <memory>

class WaveDriver {
 public:
  virtual ~WaveDriver() = default;

  // Opens a device that plays the sample format of SampleFormat.h and notifies target. Returns
  // MMSYSERR_NOERROR with *device set once the device can play (the facade then posts
  // MM_WOM_OPEN), or an error code with *device untouched. Never waits without bound.
  virtual MMRESULT Open(QObject* target, std::unique_ptr<WaveOutDevice>* device) = 0;
};
