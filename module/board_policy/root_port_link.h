// The link check of the PCH's PCI Express root ports, made by the board device update for each
// port that the board enables: a port behind which no device answers gets its link disabled and
// retrained, then slowed to 2.5 GT/s, and the root-port policy entry records a port that needed
// the slower link or never answered, so that the silicon code treats it accordingly.
#pragma once

#include "module/board_policy/board_setup_bytes.h"
#include "module/pi/efi_types.h"
#include "module/pi/pei_services_table.h"
#include "module/pi/policy_table.h"
#include "module/pi/stall_ppi.h"

// One PCI Express controller: four root ports, one PCI device, and the sideband port whose private
// register 0 holds each of its ports' function numbers (3 bits at 4·(i − first port)).
struct RootPortGroup {
  uint8_t FirstPort;
  uint8_t PciDevice;
  uint8_t SidebandPort;
};

inline constexpr RootPortGroup RootPortGroups[] = {
    {0, 0x1C, 0x80},
    {4, 0x1C, 0x81},
};

// PchRootPortBlock: one entry per root port.
inline constexpr UINTN RootPortEntrySize = 44;
inline constexpr UINTN RootPortCheckFlagOffset = 0x43;  // 0: not checked yet; 1: slow link or no device
// "PchSetup": not 0 when root port i is to be examined.
inline constexpr UINTN PchSetupRootPortCheckOffset = 0xF8;

// The PCI device and function of root port `port`. EFI_INVALID_PARAMETER for a port of 8 or more
// (or a null output), with the outputs untouched.
[[nodiscard]] EFI_STATUS RootPortLocation(UINTN port, uint8_t* device, uint8_t* function);

// Examines root port `port` once: does nothing without PchRootPortBlock (or with a block too short
// for the port's entry), when the port's flag is already set, or when "PchSetup" (its copy,
// pchSetup) does not mark the port. The waits come from the stall PPI; without one they are made
// on the PM timer, since the link needs the time whoever measures it.
void CheckRootPortLink(PeiServicesPtr services, const EFI_PEI_STALL_PPI* stall, UINTN port, PolicyTable* postMemPolicy,
                       const uint8_t* pchSetup);
