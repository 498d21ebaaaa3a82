// The audio rows of the PCH update: the flags of PchHdaBlock and, when the board carries the
// codec, the list of verb tables the dynamic settings name. The board policy's audio step later
// replaces the list with its own.
#include "module/core/pei_services.h"
#include "module/policy/block_fields.h"
#include "module/policy/pch_policy.h"

namespace {

struct VerbTableList {
  uint32_t Addresses[PchHdaVerbTableMost];
  UINTN Count;
};

// A setting that names no table (0) is left out, so the count is that of real tables.
void KeepTable(VerbTableList& list, uint32_t token) {
  const uint32_t address = PcdGet32(token);
  if (address != 0 && list.Count < PchHdaVerbTableMost) list.Addresses[list.Count++] = address;
}

template <UINTN N>
void KeepTables(VerbTableList& list, const uint32_t (&tokens)[N]) {
  for (const uint32_t token : tokens) KeepTable(list, token);
}

VerbTableList CollectVerbTables(const ConfigBlock* preMemHda, const uint8_t* pchSetup) {
  VerbTableList list{};
  KeepTable(list, PchHdaBoardVerbTableToken);
  // A pre-memory block too short for its options offers no extra tables.
  uint32_t options = 0;
  (void)ReadBlockField(preMemHda, FieldOf(PreMemHdaBlockId, PreMemHdaOptions, 1), &options);
  if ((options & PreMemHdaExtraTablesBit) == 0) return list;
  if (pchSetup[PchSetupHdaExtraSetOffset] == 0)
    KeepTables(list, PchHdaExtraSet0Tokens);
  else
    KeepTables(list, PchHdaExtraSet1Tokens);
  return list;
}

}  // namespace

EFI_STATUS ApplyPchHdaRows(PolicyDomainRun& run) {
  ConfigBlock* const hda = run.Block(PchHdaBlockId);
  const ConfigBlock* const preMemHda = run.Block(PreMemHdaBlockId);
  if (hda == nullptr || preMemHda == nullptr) return EFI_SUCCESS;
  ApplyPolicyRows(PchHdaRows, run.Scope());

  const uint8_t* const pchSetup = run.Variable(PolicyVariable::Pch);
  if (pchSetup[PchSetupHdaCodecPresentOffset] == 0) return EFI_SUCCESS;
  constexpr BlockField CountField = FieldOf(PchHdaBlockId, PchHdaVerbTableCount, 1);
  constexpr BlockField ListField = FieldOf(PchHdaBlockId, PchHdaVerbTableList, 4);
  if (!BlockHoldsField(hda, CountField) || !BlockHoldsField(hda, ListField)) return EFI_SUCCESS;

  VerbTableList list = CollectVerbTables(preMemHda, pchSetup);
  // An empty list needs no array. Without memory for the array the count goes to 0 as well: the
  // consumer walks as many addresses as the count says, and there would be none to walk.
  void* array = nullptr;
  if (list.Count != 0) {
    array = AllocateZeroedPool(list.Count * sizeof(uint32_t));
    if (array != nullptr)
      CopyBytes(array, list.Addresses, list.Count * sizeof(uint32_t));
    else
      list.Count = 0;
  }
  // Both fields were found inside the block above.
  (void)SetBlockField(hda, CountField, static_cast<uint8_t>(list.Count));
  (void)SetBlockField(hda, ListField, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array)));
  return EFI_SUCCESS;
}
