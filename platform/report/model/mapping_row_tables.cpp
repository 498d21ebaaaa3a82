#include "platform/report/model/mapping_row_tables.h"

#include <vector>

#include "module/controllers/ec_service_block.h"
#include "module/policy/cpu_policy.h"
#include "module/policy/cpu_policy_stage2.h"
#include "module/policy/graphics_policy.h"
#include "module/policy/me_policy.h"
#include "module/policy/pch_policy.h"
#include "module/policy/pch_policy_stage2.h"
#include "module/policy/trace_hub_buffer.h"

namespace platform {
namespace {

// As core/entry/policy_dispatcher lists them. The domains that are only code (the EC service block,
// the trace-hub buffer) add no rows today; they stay listed so that rows given to them later show.
constexpr const PolicyDomain* DispatchedDomains[] = {
    &EcServiceBlockDomain, &TraceHubBufferDomain, &PchPolicyDomain,  &GraphicsPolicyDomain,
    &CpuPolicyDomain,      &MePolicyDomain,       &PchStage2Domain, &CpuStage2Domain,
};

// Tables a code step runs when what it looks at allows it: the audio rows with both audio blocks
// found, the ME override when the platform register forces it, the CPU feature group when the
// feature rows left its enable bit set. No description names them, so they are listed here.
const MappingRowTable CodeStepTables[] = {
    {PchHdaRows, 0},
    {MeOverrideRows, 0},
    {CpuFeatureGroupRows, 0},
};

std::vector<MappingRowTable> CollectTables() {
  std::vector<MappingRowTable> tables;
  for (const PolicyDomain* domain : DispatchedDomains) {
    for (UINTN s = 0; s < domain->Steps.Count; ++s) {
      const PolicyStep& step = domain->Steps[s];
      if (step.Kind == PolicyStepKind::Code) continue;
      const uint16_t entries = step.Kind == PolicyStepKind::EntryRows ? step.Entries : uint16_t{0};
      tables.push_back({{step.Rows, step.RowCount}, entries});
    }
  }
  tables.insert(tables.end(), std::begin(CodeStepTables), std::end(CodeStepTables));
  return tables;
}

}  // namespace

std::span<const MappingRowTable> MappingRowTables() {
  static const std::vector<MappingRowTable> tables = CollectTables();
  return tables;
}

}  // namespace platform
