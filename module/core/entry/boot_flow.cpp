#include "module/core/entry/boot_flow.h"
#include "module/policy/policy_variables.h"

#include "module/board/board_early_init.h"
#include "module/content/lzma_extraction.h"
#include "module/controllers/crash_log.h"
#include "module/core/entry/notify_table.h"
#include "module/core/pei_services.h"
#include "module/debug/post_code.h"
#include "module/pi/pei_core_records.h"

namespace {

constexpr uint32_t PostCodeBootFlowStart = 0x9600;
constexpr uint32_t PostCodeBootFlowEnd = 0x967F;

// Other modules find the firmware volume that holds this module through the PEI core's record of
// the volume it was dispatched from; only the core's private data knows which record that is.
void PublishModuleVolumeRecord(PeiServicesPtr servicesLocation) {
  const uintptr_t location = reinterpret_cast<uintptr_t>(servicesLocation);
  const uint32_t records = *reinterpret_cast<const uint32_t*>(location + PeiCoreVolumeRecordsOffset);
  const uint32_t index = *reinterpret_cast<const uint32_t*>(location + PeiCoreCurrentVolumeOffset);
  const uint32_t record = records + index * PeiCoreVolumeRecordSize;

  auto* data = static_cast<uint32_t*>(AddGuidHob(&ModuleVolumeRecordGuid, sizeof(uint32_t)));
  if (data != nullptr) *data = record;
}

}  // namespace

EFI_STATUS BootFlow(PeiServicesPtr servicesLocation) {
  PostCode(PostCodeBootFlowStart);

  // Zero-filled so that a Setup shorter than the bytes tested below reads as 0, not as stack.
  uint8_t setup[SetupSize] = {};
  UINTN size = sizeof(setup);
  const EFI_STATUS setupStatus = GetVariable(u"Setup", &SetupGuid, &size, setup);
  if (EFI_ERROR(setupStatus) || setup[SetupCrashLogCaptureOffset] == 1) {
    CaptureCrashLog();
  }

  // Its status is not looked at: the pads it could not set up or lock are not a reason to stop
  // the boot.
  (void)BoardEarlyInit();

  PublishModuleVolumeRecord(servicesLocation);

  (void)NotifyPpi(&NotifyTable[NotifyPolicyTrigger]);
  (void)NotifyPpi(&NotifyTable[NotifyHookHost]);
  const EFI_STATUS endOfPeiStatus = NotifyPpi(&NotifyTable[NotifyEndOfPei]);

  PostCode(PostCodeBootFlowEnd);
  return endOfPeiStatus;
}

EFI_STATUS EFIAPI ModuleEntry(EFI_PEI_FILE_HANDLE, PeiServicesPtr servicesLocation) {
  // Not looked at: without the handlers only the LZMA sections stay closed, and the boot does not
  // depend on them.
  (void)RegisterLzmaExtraction();
  return BootFlow(servicesLocation);
}
