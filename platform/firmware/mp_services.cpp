/*
 * Answers queries about processor count, details and identity from thread and core counts fixed at
 * construction. FromBoard derives the counts, the constructor wires the static members into the
 * block, and Install publishes it. Each member gets back to its object from This through the
 * signature and owner behind the interface, so the object must outlive the installed PPI.
 */
#include "platform/firmware/mp_services.h"

#include "module/pi/guids.h"

namespace platform {
namespace {

constexpr uint32_t CoreThreadCountMsr = 0x35;

uint32_t AtLeastOne(uint32_t value) { return value == 0 ? 1 : value; }

}  // namespace

MpServicesSettings MpServicesSettings::FromBoard(const BoardDescription& board) {
  MpServicesSettings settings;
  const auto msr = board.msrs.find(CoreThreadCountMsr);
  if (msr != board.msrs.end()) {
    // The cast keeps bits 0-15: an MSR value of 0x00040008 gives 8 threads here and 4 cores below.
    settings.threads = AtLeastOne(static_cast<uint16_t>(msr->second));
    settings.cores = AtLeastOne(static_cast<uint16_t>(msr->second >> 16));
  }
  settings.install = !board.IsAbsent(StandInId::MpServicesPpi);
  return settings;
}

MpServices::MpServices(MpServicesSettings settings) : settings_(settings), block_{} {
  // Settings can also be filled in by hand, and a zero core count would make GetProcessorInfo
  // divide by zero.
  settings_.threads = AtLeastOne(settings_.threads);
  settings_.cores = AtLeastOne(settings_.cores);
  block_.ppi.GetNumberOfProcessors = GetNumberOfProcessors;
  block_.ppi.GetProcessorInfo = GetProcessorInfo;
  block_.ppi.WhoAmI = WhoAmI;
  block_.signature = Signature;
  block_.owner = this;
}

EFI_STATUS MpServices::Install(PeiCore& core) {
  // Leaving the PPI out is no failure, so the status alone does not tell whether it was installed.
  if (!settings_.install) return EFI_SUCCESS;
  return core.InstallPpi(MpServicesPpiGuid, &block_.ppi);
}

MpServices* MpServices::OfThis(const EFI_PEI_MP_SERVICES_PPI* This) {
  if (This == nullptr) return nullptr;
  const auto* block = reinterpret_cast<const Block*>(This);
  // A null or foreign This ends as nullptr, which the members answer with EFI_INVALID_PARAMETER.
  return block->signature == Signature ? block->owner : nullptr;
}

EFI_STATUS EFIAPI MpServices::GetNumberOfProcessors(PeiServicesPtr, const EFI_PEI_MP_SERVICES_PPI* This,
                                                    UINTN* numberOfProcessors, UINTN* numberOfEnabledProcessors) {
  const MpServices* const self = OfThis(This);
  if (self == nullptr || numberOfProcessors == nullptr || numberOfEnabledProcessors == nullptr)
    return EFI_INVALID_PARAMETER;
  *numberOfProcessors = self->settings_.threads;
  *numberOfEnabledProcessors = self->settings_.threads;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MpServices::GetProcessorInfo(PeiServicesPtr, const EFI_PEI_MP_SERVICES_PPI* This,
                                               UINTN processorNumber, EFI_PROCESSOR_INFORMATION* info) {
  const MpServices* const self = OfThis(This);
  if (self == nullptr || info == nullptr) return EFI_INVALID_PARAMETER;
  if (processorNumber >= self->settings_.threads) return EFI_NOT_FOUND;
  // Threads spread evenly over the cores; a count that does not divide puts the rest on the last.
  const uint32_t perCore = AtLeastOne(self->settings_.threads / self->settings_.cores);
  const uint32_t core = processorNumber / perCore;
  info->ProcessorId = processorNumber;
  info->StatusFlag = PROCESSOR_ENABLED_BIT | PROCESSOR_HEALTH_STATUS_BIT | (processorNumber == 0 ? PROCESSOR_AS_BSP_BIT : 0);
  info->Location.Package = 0;
  // With 10 threads on 4 cores perCore is 2, so processor 9 computes core 4, is held to core 3 and
  // becomes its thread 3.
  info->Location.Core = core < self->settings_.cores ? core : self->settings_.cores - 1;
  info->Location.Thread = processorNumber - info->Location.Core * perCore;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MpServices::WhoAmI(PeiServicesPtr, const EFI_PEI_MP_SERVICES_PPI* This, UINTN* processorNumber) {
  if (OfThis(This) == nullptr || processorNumber == nullptr) return EFI_INVALID_PARAMETER;
  *processorNumber = 0;  // PEI runs on the boot processor only
  return EFI_SUCCESS;
}

}  // namespace platform
