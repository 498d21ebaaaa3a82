// Dispatch of one address space to the devices that decode it: the 64 KiB I/O port space and the
// 4 GiB physical memory map are the same decoder with their own handler interface and wording.
// Devices map ranges; ranges can be unmapped and moved, which is how a BAR write relocates a
// register block. When ranges overlap, the one mapped (or moved) last decodes the cycle, as a
// positive decoder ahead of the others. A cycle nobody decodes reads all ones (the floating bus)
// and is a guest error; so is one that runs past the end of the range that starts it. Ordinary
// host memory handed out by the PEI core never goes through here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/access_width.h"
#include "platform/machine/guest_error_log.h"

namespace platform {

class IoHandler {
 public:
  virtual ~IoHandler() = default;
  // offset counts from the first port of the mapped range.
  virtual uint32_t IoRead(uint16_t offset, AccessWidth width) = 0;
  virtual void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) = 0;
};

class MmioHandler {
 public:
  virtual ~MmioHandler() = default;
  // offset counts from the base of the mapped region.
  virtual uint32_t MmioRead(uint32_t offset, AccessWidth width) = 0;
  virtual void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) = 0;
};

using RegionId = uint32_t;

// What distinguishes the two spaces: the handler interface, their size and how messages name a
// place in them.
struct IoSpaceTraits {
  using Handler = IoHandler;
  static constexpr uint64_t Size = 0x10000;
  static constexpr const char* Kind = "io";
  static constexpr const char* Place = "port ";
  static constexpr const char* Unit = "port";
  static constexpr int Digits = 4;
  static uint32_t Read(Handler& handler, uint32_t offset, AccessWidth width) {
    return handler.IoRead(static_cast<uint16_t>(offset), width);
  }
  static void Write(Handler& handler, uint32_t offset, AccessWidth width, uint32_t value) {
    handler.IoWrite(static_cast<uint16_t>(offset), width, value);
  }
};

struct MemorySpaceTraits {
  using Handler = MmioHandler;
  static constexpr uint64_t Size = uint64_t{1} << 32;
  static constexpr const char* Kind = "memory";
  static constexpr const char* Place = "";
  static constexpr const char* Unit = "address";
  static constexpr int Digits = 8;
  static uint32_t Read(Handler& handler, uint32_t offset, AccessWidth width) { return handler.MmioRead(offset, width); }
  static void Write(Handler& handler, uint32_t offset, AccessWidth width, uint32_t value) {
    handler.MmioWrite(offset, width, value);
  }
};

template <typename Traits>
class AddressSpace {
 public:
  using Handler = typename Traits::Handler;

  explicit AddressSpace(GuestErrorLog& errors) : errors_(errors) {}

  RegionId Map(uint32_t base, uint64_t size, Handler& handler, std::string name);
  void Unmap(RegionId id);
  // Relocates a range; the handler keeps its state, only the decode moves.
  void Move(RegionId id, uint32_t newBase);
  bool IsMapped(RegionId id) const;
  std::optional<uint32_t> Base(RegionId id) const;

  uint32_t Read(uint32_t address, AccessWidth width);
  void Write(uint32_t address, AccessWidth width, uint32_t value);

  // Name of the range that decodes the address, or empty.
  std::string Owner(uint32_t address) const;

 private:
  struct Region {
    RegionId id;
    uint64_t base;
    uint64_t size;
    Handler* handler;
    std::string name;
  };
  const Region* Find(uint32_t address, AccessWidth width, const char* direction);

  GuestErrorLog& errors_;
  std::vector<Region> regions_;
  RegionId nextId_ = 1;
};

using IoSpace = AddressSpace<IoSpaceTraits>;
using MemoryMap = AddressSpace<MemorySpaceTraits>;

extern template class AddressSpace<IoSpaceTraits>;
extern template class AddressSpace<MemorySpaceTraits>;

}  // namespace platform
