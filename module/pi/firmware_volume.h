// Firmware volume, firmware file and section layouts of the PI firmware file system, and the PEI
// PCI configuration PPI that the services table carries in slot 25. IA-32 layout throughout.
#pragma once

#include "module/pi/efi_types.h"

// ---- Firmware volume ----

// File systems whose files the PEI core can walk. FFS2 cannot hold files of 16 MiB or more; FFS3
// adds the large-file header for them.
inline constexpr EFI_GUID EFI_FIRMWARE_FILE_SYSTEM2_GUID = MakeGuid("8C8CE578-8A3D-4F1C-9935-896185C32DD3");
inline constexpr EFI_GUID EFI_FIRMWARE_FILE_SYSTEM3_GUID = MakeGuid("5473C07A-3DCB-4DCA-BD6F-1E9689E7349A");

inline constexpr uint32_t EFI_FVH_SIGNATURE = 0x4856465F;  // "_FVH"
inline constexpr uint8_t EFI_FVH_REVISION = 0x02;

// EFI_FVB_ATTRIBUTES_2.
inline constexpr uint32_t EFI_FVB2_READ_DISABLED_CAP = 0x00000001;
inline constexpr uint32_t EFI_FVB2_READ_ENABLED_CAP = 0x00000002;
inline constexpr uint32_t EFI_FVB2_READ_STATUS = 0x00000004;
inline constexpr uint32_t EFI_FVB2_WRITE_DISABLED_CAP = 0x00000008;
inline constexpr uint32_t EFI_FVB2_WRITE_ENABLED_CAP = 0x00000010;
inline constexpr uint32_t EFI_FVB2_WRITE_STATUS = 0x00000020;
inline constexpr uint32_t EFI_FVB2_LOCK_CAP = 0x00000040;
inline constexpr uint32_t EFI_FVB2_LOCK_STATUS = 0x00000080;
inline constexpr uint32_t EFI_FVB2_STICKY_WRITE = 0x00000200;
inline constexpr uint32_t EFI_FVB2_MEMORY_MAPPED = 0x00000400;
inline constexpr uint32_t EFI_FVB2_ERASE_POLARITY = 0x00000800;
inline constexpr uint32_t EFI_FVB2_READ_LOCK_CAP = 0x00001000;
inline constexpr uint32_t EFI_FVB2_READ_LOCK_STATUS = 0x00002000;
inline constexpr uint32_t EFI_FVB2_WRITE_LOCK_CAP = 0x00004000;
inline constexpr uint32_t EFI_FVB2_WRITE_LOCK_STATUS = 0x00008000;
inline constexpr uint32_t EFI_FVB2_ALIGNMENT = 0x001F0000;  // log2 of the volume's alignment
inline constexpr uint32_t EFI_FVB2_ALIGNMENT_8 = 0x00030000;
inline constexpr uint32_t EFI_FVB2_WEAK_ALIGNMENT = 0x80000000;

struct EFI_FV_BLOCK_MAP_ENTRY {
  uint32_t NumBlocks;
  uint32_t Length;
};
static_assert(sizeof(EFI_FV_BLOCK_MAP_ENTRY) == 8);

// The block map runs on past the one entry declared here and ends with an all-zero entry; the
// header's 16-bit words, HeaderLength bytes of them, sum to zero.
struct EFI_FIRMWARE_VOLUME_HEADER {
  uint8_t ZeroVector[16];
  EFI_GUID FileSystemGuid;
  uint64_t FvLength;
  uint32_t Signature;
  uint32_t Attributes;
  uint16_t HeaderLength;
  uint16_t Checksum;
  uint16_t ExtHeaderOffset;
  uint8_t Reserved;
  uint8_t Revision;
  EFI_FV_BLOCK_MAP_ENTRY BlockMap[1];
};
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, FileSystemGuid) == 0x10);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, FvLength) == 0x20);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, Signature) == 0x28);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, Attributes) == 0x2C);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, HeaderLength) == 0x30);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, Checksum) == 0x32);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, ExtHeaderOffset) == 0x34);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, Revision) == 0x37);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, BlockMap) == 0x38);
static_assert(sizeof(EFI_FIRMWARE_VOLUME_HEADER) == 0x40);

