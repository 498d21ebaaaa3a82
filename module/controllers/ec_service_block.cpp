#include "module/controllers/ec_service_block.h"

#include "module/controllers/ec_service.h"
#include "module/controllers/table_digest.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/hashed_table_hob.h"
#include "module/policy/byte_fields.h"
#include "module/policy/config_block.h"
#include "module/policy/pch_policy_rows.h"

namespace {

// The block's recorded size is the silicon code's only promise of how far it goes.
void WriteField(ConfigBlock* block, UINTN offset, const void* bytes, UINTN width) {
  if (BlockHolds(block, offset, width)) (void)CopyBytes(reinterpret_cast<uint8_t*>(block) + offset, bytes, width);
}

void WriteByteField(ConfigBlock* block, UINTN offset, uint8_t value) { WriteField(block, offset, &value, 1); }

void WriteDwordField(ConfigBlock* block, UINTN offset, uint32_t value) {
  uint8_t bytes[4];
  WriteU32(bytes, value);
  WriteField(block, offset, bytes, sizeof(bytes));
}

// The HOB's data bytes: its recorded length less the GUID-extension header. Nothing past them
// belongs to the HOB, whatever its table claims.
UINTN HobDataSize(const EFI_HOB_GUID_TYPE* hob) {
  const UINTN length = hob->Header.HobLength;
  return length > sizeof(EFI_HOB_GUID_TYPE) ? length - sizeof(EFI_HOB_GUID_TYPE) : 0;
}

bool FeatureEnabled(const ConfigBlock* feature) {
  if (!BlockHolds(feature, PreMemFeatureFlags, 4)) return false;
  return (ReadU32(reinterpret_cast<const uint8_t*>(feature) + PreMemFeatureFlags) & PreMemFeatureFlagBit) != 0;
}

}  // namespace

EFI_STATUS FillEcServiceFields(PolicyDomainRun& run) {
  const ConfigBlock* const feature = run.Block(PreMemFeatureBlockId);
  ConfigBlock* const block = run.Block(EcServiceBlockId);
  if (feature == nullptr || block == nullptr) return EFI_SUCCESS;
  if (!FeatureEnabled(feature)) return EFI_SUCCESS;

  const EFI_HOB_GUID_TYPE* const hob = FindGuidHob(&HashedTableHobGuid);
  if (hob == nullptr) return EFI_NOT_FOUND;
  const uint8_t* const data = reinterpret_cast<const uint8_t*>(hob + 1);
  const UINTN dataSize = HobDataSize(hob);

  WriteByteField(block, EcBlockMarkerA, EcBlockMarkerAValue);
  WriteByteField(block, EcBlockMarkerB, EcBlockMarkerBValue);
  WriteDwordField(block, EcBlockService, static_cast<uint32_t>(reinterpret_cast<UINTN>(&EcCommandService)));
  WriteDwordField(block, EcBlockReserved, 0);
  // A HOB too short for a value leaves its field as the silicon code set it rather than fill it
  // from whatever follows the HOB.
  if (HashedTableWordOffset + 4 <= dataSize) WriteField(block, EcBlockHashedWord, data + HashedTableWordOffset, 4);
  if (HashedTableValueOffset + 8 <= dataSize) WriteField(block, EcBlockHashedValue, data + HashedTableValueOffset, 8);

  // The length word itself may lie past a HOB of fewer than four data bytes.
  if (dataSize < 4) return EFI_BAD_BUFFER_SIZE;
  const UINTN tableSize = ReadU32(data + HashedTableLengthOffset);
  if (tableSize > dataSize) return EFI_BAD_BUFFER_SIZE;

  void* const context = AllocatePool(Sha256ContextSize);
  if (context == nullptr) return EFI_OUT_OF_RESOURCES;
  // The digest reaches the block only once libcrypto has produced all of it: the silicon code
  // cannot tell a half-made digest from a real one.
  uint8_t digest[Sha256DigestSize];
  if (!Sha256Digest(context, data, tableSize, digest)) return EFI_DEVICE_ERROR;
  WriteField(block, EcBlockDigest, digest, sizeof(digest));
  return EFI_SUCCESS;
}

EFI_STATUS FillEcServiceBlock() { return RunPolicyDomain<EcServiceBlockDomain>(); }
