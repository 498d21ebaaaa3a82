#include "platform/firmware/firmware_volume_ppi.h"

#include <fmt/format.h>

#include <cstring>

#include "platform/firmware/file_sections.h"
#include "platform/firmware/volume_services.h"
#include "platform/pei/ppi_database.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

// log2 of the data alignment that a file header's alignment field asks for; the second row is
// the FFS3 extension, selected by FFS_ATTRIB_DATA_ALIGNMENT_2.
constexpr uint8_t AlignmentLog2[2][8] = {{0, 4, 7, 9, 10, 12, 15, 16}, {17, 18, 19, 20, 21, 22, 23, 24}};

// Packs the alignment exponent into the low bits and ORs the flags above it; the largest exponent,
// 24, fits in five bits. With 3 in the alignment field the first row gives 9, or 512 bytes, and
// the second row gives 20, or 1 MiB.
uint32_t FileAttributes(const EFI_FFS_FILE_HEADER& header, bool memoryMapped) {
  const uint8_t field = (header.Attributes & FFS_ATTRIB_DATA_ALIGNMENT) >> 3;
  const bool extended = (header.Attributes & FFS_ATTRIB_DATA_ALIGNMENT_2) != 0;
  uint32_t attributes = AlignmentLog2[extended ? 1 : 0][field];
  if ((header.Attributes & FFS_ATTRIB_FIXED) != 0) attributes |= EFI_FV_FILE_ATTRIB_FIXED;
  if (memoryMapped) attributes |= EFI_FV_FILE_ATTRIB_MEMORY_MAPPED;
  return attributes;
}

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

FirmwareVolumePpi::FirmwareVolumePpi(PeiCore& core) : core_(core), block_{}, extraction_(core) {
  block_.ppi.ProcessVolume = ProcessVolume;
  block_.ppi.FindFileByType = FindFileByType;
  block_.ppi.FindFileByName = FindFileByName;
  block_.ppi.GetFileInfo = GetFileInfo;
  block_.ppi.GetVolumeInfo = GetVolumeInfo;
  block_.ppi.FindSectionByType = FindSectionByType;
  block_.ppi.GetFileInfo2 = GetFileInfo2;
  block_.ppi.FindSectionByType2 = FindSectionByType2;
  block_.ppi.Signature = EFI_PEI_FIRMWARE_VOLUME_PPI_SIGNATURE;
  block_.ppi.Revision = EFI_PEI_FIRMWARE_VOLUME_PPI_REVISION;
  block_.signature = Signature;
  block_.owner = this;
}

EFI_STATUS FirmwareVolumePpi::Install() { return core_.InstallPpi(EFI_FIRMWARE_FILE_SYSTEM2_GUID, &block_.ppi); }

FirmwareVolumePpi* FirmwareVolumePpi::OfThis(const EFI_PEI_FIRMWARE_VOLUME_PPI* This) {
  if (This == nullptr) return nullptr;
  // The cast works because ppi is the first member of Block, so both share one address; the
  // signature and owner are then read from just behind the PPI. Keep ppi first.
  const auto* block = reinterpret_cast<const Block*>(This);
  return block->signature == Signature ? block->owner : nullptr;
}

void FirmwareVolumePpi::Refuse(const std::string& what) const {
  core_.GetMachine().GuestErrors().Report(fmt::format("firmware-volume PPI: {} refused: EFI_INVALID_PARAMETER", what));
}

// A call's status starts at 0, which is EFI_SUCCESS, so only the failing paths set it before they
// come here.
EFI_STATUS FirmwareVolumePpi::Record(VolumePpiCall call) {
  calls_.push_back(call);
  return call.status;
}

// The order matters: the core's volumes come before the processed ones, and a name search or
// FileOf takes the first volume that matches. Records without a header address are left out.
std::vector<EFI_PEI_FV_HANDLE> FirmwareVolumePpi::KnownVolumes() const {
  std::vector<EFI_PEI_FV_HANDLE> handles;
  for (uint32_t i = 0; i < core_.VolumeCount(); ++i) {
    const VolumeRecord& record = core_.Volume(i);
    if (record.VolumeHeader != 0)
      handles.push_back(reinterpret_cast<EFI_PEI_FV_HANDLE>(static_cast<uintptr_t>(record.VolumeHandle)));
  }
  for (const auto bytes : processed_) handles.push_back(const_cast<uint8_t*>(bytes.data()));
  return handles;
}

