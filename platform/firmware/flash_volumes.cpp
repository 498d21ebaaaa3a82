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
