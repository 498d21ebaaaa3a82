/*
 * Lets a module enumerate the firmware volumes in the core's records and the files inside them.
 * PublishVolumes fills the records and installs the two services; these find the core again
 * through the services pointer. The services keep no search state of their own: the instance
 * number or the previous file handle says where to go on.
 */
#include "platform/firmware/volume_services.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace platform {
namespace {

// Only reports the guest error; the caller still has to return the status itself.
void Refuse(PeiCore& core, const std::string& what) {
  core.GetMachine().GuestErrors().Report(fmt::format("PEI core: {} refused: EFI_INVALID_PARAMETER", what));
}

}  // namespace

const VolumeRecord* KnownVolumeRecord(const PeiCore& core, EFI_PEI_FV_HANDLE handle) {
  const uint32_t address = reinterpret_cast<uintptr_t>(handle);
  // Null is turned away first, so that it cannot match a record whose handle field is 0.
  if (address == 0) return nullptr;
  for (uint32_t i = 0; i < core.VolumeCount(); ++i) {
    const VolumeRecord& record = core.Volume(i);
    if (record.VolumeHeader != 0 && record.VolumeHandle == address) return &record;
  }
  return nullptr;
}

// Parses the volume anew on each call, so nothing here has to be kept in step with the records.
std::optional<FirmwareVolumeReader> ReaderOfRecord(const VolumeRecord& record) {
  return FirmwareVolumeReader::OpenAt(reinterpret_cast<const void*>(static_cast<uintptr_t>(record.VolumeHeader)));
}

bool FileTypeMatches(uint8_t searchType, uint8_t fileType) {
  // Pads are left out of the wildcard searches only; a search for the pad type itself still finds
  // them.
  if (searchType == EFI_FV_FILETYPE_ALL || searchType == AnyFileType) return fileType != EFI_FV_FILETYPE_FFS_PAD;
  return fileType == searchType;
}

EFI_STATUS EFIAPI FfsFindNextVolumeService(PeiServicesPtr services, UINTN instance, EFI_PEI_FV_HANDLE* volume) {
  PeiCore* core = PeiCore::FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  if (volume == nullptr) {
    Refuse(*core, "FfsFindNextVolume with no place for the handle");
    return EFI_INVALID_PARAMETER;
  }
  UINTN seen = 0;
  for (uint32_t i = 0; i < core->VolumeCount(); ++i) {
    const VolumeRecord& record = core->Volume(i);
    // Empty records use up no instance number: with records A, empty, B, instance 1 yields B.
    if (record.VolumeHeader == 0) continue;
    if (seen++ == instance) {
      *volume = reinterpret_cast<EFI_PEI_FV_HANDLE>(static_cast<uintptr_t>(record.VolumeHandle));
      return EFI_SUCCESS;
    }
  }
  *volume = nullptr;
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI FfsFindNextFileService(PeiServicesPtr services, uint8_t searchType, EFI_PEI_FV_HANDLE volume,
                                         EFI_PEI_FILE_HANDLE* file) {
  PeiCore* core = PeiCore::FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  if (file == nullptr) {
    Refuse(*core, "FfsFindNextFile with no file handle");
    return EFI_INVALID_PARAMETER;
  }
  const VolumeRecord* record = KnownVolumeRecord(*core, volume);
  if (record == nullptr) {
    Refuse(*core, fmt::format("FfsFindNextFile on {:#010x}, which is no volume handle",
                              reinterpret_cast<uintptr_t>(volume)));
    return EFI_INVALID_PARAMETER;
  }
  const auto reader = ReaderOfRecord(*record);
  // The volume is known but cannot be parsed, so this counts as the end of the files, not as a
  // caller's mistake.
  if (!reader) {
    *file = nullptr;
    return EFI_NOT_FOUND;
  }

  std::optional<VolumeFile> current;
  if (*file != nullptr) {
    // The handle must be a file of this very volume; one from another volume is refused, and *file
    // is left as it was.
    current = reader->FileAt(*file);
    if (!current) {
      Refuse(*core, fmt::format("FfsFindNextFile from {:#010x}, which is no file of volume {:#010x}",
                                reinterpret_cast<uintptr_t>(*file), reinterpret_cast<uintptr_t>(volume)));
      return EFI_INVALID_PARAMETER;
    }
  }
  // Null starts at the first file; otherwise the search goes on from the current one, so passing
  // each result back in walks the volume.
  const auto found = reader->FindFile(current ? &*current : nullptr, [searchType](const EFI_FFS_FILE_HEADER& header) {
    return FileTypeMatches(searchType, header.Type);
  });
  if (found) {
    *file = const_cast<EFI_FFS_FILE_HEADER*>(found->header);
    return EFI_SUCCESS;
  }
  *file = nullptr;
  return EFI_NOT_FOUND;
}

void InstallVolumeServices(PeiCore& core) { core.SetVolumeServices(FfsFindNextVolumeService, FfsFindNextFileService); }

EFI_STATUS PublishVolumes(PeiCore& core, std::span<const FirmwareVolumeImage> volumes, uint32_t moduleVolume) {
  std::vector<const FirmwareVolumeImage*> each;
  // Collects addresses, not copies, because the records will hold pointers taken from the caller's
  // own images.
  for (const FirmwareVolumeImage& volume : volumes) each.push_back(&volume);
  return PublishVolumes(core, each, moduleVolume);
}

EFI_STATUS PublishVolumes(PeiCore& core, std::span<const FirmwareVolumeImage* const> volumes, uint32_t moduleVolume) {
  // Limits the loop to the records that exist: 5 volumes with 3 records publish the first 3, and
  // the status at the end tells of the shortfall.
  const size_t fitting = std::min<size_t>(volumes.size(), core.VolumeCount());
  for (size_t i = 0; i < fitting; ++i) {
    VolumeRecord& record = core.Volume(static_cast<uint32_t>(i));
    record.VolumeHeader = reinterpret_cast<uintptr_t>(volumes[i]->Header());
    record.VolumeHandle = reinterpret_cast<uintptr_t>(volumes[i]->Handle());
  }
  // Runs even when not all volumes fit, so the ones that did can still be searched.
  core.SetDispatchedVolume(moduleVolume);
  InstallVolumeServices(core);
  return fitting == volumes.size() ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace platform