// Looks at the core's records first and then compares start addresses in processed_, so an address
// inside a processed volume is no handle to it.
std::optional<FirmwareVolumeReader> FirmwareVolumePpi::ReaderOf(EFI_PEI_FV_HANDLE volume) const {
  if (const VolumeRecord* record = KnownVolumeRecord(core_, volume)) return ReaderOfRecord(*record);
  for (const auto bytes : processed_)
    if (bytes.data() == volume) return FirmwareVolumeReader::Open(bytes);
  return std::nullopt;
}

// A file handle does not say which volume it belongs to, so the known volumes are tried in turn
// until one finds the handle among its files. The cost grows with the number of volumes.
std::optional<VolumeFile> FirmwareVolumePpi::FileOf(EFI_PEI_FILE_HANDLE file) const {
  if (file == nullptr) return std::nullopt;
  for (EFI_PEI_FV_HANDLE volume : KnownVolumes()) {
    const auto reader = ReaderOf(volume);
    if (!reader) continue;
    if (auto found = reader->FileAt(file)) return found;
  }
  return std::nullopt;
}

EFI_STATUS EFIAPI FirmwareVolumePpi::ProcessVolume(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, void* buffer,
                                                   UINTN bufferSize, EFI_PEI_FV_HANDLE* volume) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  VolumePpiCall call{"ProcessVolume"};
  if (buffer == nullptr || volume == nullptr) {
    self->Refuse("ProcessVolume with a null buffer or handle pointer");
    call.status = EFI_INVALID_PARAMETER;
    return self->Record(call);
  }
  const std::span<const uint8_t> bytes{static_cast<const uint8_t*>(buffer), bufferSize};
  const auto reader = FirmwareVolumeReader::Open(bytes);
  if (!reader || !SameGuid(reader->Header()->FileSystemGuid, EFI_FIRMWARE_FILE_SYSTEM2_GUID)) {
    call.status = EFI_VOLUME_CORRUPTED;
    return self->Record(call);
  }
  // A buffer already known, from the core or an earlier call, is not added twice, yet the call
  // still succeeds. Only the volume's own bytes are kept: a 0x20000-byte buffer with an FvLength
  // of 0x10000 gives a span of 0x10000 bytes. The span refers to the buffer and copies nothing.
  if (self->ReaderOf(buffer) == std::nullopt) self->processed_.push_back(bytes.first(reader->Header()->FvLength));
  *volume = buffer;
  return self->Record(call);
}

// Works as one step of an enumeration: *file is both the starting point and the result. Null
// starts at the first file, and passing each result back moves on to the next match until
// EFI_NOT_FOUND resets *file to null, from where another call would start over.
EFI_STATUS EFIAPI FirmwareVolumePpi::FindFileByType(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t searchType,
                                                    EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE* file) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  VolumePpiCall call{"FindFileByType"};
  call.type = searchType;
  if (file == nullptr) {
    self->Refuse("FindFileByType with no file handle");
    call.status = EFI_INVALID_PARAMETER;
    return self->Record(call);
  }
  const auto reader = self->ReaderOf(volume);
  if (!reader) {
    self->Refuse(fmt::format("FindFileByType on {:#010x}, which is no volume handle", AddressOf(volume)));
    call.status = EFI_INVALID_PARAMETER;
    return self->Record(call);
  }
  std::optional<VolumeFile> current;
  // The starting file must lie in this very volume; a valid file handle from another known volume
  // is refused too.
  if (*file != nullptr) {
    current = reader->FileAt(*file);
    if (!current) {
      self->Refuse(fmt::format("FindFileByType from {:#010x}, which is no file of volume {:#010x}", AddressOf(*file),
                               AddressOf(volume)));
      call.status = EFI_INVALID_PARAMETER;
      return self->Record(call);
    }
  }
  const auto found = reader->FindFile(current ? &*current : nullptr, [searchType](const EFI_FFS_FILE_HEADER& header) {
    return FileTypeMatches(searchType, header.Type);
  });
  if (found) {
    *file = const_cast<EFI_FFS_FILE_HEADER*>(found->header);
    call.file = AddressOf(*file);
    return self->Record(call);
  }
  *file = nullptr;
  call.status = EFI_NOT_FOUND;
  return self->Record(call);
}

