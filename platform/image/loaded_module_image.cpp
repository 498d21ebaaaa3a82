/*
 * Maps a PE32 image at its fixed load address, patches its trap sites and leaves the memory
 * readable and executable but not writable. BeginBoot hands out the ImageTraps to run it with;
 * they refer to this object's memory, sites and direct paths, so they must be gone before it is.
 */
#include "platform/image/loaded_module_image.h"

#include <fmt/format.h>
#include <sys/mman.h>

#include "platform/board/input_error.h"
#include "platform/image/device_windows.h"

namespace platform {
namespace {

constexpr size_t PageSize = 0x1000;

// Rounds up to a page: 0x1001 gives 0x2000, and 0x2000 stays as it is.
size_t WholePages(size_t bytes) { return (bytes + PageSize - 1) & ~(PageSize - 1); }

}  // namespace

LoadedModuleImage::LoadedModuleImage(Pe32Image image) : image_(std::move(image)) {
  const std::string name = VisibleText(image_.fileName);
  if (!DeviceWindowsOutsideProcess())
    throw InputError(fmt::format("--image '{}': this process's address space reaches the device windows at 0x{:08X}; "
                                 "an image boot runs in a process that ends there (peisim restarts itself so)",
                                 name, DeviceWindowFloor));
  mappedSize_ = WholePages(image_.sizeOfImage);
  void* block = mmap(reinterpret_cast<void*>(uintptr_t{ImageLoadAddress}), mappedSize_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  // A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a hint and may map
  // elsewhere, so the result is compared too.
  if (block == MAP_FAILED || reinterpret_cast<uintptr_t>(block) != ImageLoadAddress) {
    if (block != MAP_FAILED) munmap(block, mappedSize_);
    throw InputError(fmt::format("--image '{}': the load address 0x{:08X} (0x{:X} bytes) is taken in this process", name,
                                 ImageLoadAddress, image_.sizeOfImage));
  }
  memory_ = std::span<uint8_t>(static_cast<uint8_t*>(block), image_.sizeOfImage);
  PlacePe32Image(image_, memory_);
  CodeMap map;
  // The search must come before the patching, which overwrites the instructions it looks for.
  sites_ = FindTrapSites(image_, memory_, ImageLoadAddress, &map);
  PatchTrapSites(sites_, memory_);
  fastPaths_ = std::make_unique<FastTrapPaths>(memory_, std::move(map));
  // Code and constants alike: sections may share a page, and the image writes to none of them.
  mprotect(block, mappedSize_, PROT_READ | PROT_EXEC);
}

// Unmaps the rounded size, as memory_ spans only sizeOfImage bytes.
LoadedModuleImage::~LoadedModuleImage() { munmap(memory_.data(), mappedSize_); }

std::unique_ptr<ImageTraps> LoadedModuleImage::BeginBoot() const {
  std::vector<std::span<uint8_t>> code;
  for (const Pe32Section& section : image_.sections)
    if (section.Executable()) code.push_back(memory_.subspan(section.virtualAddress, section.virtualSize));
  return std::make_unique<ImageTraps>(memory_, std::move(code), sites_, fastPaths_.get());
}

}  // namespace platform
