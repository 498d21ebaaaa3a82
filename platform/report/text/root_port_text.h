// The root ports for people: one line per port (where it answers, its link, its flag) and one per
// check it saw (when the device answered, what the check cost in virtual time).
#pragma once

#include <string>
#include <vector>

#include "platform/report/model/root_port_report.h"

namespace platform {

// "device 144D:A808 (capabilities 0x40:0x01,...; its vendor ID read by the link check)".
std::string RootPortEndpointText(const RootPortEndpointReport& endpoint);
// "root port 2 (0:28.2, link never): flag 1; check on bus 1: found never, 1201.000 ms; device
// 8086:2723 (...)".
std::string RootPortLine(const RootPortReport& port);
std::string RootPortsToText(const std::vector<RootPortReport>& ports);

}  // namespace platform
