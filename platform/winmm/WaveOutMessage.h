#pragma once
// The posted notification of the waveform audio output API.
//
// Threads: a device's notifications (MM_WOM_OPEN, MM_WOM_DONE, MM_WOM_CLOSE) are posted, from
// whichever thread produced them, as a WaveOutMessage event to the callback object given to
// waveOutOpen (CALLBACK_WINDOW), in the order the device produced them, and are handled by that
// object on the GUI thread's event loop. They are never delivered by a direct call.
#include "mmsystem.h"

#include <QEvent>

// The message number, the device, and for MM_WOM_DONE the header that the device has finished.
class WaveOutMessage : public QEvent {
 public:
  static QEvent::Type EventType();
  WaveOutMessage(UINT message, HWAVEOUT sender, WAVEHDR* finished)
      : QEvent(EventType()), msg(message), device(sender), header(finished) {}
  const UINT msg;
  const HWAVEOUT device;
  WAVEHDR* const header;
};
