/*
 * Checks that ProcessMessages drains the waiting events without blocking, and that
 * WaitAndProcessMessages sleeps until one arrives.
 */
#include "Messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <ctime>

namespace {
class Counter : public QObject {
 public:
  int events = 0;
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++events;
    return true;
  }
};
}  // namespace

TEST(ProcessMessages, HandlesEveryWaitingEventAndReturnsWithoutWaiting) {
  Counter target;
  // The event queue takes ownership of posted events, so they must come from new and are not
  // deleted here.
  for (int i = 0; i < 3; ++i) QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
  QElapsedTimer elapsed;
  elapsed.start();
  ProcessMessages();
  EXPECT_EQ(target.events, 3);
  ProcessMessages();  // nothing left: returns at once
  EXPECT_LT(elapsed.elapsed(), 500);
}

TEST(WaitAndProcessMessages, SleepsUntilAnEventComes) {
  bool fired = false;
  QTimer::singleShot(100, [&fired] { fired = true; });
  QElapsedTimer elapsed;
  elapsed.start();
  // std::clock counts processor time, not elapsed time: a spinning wait would use up roughly the
  // timer's 100 ms, a sleeping one next to nothing.
  const std::clock_t cpuBefore = std::clock();
  while (!fired) WaitAndProcessMessages();
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  EXPECT_GE(elapsed.elapsed(), 90);
  EXPECT_LT(cpuMs, 50.0) << "the wait must sleep, not spin";
}
