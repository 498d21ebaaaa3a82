/*
 * Answers patch requests with the status and address fixed at construction. GetPatch receives no
 * interface pointer, so it finds its object through the active machine's core, whose PPI list must
 * hold the block that Install published.
 */
#include "platform/firmware/microcode_provider.h"

#include "module/pi/guids.h"

namespace platform {

MicrocodeProvider::MicrocodeProvider(BoardDescription::MicrocodeProviderAnswer answer) : answer_(answer) {
  block_.ppi.GetPatch = GetPatch;
  block_.signature = Signature;
  block_.owner = this;
  // The stand-in records the calls the module makes from its own stack: take the storage now.
  calls_.reserve(16);
}

EFI_STATUS MicrocodeProvider::Install(PeiCore& core) { return core.InstallPpi(MicrocodeProviderPpiGuid, &block_.ppi); }

MicrocodeProvider* MicrocodeProvider::Running() {
  const PeiCore* core = PeiCore::OfActiveMachine();
  if (core == nullptr) return nullptr;
  for (const auto& entry : core->Ppis().Ppis()) {
    const void* interface = entry.descriptor->Ppi;
    if (!SameGuid(entry.guid, MicrocodeProviderPpiGuid) || interface == nullptr) continue;
    const auto* block = static_cast<const Block*>(interface);
    // The signature behind the interface singles out this class's block when the GUID has several
    // providers.
    if (block->signature == Signature) return block->owner;
  }
  return nullptr;
}

EFI_STATUS EFIAPI MicrocodeProvider::GetPatch(PeiServicesPtr, uint32_t regionBase, uint32_t regionSize,
                                              uint32_t* patchAddress, uint32_t* unused) {
  MicrocodeProvider* const provider = Running();
  if (provider == nullptr) return EFI_NOT_READY;
  // Stopping at the reserved capacity keeps push_back from reallocating during a module's call;
  // later calls are answered but not recorded. Calls refused below are recorded too.
  if (provider->calls_.size() < provider->calls_.capacity()) provider->calls_.push_back({regionBase, regionSize});
  if (patchAddress == nullptr) return EFI_INVALID_PARAMETER;
  // An error leaves patchAddress unwritten.
  if (EFI_ERROR(provider->answer_.status)) return provider->answer_.status;
  *patchAddress = provider->answer_.patch;
  if (unused != nullptr) *unused = 0;
  return provider->answer_.status;
}

}  // namespace platform
