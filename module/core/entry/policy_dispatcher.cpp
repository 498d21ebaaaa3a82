#include "module/core/entry/policy_dispatcher.h"

#include "module/board_policy/board_policy_update.h"
#include "module/controllers/ec_service_block.h"
#include "module/core/entry/notify_table.h"
#include "module/core/pei_services.h"
#include "module/pi/policy_ppis.h"
#include "module/policy/cpu_policy.h"
#include "module/policy/cpu_policy_stage2.h"
#include "module/policy/graphics_policy.h"
#include "module/policy/me_policy.h"
#include "module/policy/pch_policy.h"
#include "module/policy/pch_policy_stage2.h"
#include "module/policy/policy_domain.h"
#include "module/policy/policy_tables.h"
#include "module/policy/trace_hub_buffer.h"

namespace {

enum class PolicyUpdateLevels : uint8_t {
  Every,     // whatever the level, 0 included
  Standard,  // every level but 0
  Stage2,    // level 2 only
};

struct PolicyUpdateStep {
  PolicyUpdateLevels RunsAt;
  const PolicyDomain* Domain;
};

// The order is the data's: later domains overwrite fields that earlier ones wrote, and the second
// stages see the blocks after the standard updates.
constexpr PolicyUpdateStep PolicyUpdateOrder[] = {
    {PolicyUpdateLevels::Every, &EcServiceBlockDomain},
    {PolicyUpdateLevels::Standard, &TraceHubBufferDomain},
    {PolicyUpdateLevels::Standard, &PchPolicyDomain},
    {PolicyUpdateLevels::Standard, &GraphicsPolicyDomain},
    {PolicyUpdateLevels::Standard, &CpuPolicyDomain},
    {PolicyUpdateLevels::Standard, &MePolicyDomain},
    {PolicyUpdateLevels::Stage2, &PchStage2Domain},
    {PolicyUpdateLevels::Stage2, &CpuStage2Domain},
};

constexpr UINTN LargestStorage() {
  UINTN largest = 1;
  for (const PolicyUpdateStep& step : PolicyUpdateOrder) {
    const UINTN size = PolicyDomainStorageSize(*step.Domain);
    if (size > largest) largest = size;
  }
  return largest;
}

bool RunsAt(PolicyUpdateLevels levels, uint8_t level) {
  switch (levels) {
    case PolicyUpdateLevels::Every:
      return true;
    case PolicyUpdateLevels::Standard:
      return level != PolicyUpdateLevelNone;
    case PolicyUpdateLevels::Stage2:
      return level == PolicyUpdateLevelWithStage2;
  }
  return false;
}

// The silicon code may install the trigger before it is ready to have its tables changed; its gate
// says when, and the post-memory table is not even looked for until it agrees. Null means that
// nothing may be touched.
PolicyTable* ReadyPostMemTable() {
  void* interface = nullptr;
  if (EFI_ERROR(LocatePpi(&PolicyTriggerPpiGuid, &interface)) || interface == nullptr) return nullptr;
  if (static_cast<const PolicyTriggerInterface*>(interface)->UpdateAllowed() != EFI_SUCCESS) return nullptr;
  return LocatePolicyTable(PolicyStage::PostMem);
}

}  // namespace

void UpdateSiliconPolicy(uint8_t level) {
  PolicyTable* const postMem = ReadyPostMemTable();
  if (postMem == nullptr) return;

  // One set of variable buffers for every domain in turn, as large as the largest domain needs.
  uint8_t storage[LargestStorage()];
  for (const PolicyUpdateStep& step : PolicyUpdateOrder) {
    // Statuses of the domains are not looked at: a failing domain never stops the ones after it.
    if (RunsAt(step.RunsAt, level)) (void)RunPolicyDomain(*step.Domain, storage, sizeof(storage));
  }
  // The board step comes last, so that the board's own settings win over Setup; it works on the
  // same post-memory table that the gate found. It always succeeds.
  if (RunsAt(PolicyUpdateLevels::Standard, level)) (void)BoardPolicyUpdate(postMem);

  // The MP-services callback announces that the processors are ready; its registration status
  // changes nothing here.
  (void)NotifyPpi(&NotifyTable[NotifyMpServices]);
}
