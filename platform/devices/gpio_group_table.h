// The PCH's GPIO group tables, as the hardware lays out its pads: for every group, the sideband
// port of the community that holds it, where each of its registers starts in that community's
// register space, and how many pads it has. Three PCH variants, three tables; the LPC bridge's
// device ID tells them apart exactly as the module's pad library does (family 0x4D80 table A,
// family 0x3880 table B, anything else, an absent bridge's 0xFFFF among it, table C).
//
// The GPIO communities (gpio_community) build their register decode from these rows, the pad
// settings of the board are checked against them, and the report names pads by them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// The offset of a register a group does not have.
inline constexpr uint16_t NoGpioRegister = 0xFFFF;

struct GpioGroupRow {
  uint8_t port;
  uint16_t ownOffset;      // PAD_OWN: 4 bits per pad, 8 pads per register
  uint16_t hostOwnOffset;  // HOSTSW_OWN: 1 bit per pad
  uint16_t gpeEnOffset;    // GPI_GPE_EN
  uint16_t smiEnOffset;    // GPI_SMI_EN
  uint16_t nmiEnOffset;    // GPI_NMI_EN
  uint16_t cfgLockOffset;  // PADCFGLOCK, every 8 bytes
  uint16_t txLockOffset;   // PADCFGLOCKTX, every 8 bytes
  uint16_t padCfgOffset;   // PAD_CFG_DW0 of pad 0; 16 bytes per pad
  uint16_t padCount;
};

enum class GpioTableId : uint8_t { A, B, C };

// The table the module selects for the PCH device ID it reads at 0:31:0 offset 2.
GpioTableId GpioTableForDeviceId(uint16_t deviceId);
// Bits 24-27 of every pad name the module forms: 7 for the series-3 families, else 5.
uint8_t GpioChipsetCodeForDeviceId(uint16_t deviceId);

std::span<const GpioGroupRow> GpioGroups(GpioTableId table);
char GpioTableLetter(GpioTableId table);

// ---- Register layout inside a group ----
// 32-bit per-pad registers (one bit per pad) that a group of this many pads needs.
constexpr unsigned GpioRegisterCount(uint16_t padCount) { return padCount == 0 ? 0 : (padCount - 1u) / 32u + 1u; }
constexpr unsigned GpioOwnershipRegisterCount(uint16_t padCount) { return (padCount + 7u) / 8u; }
constexpr uint32_t GpioOwnershipOffset(const GpioGroupRow& row, unsigned pad) { return row.ownOffset + 4u * (pad >> 3); }
// One bit per pad: host ownership and the GPE, SMI and NMI enables.
constexpr uint32_t GpioBitRegisterOffset(uint16_t base, unsigned index) { return base + 4u * index; }
// The configuration and output locks sit in pairs, so each of them steps by 8.
constexpr uint32_t GpioLockRegisterOffset(uint16_t base, unsigned index) { return base + 8u * index; }
constexpr unsigned GpioPadConfigBytes = 16;  // DW0 to DW3
constexpr uint32_t GpioPadConfigOffset(const GpioGroupRow& row, unsigned pad, unsigned dword) {
  return row.padCfgOffset + GpioPadConfigBytes * pad + 4u * dword;
}

// The pads of register `index` that exist, as bits.
constexpr uint32_t GpioExistingPadMask(uint16_t padCount, unsigned index) {
  const unsigned first = 32u * index;
  if (padCount <= first) return 0;
  const unsigned pads = padCount - first;
  return pads >= 32 ? 0xFFFFFFFFu : (1u << pads) - 1u;
}

// ---- Bits of PAD_CFG_DW0 and DW1 ----
inline constexpr uint32_t PadDw0TxState = 1u << 0;
inline constexpr uint32_t PadDw0RxState = 1u << 1;
inline constexpr uint32_t PadDw0TxDisable = 1u << 8;
inline constexpr uint32_t PadDw0RxDisable = 1u << 9;
inline constexpr unsigned PadDw0ModeShift = 10;
inline constexpr uint32_t PadDw0ModeMask = 7u << PadDw0ModeShift;
inline constexpr uint32_t PadDw0RouteMask = 0xFu << 17;  // NMI, SMI, SCI, I/O APIC
inline constexpr uint32_t PadDw0RxInvert = 1u << 23;
inline constexpr uint32_t PadDw0RxEventMask = 3u << 25;
inline constexpr uint32_t PadDw0RxRawOverride = 1u << 28;
inline constexpr uint32_t PadDw0ResetMask = 3u << 30;
inline constexpr uint32_t PadDw1TermMask = 0xFu << 10;

}  // namespace platform
