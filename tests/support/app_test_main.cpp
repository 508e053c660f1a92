// Test main for tests that need the program's own application object: its event filter is what
// turns an exception left by a handler into the error box.
#include "Forms.h"

#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
