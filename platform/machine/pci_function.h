// One PCI function's 4 KiB configuration space. A device model declares the registers it
// implements once, as constexpr data (offset, width, reset value, writable bits); everything else
// is reserved space that reads 0, and touching it is a guest error. Both access paths (the
// memory-mapped window and the 0xCF8/0xCFC pair) end here, so a register written through one is
// the register read through the other.
//
// Configuration cycles carry byte enables, so any naturally aligned access inside declared
// registers is legal whatever the register's declared width; a misaligned one is rejected. A write
// changes only writable bits; trying to change a read-only bit is reported unless the register
// says that software routinely does so (BAR sizing writes all ones).
//
// Device behaviour hangs off two hooks: the read hook runs before a guest read so that a live
// register (a busy bit, a status word) can be refreshed; the write hook runs after the bytes are
// stored, with their old and new values, so that a command can take effect.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/machine/access_width.h"
#include "platform/machine/guest_error_log.h"

namespace platform {

struct PciRegister {
  uint16_t offset;
  AccessWidth width;
  uint32_t reset;
  uint32_t writable;
  const char* name;
  bool readOnlyWritesExpected = false;
};

// Registers of a type-0 header that every modelled function carries.
inline constexpr uint16_t PciVendorIdOffset = 0x00;
inline constexpr uint16_t PciDeviceIdOffset = 0x02;
inline constexpr uint16_t PciCommandOffset = 0x04;
inline constexpr uint16_t PciCommandMemorySpace = 1u << 1;

enum class PciVisibility : uint8_t {
  Visible,
  Hidden,  // the function is there but answers configuration cycles like an empty slot
};

class PciFunction {
 public:
  using ReadHook = std::function<void(uint16_t offset, AccessWidth width)>;
  using WriteHook = std::function<void(uint16_t offset, AccessWidth width, uint32_t oldValue, uint32_t newValue)>;

  static constexpr uint32_t ConfigSpaceSize = 0x1000;

  PciFunction(std::string name, std::span<const PciRegister> registers);

  const std::string& Name() const { return name_; }

  // Guest configuration cycles (already routed to this function).
  uint32_t ConfigRead(uint16_t offset, AccessWidth width);
  void ConfigWrite(uint16_t offset, AccessWidth width, uint32_t value);

  // Host side: raw bytes, no masks, no hooks, no errors.
  uint32_t Peek(uint16_t offset, AccessWidth width) const;
  void Poke(uint16_t offset, AccessWidth width, uint32_t value);
  // Restores every declared register to its reset value.
  void Reset();
  // Board-specific reset value of a declared register (device IDs, straps); applied at once and
  // by every later Reset.
  void SetResetValue(uint16_t offset, uint32_t value);

  void SetReadHook(ReadHook hook) { readHook_ = std::move(hook); }
  void SetWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }

  // Dword writes that reached this offset through the configuration window: a record with a slot
  // per dword of the space, which nothing cuts short (the access log's capacity can).
  void CountWindowDwordWrite(uint16_t offset) { ++windowDwordWrites_[(offset & (ConfigSpaceSize - 1)) / 4]; }
  uint32_t WindowDwordWrites(uint16_t offset) const { return windowDwordWrites_[(offset & (ConfigSpaceSize - 1)) / 4]; }

  PciVisibility Visibility() const { return visibility_; }
  void SetVisibility(PciVisibility visibility) { visibility_ = visibility; }

  // Where guest mistakes go; set when the function is attached to a configuration space.
  void SetErrorLog(GuestErrorLog* errors) { errors_ = errors; }

  // True when an access of the given span covers any byte of the register span.
  static constexpr bool Touches(uint16_t offset, AccessWidth width, uint16_t reg, AccessWidth regWidth) {
    return offset < reg + Bytes(regWidth) && reg < offset + Bytes(width);
  }

 private:
  bool CheckAccess(uint16_t offset, AccessWidth width, const char* direction);
  void Report(const std::string& message);

  std::string name_;
  std::span<const PciRegister> registers_;
  std::array<uint8_t, ConfigSpaceSize> bytes_{};
  // By byte, as far as the registers reach: every byte past them is unmodelled. A function models
  // a few hundred bytes of its 4 KiB, and a boot builds dozens of functions.
  std::vector<uint8_t> writable_;
  std::vector<const PciRegister*> owner_;
  std::array<uint32_t, ConfigSpaceSize / 4> windowDwordWrites_{};
  std::map<uint16_t, uint32_t> resetOverrides_;
  ReadHook readHook_;
  WriteHook writeHook_;
  PciVisibility visibility_ = PciVisibility::Visible;
  GuestErrorLog* errors_ = nullptr;
};

}  // namespace platform
