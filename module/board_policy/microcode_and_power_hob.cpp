#include "module/board_policy/microcode_and_power_hob.h"

#include "module/board_policy/cpu_power_info_hob.h"
#include "module/board_policy/microcode_patch.h"
#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/hob.h"
#include "module/pi/microcode_provider_ppi.h"
#include "module/pi/microcode_update.h"
#include "module/policy/block_fields.h"
#include "module/policy/byte_fields.h"
#include "module/policy/config_block.h"

namespace {

// The provider's update, when it offers one whose signature field is a real signature: 0 and all
// ones are what an empty or erased slot holds.
uint32_t ProvidedPatch(PeiServicesPtr services) {
  void* ppi = nullptr;
  if (EFI_ERROR(LocatePpi(&MicrocodeProviderPpiGuid, &ppi)) || ppi == nullptr) return 0;
  const auto* const provider = static_cast<const MicrocodeProviderPpi*>(ppi);
  if (provider->GetPatch == nullptr) return 0;
  uint32_t patch = 0;
  uint32_t unused = 0;
  if (EFI_ERROR(provider->GetPatch(services, MicrocodeProviderRegionBase, MicrocodeProviderRegionSize, &patch, &unused)))
    return 0;
  if (patch == 0) return 0;
  const uint32_t signature = MemRead32(patch + MicrocodeSignatureOffset);
  return signature != 0 && signature != 0xFFFFFFFF ? patch : 0;
}

void RecordPatch(PolicyTable* postMemPolicy, uint32_t patch) {
  const uint32_t size = MicrocodeUpdateSize(patch);
  // Stays null when the table or the block is missing, and the writes below are skipped then.
  ConfigBlock* block = nullptr;
  if (postMemPolicy != nullptr) (void)FindConfigBlock(postMemPolicy, &CpuOptionBlockGuid, &block);
  const EFI_PEI_PCD_PPI* const pcd = GetPiPcdPpi();

  // The address field is 64 bits wide with the upper half 0; a block too short for all of it gets
  // none of it.
  uint8_t address[8] = {};
  WriteU32(address, patch);
  (void)WriteBlockBytes(block, FieldOf(CpuOptionBlockId, CpuOptionMicrocodeAddress, 8), address);
  if (pcd != nullptr) (void)pcd->Set64(&MicrocodePcdTokenSpaceGuid, MicrocodeAddressToken, patch);
  (void)SetBlockField(block, FieldOf(CpuOptionBlockId, CpuOptionMicrocodeSize, 4), size);
  if (pcd != nullptr) (void)pcd->Set64(&MicrocodePcdTokenSpaceGuid, MicrocodeSizeToken, size);
}

// The byte is meant for a setting of the pre-memory silicon policy that this step never locates;
// with no place to put it, it is read (when the HOB has a data byte at all) and goes nowhere.
void ReadPolicyByte() {
  const EFI_HOB_GUID_TYPE* const hob = FindGuidHob(&PolicyByteHobGuid);
  if (hob == nullptr || hob->Header.HobLength <= GuidHobDataOffset) return;
  const volatile uint8_t byte = reinterpret_cast<const uint8_t*>(hob)[GuidHobDataOffset];
  (void)byte;
}

}  // namespace

void UpdateMicrocodeAndPowerHob(PeiServicesPtr services, PolicyTable* postMemPolicy) {
  PublishCpuPowerInfoHob();
  uint32_t patch = FindMicrocodePatch();
  if (const uint32_t provided = ProvidedPatch(services); provided != 0) patch = provided;
  if (patch != 0) RecordPatch(postMemPolicy, patch);
  ReadPolicyByte();
}
