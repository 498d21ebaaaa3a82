#include "module/policy/cpu_policy_stage2.h"

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/policy/block_fields.h"
#include "module/policy/byte_fields.h"
#include "module/policy/cpu_policy_rows.h"

namespace {

constexpr uint8_t PerThreadRegionShiftLimit = 16;
constexpr UINTN PageSize = 4096;

}  // namespace

// Every logical processor gets 2^e pages of its own, and the whole region is aligned to one
// processor's share so that each share starts on its own natural boundary. The region is reserved
// only for a block that can record it: memory nobody is told about would be lost to the OS.
EFI_STATUS ReservePerThreadRegion(PolicyDomainRun& run) {
  ConfigBlock* const block = run.Block(CpuPerThreadMemoryBlockId);
  constexpr BlockField AddressField = FieldOf(CpuPerThreadMemoryBlockId, CpuPerThreadRegionAddress, 4);
  constexpr BlockField SizeField = FieldOf(CpuPerThreadMemoryBlockId, CpuPerThreadRegionSize, 4);
  const uint8_t shift = run.Variable(PolicyVariable::Cpu)[CpuSetupPerThreadRegionShiftOffset];
  if (!BlockHoldsField(block, AddressField) || !BlockHoldsField(block, SizeField)) return EFI_SUCCESS;
  if (shift >= PerThreadRegionShiftLimit) return EFI_SUCCESS;
  const uint32_t threads = static_cast<uint16_t>(ReadMsr(CpuCoreThreadCountMsr));
  const UINTN pagesPerThread = UINTN{1} << shift;
  const UINTN totalPages = pagesPerThread * threads;
  void* const region = AllocateAlignedReservedPages(totalPages, PageSize * pagesPerThread);

  (void)SetBlockField(block, AddressField, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(region)));  // held above
  if (region != nullptr) (void)SetBlockField(block, SizeField, static_cast<uint32_t>(totalPages * PageSize));
  return EFI_SUCCESS;
}

EFI_STATUS SetCpuStage2DynamicSetting(PolicyDomainRun& run) {
  PcdSet8(CpuStage2PcdToken, run.Variable(PolicyVariable::Cpu)[CpuSetupDynamicSetting218Offset]);
  return EFI_SUCCESS;
}

// The group follows flag 10 as the feature rows left it, so it reads the block, not Setup.
EFI_STATUS ApplyCpuFeatureGroup(PolicyDomainRun& run) {
  uint32_t flags = 0;
  const EFI_STATUS read = ReadBlockField(run.Block(CpuFeatureBlockId), FieldOf(CpuFeatureBlockId, CpuFeatureFlags, 4), &flags);
  if (!EFI_ERROR(read) && (flags & CpuFeatureGroupEnableBit) != 0) ApplyPolicyRows(CpuFeatureGroupRows, run.Scope());
  return EFI_SUCCESS;
}

EFI_STATUS UpdateCpuPolicyStage2() { return RunPolicyDomain<CpuStage2Domain>(); }
