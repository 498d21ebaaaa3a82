#include "module/board_policy/hda_verb_table.h"

#include "module/board/gpio_pads.h"
#include "module/board_policy/hda_verb_parts.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/policy_ppis.h"
#include "module/policy/block_fields.h"
#include "module/policy/config_block.h"

namespace {

// Every slot carries the codec ID from the start, because UsePart and LeaveOut change only the
// verbs and their count.
constexpr VerbPart VerbPartTemplate[BoardVerbPartCount] = {
    {BoardCodecId, nullptr, 0}, {BoardCodecId, nullptr, 0}, {BoardCodecId, nullptr, 0},
    {BoardCodecId, nullptr, 0}, {BoardCodecId, nullptr, 0},
};
constexpr VerbPartList VerbPartListTemplate = {nullptr, BoardVerbPartCount, {}};

// Both bytes start at 1 and the statuses go unread: a setting the board module cannot give keeps
// the optional part out, so a board without the setting gets the plain table.
uint8_t ReadPartSetting(const BoardSettingInterface* boardSetting, uint32_t setting) {
  uint8_t value = 1;
  uint32_t size = 1;
  (void)boardSetting->GetSetting(GetPeiServices(), setting, &BoardSettingSpaceGuid, &size, &value);
  return value;
}

// N comes from the array type, so the count cannot drift from the data. The part keeps a pointer,
// not a copy, so the array must outlive the list.
template <size_t N>
void UsePart(VerbPart& part, const std::array<uint32_t, N>& verbs) {
  part.Verbs = verbs.data();
  part.VerbCount = N;
}

// A count of 0 adds nothing to the table's total and makes the copy loop skip the slot, so the
// null pointer is never read.
void LeaveOut(VerbPart& part) {
  part.Verbs = nullptr;
  part.VerbCount = 0;
}

}  // namespace

EFI_STATUS SelectBoardVerbParts(VerbPartList** list) {
  auto* const parts = static_cast<VerbPart*>(AllocatePool(sizeof(VerbPartTemplate)));
  if (parts == nullptr) return EFI_OUT_OF_RESOURCES;
  CopyBytes(parts, VerbPartTemplate, sizeof(VerbPartTemplate));
  auto* const partList = static_cast<VerbPartList*>(AllocatePool(sizeof(VerbPartList)));
  if (partList == nullptr) return EFI_OUT_OF_RESOURCES;
  CopyBytes(partList, &VerbPartListTemplate, sizeof(VerbPartList));
  partList->Parts = parts;
  partList->PartCount = BoardVerbPartCount;

  void* interface = nullptr;
  const EFI_STATUS located = LocatePpi(&BoardSettingPpiGuid, &interface);
  if (EFI_ERROR(located)) return located;
  if (interface == nullptr) return EFI_NOT_FOUND;
  const auto* const boardSetting = static_cast<const BoardSettingInterface*>(interface);
  const uint8_t noMicrophone = ReadPartSetting(boardSetting, NoMicrophoneSetting);
  const uint8_t noSpeaker = ReadPartSetting(boardSetting, NoSpeakerSetting);

  // Slot 0 is filled either way, and slot order is the order of the verbs in the finished table.
  if (ReadPadLevel(MicrophoneStrapPad))
    UsePart(parts[0], MainVerbPartA);
  else
    UsePart(parts[0], MainVerbPartB);
  UsePart(parts[1], SpeakerVerbPart);
  // Only 0 brings the part in; any other value, not just 1, keeps it out.
  if (noSpeaker == 0)
    UsePart(parts[2], NoSpeakerVerbPart);
  else
    LeaveOut(parts[2]);
  if (noMicrophone == 0)
    UsePart(parts[3], NoMicrophoneVerbPart);
  else
    LeaveOut(parts[3]);
  // The first dword doubles as the presence mark, and it is also the one verb taken when the part
  // is present.
  if (SpareVerbPart[0] != AbsentVerbPartMark) {
    parts[4].Verbs = SpareVerbPart;
    parts[4].VerbCount = 1;
  } else {
    LeaveOut(parts[4]);
  }
  *list = partList;
  return EFI_SUCCESS;
}

