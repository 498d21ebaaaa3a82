// The interrupt pin and line of each PCI function that PchInterruptBlock lists, from the routing
// the firmware build left in the board's compressed PCI data file ("$PCIDATA" table).
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/policy_table.h"

// Run once by the board PCH policy step with the post-memory policy. Nothing is reported: a
// missing block or file, a failed allocation or decode, or data without a table leaves the block as
// it was. The output and scratch memory stay allocated until the end of PEI.
void AssignPciInterrupts(PolicyTable* postMemPolicy);

// The first "$PCIDATA" that lies wholly inside the size bytes at buffer. EFI_INVALID_PARAMETER for
// a null buffer or result or a size of 0; EFI_NOT_FOUND when there is none (also for fewer than
// eight bytes). *table is written only on success.
[[nodiscard]] EFI_STATUS FindPciDataSignature(const void* buffer, UINTN size, const uint8_t** table);

// Both passes over decompressed data of size bytes. Only the records that lie wholly inside the
// data are read, whatever the table's count claims, and only the entries inside the block's
// recorded size are read or written.
void AssignPciInterruptsFromData(ConfigBlock* block, const void* data, UINTN size);