// ---- Firmware file ----

inline constexpr uint8_t EFI_FV_FILETYPE_ALL = 0x00;  // search filter only
inline constexpr uint8_t EFI_FV_FILETYPE_RAW = 0x01;
inline constexpr uint8_t EFI_FV_FILETYPE_FREEFORM = 0x02;
inline constexpr uint8_t EFI_FV_FILETYPE_SECURITY_CORE = 0x03;
inline constexpr uint8_t EFI_FV_FILETYPE_PEI_CORE = 0x04;
inline constexpr uint8_t EFI_FV_FILETYPE_DXE_CORE = 0x05;
inline constexpr uint8_t EFI_FV_FILETYPE_PEIM = 0x06;
inline constexpr uint8_t EFI_FV_FILETYPE_DRIVER = 0x07;
inline constexpr uint8_t EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE = 0x0B;
inline constexpr uint8_t EFI_FV_FILETYPE_FFS_PAD = 0xF0;

inline constexpr uint8_t FFS_ATTRIB_LARGE_FILE = 0x01;
inline constexpr uint8_t FFS_ATTRIB_DATA_ALIGNMENT_2 = 0x02;
inline constexpr uint8_t FFS_ATTRIB_FIXED = 0x04;
inline constexpr uint8_t FFS_ATTRIB_DATA_ALIGNMENT = 0x38;
inline constexpr uint8_t FFS_ATTRIB_CHECKSUM = 0x40;

// Without FFS_ATTRIB_CHECKSUM the file checksum byte holds this value instead of a sum.
inline constexpr uint8_t FFS_FIXED_CHECKSUM = 0xAA;

// State bits as written, one at a time, while a file is put into flash. With erase polarity 1 the
// stored byte holds their complement, because programming flash can only clear bits.
inline constexpr uint8_t EFI_FILE_HEADER_CONSTRUCTION = 0x01;
inline constexpr uint8_t EFI_FILE_HEADER_VALID = 0x02;
inline constexpr uint8_t EFI_FILE_DATA_VALID = 0x04;
inline constexpr uint8_t EFI_FILE_MARKED_FOR_UPDATE = 0x08;
inline constexpr uint8_t EFI_FILE_DELETED = 0x10;
inline constexpr uint8_t EFI_FILE_HEADER_INVALID = 0x20;

struct EFI_FFS_INTEGRITY_CHECKSUM {
  uint8_t Header;  // the header sums to zero with State and File taken as zero
  uint8_t File;    // the data sums to zero with it, or FFS_FIXED_CHECKSUM
};

union EFI_FFS_INTEGRITY_CHECK {
  EFI_FFS_INTEGRITY_CHECKSUM Checksum;
  uint16_t Checksum16;
};

// A file handle of the PEI services is the address of this header.
struct EFI_FFS_FILE_HEADER {
  EFI_GUID Name;
  EFI_FFS_INTEGRITY_CHECK IntegrityCheck;
  uint8_t Type;
  uint8_t Attributes;
  uint8_t Size[3];  // whole file, header included; 0 with FFS_ATTRIB_LARGE_FILE
  uint8_t State;
};
static_assert(offsetof(EFI_FFS_FILE_HEADER, IntegrityCheck) == 0x10);
static_assert(offsetof(EFI_FFS_FILE_HEADER, Type) == 0x12);
static_assert(offsetof(EFI_FFS_FILE_HEADER, Attributes) == 0x13);
static_assert(offsetof(EFI_FFS_FILE_HEADER, Size) == 0x14);
static_assert(offsetof(EFI_FFS_FILE_HEADER, State) == 0x17);
static_assert(sizeof(EFI_FFS_FILE_HEADER) == 24);

struct EFI_FFS_FILE_HEADER2 {
  EFI_FFS_FILE_HEADER Header;
  uint64_t ExtendedSize;
};
static_assert(sizeof(EFI_FFS_FILE_HEADER2) == 32);

