/*
 * Registers one Qt event type, once, even when threads race.
 */
#include "WaveOutMessage.h"

QEvent::Type WaveOutMessage::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}
