// Dispatch of fixed physical addresses (chipset windows, device register blocks, the flash
// window) to the devices that decode them. Regions can be mapped, unmapped and moved, which is
// how a BAR write relocates a register block. A cycle nobody decodes reads all ones and is a guest
// error. Ordinary host memory handed out by the PEI core never goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/access_width.h"
#include "platform/machine/guest_error_log.h"

namespace platform {

class MmioHandler {
 public:
  virtual ~MmioHandler() = default;
  // offset counts from the base of the mapped region.
  virtual uint32_t MmioRead(uint32_t offset, AccessWidth width) = 0;
  virtual void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) = 0;
};

using RegionId = uint32_t;

class MemoryMap {
 public:
  explicit MemoryMap(GuestErrorLog& errors) : errors_(errors) {}

  // When regions overlap, the one mapped (or moved) last decodes the address.
  RegionId Map(uint32_t base, uint64_t size, MmioHandler& handler, std::string name);
  void Unmap(RegionId id);
  // Relocates a region; the handler keeps its state, only the decode moves.
  void Move(RegionId id, uint32_t newBase);
  bool IsMapped(RegionId id) const;
  std::optional<uint32_t> Base(RegionId id) const;

  uint32_t Read(uint32_t address, AccessWidth width);
  void Write(uint32_t address, AccessWidth width, uint32_t value);

  // Name of the region that decodes the address, or empty.
  std::string Owner(uint32_t address) const;

 private:
  struct Region {
    RegionId id;
    uint64_t base;
    uint64_t size;
    MmioHandler* handler;
    std::string name;
  };
  const Region* Find(uint32_t address, AccessWidth width, const char* direction);

  GuestErrorLog& errors_;
  std::vector<Region> regions_;
  RegionId nextId_ = 1;
};

}  // namespace platform
