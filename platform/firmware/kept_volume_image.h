// A built volume kept for many boots of one board: its bytes live in a memory file, apart from any
// boot, and each boot maps a private copy-on-write view of them at the address a build would have
// taken. A boot reads the kept pages without building or filling a byte, and whatever it writes
// there stays in its own view and is gone with it, so no boot sees what another one did.
#pragma once

#include <cstdint>

#include "platform/firmware/firmware_volume_image.h"

namespace platform {

class KeptVolumeImage {
 public:
  // Copies the image's bytes into a memory file. Throws std::system_error when the host has none.
  KeptVolumeImage(const FirmwareVolumeImage& image, uintptr_t preferred);
  ~KeptVolumeImage();
  KeptVolumeImage(KeptVolumeImage&& other) noexcept;
  KeptVolumeImage& operator=(KeptVolumeImage&&) = delete;
  KeptVolumeImage(const KeptVolumeImage&) = delete;
  KeptVolumeImage& operator=(const KeptVolumeImage&) = delete;

  uint32_t Size() const { return size_; }
  // This boot's view: the kept bytes at the preferred address, or elsewhere when that is taken.
  FirmwareVolumeImage View() const;

 private:
  int file_ = -1;
  uint32_t size_ = 0;
  uintptr_t preferred_ = 0;
};

}  // namespace platform
