#include "module/controllers/ec_service_block.h"

#include "module/controllers/ec_service.h"
#include "module/controllers/table_digest.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/hashed_table_hob.h"
#include "module/policy/block_fields.h"
#include "module/policy/byte_fields.h"
#include "module/policy/pch_policy_rows.h"

namespace {

// The fields this step writes, each checked against the block's catalogue size when the module is
// built; the writes are held to the block's recorded size again when made.
constexpr BlockField HashedWordField = FieldOf(EcServiceBlockId, EcBlockHashedWord, 4);
constexpr BlockField DigestField = FieldOf(EcServiceBlockId, EcBlockDigest, EcBlockDigestSize);
constexpr BlockField HashedValueField = FieldOf(EcServiceBlockId, EcBlockHashedValue, 8);
constexpr BlockField ServiceField = FieldOf(EcServiceBlockId, EcBlockService, 4);
constexpr BlockField ReservedField = FieldOf(EcServiceBlockId, EcBlockReserved, 4);
constexpr BlockField MarkerAField = FieldOf(EcServiceBlockId, EcBlockMarkerA, 1);
constexpr BlockField MarkerBField = FieldOf(EcServiceBlockId, EcBlockMarkerB, 1);
constexpr BlockField FeatureFlagsField = FieldOf(PreMemFeatureBlockId, PreMemFeatureFlags, 4);

// The HOB's data bytes: its recorded length less the GUID-extension header. Nothing past them
// belongs to the HOB, whatever its table claims.
UINTN HobDataSize(const EFI_HOB_GUID_TYPE* hob) {
  const UINTN length = hob->Header.HobLength;
  return length > sizeof(EFI_HOB_GUID_TYPE) ? length - sizeof(EFI_HOB_GUID_TYPE) : 0;
}

bool FeatureEnabled(const ConfigBlock* feature) {
  uint32_t flags = 0;
  return !EFI_ERROR(ReadBlockField(feature, FeatureFlagsField, &flags)) && (flags & PreMemFeatureFlagBit) != 0;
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

  // A field the block is too short for is refused and stays as the silicon code set it; the other
  // fields are still written, so these statuses are not looked at.
  (void)SetBlockField(block, MarkerAField, EcBlockMarkerAValue);
  (void)SetBlockField(block, MarkerBField, EcBlockMarkerBValue);
  (void)SetBlockField(block, ServiceField, static_cast<uint32_t>(reinterpret_cast<UINTN>(&EcCommandService)));
  (void)SetBlockField(block, ReservedField, 0);
  // A HOB too short for a value leaves its field as the silicon code set it rather than fill it
  // from whatever follows the HOB.
  if (HashedTableWordOffset + 4 <= dataSize) (void)WriteBlockBytes(block, HashedWordField, data + HashedTableWordOffset);
  if (HashedTableValueOffset + 8 <= dataSize)
    (void)WriteBlockBytes(block, HashedValueField, data + HashedTableValueOffset);

  // The length word itself may lie past a HOB of fewer than four data bytes.
  if (dataSize < 4) return EFI_BAD_BUFFER_SIZE;
  const UINTN tableSize = ReadU32(data + HashedTableLengthOffset);
  if (tableSize > dataSize) return EFI_BAD_BUFFER_SIZE;

  void* const context = AllocatePool(Sha256ContextSize);
  if (context == nullptr) return EFI_OUT_OF_RESOURCES;
  // The digest reaches the block only once libcrypto has produced all of it: the silicon code
  // cannot tell a half-made digest from a real one.
  uint8_t digest[Sha256DigestSize];
  static_assert(sizeof(digest) == EcBlockDigestSize);
  if (!Sha256Digest(context, data, tableSize, digest)) return EFI_DEVICE_ERROR;
  (void)WriteBlockBytes(block, DigestField, digest);
  return EFI_SUCCESS;
}

EFI_STATUS FillEcServiceBlock() { return RunPolicyDomain<EcServiceBlockDomain>(); }
