#include "module/policy/me_policy.h"

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/policy/byte_fields.h"
#include "module/policy/me_policy_rows.h"
#include "module/policy/policy_tables.h"

namespace {

constexpr UINTN MeOptionOffset = 0x1C;
constexpr uint32_t MeOptionFieldMask = 0x3u << 4;
constexpr uint32_t MeOptionForced = 0x2u << 4;

}  // namespace

EFI_STATUS UpdateMePolicy() {
  void* interface = nullptr;
  EFI_STATUS status = LocatePpi(&PostMemPolicyPpiGuid, &interface);
  if (EFI_ERROR(status)) return status;
  ConfigBlock* block = nullptr;
  status = FindConfigBlock(static_cast<PolicyTable*>(interface), &MeOptionBlockGuid, &block);
  if (EFI_ERROR(status)) return status;

  void* variables = nullptr;
  status = LocatePpi(&ReadOnlyVariable2PpiGuid, &variables);
  if (EFI_ERROR(status)) return status;

  uint8_t meSetup[MeSetupSize];
  const EFI_STATUS readStatus = ReadPolicyVariable(PolicyVariable::Me, meSetup);
  if (readStatus == EFI_SUCCESS) {
    ConfigBlock* blocks[ConfigBlockIdCount] = {};
    blocks[MeOptionBlockId] = block;
    PolicyRowScope scope{blocks, {}};
    scope.Inputs.Variables[static_cast<UINTN>(PolicyVariable::Me)] = meSetup;
    ApplyPolicyRows(MeSetupRows, scope);
  }

  // The strap wins even when "MeSetup" could not be read: the board wires this ME mode.
  if ((MemRead8(MeOverrideRegister) & MeOverrideBit) != 0) {
    uint8_t* const field = reinterpret_cast<uint8_t*>(block) + MeOptionOffset;
    WriteU32(field, (ReadU32(field) & ~MeOptionFieldMask) | MeOptionForced);
  }
  return readStatus;
}
