/*
 * Turns configuration and memory accesses into calls on the sideband targets attached by port ID.
 * Memory accesses inside the window go directly to a target's WindowRead or WindowWrite. Messages
 * go through configuration registers: the write hook sees the busy bit rise and calls Start, which
 * logs the request, and Complete dispatches it, at once or after the status polls the target asks
 * for. The last log entry doubles as the message in flight, so a new one must not start while
 * pending_ is set.
 */
#include "platform/devices/p2sb_bridge.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

constexpr uint16_t SbregBarLow = 0x10;
constexpr uint16_t SbregBarHigh = 0x14;
// Leaves bits 31:24 of the base, which keeps the 16 MiB window aligned to its own size.
constexpr uint32_t SbregBarBaseMask = 0xFF000000;

// Memory decode and bus mastering are on at reset: earlier firmware placed the window.
constexpr PciHeaderIdentity P2sbIdentity = {P2sbBridge::VendorId, P2sbBridge::DefaultDeviceId, 0x05800000, 0, 0x0000,
                                            PciCommandMemorySpace | PciCommandBusMaster};

constexpr PciRegister P2sbOwnRegisters[] = {
    {SbregBarLow, AccessWidth::Dword, P2sbBridge::DefaultWindowBase, SbregBarBaseMask, "SBREG_BAR", true},
    {SbregBarHigh, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "SBREG_BARH"},
    {P2sbBridge::SbiAddr, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "SBIADDR"},
    {P2sbBridge::SbiData, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "SBIDATA"},
    // Bits 1-2 report the completion; software writes the rest.
    {P2sbBridge::SbiStat, AccessWidth::Word, 0x0000, 0xFF81, "SBISTAT"},
    {P2sbBridge::SbiRid, AccessWidth::Word, 0x0000, 0xFFFF, "SBIRID"},
    {P2sbBridge::SbiExtAddr, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "SBIEXTADDR"},
};

constexpr auto P2sbRegisters = WithStandardHeader(P2sbIdentity, P2sbOwnRegisters);

constexpr PciMemoryBarLayout SbregBar = {SbregBarLow, SbregBarHigh, SbregBarBaseMask, P2sbBridge::WindowSize};

}  // namespace

P2sbBridge::P2sbBridge(Machine& machine, uint16_t deviceId)
    : machine_(machine),
      function_("P2SB 0:31:1", P2sbRegisters),
      window_(*this),
      bar_(machine.Memory(), function_, SbregBar, window_, "PCH private-register window") {
  function_.SetResetValue(PciDeviceIdOffset, deviceId);
  // The hooks are installed before the function is attached, so software's first access already
  // reaches the message engine.
  function_.SetReadHook([this](uint16_t offset, AccessWidth width) { OnConfigRead(offset, width); });
  function_.SetWriteHook([this](uint16_t offset, AccessWidth width, uint32_t oldValue, uint32_t newValue) {
    OnConfigWrite(offset, width, oldValue, newValue);
  });
  machine_.Pci().Attach(Location, function_);
  // Brings the window in line with the reset values, since no configuration write has triggered an
  // update yet.
  bar_.Update();
  // The messages arrive while the module runs on its own stack, whose deepest use a report gives:
  // taking the log's room now keeps a first allocation of the process out of that figure.
  messages_.reserve(MessagesReserved);
}

P2sbBridge::~P2sbBridge() {
  machine_.Pci().Detach(Location);
}

// The map holds a plain pointer and takes no ownership: a target must outlive its entry or be
// detached first. Attaching to a port already in use replaces the earlier target.
void P2sbBridge::AttachTarget(uint8_t portId, SidebandTarget& target) { targets_[portId] = &target; }
void P2sbBridge::DetachTarget(uint8_t portId) { targets_.erase(portId); }

SidebandTarget* P2sbBridge::Target(uint8_t portId) const {
  auto found = targets_.find(portId);
  return found == targets_.end() ? nullptr : found->second;
}

void P2sbBridge::OnConfigRead(uint16_t offset, AccessWidth width) {
  // Only reads that overlap the status word count as polls, and only while a message is in flight.
  if (!pending_ || !PciFunction::Touches(offset, width, SbiStat, AccessWidth::Word)) return;
  // The count is used up before completion: with BusyPolls() of 2, two status reads lower it to 0
  // and the third completes the message. UINT32_MAX is never lowered, so such a message stays busy
  // for good.
  if (busyPollsLeft_ == 0)
    Complete();
  else if (busyPollsLeft_ != UINT32_MAX)
    --busyPollsLeft_;
}

void P2sbBridge::OnConfigWrite(uint16_t offset, AccessWidth width, uint32_t oldValue, uint32_t newValue) {
  bar_.OnConfigWrite(offset, width);
  // Only the write that turns the busy bit on starts a message; rewriting the register while a
  // message is in flight changes nothing.
  if (offset <= SbiStat && SbiStat < offset + Bytes(width)) {
    // The values start at the written offset, so the status word may sit higher up in them. A
    // write at 0xD8 gives shift 0; a dword write at 0xD6 would give 16. A byte write of the opcode
    // at 0xD9 does not cover bit 0 and never gets here.
    const unsigned shift = 8 * (SbiStat - offset);
    const bool wasBusy = ((oldValue >> shift) & SbiStatBusy) != 0;
    const bool nowBusy = ((newValue >> shift) & SbiStatBusy) != 0;
    if (nowBusy && !wasBusy && !pending_) Start();
  }
}

