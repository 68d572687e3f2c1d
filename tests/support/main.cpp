// Test entry: faults throw instead of ending the run, message boxes are answered silently.
#include "win16_layer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  win16::SetTaskName("TESTS");
  win16::SetMessageBoxEcho(false);
  return RUN_ALL_TESTS();
}
