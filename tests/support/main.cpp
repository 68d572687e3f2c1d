// Test entry: faults throw instead of ending the run, message boxes are answered silently, and
// the font mapper asks fontconfig every time, keeping nothing in the user's cache folder.
#include "win16_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("KDX_FONT_CACHE", "0", 0);
  win16::SetTaskName("TESTS");
  win16::SetMessageBoxEcho(false);
  return RUN_ALL_TESTS();
}
