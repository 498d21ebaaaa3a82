#include "module/content/lzma_decompress.h"

#include <lzma.h>

#include "module/content/scratch_allocator.h"
#include "module/core/pei_services.h"
#include "module/pi/extract_handler_registry.h"
#include "module/pi/pei_services_table.h"

namespace {

constexpr UINTN PageSize = 0x1000;
// The properties byte is lc + 9 * (lp + 5 * pb) with lc at most 8, lp and pb at most 4.
constexpr uint8_t LzmaPropertiesLimit = 9 * 5 * 5;
// liblzma's decoder state takes about 32 KiB of the scratch; only its dictionary may not fit, and
// that is the one block a decode then takes from the PEI core.
constexpr UINTN DecodePageBlocks = 2;

struct PageBlock {
  EFI_PHYSICAL_ADDRESS Address;
  UINTN Pages;
};

// Everything one decode allocates: the scratch first, PEI pages for what does not fit there. The
// pages go back to the core when the decoder releases them, so a decode leaves no memory behind.
struct DecodeMemory {
  ScratchAllocator Scratch;
  PageBlock Blocks[DecodePageBlocks];
};

void* AllocateDecodeBlock(DecodeMemory* memory, UINTN size) {
  if (void* block = ScratchAllocate(&memory->Scratch, size)) return block;
  for (PageBlock& slot : memory->Blocks) {
    if (slot.Pages != 0) continue;
    const UINTN pages = size / PageSize + (size % PageSize != 0 ? 1 : 0);
    EFI_PHYSICAL_ADDRESS address = 0;
    if (pages == 0 || EFI_ERROR(AllocatePages(EfiBootServicesData, pages, &address))) return nullptr;
    slot = {address, pages};
    return reinterpret_cast<void*>(static_cast<uintptr_t>(address));
  }
  return nullptr;
}

void ReleaseDecodeBlock(DecodeMemory* memory, void* block) {
  if (block == nullptr || ScratchOwns(&memory->Scratch, block)) return;
  for (PageBlock& slot : memory->Blocks) {
    if (slot.Pages == 0 || reinterpret_cast<uintptr_t>(block) != slot.Address) continue;
    (void)FreePages(slot.Address, slot.Pages);
    slot = {0, 0};
    return;
  }
}

void* LZMA_API_CALL AllocateForDecoder(void* opaque, size_t count, size_t size) {
  // liblzma asks with count 1; the product cannot wrap for any size it asks for on IA-32 either,
  // but a wrapped request must fail rather than return a short block.
  if (count != 0 && size > static_cast<size_t>(-1) / count) return nullptr;
  return AllocateDecodeBlock(static_cast<DecodeMemory*>(opaque), static_cast<UINTN>(count * size));
}

void LZMA_API_CALL ReleaseForDecoder(void* opaque, void* block) {
  ReleaseDecodeBlock(static_cast<DecodeMemory*>(opaque), block);
}

uint32_t ReadLe32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
}

}  // namespace

EFI_STATUS LzmaDecompress(const void* payload, UINTN payloadSize, void* output, void* scratch) {
  if (payloadSize < LzmaHeaderSize) return EFI_INVALID_PARAMETER;
  const auto* header = static_cast<const uint8_t*>(payload);
  const uint8_t properties = header[LzmaPropertiesOffset];
  if (properties >= LzmaPropertiesLimit) return EFI_INVALID_PARAMETER;
  const uint32_t outputSize = ReadLe32(header + LzmaUncompressedSizeOffset);
  const uint32_t streamDictionary = ReadLe32(header + LzmaDictionarySizeOffset);

  DecodeMemory memory = {};
  InitScratchAllocator(&memory.Scratch, scratch, LzmaScratchSize);
  const lzma_allocator allocator = {AllocateForDecoder, ReleaseForDecoder, &memory};

  lzma_options_lzma options = {};
  // No match of the stream reaches further back than the output is long, so a dictionary of the
  // output's size is enough, however large a one the encoder announced.
  options.dict_size = streamDictionary < outputSize ? streamDictionary : outputSize;
  options.lc = properties % 9;
  options.lp = properties / 9 % 5;
  options.pb = properties / 45;
  // The size is known from the header: the decoder stops there, and an end marker right after the
  // data (as the xz tools write one) is accepted.
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options.ext_size_low = outputSize;
  options.ext_size_high = 0;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  // An empty output may come without a buffer; liblzma wants an address even when it writes nothing.
  uint8_t noOutput = 0;
  uint8_t* const outputBytes = outputSize == 0 ? &noOutput : static_cast<uint8_t*>(output);
  size_t inputPosition = 0;
  size_t outputPosition = 0;
  const lzma_ret result =
      lzma_raw_buffer_decode(filters, &allocator, header + LzmaHeaderSize, &inputPosition,
                             payloadSize - LzmaHeaderSize, outputBytes, &outputPosition, outputSize);
  return result == LZMA_OK ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}
