/*
 * Answers delay requests by advancing the machine's virtual clock, finding its own object through
 * the block around the interface.
 */
#include "platform/firmware/stall_ppi.h"

#include "module/pi/guids.h"
#include "platform/machine/machine.h"

namespace platform {

StallPpi::StallPpi() : block_{} {
  block_.ppi.Resolution = ResolutionUs;
  block_.ppi.Stall = Stall;
  block_.signature = Signature;
  block_.owner = this;
}

EFI_STATUS StallPpi::Install(PeiCore& core) {
  core_ = &core;
  return core.InstallPpi(StallPpiGuid, &block_.ppi);
}

StallPpi* StallPpi::OfThis(const EFI_PEI_STALL_PPI* This) {
  if (This == nullptr) return nullptr;
  const auto* block = reinterpret_cast<const Block*>(This);
  return block->signature == Signature ? block->owner : nullptr;
}

EFI_STATUS EFIAPI StallPpi::Stall(PeiServicesPtr, const EFI_PEI_STALL_PPI* This, UINTN microseconds) {
  StallPpi* const self = OfThis(This);
  // Install sets core_, so a call before it is refused and leaves no record.
  if (self == nullptr || self->core_ == nullptr) return EFI_INVALID_PARAMETER;
  Machine& machine = self->core_->GetMachine();
  self->calls_.push_back(StallCall{microseconds, machine.NowNs()});
  // Widened before multiplying: 5,000,000 us is 5,000,000,000 ns, more than 32 bits hold.
  machine.AdvanceNs(uint64_t{microseconds} * 1000);
  return EFI_SUCCESS;
}

}  // namespace platform
