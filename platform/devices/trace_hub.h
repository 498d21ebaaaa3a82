// The SoC's two trace hubs: index 0 at 0:9:0 (fixed register base 0xFAD00000), index 1 at 0:31:7
// (fixed register base 0xFE100000).
//
// Covers: the type-0 header (IDs, command with memory decode in bit 1, class), the 32-bit memory
// BAR at 0x10 (base in bits 20-31, 1 MiB) with its upper half at 0x14, and a register block of
// which the status word at +0xE0 is modelled (bit 24 = the hub is in use; the value is a board
// setting, read-only to software) together with the word at +0 that software probes for presence.
// The block is mapped at the BAR only while memory decode is on, the base is non-zero and the
// upper half is 0; a BAR write moves it.
// Presence: visible; hidden (configuration reads all ones, writes vanish) with the fixed base
// still decoding or not; absent (nothing decodes anywhere).
// Leaves out: tracing itself (the master/channel space, the buffers, GTH routing).
// Chosen: while hidden, the fixed base decodes independently of the BAR (the decode the
// firmware sets up before hiding the function); while visible, only the BAR decodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices/device_presence.h"
#include "platform/machine/device.h"
#include "platform/machine/address_space.h"
#include "platform/machine/mmio_register_block.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"
#include "platform/machine/pci_memory_bar.h"

namespace platform {

class Machine;

struct TraceHubSettings {
  DevicePresence presence = DevicePresence::Visible;
  uint32_t bar = 0;         // initial dword 0x10
  uint32_t status = 0;      // the word at +0xE0
  bool hiddenFixedBaseDecodes = true;
};

class TraceHub final : public Device, public MmioHandler {
 public:
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t BarLow = 0x10;
  static constexpr uint16_t BarHigh = 0x14;
  static constexpr uint32_t BarBaseMask = 0xFFF00000;
  static constexpr uint32_t BlockSize = 0x00100000;
  static constexpr uint32_t StatusOffset = 0xE0;
  static constexpr uint32_t StatusInUse = 1u << 24;

  static PciLocation LocationOf(unsigned index);
  static uint32_t FixedBaseOf(unsigned index);

  TraceHub(Machine& machine, unsigned index, const TraceHubSettings& settings = {});
  ~TraceHub() override;

  std::string_view Name() const override { return name_; }
  uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;

  unsigned Index() const { return index_; }
  PciLocation Location() const { return LocationOf(index_); }
  uint32_t FixedBase() const { return FixedBaseOf(index_); }
  DevicePresence Presence() const { return presence_; }
  PciFunction& Function() { return function_; }

  uint32_t Status() const { return block_.Get(StatusOffset); }
  void SetStatus(uint32_t value) { block_.Set(StatusOffset, value); }
  // Where the register block decodes through the BAR, if it does.
  std::optional<uint32_t> BarDecodeBase() const { return bar_.DecodeBase(); }
  bool FixedBaseDecodes() const { return fixedRegion_.has_value(); }
  // Whether software read the hub's BAR or its registers: the report says whether the hub was
  // probed at all.
  bool Probed() const { return probed_; }

 private:
  Machine& machine_;
  unsigned index_;
  std::string name_;
  DevicePresence presence_;
  PciFunction function_;
  MmioRegisterBlock block_;
  PciMemoryBar bar_;
  std::optional<RegionId> fixedRegion_;
  bool probed_ = false;
};

}  // namespace platform
