/*
 * Turns one reading of the local clock into a TDateTime, so midnight cannot fall between the date
 * and the time.
 */
#include "Clock.h"

#include <QDateTime>

IClock::~IClock() = default;

TDateTime TSystemClock::Now() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second(), time.msec());
}