// *volume selects the search on entry and names the result on success. When nothing is found,
// *file is cleared but *volume keeps what the caller put there.
EFI_STATUS EFIAPI FirmwareVolumePpi::FindFileByName(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, const EFI_GUID* fileName,
                                                    EFI_PEI_FV_HANDLE* volume, EFI_PEI_FILE_HANDLE* file) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  VolumePpiCall call{"FindFileByName"};
  if (fileName == nullptr || volume == nullptr || file == nullptr) {
    self->Refuse("FindFileByName with a null name, volume or file pointer");
    call.status = EFI_INVALID_PARAMETER;
    return self->Record(call);
  }
  call.fileName = *fileName;
  std::vector<EFI_PEI_FV_HANDLE> searched;
  if (*volume == nullptr) {
    searched = self->KnownVolumes();
  } else if (self->ReaderOf(*volume)) {
    searched = {*volume};
  } else {
    self->Refuse(fmt::format("FindFileByName of {} in {:#010x}, which is no volume handle", GuidText(*fileName),
                             AddressOf(*volume)));
    call.status = EFI_INVALID_PARAMETER;
    return self->Record(call);
  }
  // If two volumes hold a file of this name, the one earlier in the list wins. A volume that does
  // not open is passed over, so it does not end the search.
  for (EFI_PEI_FV_HANDLE handle : searched) {
    const auto reader = self->ReaderOf(handle);
    if (!reader) continue;
    const auto found = reader->FindFile(
        nullptr, [fileName](const EFI_FFS_FILE_HEADER& header) { return SameGuid(header.Name, *fileName); });
    if (!found) continue;
    *file = const_cast<EFI_FFS_FILE_HEADER*>(found->header);
    *volume = handle;
    call.file = AddressOf(*file);
    return self->Record(call);
  }
  *file = nullptr;
  call.status = EFI_NOT_FOUND;
  return self->Record(call);
}

ExtractedSections FirmwareVolumePpi::Open(const EFI_GUID& file, std::span<const uint8_t> section) {
  if (const auto opened = opened_.find(section.data()); opened != opened_.end()) return {EFI_SUCCESS, opened->second};
  const ExtractedSections extracted = extraction_.Open(file, section);
  if (extracted.status == EFI_SUCCESS) opened_.emplace(section.data(), extracted.sections);
  return extracted;
}

std::optional<std::span<const uint8_t>> FirmwareVolumePpi::OpenedContent(std::span<const uint8_t> fileData) const {
  const std::vector<FileSection> sections = SectionsOf(fileData);
  if (sections.size() != 1) return std::nullopt;
  const auto opened = opened_.find(fileData.data() + sections.front().offset);
  if (opened == opened_.end()) return std::nullopt;
  return opened->second;
}

EFI_STATUS FirmwareVolumePpi::FillFileInfo(const char* member, EFI_PEI_FILE_HANDLE file, EFI_FV_FILE_INFO2& info) {
  VolumePpiCall call{member};
  call.file = AddressOf(file);
  const auto found = FileOf(file);
  if (!found) {
    Refuse(fmt::format("{} of {:#010x}, which is no file of a known volume", member, AddressOf(file)));
    call.status = EFI_INVALID_PARAMETER;
    return Record(call);
  }
  info = {};
  info.FileName = found->header->Name;
  info.FileType = found->header->Type;
  info.FileAttributes = FileAttributes(*found->header, true);
  const std::span<const uint8_t> data = OpenedContent(found->data).value_or(found->data);
  info.Buffer = const_cast<uint8_t*>(data.data());
  info.BufferSize = static_cast<uint32_t>(data.size());
  return Record(call);
}

EFI_STATUS EFIAPI FirmwareVolumePpi::GetFileInfo(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FILE_HANDLE file,
                                                 EFI_FV_FILE_INFO* info) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  if (info == nullptr) {
    self->Refuse("GetFileInfo with no place for the information");
    return self->Record({"GetFileInfo", {}, 0, AddressOf(file), EFI_INVALID_PARAMETER});
  }
  EFI_FV_FILE_INFO2 full{};
  const EFI_STATUS status = self->FillFileInfo("GetFileInfo", file, full);
  // EFI_FV_FILE_INFO has the layout of EFI_FV_FILE_INFO2 without the trailing
  // AuthenticationStatus, so copying the smaller size fills the older structure and does not write
  // past the caller's one.
  if (!EFI_ERROR(status)) std::memcpy(info, &full, sizeof *info);
  return status;
}

