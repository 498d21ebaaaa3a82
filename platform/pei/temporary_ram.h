// Temporary RAM as the PEI core has laid it out when it enters a module: the module's stack, the
// services-pointer location with the core's private data behind it, the IDT (whose base the
// processor reports and below which the core keeps the services-pointer location), and the core's
// records of the firmware volumes it dispatches from.
//
//   +0        guard page (no access): a stack overflow faults instead of corrupting the core
//   +0x1000   module stack, growing down from its top
//   S         PeiCorePrivateData (services pointer first)
//   IDT - 4   address of S
//   IDT       256 empty gates
//   B         volume records, 32 bytes each
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/pei_core_records.h"
#include "module/pi/pei_services_table.h"

namespace platform {

// What follows the services pointer. The module reads the words at 0x38 and 0x50 to find the
// record of the volume it was dispatched from; everything else belongs to the stand-in.
struct PeiCorePrivateData {
  const EFI_PEI_SERVICES* Services;  // 0x00: what S points at
  uint32_t Signature;                // 0x04
  void* Owner;                       // 0x08: the PeiCore object the service functions work for
  uint32_t Reserved0[11];            // 0x0C
  uint32_t VolumeRecords;            // 0x38: B, address of the volume-record array
  uint32_t Reserved1[5];             // 0x3C
  uint32_t DispatchedVolume;         // 0x50: I, index of the record of the module's volume
  uint32_t VolumeRecordCount;        // 0x54
  uint32_t Reserved2[10];            // 0x58
};
static_assert(offsetof(PeiCorePrivateData, Owner) == 0x08);
static_assert(offsetof(PeiCorePrivateData, VolumeRecords) == PeiCoreVolumeRecordsOffset);
static_assert(offsetof(PeiCorePrivateData, DispatchedVolume) == PeiCoreCurrentVolumeOffset);
static_assert(sizeof(PeiCorePrivateData) == 0x80);

inline constexpr uint32_t PeiCorePrivateSignature = 0x49535043;  // "CPSI"

// The core's record of one firmware volume. The module's logo lookup opens the volume whose
// handle sits at +8 of the record of its own volume.
struct VolumeRecord {
  uint32_t VolumeHeader;  // 0x00: address of the volume header
  uint32_t VolumePpi;     // 0x04: firmware-volume PPI that understands the volume's format
  uint32_t VolumeHandle;  // 0x08
  uint32_t FileCount;     // 0x0C: files dispatched from it so far
  uint32_t Reserved[4];   // 0x10
};
static_assert(offsetof(VolumeRecord, VolumeHandle) == PeiCoreVolumeRecordHandleOffset);
static_assert(sizeof(VolumeRecord) == PeiCoreVolumeRecordSize);

class TemporaryRam {
 public:
  static constexpr uint32_t PageSize = 0x1000;
  static constexpr uint32_t IdtSize = 256 * 8;

  // stackSize is rounded up to whole pages; throws std::bad_alloc when the host has no memory.
  TemporaryRam(uint32_t stackSize, uint32_t volumeRecordCount);
  ~TemporaryRam();
  TemporaryRam(const TemporaryRam&) = delete;
  TemporaryRam& operator=(const TemporaryRam&) = delete;

  uint8_t* StackBottom() const { return base_ + PageSize; }
  uint32_t StackSize() const { return stackSize_; }
  PeiCorePrivateData& Private() const { return *reinterpret_cast<PeiCorePrivateData*>(base_ + privateOffset_); }
  PeiServicesPtr ServicesLocation() const { return reinterpret_cast<PeiServicesPtr>(base_ + privateOffset_); }
  uint32_t IdtBase() const { return reinterpret_cast<uintptr_t>(base_) + idtOffset_; }
  VolumeRecord* VolumeRecords() const { return reinterpret_cast<VolumeRecord*>(base_ + volumeOffset_); }
  uint32_t VolumeRecordCount() const { return volumeRecordCount_; }

 private:
  uint8_t* base_ = nullptr;
  uint32_t size_ = 0;
  uint32_t stackSize_ = 0;
  uint32_t privateOffset_ = 0;
  uint32_t idtOffset_ = 0;
  uint32_t volumeOffset_ = 0;
  uint32_t volumeRecordCount_ = 0;
};

}  // namespace platform
