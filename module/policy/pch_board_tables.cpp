// The board tables that dynamic settings point at, copied into the PCH blocks. Each table is a
// count byte followed by its entries; a count larger than the block's array is held to the array,
// and every byte written is held to the block's recorded size as well. A table whose entries in
// use run past the bytes the PCD database keeps for it is refused whole: its count no longer
// describes it, so the block keeps its defaults rather than take the part that happens to fit.
#include "module/core/pei_services.h"
#include "module/policy/block_fields.h"
#include "module/policy/pch_policy.h"

namespace {

constexpr UINTN TableCountSize = 1;

// 0 for a refused table: no count byte, or fewer whole entries than the ones taken.
UINTN EntriesToCopy(const PcdBytes& table, UINTN most, UINTN entrySize) {
  if (table.Size < TableCountSize) return 0;
  const UINTN count = table.Bytes[0] < most ? table.Bytes[0] : most;
  return count <= (table.Size - TableCountSize) / entrySize ? count : 0;
}

// Pins from 0x10 to 0xFE are not pins of this PCH; they leave the port's pin as it was, and the
// rest of the table still applies.
void ApplyPinTable(ConfigBlock* block, const PcdBytes& table, UINTN firstPort, UINTN ports) {
  const UINTN count = EntriesToCopy(table, ports, 1);
  for (UINTN k = 0; k < count; ++k) {
    const uint8_t pin = table.Bytes[TableCountSize + k];
    // A port past the block's recorded size is refused and the later ports are tried all the same.
    if (pin < PchPinLimit || pin == PchPinNone) (void)SetBlockField(block, ByteField(firstPort + PchPinPortSize * k), pin);
  }
}

}  // namespace

// Without the first table the second is not read either.
EFI_STATUS ApplyPchPinTables(PolicyDomainRun& run) {
  ConfigBlock* const block = run.Block(PchPinPortBlockId);
  if (block == nullptr) return EFI_SUCCESS;
  const PcdBytes first = PcdGetTableBytes(PchPinTable1Token);
  if (first.Bytes == nullptr) return EFI_SUCCESS;
  ApplyPinTable(block, first, PchPinFirstPorts, PchPinFirstPortCount);
  const PcdBytes second = PcdGetTableBytes(PchPinTable2Token);
  if (second.Bytes != nullptr) ApplyPinTable(block, second, PchPinSecondPorts, PchPinSecondPortCount);
  return EFI_SUCCESS;
}

EFI_STATUS CopyPchBoardMap(PolicyDomainRun& run) {
  ConfigBlock* const block = run.Block(PchBoardMapBlockId);
  if (block == nullptr) return EFI_SUCCESS;
  const PcdBytes table = PcdGetTableBytes(PchBoardMapToken);
  const UINTN count = EntriesToCopy(table, PchBoardMapEntryCount, PchBoardMapEntrySize);
  // Entries lie one after another, so the first one past the block's recorded size ends the copy.
  for (UINTN k = 0; k < count; ++k) {
    const BlockField entry = {PchBoardMapEntries + PchBoardMapEntrySize * k, PchBoardMapEntrySize};
    if (EFI_ERROR(WriteBlockBytes(block, entry, table.Bytes + TableCountSize + PchBoardMapEntrySize * k))) break;
  }
  return EFI_SUCCESS;
}
