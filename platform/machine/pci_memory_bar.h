// A 32-bit memory BAR of a PCI function and the window it places in the memory map. The window
// decodes while the function's memory-space enable (command bit 1) is on, the base is non-zero and
// the upper half (for a 64-bit BAR) is 0, which is the only place a 32-bit machine can decode; a
// BAR write moves it, with the handler keeping its state. The model calls OnConfigWrite from its
// function's write hook, so that a command or BAR write takes effect at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/address_space.h"
#include "platform/machine/pci_function.h"

namespace platform {

struct PciMemoryBarLayout {
  uint16_t low;                  // the BAR dword
  std::optional<uint16_t> high;  // its upper half, for a 64-bit BAR
  uint32_t baseMask;             // the address bits; the rest of the dword reads 0 (or type bits)
  uint32_t size;
};

class PciMemoryBar {
 public:
  PciMemoryBar(MemoryMap& memory, PciFunction& function, const PciMemoryBarLayout& layout, MmioHandler& handler,
               std::string name);
  ~PciMemoryBar();
  PciMemoryBar(const PciMemoryBar&) = delete;
  PciMemoryBar& operator=(const PciMemoryBar&) = delete;

  // Follows a configuration write that touched the command register or the BAR.
  void OnConfigWrite(uint16_t offset, AccessWidth width);
  // Maps, unmaps or moves the window to match the registers as they stand.
  void Update();
  // Where the window decodes, if it does.
  std::optional<uint32_t> DecodeBase() const;

 private:
  MemoryMap& memory_;
  PciFunction& function_;
  PciMemoryBarLayout layout_;
  MmioHandler& handler_;
  std::string name_;
  std::optional<RegionId> region_;
};

}  // namespace platform
