/*
 * Applies the textual settings of the PCI Express root ports to ChipsetSettings.
 * ApplyRootPortSetting takes the port number from the target and passes the value on by the field
 * after the dot: no field means the link, otherwise the endpoint's IDs or its capability list.
 * ApplyRootPortFunctions replaces the whole port-to-function mapping at once. The helpers parse
 * into local variables and write to the settings last, and an empty string returned means that the
 * change was made.
 */
#include "platform/board/root_port_form.h"

#include <fmt/format.h>

#include <set>
#include <vector>

#include "platform/text/number_text.h"

namespace platform {

namespace {

constexpr auto npos = std::string_view::npos;

struct LinkName {
  RootPortLink link;
  std::string_view name;
};

// Read in both directions: ApplyLink goes from name to link and RootPortLinkName back. "absent"
// has no row, since it is kept in the port's present flag and not as a link value.
constexpr LinkName LinkNames[] = {
    {RootPortLink::Present, "present"},
    {RootPortLink::AfterRetrain, "after-retrain"},
    {RootPortLink::AfterSpeedChange, "after-speed-change"},
    {RootPortLink::AfterSlowRetrain, "after-slow-retrain"},
    {RootPortLink::Never, "never"},
};

constexpr std::string_view Form =
    "root-port:N=present|after-retrain|after-speed-change|after-slow-retrain|never|absent, root-port:N.endpoint=VID:DID or "
    "root-port:N.capabilities=OFF:ID,...[,->NEXT]|none";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A number no larger than max, or the reason it is not one.
std::string Parse(std::string_view text, std::string_view what, uint64_t max, uint64_t& value) {
  const ParsedNumber parsed = ParseNumber(Trim(text));
  if (!parsed.problem.empty()) return fmt::format("{} '{}' {}", what, Trim(text), parsed.problem);
  if (parsed.value > max) return fmt::format("{} {} is larger than 0x{:X}", what, Trim(text), max);
  value = parsed.value;
  return {};
}

// "absent" only clears present and leaves link as it was, while a link name also sets present, so
// naming a link brings an absent port back. "never" is still a present port, with a link of that
// value.
std::string ApplyLink(RootPortSettings& port, std::string_view value) {
  if (value == "absent") {
    port.present = false;
    return {};
  }
  for (const LinkName& row : LinkNames) {
    if (row.name != value) continue;
    port.present = true;
    port.link = row.link;
    return {};
  }
  return fmt::format("link '{}' is not present, after-retrain, after-speed-change, after-slow-retrain, never or absent", value);
}

std::string ApplyEndpointIds(PcieEndpointSettings& endpoint, std::string_view value) {
  const auto colon = value.find(':');
  if (colon == npos) return fmt::format("IDs '{}' are not VID:DID", value);
  uint64_t vendor = 0, device = 0;
  for (const std::string& problem : {Parse(value.substr(0, colon), "vendor ID", 0xFFFF, vendor),
                                     Parse(value.substr(colon + 1), "device ID", 0xFFFF, device)})
    if (!problem.empty()) return problem;
  endpoint.vendorId = static_cast<uint16_t>(vendor);
  endpoint.deviceId = static_cast<uint16_t>(device);
  return {};
}

// For "0x40:1,0x50:5,->0x40" entries becomes {0x40, 1} and {0x50, 5} with lastNext 0x40, which
// makes the list loop. The result is stored only after PcieCapabilityProblem has accepted the
// entries. Without ->NEXT, and for "none", lastNext goes back to 0.
std::string ApplyCapabilities(PcieEndpointSettings& endpoint, std::string_view value) {
  std::vector<PcieCapabilityEntry> entries;
  uint64_t lastNext = 0;
  if (value != "none") {
    size_t start = 0;
    // The test is <= and not <, so that an empty value or a trailing comma still yields an empty
    // item, which is then refused as not OFF:ID instead of being dropped.
    while (start <= value.size()) {
      const auto comma = value.find(',', start);
      const std::string_view item = Trim(value.substr(start, comma == npos ? npos : comma - start));
      const bool last = comma == npos;
      if (item.starts_with("->")) {
        if (!last) return "->NEXT must be the last item of the list";
        if (entries.empty()) return "->NEXT needs an entry before it";
        if (auto problem = Parse(item.substr(2), "next pointer", 0xFF, lastNext); !problem.empty()) return problem;
        break;
      }
      const auto colon = item.find(':');
      if (colon == npos) return fmt::format("capability '{}' is not OFF:ID", item);
      uint64_t offset = 0, id = 0;
      for (const std::string& problem : {Parse(item.substr(0, colon), "capability offset", 0xFF, offset),
                                         Parse(item.substr(colon + 1), "capability ID", 0xFF, id)})
        if (!problem.empty()) return problem;
      entries.push_back({static_cast<uint8_t>(offset), static_cast<uint8_t>(id)});
      if (last) break;
      start = comma + 1;
    }
  }
  if (std::string problem = PcieCapabilityProblem(entries); !problem.empty()) return problem;
  endpoint.capabilities = std::move(entries);
  endpoint.lastNext = static_cast<uint8_t>(lastNext);
  return {};
}

}  // namespace

std::string_view RootPortLinkName(RootPortLink link) {
  for (const LinkName& row : LinkNames)
    if (row.link == link) return row.name;
  return "?";
}

std::string ApplyRootPortSetting(ChipsetSettings& chipset, std::string_view target, std::string_view value) {
  const auto dot = target.find('.');
  uint64_t index = 0;
  // Without a dot, substr(0, npos) takes the whole target as the port number. The limit checked
  // here is what keeps the index into ports valid.
  if (auto problem = Parse(target.substr(0, dot), "root port", PcieRootPort::PortCount - 1, index); !problem.empty())
    return fmt::format("{} (ports 0 to 7; expected {})", problem, Form);
  RootPortSettings& port = chipset.rootPorts.ports[index];
  if (dot == npos) return ApplyLink(port, value);
  const std::string_view field = target.substr(dot + 1);
  if (field == "endpoint") return ApplyEndpointIds(port.endpoint, value);
  if (field == "capabilities") return ApplyCapabilities(port.endpoint, value);
  return fmt::format("root port {} has no field '{}' (known: endpoint, capabilities)", index, field);
}

std::string ApplyRootPortFunctions(ChipsetSettings& chipset, std::string_view value) {
  std::array<uint8_t, PcieRootPort::PortCount> functions{};
  std::set<uint64_t> seen;
  size_t start = 0;
  for (unsigned i = 0; i < functions.size(); ++i) {
    const auto comma = value.find(',', start);
    // The comma must be missing after the last number and only there, so seven or nine numbers are
    // refused.
    if ((comma == npos) != (i + 1 == functions.size()))
      return fmt::format("'{}' is not eight function numbers, one per root port, separated by commas", value);
    uint64_t function = 0;
    const std::string_view item = value.substr(start, comma == npos ? npos : comma - start);
    if (auto problem = Parse(item, fmt::format("function of root port {}", i), 7, function); !problem.empty())
      return problem;
    // insert tells whether the number is new. Eight different numbers from 0 to 7 mean that an
    // accepted list uses each function exactly once.
    if (!seen.insert(function).second)
      return fmt::format("function {} is given to two root ports (each port needs a function of its own)", function);
    functions[i] = static_cast<uint8_t>(function);
    // On the last round comma is npos and this wraps to 0, but the loop ends before start is used
    // again.
    start = comma + 1;
  }
  chipset.rootPorts.functions = functions;
  return {};
}

}  // namespace platform
