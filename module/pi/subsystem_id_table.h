// Tables of PCI functions and the subsystem register value each gets, and the two PPIs through
// which other firmware modules hand this module a table of their own: one for the system-agent
// functions, one for the PCH functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"
#include "module/pi/guids.h"

// Address in the EFI_PEI_PCI_CFG2_PPI form (register 0); Value holds the subsystem vendor ID in
// bits 0-15 and the subsystem ID in bits 16-31.
struct SsidEntry {
  uint32_t AddressLow;   // function in bits 8-15, device in bits 16-23, bus in bits 24-31
  uint32_t AddressHigh;  // extended register, 0
  uint32_t Value;
  uint32_t Reserved;
};
static_assert(offsetof(SsidEntry, Value) == 8);
static_assert(sizeof(SsidEntry) == 16);

// An entry whose value is this is passed over.
inline constexpr uint32_t SsidSkipValue = 0xFFFFFFFF;
// A table ends with an entry whose two address dwords AND to all ones, or after this many entries.
inline constexpr uint32_t SsidTableMostEntries = 70;

constexpr bool SsidTableEnd(const SsidEntry& entry) { return (entry.AddressLow & entry.AddressHigh) == 0xFFFFFFFF; }

// A table address of 0 leaves the module's own table in use.
struct SaSsidTablePpi {
  const SsidEntry* Table;
};
static_assert(sizeof(SaSsidTablePpi) == 4);

struct PchSsidTablePpi {
  uint32_t Reserved;
  const SsidEntry* Table;
};
static_assert(offsetof(PchSsidTablePpi, Table) == 4);
static_assert(sizeof(PchSsidTablePpi) == 8);
