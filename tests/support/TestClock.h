#pragma once
// A clock that a test sets.
#include "Clock.h"

// A clock that stands still until the test sets it or moves it on; 0 (30 December 1899) at first.
class TestClock : public IClock {
 public:
  TestClock() = default;
  explicit TestClock(TDateTime start) : now_(start) {}
  void Set(TDateTime value) { now_ = value; }
  void AdvanceSeconds(double seconds) { now_ += seconds / SecsPerDay; }
  TDateTime Now() override { return now_; }

 private:
  TDateTime now_ = 0;
};
