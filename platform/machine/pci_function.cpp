/*
 * Keeps a function's configuration space as raw little-endian bytes and judges guest cycles
 * against per-byte tables of owning register and writable bits. The constructor builds those
 * tables once, then stores the reset values. Guest accesses pass CheckAccess before they reach the
 * bytes, while Peek and Poke go straight to them.
 */
#include "platform/machine/pci_function.h"

#include <algorithm>

#include <fmt/format.h>

namespace platform {

// owner_ and registers_ point into the caller's register array, so that array must outlive this
// object.
PciFunction::PciFunction(std::string name, std::span<const PciRegister> registers)
    : name_(std::move(name)), registers_(registers) {
  // One past the last declared byte: a last register of dword width at 0x2C gives 0x30.
  size_t reach = 0;
  for (const PciRegister& reg : registers_)
    reach = std::max<size_t>(reach, std::min<size_t>(reg.offset + Bytes(reg.width), ConfigSpaceSize));
  writable_.resize(reach);
  owner_.resize(reach);
  for (const PciRegister& reg : registers_) {
    for (unsigned i = 0; i < Bytes(reg.width) && reg.offset + i < ConfigSpaceSize; ++i) {
      owner_[reg.offset + i] = &reg;
      // Each byte takes its own slice of the mask: 0xFFFF0000 gives 0, 0, 0xFF, 0xFF. Where
      // declarations overlap, the later one wins.
      writable_[reg.offset + i] = static_cast<uint8_t>(reg.writable >> (8 * i));
    }
  }
  Reset();
}

void PciFunction::Reset() {
  for (const PciRegister& reg : registers_) {
    auto overridden = resetOverrides_.find(reg.offset);
    Poke(reg.offset, reg.width, overridden == resetOverrides_.end() ? reg.reset : overridden->second);
  }
}

void PciFunction::SetResetValue(uint16_t offset, uint32_t value) {
  for (const PciRegister& reg : registers_) {
    // Only an offset where a declared register starts matches; with any other the value is
    // dropped.
    if (reg.offset != offset) continue;
    resetOverrides_[offset] = value;
    Poke(reg.offset, reg.width, value);
  }
}

uint32_t PciFunction::Peek(uint16_t offset, AccessWidth width) const {
  uint32_t value = 0;
  for (unsigned i = 0; i < Bytes(width) && offset + i < ConfigSpaceSize; ++i)
    value |= uint32_t{bytes_[offset + i]} << (8 * i);
  return value;
}

void PciFunction::Poke(uint16_t offset, AccessWidth width, uint32_t value) {
  for (unsigned i = 0; i < Bytes(width) && offset + i < ConfigSpaceSize; ++i)
    bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void PciFunction::Report(const std::string& message) {
  if (errors_ != nullptr) errors_->Report(message);
}

bool PciFunction::CheckAccess(uint16_t offset, AccessWidth width, const char* direction) {
  if (width == AccessWidth::Qword || offset + Bytes(width) > ConfigSpaceSize || !IsNaturallyAligned(offset, width)) {
    Report(fmt::format("{}: config {} of {} bytes at 0x{:03X} is not a naturally aligned access", name_, direction,
                       Bytes(width), offset));
    return false;
  }
  // Every byte needs an owner, but not the same one: a dword at 0x04 passes when words are
  // declared at 0x04 and 0x06.
  for (unsigned i = 0; i < Bytes(width); ++i) {
    if (offset + i >= owner_.size() || owner_[offset + i] == nullptr) {
      Report(fmt::format("{}: config {} of {} bytes at 0x{:03X} touches an unmodelled register", name_, direction,
                         Bytes(width), offset));
      return false;
    }
  }
  return true;
}

uint32_t PciFunction::ConfigRead(uint16_t offset, AccessWidth width) {
  if (!CheckAccess(offset, width, "read")) {
    // Reserved space inside an implemented function reads 0; a malformed cycle floats.
    return IsNaturallyAligned(offset, width) && width != AccessWidth::Qword ? 0 : static_cast<uint32_t>(AllOnes(width));
  }
  if (readHook_) readHook_(offset, width);
  return Peek(offset, width);
}

void PciFunction::ConfigWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  if (!CheckAccess(offset, width, "write")) return;
  const uint32_t oldValue = Peek(offset, width);
  uint32_t mask = 0;
  bool readOnlyChanged = false;
  for (unsigned i = 0; i < Bytes(width); ++i) {
    const uint32_t byteMask = uint32_t{writable_[offset + i]} << (8 * i);
    mask |= byteMask;
    const uint32_t readOnlyBits = ~byteMask & (0xFFu << (8 * i));
    // Judged per byte, because one access can span registers that differ in
    // readOnlyWritesExpected. Writing back the value already held changes nothing and stays
    // silent.
    if (((value ^ oldValue) & readOnlyBits) != 0 && !owner_[offset + i]->readOnlyWritesExpected) readOnlyChanged = true;
  }
  if (readOnlyChanged) {
    Report(fmt::format("{}: config write of 0x{:X} at 0x{:03X} tries to change read-only bits (register {} holds 0x{:X})",
                       name_, value, offset, owner_[offset]->name, oldValue));
  }
  // A reported write still lands in its writable bits: old 0x0010, mask 0x0006 and value 0xFFFF
  // store 0x0016.
  const uint32_t newValue = (oldValue & ~mask) | (value & mask);
  Poke(offset, width, newValue);
  // Runs even when the stored value did not change, but not for a rejected access.
  if (writeHook_) writeHook_(offset, width, oldValue, newValue);
}

}  // namespace platform
