// The PEI core's firmware-volume and file search services (slots 14 and 15 of the services
// table), over the volumes the core's volume records name.
//
// FfsFindNextVolume counts the records that hold a volume (non-zero header address) in record
// order; instance n is the n-th of them and yields the handle at its +8. FfsFindNextFile walks the
// volume behind a handle that one of those records holds, in volume order, from the start for a
// null file handle and otherwise from the file whose header the handle is; it returns valid files
// only (FirmwareVolumeReader). On EFI_NOT_FOUND the handle is set to null, as the PI services do.
// Chosen: both 0x00 (the PI "all files") and 0xFF select every file type, and that search steps
// over pad files, which carry nothing a caller looks for. A handle no record holds, a file handle
// the walk of that volume does not reach, and a null out pointer are the caller's mistakes:
// EFI_INVALID_PARAMETER and a guest error. A recorded volume that does not parse has no files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "module/pi/pei_services_table.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/pei/pei_core.h"

namespace platform {

inline constexpr uint8_t AnyFileType = 0xFF;

EFI_STATUS EFIAPI FfsFindNextVolumeService(PeiServicesPtr services, UINTN instance, EFI_PEI_FV_HANDLE* volume);
EFI_STATUS EFIAPI FfsFindNextFileService(PeiServicesPtr services, uint8_t searchType, EFI_PEI_FV_HANDLE volume,
                                         EFI_PEI_FILE_HANDLE* file);

// The core's record of the volume whose handle this is, or null when the core knows no such volume.
const VolumeRecord* KnownVolumeRecord(const PeiCore& core, EFI_PEI_FV_HANDLE handle);
// The walk of a recorded volume; none when its bytes hold no volume the walk knows.
std::optional<FirmwareVolumeReader> ReaderOfRecord(const VolumeRecord& record);
// Whether a file of fileType answers a search for searchType (0x00 and 0xFF: any file but pads).
bool FileTypeMatches(uint8_t searchType, uint8_t fileType);

// Puts the two services into the core's table.
void InstallVolumeServices(PeiCore& core);

// Gives the core the volumes, in order, from its record 0 (+0 header address, +8 handle), marks
// moduleVolume as the one the module is dispatched from (left as asked when out of range, as the
// core allows) and installs the services. The images must live as long as the core.
// EFI_OUT_OF_RESOURCES when the core has fewer records than volumes; the ones that fit are given.
[[nodiscard]] EFI_STATUS PublishVolumes(PeiCore& core, std::span<const FirmwareVolumeImage> volumes,
                                        uint32_t moduleVolume);
[[nodiscard]] EFI_STATUS PublishVolumes(PeiCore& core, std::span<const FirmwareVolumeImage* const> volumes,
                                        uint32_t moduleVolume);

}  // namespace platform
