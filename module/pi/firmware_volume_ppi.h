// The PEI core's firmware-volume PPI: the file and section services of one firmware file
// system, installed under that file system's GUID (EFI_FIRMWARE_FILE_SYSTEM2_GUID for FFS2
// volumes). A volume handle is the address of the volume's header, a file handle the address of
// the file's header. IA-32 layout.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/firmware_volume.h"

// EFI_FV_FILE_ATTRIBUTES: log2 of the file data's alignment in bits 0-4, and whether the file
// must stay at its place in the volume.
inline constexpr uint32_t EFI_FV_FILE_ATTRIB_ALIGNMENT = 0x0000001F;
inline constexpr uint32_t EFI_FV_FILE_ATTRIB_FIXED = 0x00000100;
inline constexpr uint32_t EFI_FV_FILE_ATTRIB_MEMORY_MAPPED = 0x00000200;

struct EFI_FV_FILE_INFO {
  EFI_GUID FileName;
  uint8_t FileType;
  uint32_t FileAttributes;
  void* Buffer;         // the file's data: the header of its first section
  uint32_t BufferSize;  // the file's size without its header
};
static_assert(offsetof(EFI_FV_FILE_INFO, FileType) == 0x10);
static_assert(offsetof(EFI_FV_FILE_INFO, FileAttributes) == 0x14);
static_assert(offsetof(EFI_FV_FILE_INFO, Buffer) == 0x18);
static_assert(offsetof(EFI_FV_FILE_INFO, BufferSize) == 0x1C);
static_assert(sizeof(EFI_FV_FILE_INFO) == 0x20);

struct EFI_FV_FILE_INFO2 {
  EFI_GUID FileName;
  uint8_t FileType;
  uint32_t FileAttributes;
  void* Buffer;
  uint32_t BufferSize;
  uint32_t AuthenticationStatus;
};
static_assert(sizeof(EFI_FV_FILE_INFO2) == 0x24);

struct EFI_FV_INFO {
  uint32_t FvAttributes;
  EFI_GUID FvFormat;  // the file system's GUID
  EFI_GUID FvName;    // from the extension header; all zero without one
  void* FvStart;
  uint64_t FvSize;
};
static_assert(offsetof(EFI_FV_INFO, FvFormat) == 0x04);
static_assert(offsetof(EFI_FV_INFO, FvName) == 0x14);
static_assert(offsetof(EFI_FV_INFO, FvStart) == 0x24);
static_assert(offsetof(EFI_FV_INFO, FvSize) == 0x28);

struct EFI_PEI_FIRMWARE_VOLUME_PPI;

// Searches the volume *Volume for the file named FileName; with *Volume null, every volume the
// core knows, storing the one that holds the file.
using EFI_PEI_FV_FIND_FILE_NAME = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This,
                                                      const EFI_GUID* FileName, EFI_PEI_FV_HANDLE* Volume,
                                                      EFI_PEI_FILE_HANDLE* File);
// The next file of SearchType after *File (from the first for a null *File).
using EFI_PEI_FV_FIND_FILE_TYPE = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t SearchType,
                                                      EFI_PEI_FV_HANDLE Volume, EFI_PEI_FILE_HANDLE* File);
using EFI_PEI_FV_PROCESS_FV = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, void* Buffer,
                                                  UINTN BufferSize, EFI_PEI_FV_HANDLE* Volume);
using EFI_PEI_FV_GET_FILE_INFO = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This,
                                                     EFI_PEI_FILE_HANDLE File, EFI_FV_FILE_INFO* Info);
using EFI_PEI_FV_GET_FILE_INFO2 = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This,
                                                      EFI_PEI_FILE_HANDLE File, EFI_FV_FILE_INFO2* Info);
using EFI_PEI_FV_GET_INFO = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FV_HANDLE Volume,
                                                EFI_FV_INFO* Info);
// The data (what follows the section header) of the first section of SectionType in the file.
using EFI_PEI_FV_FIND_SECTION = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t SectionType,
                                                    EFI_PEI_FILE_HANDLE File, void** SectionData);
// The same for the SectionInstance-th such section (0 for the first).
using EFI_PEI_FV_FIND_SECTION2 = EFI_STATUS(EFIAPI*)(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t SectionType,
                                                     UINTN SectionInstance, EFI_PEI_FILE_HANDLE File,
                                                     void** SectionData, uint32_t* AuthenticationStatus);

struct EFI_PEI_FIRMWARE_VOLUME_PPI {
  EFI_PEI_FV_PROCESS_FV ProcessVolume;
  EFI_PEI_FV_FIND_FILE_TYPE FindFileByType;
  EFI_PEI_FV_FIND_FILE_NAME FindFileByName;
  EFI_PEI_FV_GET_FILE_INFO GetFileInfo;
  EFI_PEI_FV_GET_INFO GetVolumeInfo;
  EFI_PEI_FV_FIND_SECTION FindSectionByType;
  EFI_PEI_FV_GET_FILE_INFO2 GetFileInfo2;
  EFI_PEI_FV_FIND_SECTION2 FindSectionByType2;
  uint32_t Signature;
  uint32_t Revision;
};
static_assert(offsetof(EFI_PEI_FIRMWARE_VOLUME_PPI, FindFileByName) == 0x08);
static_assert(offsetof(EFI_PEI_FIRMWARE_VOLUME_PPI, GetFileInfo) == 0x0C);
static_assert(offsetof(EFI_PEI_FIRMWARE_VOLUME_PPI, FindSectionByType) == 0x14);
static_assert(sizeof(EFI_PEI_FIRMWARE_VOLUME_PPI) == 0x28);

inline constexpr uint32_t EFI_PEI_FIRMWARE_VOLUME_PPI_SIGNATURE = 0x50565046;  // "PFVP"
inline constexpr uint32_t EFI_PEI_FIRMWARE_VOLUME_PPI_REVISION = 0x00010030;
