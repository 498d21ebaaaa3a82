/*
 * Turns one port's record into a single line, which RootPortsToText indents under its heading and
 * the boot comparison uses for each side of a changed port. RootPortLine starts with the port's
 * own state, then appends its checks in order and last the endpoint, if one was recorded.
 */
#include "platform/report/text/root_port_text.h"

#include <fmt/format.h>

#include "platform/board/root_port_form.h"
#include "platform/report/text/report_format.h"

namespace platform {

namespace {

std::string CheckText(const RootPortCheckReport& check) {
  // The cost is split into whole milliseconds and a remainder padded to three digits, so 5042 us
  // reads "5.042 ms"; without the padding it would read "5.42".
  return fmt::format("check on bus {}: found {}, {}.{:03} ms{}", check.bus, RootPortFindingName(check.found),
                     check.costUs / 1000, check.costUs % 1000, check.returned ? "" : " (bus numbers still lent)");
}

}  // namespace

std::string RootPortEndpointText(const RootPortEndpointReport& endpoint) {
  std::string capabilities;
  for (const PcieCapabilityEntry& entry : endpoint.capabilities)
    capabilities += fmt::format("{}0x{:02X}:0x{:02X}", capabilities.empty() ? "" : ",", entry.offset, entry.id);
  // A nonzero lastNext is only shown behind at least one listed capability; an empty list reads
  // "none" whatever lastNext holds.
  if (capabilities.empty()) capabilities = "none";
  else if (endpoint.lastNext != 0) capabilities += fmt::format(",->0x{:02X}", endpoint.lastNext);
  return fmt::format("device {:04X}:{:04X} (capabilities {}; {})", endpoint.vendorId, endpoint.deviceId, capabilities,
                     endpoint.vendorIdRead ? "its vendor ID read by the link check" : "not read");
}

std::string RootPortLine(const RootPortReport& port) {
  if (!port.present) return fmt::format("root port {}: not on the board", port.port);
  // The flag is tested for presence, not value, so a flag of zero still prints and only a missing
  // one reads "(no block)".
  std::string line = fmt::format("root port {} (0:28.{}, link {}): flag {}", port.port, port.function,
                                 RootPortLinkName(port.link), port.flag ? fmt::format("{}", *port.flag) : "(no block)");
  if (port.checks.empty()) line += ", not checked";
  for (const RootPortCheckReport& check : port.checks) line += "; " + CheckText(check);
  if (port.endpoint) line += "; " + RootPortEndpointText(*port.endpoint);
  return line;
}

std::string RootPortsToText(const std::vector<RootPortReport>& ports) {
  std::string out;
  Section(out, "PCI Express root ports");
  for (const RootPortReport& port : ports) Line(out, "  {}", RootPortLine(port));
  return out;
}

}  // namespace platform
