// The board's subsystem IDs in the subsystem registers of the system-agent and PCH functions, and
// the flag that tells the silicon code the board has written them.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/policy_table.h"

// A capability list can hold no more entries than fit, 4 bytes each, between the end of the
// header (0x40) and the end of the 256-byte space; a walk that takes more steps is going round a
// loop the hardware cannot have.
inline constexpr uint32_t CapabilityWalkMostSteps = (0x100 - 0x40) / 4;

// Byte 0x1D of SiOptionBlock is set to 1, then the system-agent table and the PCH table (or the
// replacement tables of SaSsidTablePpi and PchSsidTablePpi) are written through the services
// table's PCI configuration PPI: entries whose value is 0xFFFFFFFF and functions that are absent
// or cannot be read are passed over. EFI_SUCCESS, or the lookup's error without SiOptionBlock.
EFI_STATUS ProgramSubsystemIds(PolicyTable* postMemTable);

// Where the function keeps its subsystem register: in a PCI-to-PCI bridge's subsystem capability
// (0x0D) at +4, else at 0x2C.
[[nodiscard]] uint32_t SsidRegisterOffset(uint32_t bus, uint32_t device, uint32_t function);

// The offset of the function's capability 0x0D when it lies past the header (above 0x3F), else
// 0. A list that does not end within CapabilityWalkMostSteps entries gives 0.
[[nodiscard]] uint32_t FindBridgeSsidCapability(uint32_t bus, uint32_t device, uint32_t function);
