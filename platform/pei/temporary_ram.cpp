#include "platform/pei/temporary_ram.h"

#include <sys/mman.h>

#include "platform/pei/fixed_mapping.h"

#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr uint32_t RoundUpToPage(uint32_t bytes) {
  return (bytes + TemporaryRam::PageSize - 1) & ~(TemporaryRam::PageSize - 1);
}

// The IDT is placed a little past the private data so that the word just below it (the
// services-pointer location's address) lies outside both.
constexpr uint32_t IdtDistanceFromPrivate = 0x100;

}  // namespace

TemporaryRam::TemporaryRam(uint32_t stackSize, uint32_t volumeRecordCount)
    : stackSize_(RoundUpToPage(stackSize == 0 ? PageSize : stackSize)), volumeRecordCount_(volumeRecordCount) {
  privateOffset_ = PageSize + stackSize_;
  idtOffset_ = privateOffset_ + IdtDistanceFromPrivate;
  volumeOffset_ = idtOffset_ + IdtSize;
  size_ = RoundUpToPage(volumeOffset_ + volumeRecordCount_ * sizeof(VolumeRecord));

  void* block = TakeBoardMemory(PreferredTemporaryRamBase, size_);
  base_ = static_cast<uint8_t*>(block);
  mprotect(base_, PageSize, PROT_NONE);

  auto& data = Private();
  data.Signature = PeiCorePrivateSignature;
  data.VolumeRecords = reinterpret_cast<uintptr_t>(VolumeRecords());
  data.VolumeRecordCount = volumeRecordCount_;
  const uint32_t location = reinterpret_cast<uintptr_t>(ServicesLocation());
  std::memcpy(base_ + idtOffset_ - 4, &location, sizeof(location));
}

TemporaryRam::~TemporaryRam() { GiveBackBoardMemory(base_, size_); }

}  // namespace platform
