#include "module/cache/end_of_pei_cache_setup.h"

#include "module/cache/alignment.h"
#include "module/cache/apply_cache_ranges.h"
#include "module/cache/mtrr_capability.h"
#include "module/cache/mtrr_image.h"
#include "module/cache/mtrr_update.h"
#include "module/cache/mtrr_write.h"
#include "module/cache/smram_extent.h"
#include "module/policy/trace_hub_memory_size.h"
#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/boot_mode.h"
#include "module/policy/byte_fields.h"
#include "module/policy/config_block.h"
#include "module/policy/policy_tables.h"

namespace {

constexpr uint64_t FourGib = 0x100000000;

// The blocks that describe the trace-hub buffer; all four or none.
struct TraceHubBlocks {
  const uint8_t* DebugEnable;
  const uint8_t* Hub0;
  const uint8_t* Hub1;
  const uint8_t* SiOption;
};

bool FindTraceHubBlocks(TraceHubBlocks* blocks) {
  PolicyTable* const pre = LocatePolicyTable(PolicyStage::PreMem);
  PolicyTable* const post = LocatePolicyTable(PolicyStage::PostMem);
  blocks->DebugEnable = reinterpret_cast<const uint8_t*>(FindBlockOrNull(pre, &DebugEnableBlockGuid));
  blocks->Hub0 = reinterpret_cast<const uint8_t*>(FindBlockOrNull(pre, &TraceHub0BlockGuid));
  blocks->Hub1 = reinterpret_cast<const uint8_t*>(FindBlockOrNull(pre, &TraceHub1BlockGuid));
  blocks->SiOption = reinterpret_cast<const uint8_t*>(FindBlockOrNull(post, &SiOptionBlockGuid));
  return blocks->DebugEnable != nullptr && blocks->Hub0 != nullptr && blocks->Hub1 != nullptr &&
         blocks->SiOption != nullptr;
}

void ApplyLegacyRanges(MtrrImage* image) {
  // Below 1 MiB only the fixed ranges change, which cannot run out of registers; a processor
  // without MTRRs refuses these as it refuses everything after them.
  (void)SetRangeCacheType(image, CacheWriteBack, 0, LegacyVideoBase);
  (void)SetRangeCacheType(image, CacheUncacheable, LegacyVideoBase, LegacyVideoLength);
  (void)SetRangeCacheType(image, CacheWriteProtected, ShadowBase, ShadowLength);
}

// The length from the end of SMRAM up to 4 GiB. SMRAM that the HOB places at or past 4 GiB leaves
// nothing below it to lay; taken as a difference it would wrap to an area larger than the address
// space, whose blocks, laid from 4 GiB downwards, would wrap round into memory above 4 GiB.
uint64_t LengthAboveSmram(const SmramExtent& smram) {
  if (smram.LowestStart >= FourGib || smram.TotalSize >= FourGib - smram.LowestStart) return 0;
  return FourGib - smram.LowestStart - smram.TotalSize;
}

// A lone small block at the bottom of the uncacheable area costs a variable MTRR of its own.
// When the next bit up is set as well, growing the area down by that block merges the two into
// one larger block; the piece taken from below is SMRAM-adjacent memory nobody else may then use,
// so it is reported as reserved and uncacheable.
uint64_t RoundUncacheableArea(uint64_t remaining) {
  if (remaining == 0) return remaining;
  const uint64_t lowest = remaining & (~remaining + 1);
  if (lowest > SmramRoundingLimit || (remaining & (lowest << 1)) == 0) return remaining;
  remaining += lowest;
  AddReservedMemoryHob(FourGib - remaining, lowest);
  return remaining;
}

// Lays the area from 4 GiB down, largest block first, so that each block is naturally aligned.
EFI_STATUS MakeUncacheableBelowFourGib(MtrrImage* image, uint64_t remaining, EFI_STATUS status) {
  uint64_t top = FourGib;
  while (remaining != 0) {
    const uint64_t block = LargestPowerOfTwoNotAbove(remaining);
    top -= block;
    status = SetRangeCacheType(image, CacheUncacheable, top, block);
    remaining -= block;
  }
  return status;
}

EFI_STATUS MakeTraceBufferUncacheable(MtrrImage* image, const TraceHubBlocks& blocks, EFI_STATUS status) {
  const uint32_t size =
      TraceHubMemorySize(static_cast<uint8_t>(blocks.DebugEnable[DebugEnableOffset] & DebugEnableMask),
                         blocks.Hub0[TraceHubModeOffset], blocks.Hub0[TraceHubSizeAOffset],
                         blocks.Hub0[TraceHubSizeBOffset], blocks.Hub1[TraceHubModeOffset],
                         blocks.Hub1[TraceHubSizeAOffset], blocks.Hub1[TraceHubSizeBOffset]);
  const uint32_t base = ReadU32(blocks.SiOption + TraceHubBufferBaseOffset);
  // Base 0 is what the policy update leaves when it could not reserve the buffer: there is no
  // buffer, and a range at 0 would make the legacy memory and everything above it uncacheable.
  if (size == 0 || base == 0) return status;
  return SetRangeCacheType(image, CacheUncacheable, base, size);
}

void WriteImage(const MtrrImage* image) {
  CacheControlState state{};
  BeginMtrrUpdate(&state);
  WriteFixedMtrrs(image);
  WriteVariableMtrrs(image->Variable);
  // The requests have set both enable bits in the image by now; this write turns the map on.
  WriteMsr(MtrrDefaultTypeMsr, image->DefaultType);
  EndMtrrUpdate(&state);
}

}  // namespace

EFI_STATUS EndOfPeiCacheSetup() {
  EFI_BOOT_MODE mode = BOOT_WITH_FULL_CONFIGURATION;
  (void)GetBootMode(&mode);
  // On S3 resume the resume path puts back the map of the last full boot; none is built here.
  if (mode == BOOT_ON_S3_RESUME) return EFI_SUCCESS;

  MtrrImage image;
  ZeroBytes(&image, sizeof(image));
  TraceHubBlocks blocks{};
  const bool traceHubKnown = FindTraceHubBlocks(&blocks);
  image.DefaultType = CacheWriteBack;

  ApplyLegacyRanges(&image);

  EFI_STATUS status = EFI_SUCCESS;
  const SmramExtent smram = ReadSmramExtent(&status);
  const uint64_t remaining = RoundUncacheableArea(LengthAboveSmram(smram));
  status = MakeUncacheableBelowFourGib(&image, remaining, status);

  // Without the policy blocks nothing says where the buffer is or how large: no range.
  if (traceHubKnown) status = MakeTraceBufferUncacheable(&image, blocks, status);

  if (MtrrsSupported() != FALSE) WriteImage(&image);
  return status;
}
