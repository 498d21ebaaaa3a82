// The board's firmware volumes, built once and placed in flash. The PEI core's records name the
// images in host memory, because the module reaches what the core hands out as host memory; the
// flash window shows the very same bytes at their flash addresses, where the module reaches them
// only through hw_access (the microcode volume, for one).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/board/board_description.h"
#include "platform/devices/flash_window.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/kept_volume_image.h"

namespace platform {

class FlashVolumes {
 public:
  // Throws InputError naming the volume ("volume 1: ...") for one that cannot be built or that
  // leaves the flash window, is not on a 4 KiB block or overlaps another.
  static FlashVolumes Build(const std::vector<BoardVolume>& volumes);

  // In board order.
  std::span<const FirmwareVolumeImage> Images() const { return images_; }
  // The volumes the PEI core has records of, in board order.
  std::vector<const FirmwareVolumeImage*> CoreVolumes() const;
  // The core's record of the board's volume `index`; for a volume the core does not know, the
  // first record past the known ones. An index past the board's volumes stays past the records.
  uint32_t CoreRecordOf(uint32_t index) const;
  // What the flash window maps; the bytes are the images'.
  std::vector<FlashContent> Contents() const;
  // The first PEIM of the board's volume `index` as it was built: the file the core dispatches the
  // module from. Null when the volume holds none or there is no such volume.
  EFI_PEI_FILE_HANDLE FirstPeim(uint32_t index) const;

 private:
  friend class KeptFlashVolumes;
  FlashVolumes() = default;
  std::vector<FirmwareVolumeImage> images_;
  std::vector<uint32_t> flashAddresses_;
  std::vector<bool> knownToCore_;
  std::vector<std::optional<uint32_t>> firstPeims_;  // offsets in the images
};

// The board's volumes built once for many boots of it (a sweep over variables changes none of
// them): each boot takes a copy of its own, the same bytes at the same addresses as a build.
class KeptFlashVolumes {
 public:
  // Throws InputError as FlashVolumes::Build does.
  static KeptFlashVolumes Build(const std::vector<BoardVolume>& volumes);

  FlashVolumes Copy() const;

 private:
  KeptFlashVolumes() = default;
  std::vector<KeptVolumeImage> images_;
  std::vector<uint32_t> flashAddresses_;
  std::vector<bool> knownToCore_;
  std::vector<std::optional<uint32_t>> firstPeims_;
};

}  // namespace platform
