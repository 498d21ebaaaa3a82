// ExtractHandlerRegistry: the table through which the PEI core finds the decoder for a GUID-defined
// section. It lives in a GUID HOB, so that every module of the boot can add to it and the core can
// find it without any module keeping a pointer; entry i of the three tables belongs together. The
// table addresses are stored absolute, so they go stale when the HOB list is copied and are
// refreshed by whoever finds the registry next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"
#include "module/pi/guids.h"

inline constexpr uint32_t ExtractHandlerRegistrySignature = 0x49484550;  // "PEHI"
inline constexpr uint32_t ExtractHandlerCapacity = 16;

// The get-info handler reports the output size and the scratch size the decode handler needs.
using ExtractGetInfoHandler = EFI_STATUS(EFIAPI*)(const void* section, uint32_t* outputSize, uint32_t* scratchSize,
                                                  uint16_t* sectionAttributes);
// The decode handler writes into the caller's *output (at least the reported output size) and
// uses the caller's scratch of the reported scratch size.
using ExtractDecodeHandler = EFI_STATUS(EFIAPI*)(const void* section, void** output, void* scratch,
                                                 uint32_t* authenticationStatus);

struct ExtractHandlerRegistry {
  uint32_t Signature;
  uint32_t Count;
  EFI_GUID* GuidTable;                   // &Guids[0] while the HOB has not moved
  ExtractDecodeHandler* DecodeTable;     // &Decode[0]
  ExtractGetInfoHandler* GetInfoTable;   // &GetInfo[0]
  EFI_GUID Guids[ExtractHandlerCapacity];
  ExtractDecodeHandler Decode[ExtractHandlerCapacity];
  ExtractGetInfoHandler GetInfo[ExtractHandlerCapacity];
};
static_assert(offsetof(ExtractHandlerRegistry, Count) == 0x004);
static_assert(offsetof(ExtractHandlerRegistry, GuidTable) == 0x008);
static_assert(offsetof(ExtractHandlerRegistry, DecodeTable) == 0x00C);
static_assert(offsetof(ExtractHandlerRegistry, GetInfoTable) == 0x010);
static_assert(offsetof(ExtractHandlerRegistry, Guids) == 0x014);
static_assert(offsetof(ExtractHandlerRegistry, Decode) == 0x114);
static_assert(offsetof(ExtractHandlerRegistry, GetInfo) == 0x154);
static_assert(sizeof(ExtractHandlerRegistry) == 0x194);

// The .lzma header at the start of an LZMA section's data: properties byte, 32-bit dictionary
// size, 64-bit uncompressed size, then the raw LZMA stream.
inline constexpr UINTN LzmaHeaderSize = 13;
inline constexpr UINTN LzmaPropertiesOffset = 0;
inline constexpr UINTN LzmaDictionarySizeOffset = 1;
inline constexpr UINTN LzmaUncompressedSizeOffset = 5;
// The decode handler's scratch: the decoder's state lives there.
inline constexpr uint32_t LzmaScratchSize = 0x10000;
