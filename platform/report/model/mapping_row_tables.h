// The module's mapping rows as the report reads them: every row table the policy update runs, with
// how it runs it. This and policy_sources are the only places in the platform that read the
// module's policy data beyond module/pi: the rows are the board's mapping of Setup bytes onto
// policy fields, read here as a firmware build's map file would be read, never run.
#pragma once

#include <cstdint>
#include <span>

#include "module/policy/policy_rows.h"

namespace platform {

struct MappingRowTable {
  std::span<const PolicyRow> rows;
  // 0: each row runs through its own repeat (ApplyPolicyRows). Otherwise the group runs once per
  // entry with the entry number as the repeat index (ApplyPolicyRowsForEach).
  uint16_t entries = 0;
};

// The row steps of every domain the policy dispatcher runs, in its order, then the tables that the
// domains' code steps run themselves.
std::span<const MappingRowTable> MappingRowTables();

}  // namespace platform
