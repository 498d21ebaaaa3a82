// The dynamic settings (PCD tokens of PCD_PPI) that the module reads or writes, with the width the
// module uses for each and the value the firmware build gives the default board.
//
// Value choices: where the module only copies a token somewhere (the pad-select list, the three
// HOB-only tokens), each token gets a distinct value that shows which token landed where; the
// feature switches alternate so that a swapped token shows; table addresses are 0 (no table)
// unless a board supplies the table bytes; the hook conditions let PlatformHook succeed.
#pragma once

#include <cstdint>
#include <string_view>

#include "module/pi/guids.h"

namespace platform {

enum class PcdWidth : uint8_t {
  Bool,     // GetBool: 0 = FALSE, 1 = TRUE
  Bits8,    // Get8 / Set8
  Bits16,   // Get16
  Bits32,   // Get32 / Set32
  Bits64,   // Get64 / Set64
  Address,  // Get32 returning the address of a table: 0, or the table bytes in pcdBuffers
  Pointer,  // GetPtr: the bytes live in pcdBuffers
};

struct PcdToken {
  uint32_t token;
  PcdWidth width;
  uint64_t defaultValue;  // unused for Pointer tokens
  std::string_view role;
};

inline constexpr PcdToken PcdTokens[] = {
    // PCH pad-select list, entries 0 to 5 in the order the module reads them.
    {200, PcdWidth::Bits8, 0x10, "PCH pad-select entry 0"},
    {73, PcdWidth::Bits8, 0x11, "PCH pad-select entry 1"},
    {281, PcdWidth::Bits8, 0x12, "PCH pad-select entry 2"},
    {247, PcdWidth::Bits8, 0x13, "PCH pad-select entry 3"},
    {183, PcdWidth::Bits8, 0x14, "PCH pad-select entry 4"},
    {6, PcdWidth::Bits8, 0x15, "PCH pad-select entry 5"},
    // The board early set-up applies the Setup-listed pads (Setup lists two pads in list 0).
    {7, PcdWidth::Bool, 1, "apply the Setup-listed pads at entry"},
    {129, PcdWidth::Bits8, 0, "receives Setup byte 0x52D at entry"},
    {218, PcdWidth::Bits8, 0, "receives a CpuSetup byte in the second-stage CPU update"},
    // 32-bit PCI MMIO window. The ECAM window starts at 0xC0000000, so the window ends there.
    {35, PcdWidth::Bits32, 0xC0000000, "end of the 32-bit MMIO window"},
    {168, PcdWidth::Bits32, 0x80000000, "base of the 32-bit MMIO window"},
    {17, PcdWidth::Bits32, 0x80000000, "base of the 32-bit MMIO window (second copy)"},
    {56, PcdWidth::Bits32, 0xBFFFFFFF, "inclusive limit of the 32-bit MMIO window (second copy)"},
    // No MMIO above 4 GiB until SaSetup asks for it.
    {61, PcdWidth::Bits64, 0, "above-4 GiB window 1 base"},
    {34, PcdWidth::Bits64, 0, "above-4 GiB window 1 inclusive limit"},
    {101, PcdWidth::Bits64, 0, "above-4 GiB window 2 base"},
    {167, PcdWidth::Bits64, 0, "above-4 GiB window 2 inclusive limit"},
    // Only copied into the resource-window HOB: the token number shows in the value.
    {8, PcdWidth::Bits16, 0x0808, "board value for the resource-window HOB"},
    {279, PcdWidth::Bits32, 0x02790279, "board value for the resource-window HOB"},
    {154, PcdWidth::Bits32, 0x01540154, "board value for the resource-window HOB"},
    // Audio verb tables besides the board's own: none on this board.
    {175, PcdWidth::Address, 0, "audio verb table"},
    {185, PcdWidth::Address, 0, "audio verb table"},
    {36, PcdWidth::Address, 0, "audio verb table"},
    {256, PcdWidth::Address, 0, "audio verb table"},
    {270, PcdWidth::Address, 0, "audio verb table"},
    {181, PcdWidth::Address, 0, "audio verb table"},
    // Board tables: a count byte, then entries.
    {79, PcdWidth::Address, 0, "PCH board-map table (4-byte entries)"},
    {130, PcdWidth::Address, 0, "PCH pin table 1 (one byte per port)"},
    {206, PcdWidth::Address, 0, "PCH pin table 2 (one byte per port)"},
    // Feature switches copied into PCH policy bits.
    {58, PcdWidth::Bool, 1, "PCH port feature switch"},
    {62, PcdWidth::Bool, 0, "PCH device throttle switch"},
    {147, PcdWidth::Bool, 1, "PCH device throttle switch"},
    {214, PcdWidth::Bool, 0, "PCH device feature switch"},
    {277, PcdWidth::Bool, 1, "PCH general feature switch"},
    // PlatformHook: token 170 matters only when token 205 is 1, and 2 there refuses the hook.
    {205, PcdWidth::Bits8, 0, "PlatformHook condition"},
    {170, PcdWidth::Bits8, 1, "PlatformHook condition (read when token 205 is 1)"},
    {192, PcdWidth::Bool, 1, "PlatformHook condition"},
    {278, PcdWidth::Pointer, 0, "GUID of the graphics data file"},
};

// Tokens of a named token space, set through EFI_PEI_PCD_PPI: the build gives them 0 until the
// microcode step records its patch.
struct SpacedPcdToken {
  const EFI_GUID* tokenSpace;
  uint32_t token;
  uint64_t defaultValue;
  std::string_view role;
};

inline constexpr SpacedPcdToken SpacedPcdTokens[] = {
    {&MicrocodePcdTokenSpaceGuid, 5, 0, "microcode patch address"},
    {&MicrocodePcdTokenSpaceGuid, 6, 0, "microcode patch size"},
};

// The row of a token the module uses, or null for a token it does not know.
const PcdToken* FindPcdToken(uint32_t token);

// Largest value a token of this width holds (Pointer tokens hold no value: 0).
constexpr uint64_t PcdWidthMax(PcdWidth width) {
  switch (width) {
    case PcdWidth::Bool: return 1;
    case PcdWidth::Bits8: return 0xFF;
    case PcdWidth::Bits16: return 0xFFFF;
    case PcdWidth::Bits32:
    case PcdWidth::Address: return 0xFFFFFFFF;
    case PcdWidth::Bits64: return UINT64_MAX;
    case PcdWidth::Pointer: return 0;
  }
  return 0;
}

}  // namespace platform
