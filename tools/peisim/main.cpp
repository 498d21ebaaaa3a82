#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/image/device_windows.h"
#include "tools/peisim/application.h"
#include "tools/peisim/module_image_option.h"

namespace {

// A descriptor 0, 1 or 2 that the caller left closed would be the next one the program opens
// (a board's memory file, say), and text meant for standard output would land in it. Each closed
// one is opened on /dev/null read-only, so that it stays taken and a write to it fails as a write
// to a closed descriptor does: peisim reports that as a failed write.
void TakeClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    // open gives the lowest free descriptor, the closed one; anything else means none was free.
    if (opened != descriptor && opened >= 0) ::close(opened);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TakeClosedStandardDescriptors();
  // An image boot needs an address space that ends below the device windows; the program starts
  // again with one, before anything of it has happened.
  if (peisim::ArgumentsBootAnImage(argc, argv))
    if (const char* why = platform::RunWithDeviceWindowsOutsideProcess(argv))
      std::cerr << "peisim: --image: " << why << "\n";
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return peisim::RunApplication(arguments, std::cout, std::cerr);
}