// Files start on 8-byte boundaries of the volume, sections on 4-byte boundaries of their file.
inline constexpr uint32_t FfsFileAlignment = 8;
inline constexpr uint32_t FfsSectionAlignment = 4;
inline constexpr uint32_t FfsMaxSize = 0x00FFFFFF;

// ---- Sections ----

inline constexpr uint8_t EFI_SECTION_COMPRESSION = 0x01;
inline constexpr uint8_t EFI_SECTION_GUID_DEFINED = 0x02;
inline constexpr uint8_t EFI_SECTION_DISPOSABLE = 0x03;
inline constexpr uint8_t EFI_SECTION_PE32 = 0x10;
inline constexpr uint8_t EFI_SECTION_PIC = 0x11;
inline constexpr uint8_t EFI_SECTION_TE = 0x12;
inline constexpr uint8_t EFI_SECTION_DXE_DEPEX = 0x13;
inline constexpr uint8_t EFI_SECTION_VERSION = 0x14;
inline constexpr uint8_t EFI_SECTION_USER_INTERFACE = 0x15;
inline constexpr uint8_t EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17;
inline constexpr uint8_t EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18;
inline constexpr uint8_t EFI_SECTION_RAW = 0x19;
inline constexpr uint8_t EFI_SECTION_PEI_DEPEX = 0x1B;

struct EFI_COMMON_SECTION_HEADER {
  uint8_t Size[3];  // whole section, header included; FF FF FF: the 32-bit size follows
  uint8_t Type;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER) == 4);

struct EFI_COMMON_SECTION_HEADER2 {
  uint8_t Size[3];
  uint8_t Type;
  uint32_t ExtendedSize;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER2) == 8);

inline constexpr uint16_t EFI_GUIDED_SECTION_PROCESSING_REQUIRED = 0x0001;
inline constexpr uint16_t EFI_GUIDED_SECTION_AUTH_STATUS_VALID = 0x0002;

// The data of a GUID-defined section starts DataOffset bytes after the section's start; only the
// extraction handler registered for SectionDefinitionGuid knows what it holds.
struct EFI_GUID_DEFINED_SECTION {
  EFI_COMMON_SECTION_HEADER CommonHeader;
  EFI_GUID SectionDefinitionGuid;
  uint16_t DataOffset;
  uint16_t Attributes;
};
static_assert(offsetof(EFI_GUID_DEFINED_SECTION, SectionDefinitionGuid) == 4);
static_assert(offsetof(EFI_GUID_DEFINED_SECTION, DataOffset) == 20);
static_assert(sizeof(EFI_GUID_DEFINED_SECTION) == 24);

// The 24-bit size fields of file and section headers, little-endian.
constexpr uint32_t FfsSize24(const uint8_t (&size)[3]) {
  return uint32_t{size[0]} | (uint32_t{size[1]} << 8) | (uint32_t{size[2]} << 16);
}

// The large form, for sections of 16 MiB or more: Size holds FF FF FF and ExtendedSize the size.
struct EFI_GUID_DEFINED_SECTION2 {
  EFI_COMMON_SECTION_HEADER2 CommonHeader;
  EFI_GUID SectionDefinitionGuid;
  uint16_t DataOffset;
  uint16_t Attributes;
};
static_assert(offsetof(EFI_GUID_DEFINED_SECTION2, CommonHeader.ExtendedSize) == 4);
static_assert(offsetof(EFI_GUID_DEFINED_SECTION2, SectionDefinitionGuid) == 8);
static_assert(offsetof(EFI_GUID_DEFINED_SECTION2, DataOffset) == 0x18);
static_assert(offsetof(EFI_GUID_DEFINED_SECTION2, Attributes) == 0x1A);
static_assert(sizeof(EFI_GUID_DEFINED_SECTION2) == 28);

inline constexpr uint32_t FfsLargeSectionSize24 = 0x00FFFFFF;
