// The hardware operations that every build shares, written only in terms of the processor
// operations of the backend.
#include "module/core/hw_access.h"

namespace {

constexpr uint32_t PciSegmentWindowSize = 0x10000000;

// The segment selects a 256 MiB window; the low half of the address is ORed onto it, so callers
// keep bus numbers inside one segment.
constexpr uint32_t PciExMmioAddress(uint64_t address) {
  const uint32_t segmentOffset = static_cast<uint32_t>((address >> 32) & 1) * PciSegmentWindowSize;
  return PciExpressBase + (segmentOffset | static_cast<uint32_t>(address));
}

// Mechanism #1 wants bus, device and function at bits 16-23, 11-15 and 8-10, four positions lower
// than in the module's configuration address, and the dword register in bits 2-7.
constexpr uint32_t PciPortAddress(uint64_t address) {
  return 0x80000000u | (static_cast<uint32_t>(address >> 4) & 0x00FFFF00u) | (static_cast<uint32_t>(address) & 0xFCu);
}

// Address and data port accesses must not be split by an interrupt handler that uses the ports
// itself, and whoever had programmed 0xCF8 before finds it unchanged. Interrupts come back on only
// if they were on.
template <typename Access>
auto WithPciPortAddress(uint64_t address, Access access) {
  const uint32_t eflags = ReadEflags();
  DisableInterrupts();
  const uint32_t saved = PortIn32(PciConfigAddressPort);
  PortOut32(PciConfigAddressPort, PciPortAddress(address));
  const auto result = access();
  PortOut32(PciConfigAddressPort, saved);
  if ((eflags & EflagsInterruptEnable) != 0) EnableInterrupts();
  return result;
}

constexpr uint16_t PciDataPort16(uint64_t address) {
  return static_cast<uint16_t>(PciConfigDataPort + (static_cast<uint32_t>(address) & 2));
}

}  // namespace

// ---- Memory-mapped configuration space ----

uint8_t PciExRead8(uint64_t address) { return MemRead8(PciExMmioAddress(address)); }
uint16_t PciExRead16(uint64_t address) { return MemRead16(PciExMmioAddress(address)); }
uint32_t PciExRead32(uint64_t address) { return MemRead32(PciExMmioAddress(address)); }

uint8_t PciExWrite8(uint64_t address, uint8_t value) {
  MemWrite8(PciExMmioAddress(address), value);
  return value;
}
uint16_t PciExWrite16(uint64_t address, uint16_t value) {
  MemWrite16(PciExMmioAddress(address), value);
  return value;
}
uint32_t PciExWrite32(uint64_t address, uint32_t value) {
  MemWrite32(PciExMmioAddress(address), value);
  return value;
}

uint8_t PciExOr8(uint64_t address, uint8_t bits) {
  return PciExWrite8(address, static_cast<uint8_t>(PciExRead8(address) | bits));
}
uint16_t PciExOr16(uint64_t address, uint16_t bits) {
  return PciExWrite16(address, static_cast<uint16_t>(PciExRead16(address) | bits));
}
uint16_t PciExAnd16(uint64_t address, uint16_t mask) {
  return PciExWrite16(address, static_cast<uint16_t>(PciExRead16(address) & mask));
}
uint16_t PciExAndThenOr16(uint64_t address, uint16_t mask, uint16_t bits) {
  return PciExWrite16(address, static_cast<uint16_t>((PciExRead16(address) & mask) | bits));
}

// ---- Legacy configuration ports ----

uint16_t PciPortRead16(uint64_t address) {
  return WithPciPortAddress(address, [address] { return PortIn16(PciDataPort16(address)); });
}
uint32_t PciPortRead32(uint64_t address) {
  return WithPciPortAddress(address, [] { return PortIn32(PciConfigDataPort); });
}
uint16_t PciPortWrite16(uint64_t address, uint16_t value) {
  return WithPciPortAddress(address, [address, value] {
    PortOut16(PciDataPort16(address), value);
    return value;
  });
}
uint32_t PciPortWrite32(uint64_t address, uint32_t value) {
  return WithPciPortAddress(address, [value] {
    PortOut32(PciConfigDataPort, value);
    return value;
  });
}

BOOLEAN PciFunction20_3Present() { return PciExRead16(PciAddress(0, 20, 3, 0)) != 0xFFFF ? TRUE : FALSE; }

// ---- Processor information ----

void PlatformInfoRatios(uint8_t* ratioA, uint8_t* ratioB) {
  if (ratioA == nullptr && ratioB == nullptr) return;
  const uint64_t platformInfo = ReadMsr(0xCE);
  if (ratioA != nullptr) *ratioA = static_cast<uint8_t>(platformInfo >> 8);
  if (ratioB != nullptr) *ratioB = static_cast<uint8_t>(platformInfo >> 40);
}

