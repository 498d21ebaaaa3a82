// The memory-mapped configuration window of segment 0 at 0xC0000000 (256 MiB: 4 KiB per function,
// bus in bits 20-27 of the offset). Segment 1 has no window on this board: its addresses decode to
// nothing. Each dword write through the window is counted by the function it reaches, so that a
// report can say which registers a boot programmed without the access log, which a capacity cuts.
#pragma once

#include <cstdint>

#include "platform/machine/address_space.h"
#include "platform/machine/pci_config_space.h"

namespace platform {

class PciEcamWindow final : public MmioHandler {
 public:
  static constexpr uint32_t Base = 0xC0000000;
  static constexpr uint64_t Size = 0x10000000;

  PciEcamWindow(MemoryMap& memory, PciConfigSpace& pci);

  uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;
 private:
  PciConfigSpace& pci_;
};

}  // namespace platform
