#include "platform/report/model/policy_changes.h"

#include <cstring>

#include "platform/firmware/policy_defaults.h"
#include "platform/report/model/board_step_writes.h"
#include "platform/report/model/policy_fields.h"
#include "platform/report/model/policy_sources.h"

namespace platform {
namespace {

const ConfigBlockInfo* CatalogueEntry(const EFI_GUID& guid) {
  for (const ConfigBlockInfo& entry : ConfigBlockCatalogue)
    if (std::memcmp(entry.Guid, &guid, sizeof(EFI_GUID)) == 0) return &entry;
  return nullptr;
}

void AddBlockChanges(PolicyStage stage, const PolicyBlockReport& block, std::vector<PolicyChangeReport>& changes) {
  const ConfigBlockInfo* const info = CatalogueEntry(block.guid);
  if (info == nullptr) return;
  const PolicyBlockImage defaults = DefaultBlockImage(*info);
  for (const PolicyField& field : ChangedFields(defaults.bytes, block.bytes, BlockFieldLayout(block.guid))) {
    PolicyChangeReport change{stage, block.name, field.offset, field.width, FieldValue(defaults.bytes, field.offset, field.width),
                              FieldValue(block.bytes, field.offset, field.width),
                              PolicyFieldSources(stage, block.guid, field.offset, field.width)};
    if (!change.sources.empty()) change.boardStep = BoardStepOverwriteOf(stage, block.guid, field.offset, field.width);
    changes.push_back(std::move(change));
  }
}

}  // namespace

std::vector<PolicyChangeReport> PolicyChanges(const PolicyReport& policy) {
  std::vector<PolicyChangeReport> changes;
  for (const PolicyStage stage : {PolicyStage::PreMem, PolicyStage::PostMem})
    for (const PolicyBlockReport& block : policy.Table(stage)) AddBlockChanges(stage, block, changes);
  return changes;
}

}  // namespace platform
