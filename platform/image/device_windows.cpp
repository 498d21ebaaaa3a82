/*
 * Restarts the program under a 3 GiB address limit and classifies faulting addresses. The limit
 * shapes the layout only at exec, hence the restart; the new process then passes the first check
 * and carries on.
 */
#include "platform/image/device_windows.h"

#include <sys/personality.h>
#include <unistd.h>

#include "platform/machine/machine.h"

namespace platform {

bool DeviceWindowsOutsideProcess() {
  // The argument 0xFFFFFFFF queries the personality without changing it.
  const int persona = personality(0xFFFFFFFF);
  return persona != -1 && (persona & ADDR_LIMIT_3GB) != 0;
}

const char* RunWithDeviceWindowsOutsideProcess(char** argv) {
  if (DeviceWindowsOutsideProcess()) return nullptr;
  const int persona = personality(0xFFFFFFFF);
  if (persona == -1 || personality(static_cast<unsigned long>(persona) | ADDR_LIMIT_3GB) == -1)
    return "the kernel refused the 3 GiB address-space personality";
  execv("/proc/self/exe", argv);
  // Reached only when execv failed, so the earlier personality is put back.
  personality(static_cast<unsigned long>(persona));
  return "the program could not be run again from /proc/self/exe";
}

bool IsDeviceAddress(uint32_t address) {
  if (address >= DeviceWindowFloor) return true;
  // A window the board or a BAR put lower down, where this process has nothing mapped.
  Machine* machine = Machine::Active();
  return machine != nullptr && !machine->Memory().Owner(address).empty();
}

}  // namespace platform
