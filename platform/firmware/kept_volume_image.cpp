/*
 * Copies a built volume once into an anonymous memory file and maps it again on request. The
 * constructor fills the file, View can then be called repeatedly, and the destructor closes the
 * descriptor.
 */
#include "platform/firmware/kept_volume_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/pei/fixed_mapping.h"

namespace platform {

KeptVolumeImage::KeptVolumeImage(const FirmwareVolumeImage& image, uintptr_t preferred)
    : size_(image.Size()), preferred_(preferred) {
  file_ = memfd_create("board volume", MFD_CLOEXEC);
  if (file_ < 0) throw std::system_error(errno, std::generic_category(), "memory file for a board volume");
  const uint8_t* bytes = image.Data();
  uint32_t written = 0;
  while (written < size_) {
    // pwrite may store less than asked, so each pass resumes at written: after 4096 of 10000
    // bytes, the next asks for 5904 at offset 4096.
    const ssize_t done = pwrite(file_, bytes + written, size_ - written, written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      // The error is saved before close can change errno. The file is closed by hand because a
      // throwing constructor never reaches its destructor.
      const int error = done < 0 ? errno : ENOSPC;
      close(file_);
      throw std::system_error(error, std::generic_category(), "memory file for a board volume");
    }
    written += static_cast<uint32_t>(done);
  }
}

KeptVolumeImage::~KeptVolumeImage() {
  if (file_ >= 0) close(file_);
}

KeptVolumeImage::KeptVolumeImage(KeptVolumeImage&& other) noexcept
    : file_(other.file_), size_(other.size_), preferred_(other.preferred_) {
  // Leaves one owner, so the descriptor is closed once.
  other.file_ = -1;
}

FirmwareVolumeImage KeptVolumeImage::View() const {
  auto* bytes = static_cast<uint8_t*>(MapBoardFileCopy(preferred_, size_, file_));
  return FirmwareVolumeImage(std::unique_ptr<uint8_t[], FirmwareVolumeImage::Free>(bytes, {size_}), size_);
}

}  // namespace platform
