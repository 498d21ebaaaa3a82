#include "module/content/lzma_extraction.h"

#include "module/content/extract_handler_registry.h"
#include "module/content/guided_section.h"
#include "module/content/lzma_decompress.h"
#include "module/core/pei_services.h"

namespace {

// The section must hold the whole .lzma header past its data offset: a shorter one would have the
// handlers read beyond it, and its payload size would wrap to nearly 4 GiB.
bool HoldsLzmaHeader(const GuidedSectionView& view) {
  return view.SectionSize >= view.DataOffset && view.SectionSize - view.DataOffset >= LzmaHeaderSize;
}

uint32_t ReadLe32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

// Zero when the uncompressed size fits 32 bits; an unknown size (all ones) does not.
uint32_t UncompressedSizeHigh(const uint8_t* payload) { return ReadLe32(payload + LzmaUncompressedSizeOffset + 4); }

}  // namespace

EFI_STATUS RegisterLzmaExtraction() {
  ExtractHandlerRegistry* registry = nullptr;
  const EFI_STATUS status = FindExtractHandlerRegistry(&registry);
  if (EFI_ERROR(status)) return status;

  // A count beyond the capacity (a damaged HOB) must not lead the search past the table.
  const uint32_t used = registry->Count < ExtractHandlerCapacity ? registry->Count : ExtractHandlerCapacity;
  for (uint32_t i = 0; i < used; ++i) {
    if (!GuidsEqual(&registry->GuidTable[i], &LzmaSectionGuid)) continue;
    registry->DecodeTable[i] = LzmaSectionDecode;
    registry->GetInfoTable[i] = LzmaSectionGetInfo;
    return EFI_SUCCESS;
  }
  if (registry->Count >= ExtractHandlerCapacity) return EFI_OUT_OF_RESOURCES;

  const uint32_t index = registry->Count;
  CopyGuid(&registry->GuidTable[index], &LzmaSectionGuid);
  registry->DecodeTable[index] = LzmaSectionDecode;
  registry->GetInfoTable[index] = LzmaSectionGetInfo;
  registry->Count = index + 1;

  // Later phases learn from it that LZMA sections can be opened; without it the handlers still work.
  if (auto* announcement = static_cast<EFI_GUID*>(AddGuidHob(&LzmaSectionGuid, sizeof(EFI_GUID))))
    CopyGuid(announcement, &LzmaSectionGuid);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LzmaSectionGetInfo(const void* section, uint32_t* outputSize, uint32_t* scratchSize,
                                     uint16_t* sectionAttributes) {
  const GuidedSectionView view = ReadGuidedSection(section);
  if (!GuidsEqual(view.Guid, &LzmaSectionGuid) || !HoldsLzmaHeader(view)) return EFI_INVALID_PARAMETER;
  const uint8_t* payload = static_cast<const uint8_t*>(section) + view.DataOffset;
  // The caller allocates the output from this size, and it has only 32 bits for it.
  if (UncompressedSizeHigh(payload) != 0) return EFI_UNSUPPORTED;
  *sectionAttributes = view.Attributes;
  *outputSize = ReadLe32(payload + LzmaUncompressedSizeOffset);
  *scratchSize = LzmaScratchSize;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LzmaSectionDecode(const void* section, void** output, void* scratch, uint32_t* authenticationStatus) {
  const GuidedSectionView view = ReadGuidedSection(section);
  if (!GuidsEqual(view.Guid, &LzmaSectionGuid) || !HoldsLzmaHeader(view)) return EFI_INVALID_PARAMETER;
  *authenticationStatus = 0;
  const uint8_t* payload = static_cast<const uint8_t*>(section) + view.DataOffset;
  // The output was sized by the get-info handler, which refuses such a size: decoding its low 32
  // bits would write past that buffer.
  if (UncompressedSizeHigh(payload) != 0) return EFI_UNSUPPORTED;
  return LzmaDecompress(payload, view.SectionSize - view.DataOffset, *output, scratch);
}
