#include "module/policy/pch_policy.h"

#include "module/board/pch_identity.h"
#include "module/core/hw_access.h"
#include "module/policy/block_fields.h"

namespace {

// The function whose absence selects the board's own pads for the first 28-byte pad-select entry.
constexpr uint64_t PadSelectProbeFunction = PciAddress(0, 0x14, 3, 0x00);
constexpr uint16_t AbsentVendorId = 0xFFFF;

}  // namespace

uint32_t PchSeries3Query() { return PchIsSeries3() ? 1u : 0u; }

uint32_t PchSeriesPortCountQuery() { return PchSeriesPortCount(); }

uint32_t PchHostBridgeFcIs4Query() { return HostBridgeByteFcIs4() ? 1u : 0u; }

uint32_t PchFunction14Fn3AbsentQuery() { return PciExRead16(PadSelectProbeFunction) == AbsentVendorId ? 1u : 0u; }

// The register matters only without the feature flag, so it is read only then: a board that sets
// the flag never touches it.
EFI_STATUS ReadPchStrapInputs(PolicyDomainRun& run) {
  // A block too short for the flags reads as 0, as a missing one does.
  uint32_t flags = 0;
  (void)ReadBlockField(run.Block(PreMemFeatureBlockId), FieldOf(PreMemFeatureBlockId, PreMemFeatureFlags, 4), &flags);
  const uint32_t flag = (flags & PreMemFeatureFlagBit) != 0 ? 1u : 0u;
  run.Context[PchContextFeatureFlag] = flag;
  run.Context[PchContextStrapRegisterBit] =
      flag == 0 && (MemRead16(PchStrapRegister) & PchStrapRegisterSetupBit) != 0 ? 1u : 0u;
  return EFI_SUCCESS;
}

// Three Setup bytes decide together, which one row condition cannot say.
EFI_STATUS DecidePchThrottle(PolicyDomainRun& run) {
  const uint8_t* const sa = run.Variable(PolicyVariable::Sa);
  run.Context[PchContextThrottle] =
      sa[SaSetupThrottleEnableOffset] != 0 &&
              (sa[SaSetupThrottleChoiceAOffset] != 0 || sa[SaSetupThrottleChoiceBOffset] != 0)
          ? 1u
          : 0u;
  return EFI_SUCCESS;
}

EFI_STATUS UpdatePchPolicy() { return RunPolicyDomain<PchPolicyDomain>(); }
