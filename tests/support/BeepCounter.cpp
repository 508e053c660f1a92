#include "BeepCounter.h"

#include "Forms.h"

#include <atomic>

namespace {
std::atomic<int> beeps{0};
}  // namespace

// Takes the place of the class library's MessageBeep: linked as an object, it comes before the
// library, whose own definition is then never pulled in.
void MessageBeep() { ++beeps; }

int BeepCount() { return beeps.load(); }
