#include "platform/report/capture/policy_capture.h"

#include "platform/firmware/silicon_code.h"
#include "platform/report/model/policy_changes.h"

namespace platform {
namespace {

std::vector<PolicyBlockReport> CaptureTable(const SiliconCode& silicon, PolicyStage stage) {
  std::vector<PolicyBlockReport> blocks;
  for (PolicyBlockImage& image : silicon.Snapshot(stage))
    blocks.push_back({std::move(image.name), image.guid, std::move(image.bytes)});
  return blocks;
}

}  // namespace

PolicyReport CapturePolicy(const SiliconCode& silicon) {
  PolicyReport policy;
  policy.pre = CaptureTable(silicon, PolicyStage::PreMem);
  policy.post = CaptureTable(silicon, PolicyStage::PostMem);
  policy.changes = PolicyChanges(policy);
  return policy;
}

}  // namespace platform
