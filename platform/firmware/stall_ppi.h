// EFI_PEI_STALL_PPI, the PEI core's own delay service, there before any module runs.
//
// Covers: Stall, which moves the machine's virtual clock forward by the time asked for (nothing
// waits in real time), with a resolution of 1 us; every call is recorded with the time asked for
// and the virtual time at its start, so that a report can say what a step's waiting cost.
// Left out: any real delay, and the timer a real core would calibrate the wait against.
// Chosen: an interface that does not lead back to this stand-in is refused with
// EFI_INVALID_PARAMETER (and waits nothing); the services pointer is not looked at, as a PEI
// core's stall does not need it.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/efi_types.h"
#include "module/pi/stall_ppi.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct StallCall {
  uint32_t microseconds;
  uint64_t startNs;  // the virtual clock when the call began
};

class StallPpi {
 public:
  static constexpr UINTN ResolutionUs = 1;

  StallPpi();
  StallPpi(const StallPpi&) = delete;
  StallPpi& operator=(const StallPpi&) = delete;

  // Installs the interface; Stall then advances core's machine.
  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  const EFI_PEI_STALL_PPI* Interface() const { return &block_.ppi; }
  const std::vector<StallCall>& Calls() const { return calls_; }

 private:
  static constexpr uint32_t Signature = 0x4C415453;  // "STAL"

  // The interface comes first, so that This leads back to the stand-in.
  struct Block {
    EFI_PEI_STALL_PPI ppi;
    uint32_t signature;
    StallPpi* owner;
  };

  static StallPpi* OfThis(const EFI_PEI_STALL_PPI* This);
  static EFI_STATUS EFIAPI Stall(PeiServicesPtr services, const EFI_PEI_STALL_PPI* This, UINTN microseconds);

  Block block_;
  PeiCore* core_ = nullptr;
  std::vector<StallCall> calls_;
};

}  // namespace platform
