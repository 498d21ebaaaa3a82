#include "module/board_policy/root_port_link.h"

#include "module/core/hw_access.h"
#include "module/policy/block_fields.h"
#include "module/policy/config_block.h"

namespace {

constexpr uint32_t PrivateRegisterWindow = 0xFD000000;
constexpr uint32_t FunctionFieldMask = 0x7;

// Registers of the root port.
constexpr uint32_t BusNumbers = 0x18;
constexpr uint32_t LinkControl = 0x50;
constexpr uint32_t LinkControl2 = 0x70;
constexpr uint32_t PortConfiguration = 0xD8;

// Primary 0, secondary 1, subordinate 1: bus 1 is lent to the port for the probe and taken back.
constexpr uint32_t LentBusNumbers = 0x00010100;
constexpr uint32_t ReturnedBusNumbers = 0xFF000000;

constexpr uint8_t LinkDisable = 0x10;
constexpr uint8_t RetrainLink = 0x20;
// Target link speed 2.5 GT/s: bit 1 off, bit 0 on.
constexpr uint8_t TargetSpeedBit1 = 0x02;
constexpr uint8_t TargetSpeedBit0 = 0x01;
constexpr uint16_t PortConfigurationBit13 = 1u << 13;
constexpr uint16_t PortConfigurationBit0 = 1u << 0;

// The time the link takes to go down, to train again, and to settle after each setting change.
constexpr UINTN LinkDisableUs = 500;
constexpr UINTN RetrainUs = 400000;
constexpr UINTN SettingChangeUs = 200000;

// A pattern written to the probed function first; the vendor ID read back tells whether anything
// answered.
constexpr uint32_t ProbePattern = 0x12345678;
constexpr uint16_t NobodyAnswered = 0xFFFF;

void Wait(PeiServicesPtr services, const EFI_PEI_STALL_PPI* stall, UINTN microseconds) {
  if (stall != nullptr && stall->Stall != nullptr) {
    // A stall that fails still leaves the check to go on: the probe that follows decides.
    (void)stall->Stall(services, stall, microseconds);
    return;
  }
  (void)MicroDelay(microseconds);
}

bool DeviceAnswers() {
  const uint64_t behindPort = PciAddress(1, 0, 0, 0);
  (void)PciExWrite32(behindPort, ProbePattern);
  return PciExRead16(behindPort) != NobodyAnswered;
}

void Retrain(PeiServicesPtr services, const EFI_PEI_STALL_PPI* stall, uint64_t linkControl) {
  (void)PciExWrite8(linkControl, LinkDisable);
  Wait(services, stall, LinkDisableUs);
  (void)PciExWrite8(linkControl, RetrainLink);
  Wait(services, stall, RetrainUs);
}

// Steps 3 to 8 of the check: true when the flag is to be set.
bool NeedsSlowLinkFlag(PeiServicesPtr services, const EFI_PEI_STALL_PPI* stall, uint8_t device, uint8_t function) {
  const auto reg = [&](uint32_t offset) { return PciAddress(0, device, function, offset); };
  if (DeviceAnswers()) return false;
  Retrain(services, stall, reg(LinkControl));
  if (DeviceAnswers()) return false;

  const uint8_t linkControl2 = PciExRead8(reg(LinkControl2));
  (void)PciExWrite8(reg(LinkControl2), static_cast<uint8_t>((linkControl2 & ~TargetSpeedBit1) | TargetSpeedBit0));
  Wait(services, stall, SettingChangeUs);
  const uint16_t portConfiguration = PciExRead16(reg(PortConfiguration));
  (void)PciExWrite16(reg(PortConfiguration),
                     static_cast<uint16_t>((portConfiguration & ~PortConfigurationBit13) | PortConfigurationBit0));
  Wait(services, stall, SettingChangeUs);
  if (DeviceAnswers()) return true;

  Retrain(services, stall, reg(LinkControl));
  // A device that answers only after this retrain keeps the flag clear, as one found by the first
  // retrain does.
  return !DeviceAnswers();
}

}  // namespace

EFI_STATUS RootPortLocation(UINTN port, uint8_t* device, uint8_t* function) {
  if (port >= RootPortCount || device == nullptr || function == nullptr) return EFI_INVALID_PARAMETER;
  const RootPortGroup* group = &RootPortGroups[0];
  for (const RootPortGroup& row : RootPortGroups)
    if (port >= row.FirstPort) group = &row;
  const uint32_t portConfiguration = MemRead32(PrivateRegisterWindow | (uint32_t{group->SidebandPort} << 16));
  *device = group->PciDevice;
  *function = static_cast<uint8_t>((portConfiguration >> (4 * (port - group->FirstPort))) & FunctionFieldMask);
  return EFI_SUCCESS;
}

void CheckRootPortLink(PeiServicesPtr services, const EFI_PEI_STALL_PPI* stall, UINTN port, PolicyTable* postMemPolicy,
                       const uint8_t* pchSetup) {
  if (postMemPolicy == nullptr || pchSetup == nullptr || port >= RootPortCount) return;
  ConfigBlock* block = nullptr;
  if (EFI_ERROR(FindConfigBlock(postMemPolicy, &PchRootPortBlockGuid, &block))) return;
  const UINTN flagOffset = RootPortCheckFlagOffset + RootPortEntrySize * port;
  uint32_t flag = 0;
  if (EFI_ERROR(ReadBlockField(block, ByteField(flagOffset), &flag))) return;
  if (flag != 0 || pchSetup[PchSetupRootPortCheckOffset + port] == 0) return;

  uint8_t device = 0;
  uint8_t function = 0;
  if (EFI_ERROR(RootPortLocation(port, &device, &function))) return;

  const uint64_t busNumbers = PciAddress(0, device, function, BusNumbers);
  (void)PciExWrite32(busNumbers, LentBusNumbers);
  if (NeedsSlowLinkFlag(services, stall, device, function)) (void)SetBlockField(block, ByteField(flagOffset), 1);
  (void)PciExWrite32(busNumbers, ReturnedBusNumbers);
}
