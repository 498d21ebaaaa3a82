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
#include "module/policy/policy_tables.h"
#include "module/policy/trace_hub_buffer.h"

namespace {

enum class PolicyUpdateLevels : uint8_t {
  Every,     // whatever the level, 0 included
  Standard,  // every level but 0
  Stage2,    // level 2 only
};

// Each step is the named update of its area, the same entry its own tests call, so that what a
// boot runs is what those tests hold; each keeps its variable buffers on its own stack, sized for
// its own domain, and they run one after another, so the deepest of them is the stack's cost.
struct PolicyUpdateStep {
  PolicyUpdateLevels RunsAt;
  EFI_STATUS (*Update)();
};

// The order is the data's: later domains overwrite fields that earlier ones wrote, and the second
// stages see the blocks after the standard updates.
constexpr PolicyUpdateStep PolicyUpdateOrder[] = {
    {PolicyUpdateLevels::Every, &FillEcServiceBlock},
    {PolicyUpdateLevels::Standard, &UpdateTraceHubBuffer},
    {PolicyUpdateLevels::Standard, &UpdatePchPolicy},
    {PolicyUpdateLevels::Standard, &UpdateGraphicsPolicy},
    {PolicyUpdateLevels::Standard, &UpdateCpuPolicy},
    {PolicyUpdateLevels::Standard, &UpdateMePolicy},
    {PolicyUpdateLevels::Stage2, &UpdatePchPolicyStage2},
    {PolicyUpdateLevels::Stage2, &UpdateCpuPolicyStage2},
};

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

  for (const PolicyUpdateStep& step : PolicyUpdateOrder) {
    // Statuses of the domains are not looked at: a failing domain never stops the ones after it.
    if (RunsAt(step.RunsAt, level)) (void)step.Update();
  }
  // The board step comes last, so that the board's own settings win over Setup; it works on the
  // same post-memory table that the gate found. It always succeeds.
  if (RunsAt(PolicyUpdateLevels::Standard, level)) (void)BoardPolicyUpdate(postMem);

  // The MP-services callback announces that the processors are ready; its registration status
  // changes nothing here.
  (void)NotifyPpi(&NotifyTable[NotifyMpServices]);
}
