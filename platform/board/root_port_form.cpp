#include "platform/board/root_port_form.h"

#include <fmt/format.h>

#include <set>
#include <vector>

#include "platform/board/form_number.h"
#include "platform/board/input_error.h"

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

void ApplyLink(RootPortSettings& port, std::string_view value) {
  if (value == "absent") {
    port.present = false;
    return;
  }
  for (const LinkName& row : LinkNames) {
    if (row.name != value) continue;
    port.present = true;
    port.link = row.link;
    return;
  }
  throw InputError(fmt::format(
      "link '{}' is not present, after-retrain, after-speed-change, after-slow-retrain, never or absent", value));
}

void ApplyEndpointIds(PcieEndpointSettings& endpoint, std::string_view value) {
  const auto colon = value.find(':');
  if (colon == npos) throw InputError(fmt::format("IDs '{}' are not VID:DID", value));
  const uint16_t vendor = FormHexId(value.substr(0, colon), "vendor ID");
  endpoint.deviceId = FormHexId(value.substr(colon + 1), "device ID");
  endpoint.vendorId = vendor;
}

void ApplyCapabilities(PcieEndpointSettings& endpoint, std::string_view value) {
  std::vector<PcieCapabilityEntry> entries;
  uint64_t lastNext = 0;
  if (value != "none") {
    size_t start = 0;
    while (start <= value.size()) {
      const auto comma = value.find(',', start);
      const std::string_view item = FormTrim(value.substr(start, comma == npos ? npos : comma - start));
      const bool last = comma == npos;
      if (item.starts_with("->")) {
        if (!last) throw InputError("->NEXT must be the last item of the list");
        if (entries.empty()) throw InputError("->NEXT needs an entry before it");
        lastNext = FormNumber(item.substr(2), "next pointer", 0xFF);
        break;
      }
      const auto colon = item.find(':');
      if (colon == npos) throw InputError(fmt::format("capability '{}' is not OFF:ID", item));
      entries.push_back({static_cast<uint8_t>(FormNumber(item.substr(0, colon), "capability offset", 0xFF)),
                         static_cast<uint8_t>(FormNumber(item.substr(colon + 1), "capability ID", 0xFF))});
      if (last) break;
      start = comma + 1;
    }
  }
  if (std::string problem = PcieCapabilityProblem(entries); !problem.empty()) throw InputError(problem);
  endpoint.capabilities = std::move(entries);
  endpoint.lastNext = static_cast<uint8_t>(lastNext);
}

}  // namespace

std::string_view RootPortLinkName(RootPortLink link) {
  for (const LinkName& row : LinkNames)
    if (row.link == link) return row.name;
  return "?";
}

void ApplyRootPortSetting(ChipsetSettings& chipset, std::string_view target, std::string_view value) {
  const auto dot = target.find('.');
  const uint64_t index = FormNumber(target.substr(0, dot), "root port", PcieRootPort::PortCount - 1,
                                    fmt::format("(ports 0 to 7; expected {})", Form));
  RootPortSettings& port = chipset.rootPorts.ports[index];
  if (dot == npos) return ApplyLink(port, value);
  const std::string_view field = target.substr(dot + 1);
  if (field == "endpoint") return ApplyEndpointIds(port.endpoint, value);
  if (field == "capabilities") return ApplyCapabilities(port.endpoint, value);
  throw InputError(fmt::format("root port {} has no field '{}' (known: endpoint, capabilities)", index, field));
}

void ApplyRootPortFunctions(ChipsetSettings& chipset, std::string_view value) {
  std::array<uint8_t, PcieRootPort::PortCount> functions{};
  std::set<uint64_t> seen;
  size_t start = 0;
  for (unsigned i = 0; i < functions.size(); ++i) {
    const auto comma = value.find(',', start);
    if ((comma == npos) != (i + 1 == functions.size()))
      throw InputError(
          fmt::format("'{}' is not eight function numbers, one per root port, separated by commas", value));
    const std::string_view item = value.substr(start, comma == npos ? npos : comma - start);
    const uint64_t function = FormNumber(item, fmt::format("function of root port {}", i), 7);
    if (!seen.insert(function).second)
      throw InputError(
          fmt::format("function {} is given to two root ports (each port needs a function of its own)", function));
    functions[i] = static_cast<uint8_t>(function);
    start = comma + 1;
  }
  chipset.rootPorts.functions = functions;
}

}  // namespace platform
