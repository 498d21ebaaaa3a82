#include "platform/firmware/flash_volumes.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/board/input_error.h"

namespace platform {
namespace {

std::string VolumeName(size_t index) { return fmt::format("volume {}", index); }

}  // namespace

FlashVolumes FlashVolumes::Build(const std::vector<BoardVolume>& volumes) {
  FlashVolumes flash;
  flash.images_ = BuildVolumeImages(volumes);
  for (const BoardVolume& volume : volumes) {
    flash.flashAddresses_.push_back(volume.flashAddress);
    flash.knownToCore_.push_back(volume.knownToCore);
  }
  if (auto problem = FlashContentProblem(flash.Contents())) throw InputError(*problem);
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
  return kept;
}

FlashVolumes KeptFlashVolumes::Copy() const {
  FlashVolumes flash;
  flash.images_.reserve(images_.size());
  for (const KeptVolumeImage& image : images_) flash.images_.push_back(image.View());
  flash.flashAddresses_ = flashAddresses_;
  flash.knownToCore_ = knownToCore_;
  return flash;
}

std::vector<const FirmwareVolumeImage*> FlashVolumes::CoreVolumes() const {
  std::vector<const FirmwareVolumeImage*> known;
  for (size_t i = 0; i < images_.size(); ++i)
    if (knownToCore_[i]) known.push_back(&images_[i]);
  return known;
}

uint32_t FlashVolumes::CoreRecordOf(uint32_t index) const {
  const auto known = static_cast<uint32_t>(std::count(knownToCore_.begin(), knownToCore_.end(), true));
  if (index >= images_.size()) return known + (index - static_cast<uint32_t>(images_.size()));
  if (!knownToCore_[index]) return known;
  return static_cast<uint32_t>(std::count(knownToCore_.begin(), knownToCore_.begin() + index, true));
}

std::vector<FlashContent> FlashVolumes::Contents() const {
  std::vector<FlashContent> contents;
  for (size_t i = 0; i < images_.size(); ++i)
    contents.push_back({VolumeName(i), flashAddresses_[i], images_[i].Bytes()});
  return contents;
}

}  // namespace platform
