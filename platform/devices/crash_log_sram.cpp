/*
 * Models a block of RAM behind a PCI memory BAR, filled from the board's settings when it is
 * built. Bus accesses and the host-side word accessors work on the same byte array, so each sees
 * what the other wrote. Configuration writes pass through a hook that first lets the BAR follow
 * the new registers and then checks for decoding at address 0.
 */
#include "platform/devices/crash_log_sram.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

// Class 0x058000: memory controller, other.
constexpr PciHeaderIdentity SramIdentity = {CrashLogSram::VendorId, CrashLogSram::DeviceId, 0x05800000};

constexpr PciRegister SramOwnRegisters[] = {
    // Bits 0-16 of the 128 KiB BAR read 0; all ones is written when sizing it.
    {CrashLogSram::BarLow, AccessWidth::Dword, 0x00000000, CrashLogSram::BarBaseMask, "BAR0", true},
};

constexpr auto SramConfigRegisters = WithStandardHeader(SramIdentity, SramOwnRegisters);

constexpr PciMemoryBarLayout SramBar = {CrashLogSram::BarLow, std::nullopt, CrashLogSram::BarBaseMask,
                                        CrashLogSram::Size};

}  // namespace

PciLocation CrashLogSram::Location() {
  return PciLocation(PciBus(0), PciDeviceNumber(20), PciFunctionNumber(2));
}

CrashLogSram::CrashLogSram(Machine& machine, const CrashLogSramSettings& settings)
    : machine_(machine),
      function_("crash-log SRAM (0:20:2)", SramConfigRegisters),
      bar_(machine.Memory(), function_, SramBar, *this, "crash-log SRAM"),
      bytes_(Size, 0) {
  // Regions are filled in list order, so a later one wins where two overlap. Offset 0x100 with 3
  // words writes 0x100, 0x104 and 0x108.
  for (const CrashLogRegionSetting& region : settings.regions)
    for (uint32_t word = 0; word < region.words; ++word) SetWord(region.offset + 4 * word, region.fill);
  if (settings.tableOffset) {
    const uint32_t table = *settings.tableOffset;
    // An overridden count changes this word alone; the loop below still writes one descriptor per
    // region.
    SetWord(table, settings.tableCount.value_or(static_cast<uint32_t>(settings.regions.size())));
    for (size_t index = 0; index < settings.regions.size(); ++index) {
      const CrashLogRegionSetting& region = settings.regions[index];
      // Offset in the low half, length in words in the high half: offset 0x0400 with 0x20 words
      // gives 0x00200400. With the table at 0x10, the first descriptor lies at 0x14 and the second
      // at 0x18.
      SetWord(table + 4 + 4 * static_cast<uint32_t>(index), region.offset | (uint32_t{region.words} << 16));
    }
  }
  // An absent SRAM keeps its contents for the host side but gets no hook and no place on the bus.
  if (!settings.present) return;
  function_.SetWriteHook([this](uint16_t offset, AccessWidth width, uint32_t, uint32_t) {
    bar_.OnConfigWrite(offset, width);
    CheckDecodeAtZero();
  });
  machine_.Pci().Attach(Location(), function_);
  bar_.Update();
}

CrashLogSram::~CrashLogSram() {
  if (machine_.Pci().Find(Location()) == &function_) machine_.Pci().Detach(Location());
}

// Reports on entering the state, not on each write made while in it. The flag clears once decode
// is off or the base is non-zero, so entering it again reports again.
void CrashLogSram::CheckDecodeAtZero() {
  const bool decodes = (function_.Peek(PciCommandOffset, AccessWidth::Word) & PciCommandMemorySpace) != 0;
  const bool atZero = (function_.Peek(BarLow, AccessWidth::Dword) & BarBaseMask) == 0;
  const bool decodesAtZero = decodes && atZero;
  if (decodesAtZero && !decodesAtZero_)
    machine_.GuestErrors().Report(fmt::format(
        "{}: memory decode on with BAR0 at 0; the base is to be written before decode is enabled, and cleared "
        "only after it is disabled",
        Name()));
  decodesAtZero_ = decodesAtZero;
}

// Assembles the value with the lowest address in the lowest bits: bytes 78 56 34 12 read as
// 0x12345678. Bytes past the end contribute 0.
uint32_t CrashLogSram::MmioRead(uint32_t offset, AccessWidth width) {
  uint32_t value = 0;
  for (unsigned i = 0; i < Bytes(width) && offset + i < bytes_.size(); ++i)
    value |= uint32_t{bytes_[offset + i]} << (8 * i);
  return value;
}

void CrashLogSram::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  for (unsigned i = 0; i < Bytes(width) && offset + i < bytes_.size(); ++i)
    bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t CrashLogSram::Word(uint32_t offset) const {
  uint32_t value = 0;
  // The sum is 64 bits wide because the host may pass any offset: 0xFFFFFFFE plus 2 would wrap to
  // 0 in 32 bits and read the start of the SRAM.
  for (unsigned i = 0; i < 4 && uint64_t{offset} + i < bytes_.size(); ++i) value |= uint32_t{bytes_[offset + i]} << (8 * i);
  return value;
}

void CrashLogSram::SetWord(uint32_t offset, uint32_t value) {
  for (unsigned i = 0; i < 4 && uint64_t{offset} + i < bytes_.size(); ++i)
    bytes_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace platform
