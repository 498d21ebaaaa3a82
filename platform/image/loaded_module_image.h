// A module image as firmware carries it (module.efi, or the PEIM file module.ffs), laid out to run
// in this process: placed at ImageLoadAddress and relocated there by the loader, its non-faulting
// processor instructions replaced by traps (trap_sites.h), its sections made read-only and
// executable. The boot runner calls its entry point with the same PEI services as the host
// build's, under the image's traps (image_traps.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/image/fast_trap_paths.h"
#include "platform/image/image_traps.h"
#include "platform/image/pe32_loader.h"
#include "platform/image/trap_sites.h"

namespace platform {

// Where every image boot places the image: a fixed address, so that reports are the same in every
// process. Below the range an IA-32 AddressSanitizer build keeps for its shadow (from 0x20000000),
// so clear of the board's volumes (from 0x40000000), temporary RAM and memory (fixed_mapping.h),
// and far enough above the program (linked at 0x08048000) and its heap.
inline constexpr uint32_t ImageLoadAddress = 0x10000000;

class LoadedModuleImage {
 public:
  // Throws InputError naming the file when the image cannot be placed: its address taken, or a
  // process whose address space reaches the device windows (device_windows.h).
  explicit LoadedModuleImage(Pe32Image image);
  ~LoadedModuleImage();
  LoadedModuleImage(const LoadedModuleImage&) = delete;
  LoadedModuleImage& operator=(const LoadedModuleImage&) = delete;

  const Pe32Image& Image() const { return image_; }
  uint32_t LoadAddress() const { return ImageLoadAddress; }
  uint32_t EntryAddress() const { return ImageLoadAddress + image_.entryPoint; }
  const std::vector<TrapSite>& Sites() const { return sites_; }

  // The traps of one boot; alive while the boot runs the image.
  std::unique_ptr<ImageTraps> BeginBoot() const;

 private:
  Pe32Image image_;
  std::span<uint8_t> memory_;
  size_t mappedSize_ = 0;
  std::vector<TrapSite> sites_;
  // The direct paths of instructions that trapped, kept from boot to boot of this copy.
  std::unique_ptr<FastTrapPaths> fastPaths_;
};

}  // namespace platform
