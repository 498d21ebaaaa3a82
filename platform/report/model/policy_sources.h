// Which Setup bytes write a policy field, as the module's mapping rows say. Every row of every
// table the policy update runs (mapping_row_tables) is taken at each repeat index it can run at: a
// row repeated by Times or UpTo at each index up to its largest count, a group run once per entry
// at each entry, the target and every source moved on by their strides. At that index the row
// touches the bytes its target spans (a bit range counts for the bytes its bits lie in) and reads
// the variable bytes of its value, of its condition and of a count taken from a variable. A row
// that stores a constant under a condition on Setup is a source of its field as much as a copy is:
// the condition byte decides the field.
//
// What rows do not say stays out: values a code step reads from Setup itself (board tables, the
// throttle decision, the trace-hub sizes), context values that a code step computed from Setup
// before the rows compare with them, and the board policy step, which writes its fields after
// every row. Such a field has no sources, or only those of the rows that it overwrote.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "module/pi/efi_types.h"
#include "module/pi/policy_table.h"
#include "platform/report/model/policy_report.h"

namespace platform {

// The variable bytes of every row that touches any of the width bytes at offset of the block (by
// its GUID, or by its catalogue name), sorted by variable (Setup, PchSetup, SaSetup, CpuSetup,
// MeSetup, SiSetup), offset and width, each once. Empty for a block outside the catalogue, and for
// a block in the other table than the one the module looks it up in: the rows never reach it there.
std::vector<PolicySourceReport> PolicyFieldSources(PolicyStage table, const EFI_GUID& block, uint32_t offset,
                                                   uint8_t width);
std::vector<PolicySourceReport> PolicyFieldSources(PolicyStage table, std::string_view block, uint32_t offset,
                                                   uint8_t width);

// The offsets of the bytes among the width at offset of the block that some row writes, in order:
// where a later step's write of the field undoes what the rows put there. Empty where
// PolicyFieldSources is.
std::vector<uint32_t> RowWrittenBytes(PolicyStage table, const EFI_GUID& block, uint32_t offset, uint8_t width);

// Every byte range of the variable (its stored name, "PchSetup", or its short name, "Pch") that
// any row reads, for a value, a condition or a count, sorted by offset and width, each once. Empty
// for a variable that no row reads. A sweep of a variable's bytes must at least reach these.
std::vector<PolicySourceReport> MappingRowSources(std::string_view variable);

}  // namespace platform
