#include "module/core/entry/policy_dispatcher.h"

#include "module/core/entry/notify_table.h"
#include "module/core/pei_services.h"
#include "module/pi/policy_ppis.h"
#include "module/policy/cpu_policy.h"
#include "module/policy/cpu_policy_stage2.h"
#include "module/policy/me_policy.h"
#include "module/policy/policy_tables.h"
#include "module/policy/trace_hub_buffer.h"

namespace {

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
  [[maybe_unused]] PolicyTable* const post = ReadyPostMemTable();
  if (post == nullptr) return;

  // Step: FillEcServiceBlock (EC service address and table digest) joins here, at every level.

  if (level != PolicyUpdateLevelNone) {
    // Statuses of the domain updates are not looked at: a failing domain never stops the ones after it.
    (void)UpdateTraceHubBuffer();
    // Step: UpdatePchPolicy joins here.
    // Step: UpdateGraphicsPolicy joins here.
    (void)UpdateCpuPolicy();
    (void)UpdateMePolicy();
    if (level == PolicyUpdateLevelWithStage2) {
      // Step: UpdatePchPolicyStage2 joins here, before the CPU second stage.
      (void)UpdateCpuPolicyStage2();
    }
    // Step: BoardPolicyUpdate(post) joins here, last, so that the board's own settings win over Setup.
  }

  // The MP-services callback announces that the processors are ready; its registration status
  // changes nothing here.
  (void)NotifyPpi(&NotifyTable[NotifyMpServices]);
}
