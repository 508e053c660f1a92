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
