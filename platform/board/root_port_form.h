// The --set forms of the PCI Express root ports:
//   root-port:N=present|after-retrain|after-speed-change|after-slow-retrain|never|absent
//                               what root port N's link does (absent: the board has no such port)
//   root-port:N.endpoint=VID:DID       the IDs of the device behind the port
//   root-port:N.capabilities=OFF:ID,...[,->NEXT] | none
//                               that device's capability list in link order; ->NEXT is the last
//                               entry's next pointer (default 0), so a list can loop or lead anywhere
//   root-port-functions=F0,F1,...,F7   the function of device 28 each port answers at, as the
//                               controllers behind sideband ports 0x80 and 0x81 hold them
#pragma once

#include <string>
#include <string_view>

#include "platform/devices/chipset.h"

namespace platform {

// Each makes the change or throws InputError saying why not; a refused change leaves the settings as
// they were. target is the text between "root-port:" and '='.
void ApplyRootPortSetting(ChipsetSettings& chipset, std::string_view target, std::string_view value);
void ApplyRootPortFunctions(ChipsetSettings& chipset, std::string_view value);

// "present", "after-retrain", ...: the form's name of a link behaviour.
std::string_view RootPortLinkName(RootPortLink link);

}  // namespace platform
