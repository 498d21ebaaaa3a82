// The PMC's shared SRAM behind PCI function 0:20:2, where the PMC leaves the crash log of the
// previous boot.
//
// Covers: the type-0 header (IDs, command with memory decode in bit 1) and the 32-bit memory BAR at
// 0x10 (128 KiB, base in bits 17-31). The SRAM decodes at the BAR only while memory decode is on and
// the base is non-zero; a BAR write moves it; an undecoded window reads all ones like any floating
// bus. The contents come from the board: its regions (offset, size in 32-bit words, one fill word),
// and, for a discovery value of mechanism 1, the region table at the offset that value names (the
// count, then one descriptor per region), written over the regions.
// Leaves out: the SRAM's own layout of a real crash record, the PMC rewriting it, and any other
// function of device 20.
// Guest errors: memory decode on while the BAR's base is 0, whether decode is turned on before the
// base is written or the base is cleared before decode is turned off. A real function would claim
// the bottom of memory then; the model decodes nowhere instead.
// Chosen: software writes to the SRAM are kept (it is RAM); a region reaching past the window is
// cut at its end; the board may replace the table's count to describe a table that lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/machine/address_space.h"
#include "platform/machine/device.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"
#include "platform/machine/pci_memory_bar.h"

namespace platform {

class Machine;

struct CrashLogRegionSetting {
  uint16_t offset = 0;
  uint16_t words = 0;
  uint32_t fill = 0;
  bool operator==(const CrashLogRegionSetting&) const = default;
};

struct CrashLogSramSettings {
  bool present = true;
  std::vector<CrashLogRegionSetting> regions;
  // Where the region table lies; none for a log of mechanism 0, which has no table.
  std::optional<uint16_t> tableOffset;
  // The count written at the table's start instead of the number of regions.
  std::optional<uint32_t> tableCount;
};

class CrashLogSram final : public Device, public MmioHandler {
 public:
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t DeviceId = 0xA0A7;
  static constexpr uint16_t BarLow = 0x10;
  static constexpr uint32_t BarBaseMask = 0xFFFE0000;
  static constexpr uint32_t Size = 0x20000;

  static PciLocation Location();

  CrashLogSram(Machine& machine, const CrashLogSramSettings& settings = {});
  ~CrashLogSram() override;

  std::string_view Name() const override { return "crash-log SRAM (0:20:2)"; }
  uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;

  PciFunction& Function() { return function_; }
  std::optional<uint32_t> DecodeBase() const { return bar_.DecodeBase(); }
  // Host side, by SRAM offset; outside the SRAM reads 0 and writes are dropped.
  uint32_t Word(uint32_t offset) const;
  void SetWord(uint32_t offset, uint32_t value);

 private:
  // Reports the write that leaves memory decode on with the base at 0.
  void CheckDecodeAtZero();

  Machine& machine_;
  PciFunction function_;
  PciMemoryBar bar_;
  std::vector<uint8_t> bytes_;
  bool decodesAtZero_ = false;
};

}  // namespace platform