EFI_STATUS BuildBoardVerbTable(VerbTableDescriptor** descriptor, UINTN* count) {
  *descriptor = nullptr;
  *count = 0;
  VerbPartList* list = nullptr;
  const EFI_STATUS selected = SelectBoardVerbParts(&list);
  if (EFI_ERROR(selected)) return selected;

  auto* const table = static_cast<VerbTableDescriptor*>(AllocatePool(sizeof(VerbTableDescriptor)));
  if (table == nullptr) return EFI_OUT_OF_RESOURCES;
  uint32_t verbCount = 0;
  // This sum sizes the buffer exactly for the copy loop below. Part counts of 10, 4, 0, 3 and 1,
  // say, give 18 dwords or 72 bytes, with copies starting at dwords 0, 10, 14 and 17.
  for (uint32_t i = 0; i < list->PartCount; ++i) verbCount += list->Parts[i].VerbCount;
  auto* const verbs = static_cast<uint32_t*>(AllocatePool(verbCount * sizeof(uint32_t)));
  if (verbs == nullptr) return EFI_OUT_OF_RESOURCES;

  const uint32_t codecId = list->Parts[0].CodecId;
  // An ID of 0x12345678 would split into vendor 0x1234 and device 0x5678.
  table->Header.VendorId = static_cast<uint16_t>(codecId >> 16);
  table->Header.DeviceId = static_cast<uint16_t>(codecId);
  table->Header.RevisionId = VerbTableAnyRevision;
  table->Header.SdiNumber = VerbTableAnySdi;
  // The header field has 16 bits, so the parts together must stay within 65535 dwords.
  table->Header.VerbCount = static_cast<uint16_t>(verbCount);
  table->Verbs = verbs;

  uint32_t at = 0;
  for (uint32_t i = 0; i < list->PartCount; ++i) {
    const VerbPart& part = list->Parts[i];
    if (part.VerbCount == 0) continue;
    CopyBytes(verbs + at, part.Verbs, part.VerbCount * sizeof(uint32_t));
    at += part.VerbCount;
  }
  *descriptor = table;
  *count = 1;
  return EFI_SUCCESS;
}

void InstallHdaVerbTable(PolicyTable* postMemTable) {
  ConfigBlock* hda = nullptr;
  if (postMemTable == nullptr || EFI_ERROR(FindConfigBlock(postMemTable, &PchHdaBlockGuid, &hda))) return;
  // The count and the array address go where the silicon code reads them; a block too short to
  // hold them is not this board's.
  constexpr BlockField CountField = FieldOf(PchHdaBlockId, PchHdaVerbTableCountOffset, 1);
  constexpr BlockField ArrayField = FieldOf(PchHdaBlockId, PchHdaVerbTableArrayOffset, 4);
  if (!BlockHoldsField(hda, CountField) || !BlockHoldsField(hda, ArrayField)) return;

  VerbTableDescriptor* descriptors = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(BuildBoardVerbTable(&descriptors, &count)) || descriptors == nullptr || count == 0) return;

  // The block holds one address per table in a one-byte count; no more tables than that.
  uint32_t addresses[BoardVerbPartCount] = {};
  if (count > BoardVerbPartCount) count = BoardVerbPartCount;
  for (UINTN i = 0; i < count; ++i) {
    const VerbTableDescriptor& source = descriptors[i];
    const UINTN verbBytes = UINTN{source.Header.VerbCount} * sizeof(uint32_t);
    auto* const table = static_cast<uint8_t*>(AllocatePool(sizeof(VerbTableHeader) + verbBytes));
    if (table == nullptr) return;
    CopyBytes(table, &source.Header, sizeof(VerbTableHeader));
    CopyBytes(table + sizeof(VerbTableHeader), source.Verbs, verbBytes);
    addresses[i] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(table));
  }
  void* const array = AllocatePool(count * sizeof(uint32_t));
  if (array == nullptr) return;
  CopyBytes(array, addresses, count * sizeof(uint32_t));

  // Both fields were found inside the block above.
  (void)SetBlockField(hda, CountField, static_cast<uint8_t>(count));
  (void)SetBlockField(hda, ArrayField, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(array)));
}
