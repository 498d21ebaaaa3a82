// Where the loader finds the fields of a PE32 image: the DOS header's signature and its pointer to
// the PE header, the COFF file header, the PE32 optional header with its data directories, the
// section table and the base relocation blocks. Offsets count from the start of the structure
// each group names; only the fields the loader reads are listed.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform::pe32 {

// The DOS header: "MZ", and at 0x3C the file offset of the "PE\0\0" signature.
inline constexpr uint32_t DosHeaderSize = 64;
inline constexpr uint16_t DosSignature = 0x5A4D;  // "MZ"
inline constexpr uint32_t DosPeHeaderOffset = 0x3C;
// A TE image (the stripped form some builds put in PEIM files) starts "VZ" instead.
inline constexpr uint16_t TeSignature = 0x5A56;

inline constexpr uint32_t PeSignature = 0x00004550;  // "PE\0\0"
inline constexpr uint32_t PeSignatureSize = 4;

// The COFF file header, after the signature.
inline constexpr uint32_t FileHeaderSize = 20;
inline constexpr uint32_t FileMachine = 0;
inline constexpr uint32_t FileNumberOfSections = 2;
inline constexpr uint32_t FileSizeOfOptionalHeader = 16;
inline constexpr uint32_t FileCharacteristics = 18;
inline constexpr uint16_t MachineI386 = 0x014C;
inline constexpr uint16_t RelocationsStripped = 0x0001;  // IMAGE_FILE_RELOCS_STRIPPED

// The PE32 optional header, after the file header.
inline constexpr uint32_t OptionalMagic = 0;
inline constexpr uint32_t OptionalAddressOfEntryPoint = 16;
inline constexpr uint32_t OptionalImageBase = 28;
inline constexpr uint32_t OptionalSectionAlignment = 32;
inline constexpr uint32_t OptionalSizeOfImage = 56;
inline constexpr uint32_t OptionalSizeOfHeaders = 60;
inline constexpr uint32_t OptionalNumberOfRvaAndSizes = 92;
inline constexpr uint32_t OptionalDataDirectories = 96;  // also the size of the header without them
inline constexpr uint16_t MagicPe32 = 0x010B;
inline constexpr uint16_t MagicPe32Plus = 0x020B;
inline constexpr uint32_t DataDirectorySize = 8;       // RVA, size
inline constexpr uint32_t MaxDataDirectories = 16;
inline constexpr uint32_t BaseRelocationDirectory = 5;

// One section header of the table that follows the optional header.
inline constexpr uint32_t SectionHeaderSize = 40;
inline constexpr uint32_t SectionNameSize = 8;
inline constexpr uint32_t SectionVirtualSize = 8;
inline constexpr uint32_t SectionVirtualAddress = 12;
inline constexpr uint32_t SectionSizeOfRawData = 16;
inline constexpr uint32_t SectionPointerToRawData = 20;
inline constexpr uint32_t SectionCharacteristics = 36;
inline constexpr uint32_t SectionExecutable = 0x20000000;  // IMAGE_SCN_MEM_EXECUTE
inline constexpr uint32_t SectionWritable = 0x80000000;    // IMAGE_SCN_MEM_WRITE

// A base relocation block: the page's RVA, the block's size with this header, then 16-bit
// entries, the type in the top four bits and the offset in the page in the low twelve.
inline constexpr uint32_t RelocationBlockHeaderSize = 8;
inline constexpr uint32_t RelocationEntrySize = 2;
inline constexpr uint8_t RelocationAbsolute = 0;  // padding: adjusts nothing
inline constexpr uint8_t RelocationHighLow = 3;   // the whole 32-bit field gets the base difference
inline constexpr uint32_t RelocationFieldSize = 4;

// Fields are little-endian, as the host's; the caller has checked that they lie inside the bytes.
inline uint16_t Read16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}
inline uint32_t Read32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

}  // namespace platform::pe32
