#include "module/board_policy/flash_protected_ranges.h"

#include "module/board_policy/board_blocks.h"
#include "module/board_policy/flash_protect_requests.h"
#include "module/board_policy/recovery_hob_callback.h"
#include "module/core/pei_services.h"
#include "module/pi/boot_mode.h"
#include "module/pi/flash_region_ppi.h"

namespace {

constexpr UINTN PchSetupFlashProtection = 0x657;

// Record k of PchFlashProtectBlock.
constexpr UINTN RangeRecords = 0x1C;
constexpr UINTN RangeRecordSize = 8;
constexpr UINTN RangeFlags = 0;
constexpr uint8_t RangeWriteProtect = 0;
constexpr uint8_t RangeReadProtect = 1;
constexpr UINTN RangeLimit = 4;
constexpr UINTN RangeBase = 6;
constexpr UINTN RangeRecordCount = sizeof(FlashProtectRequests) / sizeof(FlashProtectRequests[0]);
static_assert(FieldFitsCatalogue(PchFlashProtectBlockId, RangeRecords + RangeRecordSize * (RangeRecordCount - 1),
                                 RangeRecordSize));

constexpr uint32_t PageShift = 12;
constexpr uint32_t PageMask = (1u << PageShift) - 1;
constexpr uint32_t FirstRegionKind = 1;
constexpr uint32_t LastRegionKind = 5;

// A request counts only if it asks for some protection and covers whole pages. The zero-length
// filler rows fail here, which also keeps the last-address calculation in ApplyRequest from going
// below its start.
bool Wanted(const FlashProtectRequest& request) {
  return (request.WriteProtect != 0 || request.ReadProtect != 0) && request.Length != 0 &&
         (request.Length & PageMask) == 0 && (request.Offset & PageMask) == 0;
}

// Flash addresses are what the PCH compares; a request names them through its region's base.
void ApplyRequest(ConfigBlock* block, UINTN record, const FlashProtectRequest& request, const FlashRegionInterface* flash) {
  if (request.Kind < FirstRegionKind || request.Kind > LastRegionKind) return;
  uint32_t regionBase = 0;
  uint32_t regionSize = 0;
  if (EFI_ERROR(flash->GetRegion(flash, request.Kind - 1, &regionBase, &regionSize))) return;
  const uint32_t first = regionBase + request.Offset;
  const uint32_t last = first + request.Length - 1;
  (void)SetBlockField(block, WordField(record + RangeBase), static_cast<uint16_t>(first >> PageShift));
  (void)SetBlockField(block, WordField(record + RangeLimit), static_cast<uint16_t>(last >> PageShift));
  (void)SetBlockBit(block, DwordField(record + RangeFlags), RangeWriteProtect, (request.WriteProtect & 1) != 0);
  (void)SetBlockBit(block, DwordField(record + RangeFlags), RangeReadProtect, (request.ReadProtect & 1) != 0);
}

}  // namespace

// A recovery or flash-update boot must be able to write the flash, so nothing is protected then.
void SetFlashProtectedRanges(const uint8_t* pchSetup, PolicyTable* table) {
  EFI_BOOT_MODE mode = 0;
  (void)GetBootMode(&mode);
  if (pchSetup[PchSetupFlashProtection] == 0 || mode == BOOT_ON_FLASH_UPDATE || mode == BOOT_IN_RECOVERY_MODE) return;

  ConfigBlock* const block = BoardBlock(table, PchFlashProtectBlockId);
  if (block == nullptr) return;
  void* located = nullptr;
  if (EFI_ERROR(LocatePpi(&FlashRegionPpiGuid, &located)) || located == nullptr) return;
  const auto* flash = static_cast<const FlashRegionInterface*>(located);

  for (UINTN k = 0; k < RangeRecordCount; ++k) {
    const UINTN record = RangeRecords + RangeRecordSize * k;
    // A record the block is too short for is refused field by field, as every board write is.
    (void)WriteBlockField(block, DwordField(record + RangeFlags), (1u << RangeWriteProtect) | (1u << RangeReadProtect), 0);
    (void)SetBlockField(block, WordField(record + RangeBase), 0);
    (void)SetBlockField(block, WordField(record + RangeLimit), 0);
    if (Wanted(FlashProtectRequests[k])) ApplyRequest(block, record, FlashProtectRequests[k], flash);
  }

  // The registration's status changes nothing here: without it only a recovery boot's clean-up
  // is lost.
  (void)NotifyPpi(&RecoveryHobNotify);
}
