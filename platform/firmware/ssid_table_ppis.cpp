/*
 * Converts the board's two optional subsystem-ID tables once, at construction, and points each PPI
 * at its own array. An installed PPI leads into this object, so the object must outlive every use
 * of it.
 */
#include "platform/firmware/ssid_table_ppis.h"

namespace platform {

std::vector<SsidEntry> SsidTablePpis::Entries(const std::optional<BoardDescription::SsidTable>& table) {
  std::vector<SsidEntry> entries;
  if (!table || table->nullTable) return entries;
  // The 64-bit address goes in low half first: 0x100000010 becomes 0x00000010, then 0x00000001.
  for (const BoardDescription::SsidTableEntry& entry : table->entries)
    entries.push_back({static_cast<uint32_t>(entry.address), static_cast<uint32_t>(entry.address >> 32), entry.value, 0});
  if (table->terminated) entries.push_back({0xFFFFFFFF, 0xFFFFFFFF, 0, 0});
  return entries;
}

SsidTablePpis::SsidTablePpis(const BoardDescription& board)
    : saTable_(board.saSsidTable),
      pchTable_(board.pchSsidTable),
      saEntries_(Entries(board.saSsidTable)),
      pchEntries_(Entries(board.pchSsidTable)) {
  // Null is written explicitly because data() of an empty vector need not be null.
  saPpi_.Table = saEntries_.empty() ? nullptr : saEntries_.data();
  pchPpi_.Table = pchEntries_.empty() ? nullptr : pchEntries_.data();
}

EFI_STATUS SsidTablePpis::InstallSaTable(PeiCore& core) {
  return saTable_ ? core.InstallPpi(SaSsidTablePpiGuid, &saPpi_) : EFI_SUCCESS;
}

EFI_STATUS SsidTablePpis::InstallPchTable(PeiCore& core) {
  return pchTable_ ? core.InstallPpi(PchSsidTablePpiGuid, &pchPpi_) : EFI_SUCCESS;
}

}  // namespace platform
