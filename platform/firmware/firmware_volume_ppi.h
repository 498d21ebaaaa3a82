// The PEI core's firmware-volume PPI for FFS2 volumes: file search by name and by type, file and
// volume information and section search, over the volumes the core has records of (the same walk
// as the core's file services) and the ones handed to ProcessVolume.
//
// Covers every member. Sections are searched as file_sections.h describes; the data pointer a
// search returns is the section's data, after its header. A GUID-defined section that needs
// processing is opened with the extraction handler a module registered for its GUID
// (section_extraction.h): a search goes on in its decoded sections, passes it over when no
// handler is registered, and ends with the handler's status when it fails. What was decoded is
// kept for the rest of the boot and not decoded again. Chosen, since the module takes a file's
// content from the first section of the data GetFileInfo reports: a file whose data is one such
// section, once decoded, is reported by GetFileInfo with its decoded sections as its data, as
// the file reads when opened; before that, and for every other file, the data is the stored bytes. Chosen: a null argument the member needs,
// a volume handle the core does not know and a file handle no known volume's walk reaches are the
// caller's mistakes (EFI_INVALID_PARAMETER and a guest error); FindFileByName with a null *Volume
// searches every known volume in record order and stores the one that holds the file; a search
// that finds nothing stores a null file handle and answers EFI_NOT_FOUND. ProcessVolume takes a
// buffer that holds a volume of this file system and answers its address as the handle (the
// buffer must outlive the boot); anything else is EFI_VOLUME_CORRUPTED. Authentication status is
// always 0: nothing here is signed. Every call is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "module/pi/firmware_volume_ppi.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/pei/pei_core.h"
#include "platform/firmware/section_extraction.h"

namespace platform {

struct VolumePpiCall {
  std::string member;  // "FindFileByName", "FindSectionByType", ...
  EFI_GUID fileName{};          // FindFileByName only
  uint8_t type = 0;             // the file or section type asked for
  uint32_t file = 0;            // the file handle given or found
  EFI_STATUS status = 0;
};

class FirmwareVolumePpi {
 public:
  explicit FirmwareVolumePpi(PeiCore& core);
  FirmwareVolumePpi(const FirmwareVolumePpi&) = delete;
  FirmwareVolumePpi& operator=(const FirmwareVolumePpi&) = delete;

  // Installs the PPI under EFI_FIRMWARE_FILE_SYSTEM2_GUID.
  [[nodiscard]] EFI_STATUS Install();

  const EFI_PEI_FIRMWARE_VOLUME_PPI* Interface() const { return &block_.ppi; }
  const std::vector<VolumePpiCall>& Calls() const { return calls_; }
  // Every GUID-defined section a search asked a handler to open, in call order.
  const std::vector<ExtractionCall>& ExtractionCalls() const { return extraction_.Calls(); }

 private:
  static constexpr uint32_t Signature = 0x50564650;  // this stand-in's own mark behind the PPI

  struct Block {
    EFI_PEI_FIRMWARE_VOLUME_PPI ppi;
    uint32_t signature;
    FirmwareVolumePpi* owner;
  };

  static FirmwareVolumePpi* OfThis(const EFI_PEI_FIRMWARE_VOLUME_PPI* This);
  void Refuse(const std::string& what) const;
  EFI_STATUS Record(VolumePpiCall call);

  // The walk of a volume the core or ProcessVolume knows by this handle.
  std::optional<FirmwareVolumeReader> ReaderOf(EFI_PEI_FV_HANDLE volume) const;
  std::vector<EFI_PEI_FV_HANDLE> KnownVolumes() const;
  // The file whose header the handle is, in whichever known volume holds it.
  std::optional<VolumeFile> FileOf(EFI_PEI_FILE_HANDLE file) const;

  static EFI_STATUS EFIAPI ProcessVolume(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, void* buffer, UINTN bufferSize,
                                         EFI_PEI_FV_HANDLE* volume);
  static EFI_STATUS EFIAPI FindFileByType(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t searchType,
                                          EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE* file);
  static EFI_STATUS EFIAPI FindFileByName(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, const EFI_GUID* fileName,
                                          EFI_PEI_FV_HANDLE* volume, EFI_PEI_FILE_HANDLE* file);
  static EFI_STATUS EFIAPI GetFileInfo(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FILE_HANDLE file,
                                       EFI_FV_FILE_INFO* info);
  static EFI_STATUS EFIAPI GetFileInfo2(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FILE_HANDLE file,
                                        EFI_FV_FILE_INFO2* info);
  static EFI_STATUS EFIAPI GetVolumeInfo(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FV_HANDLE volume,
                                         EFI_FV_INFO* info);
  static EFI_STATUS EFIAPI FindSectionByType(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t sectionType,
                                             EFI_PEI_FILE_HANDLE file, void** sectionData);
  static EFI_STATUS EFIAPI FindSectionByType2(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t sectionType,
                                              UINTN sectionInstance, EFI_PEI_FILE_HANDLE file, void** sectionData,
                                              uint32_t* authenticationStatus);

  EFI_STATUS FindSection(const char* member, uint8_t sectionType, UINTN instance, EFI_PEI_FILE_HANDLE file,
                         void** sectionData);
  ExtractedSections Open(const EFI_GUID& file, std::span<const uint8_t> section);
  // The decoded sections of a file whose data is one section that a search has opened.
  std::optional<std::span<const uint8_t>> OpenedContent(std::span<const uint8_t> fileData) const;
  EFI_STATUS FillFileInfo(const char* member, EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO2& info);

  PeiCore& core_;
  Block block_;
  std::vector<std::span<const uint8_t>> processed_;
  std::vector<VolumePpiCall> calls_;
  SectionExtraction extraction_;
  // Decoded sections by the address of the section they came from.
  std::map<const uint8_t*, std::span<const uint8_t>> opened_;
};

}  // namespace platform
