// The test binary's entry point: the process is set up the way the
// program's own main sets it up, so that the platform layer runs under the
// same signal settings in tests as in the program.
#include <gtest/gtest.h>

#include "src/platform/console.h"

int main(int argc, char** argv) {
  codebook::platform::prepareProcess();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
