// The board tables that dynamic settings point at, copied into the PCH blocks. Each table is a
// count byte followed by its entries; a count larger than the block's array is held to the array,
// and every byte written is held to the block's recorded size as well.
#include "module/core/pei_services.h"
#include "module/policy/byte_fields.h"
#include "module/policy/pch_policy.h"

namespace {

const uint8_t* BoardTable(uint32_t token) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(PcdGet32(token)));
}

UINTN EntriesToCopy(const uint8_t* table, UINTN most) { return table[0] < most ? table[0] : most; }

// Pins from 0x10 to 0xFE are not pins of this PCH; they leave the port's pin as it was, and the
// rest of the table still applies.
void ApplyPinTable(uint8_t* block, const uint8_t* table, UINTN firstPort, UINTN ports) {
  const UINTN count = EntriesToCopy(table, ports);
  for (UINTN k = 0; k < count; ++k) {
    const uint8_t pin = table[1 + k];
    const UINTN at = firstPort + PchPinPortSize * k;
    if ((pin < PchPinLimit || pin == PchPinNone) && BlockHolds(reinterpret_cast<ConfigBlock*>(block), at, 1))
      block[at] = pin;
  }
}

}  // namespace

// Without the first table the second is not read either.
EFI_STATUS ApplyPchPinTables(PolicyDomainRun& run) {
  uint8_t* const block = run.BlockBytes(PchPinPortBlockId);
  if (block == nullptr) return EFI_SUCCESS;
  const uint8_t* const first = BoardTable(PchPinTable1Token);
  if (first == nullptr) return EFI_SUCCESS;
  ApplyPinTable(block, first, PchPinFirstPorts, PchPinFirstPortCount);
  const uint8_t* const second = BoardTable(PchPinTable2Token);
  if (second != nullptr) ApplyPinTable(block, second, PchPinSecondPorts, PchPinSecondPortCount);
  return EFI_SUCCESS;
}

EFI_STATUS CopyPchBoardMap(PolicyDomainRun& run) {
  ConfigBlock* const block = run.Block(PchBoardMapBlockId);
  if (block == nullptr) return EFI_SUCCESS;
  const uint8_t* const table = BoardTable(PchBoardMapToken);
  if (table == nullptr) return EFI_SUCCESS;
  const UINTN count = EntriesToCopy(table, PchBoardMapEntryCount);
  for (UINTN k = 0; k < count; ++k) {
    const UINTN at = PchBoardMapEntries + PchBoardMapEntrySize * k;
    if (!BlockHolds(block, at, PchBoardMapEntrySize)) break;
    CopyBytes(reinterpret_cast<uint8_t*>(block) + at, table + 1 + PchBoardMapEntrySize * k, PchBoardMapEntrySize);
  }
  return EFI_SUCCESS;
}
