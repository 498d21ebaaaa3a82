// What the setup menus of the default board have stored: every variable of the catalogue at its
// read size, all bytes 0 except the rows below. A value of 0 is the menu's "disabled" or "none";
// the rows either pin a value the boot relies on or give a field a recognisable non-zero value,
// so that a report shows which Setup byte reached which policy field.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/board/variable_names.h"

namespace platform {

struct VariableDefault {
  std::string_view variable;  // stored name
  uint32_t offset;
  uint8_t width;  // 1, 2 or 4 bytes, little-endian
  uint32_t value;
};

inline constexpr VariableDefault VariableDefaults[] = {
    // Standard policy update: the five domain updates and the board step, no second stage.
    {"Setup", 0x2E, 1, 1},
    // The boot logo is shown: the graphics policy loads the logo and the graphics data file.
    {"SaSetup", 0x42, 1, 1},
    // Crash-log capture at entry only when this is exactly 1.
    {"Setup", 0x6FA, 1, 0},
    // Handed to PCD 129 at entry; non-zero so the write is recognisable in the PCD log.
    {"Setup", 0x52D, 1, 1},
    // Pad-pair board setting on (PchPadPairBlock dword 0x1C bit 0).
    {"Setup", 0x9DF, 1, 1},
    // Setup pad list 0: the enable and reset lines of one device, pads 10 and 11 of GPIO group 4
    // (PadRefs 0x0704000A and 0x0704000B), which the early set-up makes driver-owned GPIO
    // outputs. Kind 1 (a pad list), two pads; lists 1 to 3 stay disabled.
    {"Setup", 0x6C, 1, 1},
    {"Setup", 0x70 + 0x09, 1, 1},
    {"Setup", 0x70 + 0x10, 1, 2},
    {"Setup", 0x70 + 0x1C, 1, 10},
    {"Setup", 0x70 + 0x1D, 1, 11},
    {"Setup", 0x70 + 0x20, 1, 4},
    {"Setup", 0x70 + 0x21, 1, 4},

    // Root ports 0 and 4 (the NVMe drive and the wireless card) and port 1 (an empty M.2 slot)
    // are enabled and marked for the link check: the empty slot is disabled, retrained and slowed
    // before the board gives up on it.
    {"Setup", 0x856 + 0, 1, 1},
    {"Setup", 0x856 + 1, 1, 1},
    {"Setup", 0x856 + 4, 1, 1},
    {"PchSetup", 0xF8 + 0, 1, 1},
    {"PchSetup", 0xF8 + 1, 1, 1},
    {"PchSetup", 0xF8 + 4, 1, 1},

    // The board carries the ALC256 codec: install the board verb table.
    {"PchSetup", 0x4CC, 1, 1},
    // Flash protection on: the board's request write-protects its BIOS region from 0x191000 on.
    {"PchSetup", 0x657, 1, 1},

    // CPU features on in CpuOptionBlock dword 0x28 bits 0 and 1.
    {"CpuSetup", 0xBA, 1, 1},
    {"CpuSetup", 0xC1, 1, 1},
    // Package power limit 1 of 6 W, applied only when the override switch 0x1B is set (it is not).
    {"CpuSetup", 0x17, 4, 6000},
    // Power limit 2 of 10 W: 80 units of 1/8 W in CpuPowerMgmtBlock word 0x2E.
    {"CpuSetup", 0x1E, 4, 10000},
    // Power-management switches (CpuPowerMgmtBlock dword 0x1C bits 21 and 7).
    {"CpuSetup", 0x16, 1, 1},
    {"CpuSetup", 0x1D, 1, 1},
    // Per-thread region of the second stage: 2^2 pages per logical processor.
    {"CpuSetup", 0xEF, 1, 2},

    // ME options (MeOptionBlock dword 0x1C bits 0-1 and 6); bits 4-5 (byte 0x10) stay 0.
    {"MeSetup", 0x12, 1, 1},
    {"MeSetup", 0x0D, 1, 1},

    // SiSetup byte 0x01 stays 0: trace-hub debugging off, no trace-hub buffer is reserved, so the
    // end-of-PEI cache map holds the SMRAM blocks only. TraceHubData holds no remembered buffer.

    // eMMC tuning set 0x45 of the board table.
    {"EmmcSetup", 0x00, 2, 0x45},

    // Super I/O devices disabled (byte 0), with the standard resources chosen for when a scenario
    // enables them: COM1 at 0x3F8, COM2 at 0x2F8, LPT1 at 0x378.
    {"NV_SIO0_LD0", 0x01, 1, 6},
    {"NV_SIO0_LD1", 0x01, 1, 3},
    {"NV_SIO0_LD2", 0x01, 1, 5},
};

namespace default_values_check {
constexpr bool RowFits(const VariableDefault& row) {
  for (const auto& variable : VariableCatalogue)
    if (variable.name == row.variable)
      return (row.width == 1 || row.width == 2 || row.width == 4) && row.offset + row.width <= variable.readSize &&
             (row.width == 4 || row.value < (1u << (8 * row.width)));
  return false;
}
constexpr bool AllRowsFit() {
  for (const auto& row : VariableDefaults)
    if (!RowFits(row)) return false;
  return true;
}
static_assert(AllRowsFit(), "a default names an unknown variable, lies outside it or does not fit its width");
}  // namespace default_values_check

}  // namespace platform
