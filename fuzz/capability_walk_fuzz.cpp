// A PCI function's configuration header and capability list come from hardware that may be
// broken: any 256 bytes at 0:29.0. The input is the configuration space from offset 0. The walk
// must end within its step bound, read nothing but the function's first 256 bytes, and answer 0
// or the offset of a capability 0x0D past the header; the register offset follows from it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/board_policy/subsystem_ids.h"
#include "platform/machine/machine.h"
#include "platform/machine/pci_function.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0x100) return 0;
  uint8_t space[0x100] = {};
  std::memcpy(space, data, size);

  // Every dword of the space is a read-only register holding the input, so that the walk meets
  // exactly these bytes.
  std::vector<platform::PciRegister> registers;
  for (uint16_t offset = 0; offset < 0x100; offset += 4) {
    uint32_t value;
    std::memcpy(&value, space + offset, 4);
    registers.push_back({offset, platform::AccessWidth::Dword, value, 0, "CFG"});
  }
  platform::PciFunction function("fuzzed function", registers);
  unsigned reads = 0;
  bool outside = false;
  function.SetReadHook([&](uint16_t offset, platform::AccessWidth) {
    ++reads;
    if (offset >= 0x100) outside = true;
  });

  platform::Machine machine;
  platform::ActiveMachineScope scope(machine);
  machine.Log().SetEnabled(false);
  const platform::PciLocation at(platform::PciBus(0), platform::PciDeviceNumber(29), platform::PciFunctionNumber(0));
  machine.Pci().Attach(at, function);

  const uint32_t capability = FindBridgeSsidCapability(0, 29, 0);
  // Status, header type, pointer, then one header word per step.
  if (reads > 3 + CapabilityWalkMostSteps) std::abort();
  if (capability != 0 && (capability < 0x40 || capability > 0xFF || space[capability] != 0x0D)) std::abort();

  const uint32_t offset = SsidRegisterOffset(0, 29, 0);
  const bool bridge = space[0x0A] == 0x04 && space[0x0B] == 0x06;
  if (offset != 0x2C && !(bridge && capability != 0 && offset == capability + 4)) std::abort();
  if (outside) std::abort();
  machine.Pci().Detach(at);
  return 0;
}