EFI_STATUS EFIAPI FirmwareVolumePpi::GetFileInfo2(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FILE_HANDLE file,
                                                  EFI_FV_FILE_INFO2* info) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  if (info == nullptr) {
    self->Refuse("GetFileInfo2 with no place for the information");
    return self->Record({"GetFileInfo2", {}, 0, AddressOf(file), EFI_INVALID_PARAMETER});
  }
  EFI_FV_FILE_INFO2 full{};
  const EFI_STATUS status = self->FillFileInfo("GetFileInfo2", file, full);
  if (!EFI_ERROR(status)) *info = full;
  return status;
}

EFI_STATUS EFIAPI FirmwareVolumePpi::GetVolumeInfo(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, EFI_PEI_FV_HANDLE volume,
                                                   EFI_FV_INFO* info) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  VolumePpiCall call{"GetVolumeInfo"};
  const auto reader = self->ReaderOf(volume);
  if (info == nullptr || !reader) {
    self->Refuse(fmt::format("GetVolumeInfo of {:#010x}", AddressOf(volume)));
    call.status = EFI_INVALID_PARAMETER;
    return self->Record(call);
  }
  // A reference into the volume, not a copy: ExtHeaderOffset below counts from this address.
  // FvName stays zero when the offset is 0 or the GUID would cross the end: with FvLength 0x1000
  // and offset 0xFF8, the sum is 0x1008 and nothing is read.
  const EFI_FIRMWARE_VOLUME_HEADER& header = *reader->Header();
  *info = {};
  info->FvAttributes = header.Attributes;
  info->FvFormat = header.FileSystemGuid;
  // The extension header starts with the volume's name.
  if (header.ExtHeaderOffset != 0 && uint64_t{header.ExtHeaderOffset} + sizeof(EFI_GUID) <= header.FvLength)
    std::memcpy(&info->FvName, reinterpret_cast<const uint8_t*>(&header) + header.ExtHeaderOffset, sizeof(EFI_GUID));
  info->FvStart = volume;
  info->FvSize = header.FvLength;
  return self->Record(call);
}

EFI_STATUS FirmwareVolumePpi::FindSection(const char* member, uint8_t sectionType, UINTN instance,
                                          EFI_PEI_FILE_HANDLE file, void** sectionData) {
  VolumePpiCall call{member};
  call.type = sectionType;
  call.file = AddressOf(file);
  const auto found = FileOf(file);
  if (sectionData == nullptr || !found) {
    Refuse(fmt::format("{} in {:#010x}", member, AddressOf(file)));
    call.status = EFI_INVALID_PARAMETER;
    return Record(call);
  }
  const EFI_GUID name = found->header->Name;
  const SectionSearch search = platform::FindSection(
      found->data, sectionType, static_cast<uint32_t>(instance),
      [&](std::span<const uint8_t> section) { return Open(name, section); });
  if (!search.found) {
    call.status = search.status;
    return Record(call);
  }
  *sectionData = const_cast<uint8_t*>(search.found->data.data());
  return Record(call);
}

EFI_STATUS EFIAPI FirmwareVolumePpi::FindSectionByType(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t sectionType,
                                                       EFI_PEI_FILE_HANDLE file, void** sectionData) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  return self->FindSection("FindSectionByType", sectionType, 0, file, sectionData);
}

EFI_STATUS EFIAPI FirmwareVolumePpi::FindSectionByType2(const EFI_PEI_FIRMWARE_VOLUME_PPI* This, uint8_t sectionType,
                                                        UINTN sectionInstance, EFI_PEI_FILE_HANDLE file,
                                                        void** sectionData, uint32_t* authenticationStatus) {
  FirmwareVolumePpi* self = OfThis(This);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  // Recorded here because FindSection, which logs the call otherwise, is not reached. Checking
  // first also means *sectionData is not written when the status has nowhere to go.
  if (authenticationStatus == nullptr) {
    self->Refuse("FindSectionByType2 with no place for the authentication status");
    return self->Record({"FindSectionByType2", {}, sectionType, AddressOf(file), EFI_INVALID_PARAMETER});
  }
  const EFI_STATUS status = self->FindSection("FindSectionByType2", sectionType, sectionInstance, file, sectionData);
  if (!EFI_ERROR(status)) *authenticationStatus = 0;
  return status;
}

}  // namespace platform
