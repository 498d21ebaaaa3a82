/*
 * Snapshots both policy tables, marks the code addresses in their blocks, and derives the changes
 * from the finished tables.
 */
#include "platform/report/capture/policy_capture.h"

#include "platform/firmware/silicon_code.h"
#include "platform/report/model/policy_changes.h"

namespace platform {
namespace {

std::vector<PolicyBlockReport> CaptureTable(const SiliconCode& silicon, PolicyStage stage, const ModuleCodeAt& codeAt) {
  std::vector<PolicyBlockReport> blocks;
  for (PolicyBlockImage& image : silicon.Snapshot(stage)) {
    PolicyBlockReport& block = blocks.emplace_back(PolicyBlockReport{std::move(image.name), image.guid, std::move(image.bytes), {}});
    // Uses the block's own bytes, since the image's were moved into it.
    block.codeReferences = NameCodeAddresses(block.bytes, codeAt);
  }
  return blocks;
}

void NameChangedCode(PolicyReport& policy) {
  for (PolicyChangeReport& change : policy.changes) {
    // Only a change four bytes wide can stand for a whole function address.
    if (change.width != sizeof(uint32_t)) continue;
    if (const PolicyBlockReport* block = policy.FindBlock(change.table, change.block))
      if (const CodeReference* code = CodeReferenceAt(block->codeReferences, change.offset)) change.code = *code;
  }
}

}  // namespace

PolicyReport CapturePolicy(const SiliconCode& silicon, const ModuleCodeAt& codeAt) {
  PolicyReport policy;
  policy.pre = CaptureTable(silicon, PolicyStage::PreMem, codeAt);
  policy.post = CaptureTable(silicon, PolicyStage::PostMem, codeAt);
  policy.changes = PolicyChanges(policy);
  // Must run last: it matches each change's offset against the code references CaptureTable stored
  // in the blocks.
  NameChangedCode(policy);
  return policy;
}

}  // namespace platform
