#pragma once
// Posts a device's notifications to the callback object given to waveOutOpen.
#include "mmsystem.h"

class WaveNotifier {
 public:
  WaveNotifier(QObject* target, HWAVEOUT device) : target_(target), device_(device) {}

  // Any thread. The event is queued on the target's thread; posts from one thread keep their
  // order, and a device posts under its queue's lock so that its threads agree on the order.
  void Post(UINT msg, WAVEHDR* header) const;

 private:
  QObject* target_;
  HWAVEOUT device_;
};