// ---- Timing ----

uint32_t MicroDelay(uint32_t microseconds) {
  const uint64_t ticks = static_cast<uint64_t>(microseconds) * PmTimerFrequencyHz / 1000000u;
  PmTimerWait(static_cast<uint32_t>(ticks));
  return microseconds;
}

void PmTimerWait(uint32_t ticks) {
  // The counter is 24 bits wide: one chunk of at most 2^22 ticks can never lap it, so "passed the
  // target" is decided by bit 23 of the difference modulo 2^24.
  uint32_t rounds = ticks >> 22;
  uint32_t delta = ticks & 0x3FFFFF;
  for (;;) {
    const uint32_t target = (PortIn32(PmTimerPort) & 0xFFFFFF) + delta;
    while (((target - PortIn32(PmTimerPort)) & (1u << 23)) == 0) CpuPause();
    if (rounds == 0) return;
    --rounds;
    delta = 0x400000;
  }
}

// ---- Sideband messages ----

namespace {

constexpr uint64_t P2sbVendorId = PciAddress(0, 31, 1, 0x00);
constexpr uint64_t P2sbAddress = PciAddress(0, 31, 1, 0xD0);
constexpr uint64_t P2sbData = PciAddress(0, 31, 1, 0xD4);
constexpr uint64_t P2sbStatus = PciAddress(0, 31, 1, 0xD8);
constexpr uint64_t P2sbRouting = PciAddress(0, 31, 1, 0xDA);
constexpr uint64_t P2sbExtendedAddress = PciAddress(0, 31, 1, 0xDC);

constexpr uint16_t StatusBusy = 1u << 0;
constexpr uint16_t StatusKeptOnCommand = 0x007F;
constexpr uint16_t StatusPosted = 1u << 7;
constexpr uint16_t RoutingAllByteEnables = 0xF000;
// Not a status the engine can report: left in the response byte when the message never completed.
constexpr uint8_t ResponseNotCompleted = 4;

constexpr bool SidebandOpcodeAccepted(uint8_t opcode) {
  return opcode == SidebandMemoryRead || opcode == SidebandMemoryWrite || opcode == SidebandPciConfigRead ||
         opcode == SidebandPciConfigWrite || opcode == SidebandPrivateControlRead ||
         opcode == SidebandPrivateControlWrite || opcode == SidebandGpioLockUnlock;
}

constexpr bool SidebandOpcodeSendsData(uint8_t opcode) {
  return opcode == SidebandMemoryWrite || opcode == SidebandPciConfigWrite || opcode == SidebandPrivateControlWrite ||
         opcode == SidebandGpioLockUnlock;
}

}  // namespace

BOOLEAN SidebandWaitIdle(uint32_t maxReads, uint16_t* status) {
  for (uint32_t reads = 0; reads < maxReads; ++reads) {
    const uint16_t value = PciExRead16(P2sbStatus);
    if ((value & StatusBusy) == 0) {
      *status = value;
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS SidebandMessage(uint8_t portId, uint8_t opcode, uint64_t offset, BOOLEAN posted, uint8_t functionId,
                           uint32_t* data, uint8_t* response) {
  if (!SidebandOpcodeAccepted(opcode)) return EFI_INVALID_PARAMETER;
  if (PciExRead16(P2sbVendorId) == 0xFFFF) return EFI_DEVICE_ERROR;

  uint16_t status = 0;
  if (!SidebandWaitIdle(SidebandPollLimit, &status)) return EFI_TIMEOUT;
  *response = ResponseNotCompleted;

  PciExWrite32(P2sbAddress, (static_cast<uint32_t>(portId) << 24) | static_cast<uint32_t>(offset & 0xFFFF));
  PciExWrite32(P2sbExtendedAddress, static_cast<uint32_t>(offset >> 16));
  PciExAndThenOr16(P2sbStatus, StatusKeptOnCommand,
                   static_cast<uint16_t>((uint16_t{opcode} << 8) | (posted ? StatusPosted : 0)));
  PciExWrite16(P2sbRouting, static_cast<uint16_t>(RoutingAllByteEnables | functionId));
  PciExWrite32(P2sbData, SidebandOpcodeSendsData(opcode) ? *data : 0);
  PciExOr16(P2sbStatus, StatusBusy);

  if (!SidebandWaitIdle(SidebandPollLimit, &status)) return EFI_TIMEOUT;
  *response = static_cast<uint8_t>((status >> 1) & 3);
  switch (*response) {
    case 0:
      if (!SidebandOpcodeSendsData(opcode)) *data = PciExRead32(P2sbData);
      return EFI_SUCCESS;
    case 2:
      return EFI_NO_RESPONSE;
    default:
      return EFI_DEVICE_ERROR;
  }
}
