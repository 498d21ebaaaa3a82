/*
 * Builds the board's volume images and answers questions about them by board index. The images,
 * flash addresses, core flags and first PEIM offsets sit in parallel vectors, so code that adds a
 * volume must fill all four in the same order. KeptFlashVolumes runs that build once, and its Copy
 * makes further FlashVolumes from the kept images without checking or searching again.
 */
#include "platform/firmware/flash_volumes.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/board/input_error.h"

namespace platform {
namespace {

std::string VolumeName(size_t index) { return fmt::format("volume {}", index); }

// An offset is kept instead of a pointer, so that it holds for any copy of the image, wherever
// that lies.
std::optional<uint32_t> FirstPeimOffset(const FirmwareVolumeImage& image) {
  const auto reader = FirmwareVolumeReader::Open(image.Bytes());
  if (!reader) return std::nullopt;
  const auto file =
      reader->FindFile(nullptr, [](const EFI_FFS_FILE_HEADER& header) { return header.Type == EFI_FV_FILETYPE_PEIM; });
  if (!file) return std::nullopt;
  return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(file->header) - image.Data());
}

}  // namespace

FlashVolumes FlashVolumes::Build(const std::vector<BoardVolume>& volumes) {
  FlashVolumes flash;
  flash.images_ = BuildVolumeImages(volumes);
  for (const BoardVolume& volume : volumes) {
    flash.flashAddresses_.push_back(volume.flashAddress);
    flash.knownToCore_.push_back(volume.knownToCore);
  }
  // Contents indexes flashAddresses_ beside images_, so the check can only run once the loop above
  // has filled it.
  if (auto problem = FlashContentProblem(flash.Contents())) throw InputError(*problem);
  for (const FirmwareVolumeImage& image : flash.images_) flash.firstPeims_.push_back(FirstPeimOffset(image));
  return flash;
}

KeptFlashVolumes KeptFlashVolumes::Build(const std::vector<BoardVolume>& volumes) {
  const FlashVolumes built = FlashVolumes::Build(volumes);
  KeptFlashVolumes kept;
  // Each copy prefers the address a build prefers (BuildVolumeImages places them one after the
  // other), so that it holds the addresses a build holds.
  uintptr_t preferred = PreferredVolumeBase;
  for (const FirmwareVolumeImage& image : built.images_) {
    kept.images_.emplace_back(image, preferred);
    preferred += image.Size();
  }
  kept.flashAddresses_ = built.flashAddresses_;
  kept.knownToCore_ = built.knownToCore_;
  kept.firstPeims_ = built.firstPeims_;
  return kept;
}

FlashVolumes KeptFlashVolumes::Copy() const {
  FlashVolumes flash;
  flash.images_.reserve(images_.size());
  for (const KeptVolumeImage& image : images_) flash.images_.push_back(image.View());
  flash.flashAddresses_ = flashAddresses_;
  flash.knownToCore_ = knownToCore_;
  flash.firstPeims_ = firstPeims_;
  return flash;
}

std::vector<const FirmwareVolumeImage*> FlashVolumes::CoreVolumes() const {
  std::vector<const FirmwareVolumeImage*> known;
  for (size_t i = 0; i < images_.size(); ++i)
    if (knownToCore_[i]) known.push_back(&images_[i]);
  return known;
}

// With known flags true, false, true there are 2 records: volume 2 has one known volume before it
// and gets record 1, volume 1 gets 2, and index 4 gives 2 + (4 - 3) = 3.
uint32_t FlashVolumes::CoreRecordOf(uint32_t index) const {
  const auto known = static_cast<uint32_t>(std::count(knownToCore_.begin(), knownToCore_.end(), true));
  if (index >= images_.size()) return known + (index - static_cast<uint32_t>(images_.size()));
  if (!knownToCore_[index]) return known;
  return static_cast<uint32_t>(std::count(knownToCore_.begin(), knownToCore_.begin() + index, true));
}

// Adds the stored offset to this object's own image, so the handle is an address within these
// bytes.
EFI_PEI_FILE_HANDLE FlashVolumes::FirstPeim(uint32_t index) const {
  if (index >= images_.size() || !firstPeims_[index]) return nullptr;
  return const_cast<uint8_t*>(images_[index].Data() + *firstPeims_[index]);
}

std::vector<FlashContent> FlashVolumes::Contents() const {
  std::vector<FlashContent> contents;
  for (size_t i = 0; i < images_.size(); ++i)
    contents.push_back({VolumeName(i), flashAddresses_[i], images_[i].Bytes()});
  return contents;
}

}  // namespace platform
