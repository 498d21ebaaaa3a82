// EFI_PEI_MP_SERVICES_PPI, installed late in the boot once the processors have been brought up;
// the module only waits for its installation, so the members model what a caller can ask about the
// processors and nothing more.
//
// Covers: GetNumberOfProcessors, GetProcessorInfo and WhoAmI (member slots 0, 1 and 6 of the PI
// layout) for a package of the board's logical processors, all enabled and healthy, the boot
// processor first.
// Left out: running code on the application processors (StartupAllAPs, StartupThisAP), SwitchBSP
// and EnableDisableAP: their slots are null, since nothing in this boot starts APs.
// Chosen: processor n has APIC ID n; threads are numbered within cores, cores within the one
// package, as MSR 0x35 (threads in bits 0-15, cores in bits 16-31) describes the part.
#pragma once

#include <cstdint>

#include "module/pi/efi_types.h"
#include "module/pi/pei_services_table.h"
#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct EFI_CPU_PHYSICAL_LOCATION {
  uint32_t Package;
  uint32_t Core;
  uint32_t Thread;
};

inline constexpr uint32_t PROCESSOR_AS_BSP_BIT = 0x00000001;
inline constexpr uint32_t PROCESSOR_ENABLED_BIT = 0x00000002;
inline constexpr uint32_t PROCESSOR_HEALTH_STATUS_BIT = 0x00000004;

struct EFI_PROCESSOR_INFORMATION {
  uint64_t ProcessorId;
  uint32_t StatusFlag;
  EFI_CPU_PHYSICAL_LOCATION Location;
};
static_assert(sizeof(EFI_PROCESSOR_INFORMATION) == 24);

struct EFI_PEI_MP_SERVICES_PPI {
  EFI_STATUS(EFIAPI* GetNumberOfProcessors)(PeiServicesPtr services, const EFI_PEI_MP_SERVICES_PPI* This,
                                            UINTN* numberOfProcessors, UINTN* numberOfEnabledProcessors);
  EFI_STATUS(EFIAPI* GetProcessorInfo)(PeiServicesPtr services, const EFI_PEI_MP_SERVICES_PPI* This,
                                       UINTN processorNumber, EFI_PROCESSOR_INFORMATION* info);
  void* StartupAllAPs;
  void* StartupThisAP;
  void* SwitchBSP;
  void* EnableDisableAP;
  EFI_STATUS(EFIAPI* WhoAmI)(PeiServicesPtr services, const EFI_PEI_MP_SERVICES_PPI* This, UINTN* processorNumber);
};
static_assert(offsetof(EFI_PEI_MP_SERVICES_PPI, WhoAmI) == 6 * 4);

struct MpServicesSettings {
  uint32_t threads = 1;
  uint32_t cores = 1;
  bool install = true;

  // Threads and cores from the board's MSR 0x35 (1 and 1 without it; a zero field counts as 1),
  // and whether the board leaves the PPI out.
  static MpServicesSettings FromBoard(const BoardDescription& board);
};

class MpServices {
 public:
  explicit MpServices(MpServicesSettings settings);
  MpServices(const MpServices&) = delete;
  MpServices& operator=(const MpServices&) = delete;

  // Installs the PPI unless the settings leave it out; dispatch-mode notifications for it run at
  // the core's next Dispatch.
  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  const EFI_PEI_MP_SERVICES_PPI* Interface() const { return &block_.ppi; }

 private:
  static constexpr uint32_t Signature = 0x5053504D;  // "MPSP"

  // The interface comes first, so that This leads back to its settings.
  struct Block {
    EFI_PEI_MP_SERVICES_PPI ppi;
    uint32_t signature;
    MpServices* owner;
  };

  static MpServices* OfThis(const EFI_PEI_MP_SERVICES_PPI* This);
  static EFI_STATUS EFIAPI GetNumberOfProcessors(PeiServicesPtr services, const EFI_PEI_MP_SERVICES_PPI* This,
                                                 UINTN* numberOfProcessors, UINTN* numberOfEnabledProcessors);
  static EFI_STATUS EFIAPI GetProcessorInfo(PeiServicesPtr services, const EFI_PEI_MP_SERVICES_PPI* This,
                                            UINTN processorNumber, EFI_PROCESSOR_INFORMATION* info);
  static EFI_STATUS EFIAPI WhoAmI(PeiServicesPtr services, const EFI_PEI_MP_SERVICES_PPI* This,
                                  UINTN* processorNumber);

  MpServicesSettings settings_;
  Block block_;
};

}  // namespace platform
