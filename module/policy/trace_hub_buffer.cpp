#include "module/policy/trace_hub_buffer.h"

#include "module/policy/trace_hub_memory_size.h"
#include "module/core/pei_services.h"
#include "module/pi/boot_mode.h"
#include "module/pi/guids.h"
#include "module/policy/block_fields.h"
#include "module/policy/byte_fields.h"
#include "module/policy/policy_variables.h"

namespace {

constexpr UINTN PageSize = 0x1000;
constexpr UINTN TraceHubDataSize = 4;

uint32_t RememberedBuffer() {
  uint8_t data[TraceHubDataSize] = {};
  UINTN size = sizeof(data);
  // A variable longer than four bytes also ends here, as EFI_BUFFER_TOO_SMALL, and counts as no
  // buffer.
  if (GetVariable(u"TraceHubData", &TraceHubDataGuid, &size, data) != EFI_SUCCESS) return 0;
  return ReadU32(data);
}

uint32_t ReserveBuffer() {
  uint8_t siSetup[SiSetupSize];
  uint8_t saSetup[SaSetupSize];
  uint8_t pchSetup[PchSetupSize];
  // Zero-filled before each read: a missing variable sizes no buffer.
  (void)ReadPolicyVariable(PolicyVariable::Si, siSetup);
  (void)ReadPolicyVariable(PolicyVariable::Sa, saSetup);
  (void)ReadPolicyVariable(PolicyVariable::Pch, pchSetup);
  const uint8_t* hub0 = saSetup + SaSetupTraceHubModeOffset;
  const uint8_t* hub1 = pchSetup + PchSetupTraceHubModeOffset;
  const uint32_t size =
      TraceHubMemorySize(siSetup[SiSetupDebugEnableOffset], hub0[0], hub0[1], hub0[2], hub1[0], hub1[1], hub1[2]);
  if (size == 0) return 0;
  // Aligned to its own size, so that one variable MTRR covers the whole buffer.
  const UINTN pages = (size + PageSize - 1) / PageSize;
  // A size of 1 MiB asks for 0x100 pages aligned to 0x100000; a null result becomes address 0.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(AllocateAlignedReservedPages(pages, size)));
}

}  // namespace

EFI_STATUS RecordTraceHubBuffer(PolicyDomainRun& run) {
  EFI_BOOT_MODE mode = BOOT_WITH_FULL_CONFIGURATION;
  (void)GetBootMode(&mode);
  void* variables = nullptr;
  const bool haveVariables = !EFI_ERROR(LocatePpi(&ReadOnlyVariable2PpiGuid, &variables)) && variables != nullptr;

  uint32_t address = 0;
  if (haveVariables) address = mode == BOOT_ON_S3_RESUME ? RememberedBuffer() : ReserveBuffer();

  // A missing block or one too short for the field is left alone.
  (void)SetBlockField(run.Block(SiOptionBlockId), FieldOf(SiOptionBlockId, SiOptionTraceBufferOffset, 4), address);
  return EFI_SUCCESS;
}

EFI_STATUS UpdateTraceHubBuffer() { return RunPolicyDomain<TraceHubBufferDomain>(); }
