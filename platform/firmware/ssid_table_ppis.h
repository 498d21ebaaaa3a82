// SaSsidTablePpi and PchSsidTablePpi: the modules that hand this module subsystem-ID tables of
// their own, one for the system-agent functions and one for the PCH functions.
//
// Covers: each PPI installed only when the board gives its table (ssid-table:), with the table in
// host memory that lives as long as the boot: the board's entries in the module's 16-byte form,
// then the all-ones entry unless the board leaves the table open; a board that says null installs
// the PPI with its table field 0.
// Leaves out: whatever else those modules' PPIs carry; only the table field is given (offset 0 of
// the system-agent PPI, offset 4 of the PCH PPI, the word before it 0).
// Chosen: an open table holds at least the 70 entries the module reads at most, so that no read
// goes past the board's entries.
#pragma once

#include <vector>

#include "module/pi/subsystem_id_table.h"
#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

class SsidTablePpis {
 public:
  explicit SsidTablePpis(const BoardDescription& board);
  SsidTablePpis(const SsidTablePpis&) = delete;
  SsidTablePpis& operator=(const SsidTablePpis&) = delete;

  // EFI_SUCCESS without installing when the board gives no table.
  [[nodiscard]] EFI_STATUS InstallSaTable(PeiCore& core);
  [[nodiscard]] EFI_STATUS InstallPchTable(PeiCore& core);

  const std::vector<SsidEntry>& SaEntries() const { return saEntries_; }
  const std::vector<SsidEntry>& PchEntries() const { return pchEntries_; }

 private:
  static std::vector<SsidEntry> Entries(const std::optional<BoardDescription::SsidTable>& table);

  std::optional<BoardDescription::SsidTable> saTable_;
  std::optional<BoardDescription::SsidTable> pchTable_;
  std::vector<SsidEntry> saEntries_;
  std::vector<SsidEntry> pchEntries_;
  SaSsidTablePpi saPpi_{};
  PchSsidTablePpi pchPpi_{};
};

}  // namespace platform
