/*
 * Checks guest accesses against a declared register table and keeps the current values in a map
 * keyed by register offset. Guest Read and Write go through Check, which yields the matching
 * declaration or reports the mistake, and then run the hooks. Get and Set bypass all of that for
 * the device model.
 */
#include "platform/machine/mmio_register_block.h"

#include <fmt/format.h>

namespace platform {

// registers_ is only a view, so the table must outlive the block.
MmioRegisterBlock::MmioRegisterBlock(std::string name, std::span<const MmioRegister> registers, GuestErrorLog& errors)
    : name_(std::move(name)), registers_(registers), errors_(errors) {
  Reset();
}

void MmioRegisterBlock::Reset() {
  values_.clear();
  for (const MmioRegister& reg : registers_) values_[reg.offset] = reg.reset;
}

uint32_t MmioRegisterBlock::Get(uint32_t offset) const {
  auto found = values_.find(offset);
  return found == values_.end() ? 0 : found->second;
}

void MmioRegisterBlock::Set(uint32_t offset, uint32_t value) {
  auto found = values_.find(offset);
  if (found != values_.end()) found->second = value;
}

const MmioRegister* MmioRegisterBlock::Check(uint32_t offset, AccessWidth width, const char* direction) {
  // The first register containing the offset decides. A 2-byte access at 0x12 inside a 4-byte
  // register at 0x10 is reported against that register by name, not as a hole.
  for (const MmioRegister& reg : registers_) {
    if (offset < reg.offset || offset >= reg.offset + Bytes(reg.width)) continue;
    if (offset != reg.offset || width != reg.width) {
      errors_.Report(fmt::format("{}: {}-byte {} at +0x{:X}; register {} at +0x{:X} takes {}-byte accesses only", name_,
                                 Bytes(width), direction, offset, reg.name, reg.offset, Bytes(reg.width)));
      return nullptr;
    }
    return &reg;
  }
  errors_.Report(fmt::format("{}: {}-byte {} at +0x{:X} touches an unmodelled register", name_, Bytes(width),
                             direction, offset));
  return nullptr;
}

uint32_t MmioRegisterBlock::Read(uint32_t offset, AccessWidth width) {
  const MmioRegister* reg = Check(offset, width, "read");
  if (reg == nullptr) return 0;
  // Runs before the value is fetched, so a hook that calls Set changes what this read returns.
  if (readHook_) readHook_(*reg);
  return values_[reg->offset];
}

void MmioRegisterBlock::Write(uint32_t offset, AccessWidth width, uint32_t value) {
  const MmioRegister* reg = Check(offset, width, "write");
  if (reg == nullptr) return;
  const uint32_t oldValue = values_[reg->offset];
  // Only differing bits count, so writing read-only bits back unchanged is silent. With old 0x81,
  // writable 0x0F and value 0x03, bit 7 differs and is reported, yet the writable bits still land
  // and 0x83 is stored.
  if (((value ^ oldValue) & ~reg->writable & static_cast<uint32_t>(AllOnes(reg->width))) != 0) {
    errors_.Report(fmt::format("{}: write of 0x{:X} to {} tries to change read-only bits (holds 0x{:X})", name_, value,
                               reg->name, oldValue));
  }
  const uint32_t newValue = (oldValue & ~reg->writable) | (value & reg->writable);
  values_[reg->offset] = newValue;
  // Runs after the store, so Get already returns newValue, and also when the value did not change.
  if (writeHook_) writeHook_(*reg, oldValue, newValue);
}

}  // namespace platform
