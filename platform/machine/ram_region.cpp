/*
 * Backs an address range with a byte vector, composing values little-endian one byte at a time.
 * MmioRead and MmioWrite take offsets into the range, Store and Load take physical addresses; both
 * pairs work on bytes_, so each sees what the other wrote.
 */
#include "platform/machine/ram_region.h"

#include "platform/machine/machine.h"

namespace platform {

RamRegion::RamRegion(Machine& machine, std::string name, uint32_t base, uint32_t size, uint8_t fill)
    : machine_(machine), name_(std::move(name)), base_(base), bytes_(size, fill) {
  region_ = machine.Memory().Map(base, size, *this, name_);
}

RamRegion::~RamRegion() { machine_.Memory().Unmap(region_); }

uint32_t RamRegion::MmioRead(uint32_t offset, AccessWidth width) {
  uint32_t value = 0;
  // Bytes past the end stay 0 in the result: a dword read 2 bytes before the end fills bits 0-15.
  for (unsigned i = 0; i < platform::Bytes(width) && offset + i < bytes_.size(); ++i)
    value |= uint32_t{bytes_[offset + i]} << (8 * i);
  return value;
}

void RamRegion::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  for (unsigned i = 0; i < platform::Bytes(width) && offset + i < bytes_.size(); ++i)
    bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void RamRegion::Store(uint32_t address, AccessWidth width, uint32_t value) {
  for (unsigned i = 0; i < platform::Bytes(width); ++i) {
    // Widened so that 0xFFFFFFFF + 1 does not wrap to 0 and match a region there.
    const uint64_t at = uint64_t{address} + i;
    if (at >= base_ && at < uint64_t{base_} + bytes_.size()) bytes_[at - base_] = static_cast<uint8_t>(value >> (8 * i));
  }
}

uint32_t RamRegion::Load(uint32_t address, AccessWidth width) const {
  uint32_t value = 0;
  for (unsigned i = 0; i < platform::Bytes(width); ++i) {
    const uint64_t at = uint64_t{address} + i;
    if (at >= base_ && at < uint64_t{base_} + bytes_.size()) value |= uint32_t{bytes_[at - base_]} << (8 * i);
  }
  return value;
}

}  // namespace platform
