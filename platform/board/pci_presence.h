// pci:B:D.F=absent|present: which of the PCI functions the platform models a board carries. Each
// modelled function is named once here with the chipset setting that says whether it is there, so
// the form reaches every model alike and refuses a function nothing models.
#pragma once

#include <string>
#include <string_view>

#include "platform/devices/chipset.h"

namespace platform {

// Sets the presence of the function at "B:D.F" (decimal or 0x-hex numbers) to "absent" or
// "present" (present also makes a hidden function visible). A refused change throws an InputError
// that says why and leaves the settings as they were.
void ApplyPciPresence(ChipsetSettings& chipset, std::string_view location, std::string_view state);

// Whether a device model of its own covers the function at bus:device.function, so that the board
// cannot describe one there.
bool IsModelledPciFunction(uint32_t bus, uint32_t device, uint32_t function);

// "0:0.0, 0:9.0, ...": the functions the form accepts, for messages.
std::string ModelledPciFunctions();

}  // namespace platform
