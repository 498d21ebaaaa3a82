#include "module/content/firmware_file.h"

#include "module/core/pei_services.h"
#include "module/pi/firmware_volume.h"
#include "module/pi/firmware_volume_ppi.h"
#include "module/pi/guids.h"
#include "module/pi/pei_core_records.h"

namespace {

constexpr uint32_t LargeSectionMark = 0xFFFFFF;

uint32_t ReadLe(const uint8_t* p, UINTN bytes) {
  uint32_t value = 0;
  for (UINTN i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  return value;
}

}  // namespace

EFI_STATUS ReadFirmwareFile(EFI_GUID fileGuid, void** data, uint32_t* size) {
  void* interface = nullptr;
  if (EFI_ERROR(LocatePpi(&EFI_FIRMWARE_FILE_SYSTEM2_GUID, &interface)) || interface == nullptr) return EFI_NOT_FOUND;
  const auto* volumes = static_cast<const EFI_PEI_FIRMWARE_VOLUME_PPI*>(interface);

  const EFI_HOB_GUID_TYPE* record = FindGuidHob(&ModuleVolumeRecordGuid);
  if (record == nullptr) return EFI_NOT_FOUND;
  // The record's value is the address of the PEI core's record of this module's volume, whose
  // handle the search reads and may fill in. Zero names no record at all.
  const uint32_t coreRecord = ReadLe(reinterpret_cast<const uint8_t*>(record + 1), sizeof(uint32_t));
  if (coreRecord == 0) return EFI_NOT_FOUND;
  auto* volume = reinterpret_cast<EFI_PEI_FV_HANDLE*>(static_cast<uintptr_t>(coreRecord) +
                                                      PeiCoreVolumeRecordHandleOffset);

  EFI_PEI_FILE_HANDLE file = nullptr;
  if (EFI_ERROR(volumes->FindFileByName(volumes, &fileGuid, volume, &file)) || file == nullptr) return EFI_NOT_FOUND;
  // Only the presence of a raw section is asked for: the payload taken is the file's first section.
  void* rawSection = nullptr;
  if (EFI_ERROR(volumes->FindSectionByType(volumes, EFI_SECTION_RAW, file, &rawSection))) return EFI_NOT_FOUND;

  EFI_FV_FILE_INFO info = {};
  (void)volumes->GetFileInfo(volumes, file, &info);
  const auto* section = static_cast<const uint8_t*>(info.Buffer);
  // The first section must lie inside the file, or its payload would reach into whatever follows
  // the file (or its size would wrap below its own header).
  if (section == nullptr || info.BufferSize < sizeof(EFI_COMMON_SECTION_HEADER)) return EFI_NOT_FOUND;
  uint32_t sectionSize = ReadLe(section, 3);
  UINTN headerSize = sizeof(EFI_COMMON_SECTION_HEADER);
  if (sectionSize == LargeSectionMark) {
    if (info.BufferSize < sizeof(EFI_COMMON_SECTION_HEADER2)) return EFI_NOT_FOUND;
    sectionSize = ReadLe(section + sizeof(EFI_COMMON_SECTION_HEADER), sizeof(uint32_t));
    headerSize = sizeof(EFI_COMMON_SECTION_HEADER2);
  }
  if (sectionSize < headerSize || sectionSize > info.BufferSize) return EFI_NOT_FOUND;

  *data = static_cast<uint8_t*>(info.Buffer) + headerSize;
  *size = sectionSize - static_cast<uint32_t>(headerSize);
  return EFI_SUCCESS;
}
