// The P2SB bridge at 0:31:1: the PCH's gateway to its sideband fabric.
//
// Covers: the type-0 header registers software looks at (IDs, command, class), SBREG_BAR at
// 0x10/0x14 that places the 16 MiB private-register window (0xFD000000 by default; it decodes
// while memory decode is on, the base is non-zero and the upper half is 0), and the sideband
// message engine: 0xD0 address (port ID in bits 24-31, offset bits 0-15), 0xD4 data, 0xD8 status
// and command (bit 0 busy/start, bits 1-2 response, bit 7 posted, bits 8-15 opcode), 0xDA routing
// (function ID in bits 0-7, byte enables in bits 12-15), 0xDC extended address (offset bits
// 16-47). Setting bit 0 sends the message to the target attached for the port ID; the response
// lands in bits 1-2 and read data in 0xD4.
// Leaves out: the hide bit in P2SB control (hiding is a board setting here), SBI posted-write
// ordering, and multicast.
// Chosen: a message to a port with no target completes with response 2 (nobody answered); an
// opcode no target type understands completes with response 1; response bits are set by the
// engine only (read-only to software); a target may hold the busy bit for a number of status
// polls. Hiding the bridge hides its configuration space only: the window keeps decoding, as on
// boards whose firmware hides P2SB after programming SBREG_BAR.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/devices/sideband_target.h"
#include "platform/machine/device.h"
#include "platform/machine/address_space.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"
#include "platform/machine/pci_memory_bar.h"

namespace platform {

class Machine;

struct SidebandMessageRecord {
  uint8_t portId;
  uint8_t opcode;
  uint64_t offset;
  bool posted;
  uint8_t functionId;
  uint8_t byteEnables;
  uint32_t data;  // sent data, or the data returned by a successful read
  SidebandResponse response;
  bool operator==(const SidebandMessageRecord&) const = default;
};

class P2sbBridge final : public Device {
 public:
  static constexpr PciLocation Location{PciBus(0), PciDeviceNumber(31), PciFunctionNumber(1)};
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t DefaultDeviceId = 0x31D4;
  static constexpr uint32_t DefaultWindowBase = 0xFD000000;
  static constexpr uint32_t WindowSize = 0x01000000;

  // Register offsets of the message engine.
  static constexpr uint16_t SbiAddr = 0xD0;
  static constexpr uint16_t SbiData = 0xD4;
  static constexpr uint16_t SbiStat = 0xD8;
  static constexpr uint16_t SbiRid = 0xDA;
  static constexpr uint16_t SbiExtAddr = 0xDC;
  static constexpr uint16_t SbiStatBusy = 1u << 0;
  static constexpr uint16_t SbiStatPosted = 1u << 7;

  explicit P2sbBridge(Machine& machine, uint16_t deviceId = DefaultDeviceId);
  ~P2sbBridge() override;

  std::string_view Name() const override { return "P2SB bridge"; }

  void AttachTarget(uint8_t portId, SidebandTarget& target);
  void DetachTarget(uint8_t portId);
  SidebandTarget* Target(uint8_t portId) const;

  PciFunction& Function() { return function_; }
  void SetVisibility(PciVisibility visibility) { function_.SetVisibility(visibility); }
  std::optional<uint32_t> WindowBase() const { return bar_.DecodeBase(); }

  const std::vector<SidebandMessageRecord>& Messages() const { return messages_; }

 private:
  class PrivateWindow final : public MmioHandler {
   public:
    PrivateWindow(P2sbBridge& bridge) : bridge_(bridge) {}
    uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
    void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;

   private:
    P2sbBridge& bridge_;
  };

  void OnConfigRead(uint16_t offset, AccessWidth width);
  void OnConfigWrite(uint16_t offset, AccessWidth width, uint32_t oldValue, uint32_t newValue);
  void Start();
  void Complete();

  Machine& machine_;
  PciFunction function_;
  PrivateWindow window_;
  PciMemoryBar bar_;
  std::map<uint8_t, SidebandTarget*> targets_;
  // The message in flight while a target holds the engine busy.
  bool pending_ = false;
  uint32_t busyPollsLeft_ = 0;
  // More than a whole boot sends (the pad locks of every group, the strap changes, the LPC copies).
  static constexpr size_t MessagesReserved = 4096;
  std::vector<SidebandMessageRecord> messages_;
};

}  // namespace platform