void P2sbBridge::Start() {
  // The request is copied now, so register writes made while the target is busy do not alter it.
  // Address 0x88002770 with extended address 0 gives port 0x88 and offset 0x2770; extended address
  // 1 would make the offset 0x12770. The extended part is held in 64 bits so that the shift keeps
  // its top bits.
  const uint32_t addr = function_.Peek(SbiAddr, AccessWidth::Dword);
  const uint16_t stat = static_cast<uint16_t>(function_.Peek(SbiStat, AccessWidth::Word));
  const uint16_t rid = static_cast<uint16_t>(function_.Peek(SbiRid, AccessWidth::Word));
  const uint64_t extended = function_.Peek(SbiExtAddr, AccessWidth::Dword);
  messages_.push_back(SidebandMessageRecord{
      static_cast<uint8_t>(addr >> 24), static_cast<uint8_t>(stat >> 8), (extended << 16) | (addr & 0xFFFF),
      (stat & SbiStatPosted) != 0, static_cast<uint8_t>(rid), static_cast<uint8_t>(rid >> 12),
      function_.Peek(SbiData, AccessWidth::Dword), SidebandResponse::Successful});
  pending_ = true;
  const SidebandTarget* target = Target(messages_.back().portId);
  // Without a target there is nothing to wait for, so the message completes inside the
  // configuration write that started it.
  busyPollsLeft_ = target != nullptr ? target->BusyPolls() : 0;
  if (busyPollsLeft_ == 0) Complete();
}

void P2sbBridge::Complete() {
  pending_ = false;
  SidebandMessageRecord& message = messages_.back();
  // Looked up again rather than kept from Start, because the target may have been detached or
  // replaced while the message was pending.
  SidebandTarget* target = Target(message.portId);
  uint32_t readData = 0;
  bool returnsData = false;
  // This answer stands when the port has no target; otherwise the switch overwrites it.
  SidebandResponse response = SidebandResponse::PoweredDown;
  if (target != nullptr) {
    switch (message.opcode) {
      case sideband_opcode::MemoryRead:
        response = target->MemoryRead(message.offset, readData);
        returnsData = true;
        break;
      case sideband_opcode::MemoryWrite:
        response = target->MemoryWrite(message.offset, message.data);
        break;
      case sideband_opcode::PciConfigRead:
        response = target->PciConfigRead(message.offset, readData);
        returnsData = true;
        break;
      case sideband_opcode::PciConfigWrite:
        response = target->PciConfigWrite(message.offset, message.data);
        break;
      case sideband_opcode::PrivateControlRead:
        response = target->PrivateControlRead(message.offset, readData);
        returnsData = true;
        break;
      case sideband_opcode::PrivateControlWrite:
        response = target->PrivateControlWrite(message.offset, message.data);
        break;
      case sideband_opcode::GpioLockUnlock:
        response = target->GpioLockUnlock(message.offset, message.data);
        break;
      default:
        response = SidebandResponse::Unsuccessful;
        break;
    }
  }
  message.response = response;
  // A failed read leaves both the data register and the logged data as they were sent.
  if (returnsData && response == SidebandResponse::Successful) {
    message.data = readData;
    function_.Poke(SbiData, AccessWidth::Dword, readData);
  }
  const uint16_t stat = static_cast<uint16_t>(function_.Peek(SbiStat, AccessWidth::Word));
  // Clears busy and the old response, then places the new one in bits 1-2, keeping opcode and
  // posted bit: status 0x0601 with response 1 becomes 0x0602. Poke is needed because those two
  // bits are read-only to software.
  function_.Poke(SbiStat, AccessWidth::Word,
                 (stat & ~(SbiStatBusy | 0x0006)) | (static_cast<uint16_t>(response) << 1));
}

uint32_t P2sbBridge::PrivateWindow::MmioRead(uint32_t offset, AccessWidth width) {
  // Bits 16-23 of the window offset select the port and the low 16 bits the register: 0x882730 is
  // port 0x88, offset 0x2730.
  const uint8_t port = static_cast<uint8_t>(offset >> 16);
  if (SidebandTarget* target = bridge_.Target(port)) return target->WindowRead(static_cast<uint16_t>(offset), width);
  bridge_.machine_.GuestErrors().Report(fmt::format(
      "PCH private-register window: {}-byte read at port 0x{:02X} offset 0x{:04X}: no endpoint has this port ID",
      Bytes(width), port, offset & 0xFFFF));
  // Reads with no endpoint return all ones in the width asked for, 0xFF for a byte.
  return static_cast<uint32_t>(AllOnes(width));
}

void P2sbBridge::PrivateWindow::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  const uint8_t port = static_cast<uint8_t>(offset >> 16);
  if (SidebandTarget* target = bridge_.Target(port)) {
    target->WindowWrite(static_cast<uint16_t>(offset), width, value);
    return;
  }
  // The write is dropped after the report; no register changes.
  bridge_.machine_.GuestErrors().Report(fmt::format(
      "PCH private-register window: {}-byte write of 0x{:X} at port 0x{:02X} offset 0x{:04X}: no endpoint has this "
      "port ID",
      Bytes(width), value, port, offset & 0xFFFF));
}

}  // namespace platform
