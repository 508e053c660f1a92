#pragma once
// The current local date and time. The main window is given an IClock, so that a test can set
// the time that the contest starts at and move it on.
#include "DateTime.h"

class IClock {
 public:
  virtual ~IClock();
  virtual TDateTime Now() = 0;
};

// The machine's local date and time, to the millisecond.
class TSystemClock : public IClock {
 public:
  TDateTime Now() override;
};

// A clock that stands still until the test sets it or moves it on; 0 (30 December 1899) at first.
class TTestClock : public IClock {
 public:
  TTestClock() = default;
  explicit TTestClock(TDateTime start) : now_(start) {}
  void Set(TDateTime value) { now_ = value; }
  void AdvanceSeconds(double seconds) { now_ += seconds / SecsPerDay; }
  TDateTime Now() override { return now_; }

 private:
  TDateTime now_ = 0;
};
