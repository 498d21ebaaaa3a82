// Dispatch of one address space to the devices that decode it: the 64 KiB I/O port space and the
// 4 GiB physical memory map are the same decoder with their own handler interface and wording.
// Devices map ranges; ranges can be unmapped and moved, which is how a BAR write relocates a
// register block. When ranges overlap, the one mapped (or moved) last decodes the cycle, as a
// positive decoder ahead of the others. A cycle nobody decodes reads all ones (the floating bus)
// and is a guest error; so is one that runs past the end of the range that starts it. Ordinary
// host memory handed out by the PEI core never goes through here.
//
// Every guest access decodes, so the decode of a page (a port of the I/O space, 4 KiB of memory)
// is remembered in a flat table, filled as pages are first reached and forgotten whenever a range
// is mapped, unmapped or moved: a page that one range covers whole, above every other range that
// reaches into it, goes straight to that range. A page shared by ranges, or one nobody decodes,
// takes the walk over the ranges, which also words the guest errors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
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
  static constexpr unsigned AddressBits = 16;
  // Decode remembered per port, in tables of 256 ports.
  static constexpr unsigned PageBits = 0;
  static constexpr unsigned TableBits = 8;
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
  static constexpr unsigned AddressBits = 32;
  // Decode remembered per 4 KiB page, in tables of 4 MiB.
  static constexpr unsigned PageBits = 12;
  static constexpr unsigned TableBits = 10;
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
  // What a page's entry in the decode table says: not looked at since the ranges last changed,
  // left to the walk, or the index of the range that decodes all of it, plus FirstRange.
  using PageDecode = uint16_t;
  static constexpr PageDecode Unknown = 0;
  static constexpr PageDecode Walk = 1;
  static constexpr PageDecode FirstRange = 2;
  static constexpr unsigned PageNumberBits = Traits::AddressBits - Traits::PageBits;
  static constexpr size_t TableCount = size_t{1} << (PageNumberBits - Traits::TableBits);
  using DecodeTable = std::array<PageDecode, size_t{1} << Traits::TableBits>;

  const Region* Decode(uint32_t address, AccessWidth width, const char* direction) {
    const uint32_t page = address >> Traits::PageBits;
    const auto& table = tables_[page >> Traits::TableBits];
    PageDecode decode = table ? (*table)[page & ((1u << Traits::TableBits) - 1)] : Unknown;
    if (decode == Unknown) decode = Remember(page);
    if (decode >= FirstRange) {
      const Region& region = regions_[decode - FirstRange];
      if (uint64_t{address} + Bytes(width) <= region.base + region.size) return &region;
    }
    return Find(address, width, direction);
  }
  PageDecode Remember(uint32_t page);
  void Forget();
  const Region* Find(uint32_t address, AccessWidth width, const char* direction);

  GuestErrorLog& errors_;
  std::vector<Region> regions_;
  RegionId nextId_ = 1;
  std::array<std::unique_ptr<DecodeTable>, TableCount> tables_;
  std::vector<uint32_t> filledTables_;  // indices of tables_ that hold entries
};

using IoSpace = AddressSpace<IoSpaceTraits>;
using MemoryMap = AddressSpace<MemorySpaceTraits>;

extern template class AddressSpace<IoSpaceTraits>;
extern template class AddressSpace<MemorySpaceTraits>;

}  // namespace platform
