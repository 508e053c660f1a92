/*
 * Wraps a notification in a heap event that Qt's queue then owns.
 */
#include "WaveNotifier.h"

#include "WaveOutMessage.h"

#include <QCoreApplication>

void WaveNotifier::Post(UINT msg, WAVEHDR* header) const {
  QCoreApplication::postEvent(target_, new WaveOutMessage(msg, device_, header));
}
