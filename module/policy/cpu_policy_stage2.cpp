#include "module/policy/cpu_policy_stage2.h"

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/policy/byte_fields.h"
#include "module/policy/cpu_policy_rows.h"
#include "module/policy/cpu_stage2_rows.h"
#include "module/policy/policy_tables.h"

namespace {

constexpr UINTN PerThreadRegionShiftOffset = 0xEF;
constexpr UINTN Stage2PcdSourceOffset = 0xED;
constexpr uint8_t PerThreadRegionShiftLimit = 16;
constexpr UINTN PageSize = 4096;
constexpr UINTN RegionAddressOffset = 0x20;
constexpr UINTN RegionSizeOffset = 0x28;

// Every logical processor gets 2^e pages of its own, and the whole region is aligned to one
// processor's share so that each share starts on its own natural boundary. The region is reserved
// only for a block that can record it: memory nobody is told about would be lost to the OS.
void ReservePerThreadRegion(ConfigBlock* block, uint8_t shift) {
  if (block == nullptr || shift >= PerThreadRegionShiftLimit) return;
  const uint32_t threads = static_cast<uint16_t>(ReadMsr(CpuCoreThreadCountMsr));
  const UINTN pagesPerThread = UINTN{1} << shift;
  const UINTN totalPages = pagesPerThread * threads;
  void* const region = AllocateAlignedReservedPages(totalPages, PageSize * pagesPerThread);

  auto* const base = reinterpret_cast<uint8_t*>(block);
  WriteU32(base + RegionAddressOffset, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(region)));
  if (region != nullptr) WriteU32(base + RegionSizeOffset, static_cast<uint32_t>(totalPages * PageSize));
}

}  // namespace

EFI_STATUS UpdateCpuPolicyStage2() {
  PolicyTable* const post = LocatePolicyTable(PolicyStage::PostMem);
  ConfigBlock* const perThread = FindBlockOrNull(post, &CpuPerThreadMemoryBlockGuid);
  ConfigBlock* const feature = FindBlockOrNull(post, &CpuFeatureBlockGuid);
  ConfigBlock* blocks[ConfigBlockIdCount] = {};
  blocks[CpuPerThreadMemoryBlockId] = perThread;
  blocks[CpuFeatureBlockId] = feature;

  uint8_t cpuSetup[CpuSetupSize];
  (void)ReadPolicyVariable(PolicyVariable::Cpu, cpuSetup);  // not tested: unread bytes map as zeros

  PolicyRowScope scope{blocks, {}};
  scope.Inputs.Variables[static_cast<UINTN>(PolicyVariable::Cpu)] = cpuSetup;

  ApplyPolicyRows(CpuPerThreadRows, scope);
  ReservePerThreadRegion(perThread, cpuSetup[PerThreadRegionShiftOffset]);
  ApplyPolicyRows(CpuPerThreadFlagRows, scope);
  PcdSet8(CpuStage2PcdToken, cpuSetup[Stage2PcdSourceOffset]);
  ApplyPolicyRows(CpuFeatureRows, scope);

  if (feature != nullptr &&
      (ReadU32(reinterpret_cast<uint8_t*>(feature) + CpuFeatureFlagsOffset) & CpuFeatureGroupEnable) != 0) {
    ApplyPolicyRows(CpuFeatureGroupRows, scope);
  }
  return EFI_SUCCESS;
}
