// The image tests run natively the code of module images, whose device accesses must fault: the
// program starts again in the address space an image boot needs (platform/image/device_windows.h),
// as peisim does for --image, and then runs its tests.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/image/device_windows.h"

int main(int argc, char** argv) {
  if (const char* why = platform::RunWithDeviceWindowsOutsideProcess(argv)) {
    std::fprintf(stderr, "image tests: %s\n", why);
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
