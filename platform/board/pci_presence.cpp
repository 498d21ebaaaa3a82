/*
 * Switches PCI functions of the modelled chipset on and off by their bus:device.function address.
 * ModelledFunctions is the one table behind it: each row ties an address to a setter that writes
 * the matching field of ChipsetSettings. ApplyPciPresence checks location and state before it
 * looks up the row and calls the setter, and the two query functions read the same table, so a new
 * row reaches all three.
 */
#include "platform/board/pci_presence.h"

#include <fmt/format.h>

#include "platform/text/number_text.h"

namespace platform {

namespace {

// The setters are plain function pointers, which works because the lambdas in the table capture
// nothing; this also lets the table be constexpr.
struct ModelledFunction {
  uint8_t bus, device, function;
  void (*setPresent)(ChipsetSettings& chipset, bool present);
};

// For settings that hold a DevicePresence and not a bool: a function that was hidden comes out as
// Visible when it is set to present.
DevicePresence VisibleOrAbsent(bool present) { return present ? DevicePresence::Visible : DevicePresence::Absent; }

// The root port that answers at function F of device 28, by the board's function numbers.
template <uint8_t F>
void SetRootPortAt(ChipsetSettings& c, bool present) {
  // The port is found by its function number at the time of the call, not by its index: with
  // functions {1, 0, 2, ...}, function 0 changes ports[1]. A later change of the mapping does not
  // move the flag along.
  for (unsigned i = 0; i < c.rootPorts.functions.size(); ++i)
    if (c.rootPorts.functions[i] == F) c.rootPorts.ports[i].present = present;
}

constexpr ModelledFunction ModelledFunctions[] = {
    {0, 0, 0, [](ChipsetSettings& c, bool present) { c.hostBridge.present = present; }},
    {0, 9, 0, [](ChipsetSettings& c, bool present) { c.traceHubs[0].presence = VisibleOrAbsent(present); }},
    {0, 20, 2, [](ChipsetSettings& c, bool present) { c.crashLogSram.present = present; }},
    {0, 20, 3, [](ChipsetSettings& c, bool present) { c.cnvi.present = present; }},
    {0, 22, 0, [](ChipsetSettings& c, bool present) { c.me.present = present; }},
    {0, 28, 0, SetRootPortAt<0>}, {0, 28, 1, SetRootPortAt<1>}, {0, 28, 2, SetRootPortAt<2>},
    {0, 28, 3, SetRootPortAt<3>}, {0, 28, 4, SetRootPortAt<4>}, {0, 28, 5, SetRootPortAt<5>},
    {0, 28, 6, SetRootPortAt<6>}, {0, 28, 7, SetRootPortAt<7>},
    {0, 31, 0, [](ChipsetSettings& c, bool present) { c.lpc.present = present; }},
    {0, 31, 1, [](ChipsetSettings& c, bool present) { c.p2sb.presence = VisibleOrAbsent(present); }},
    {0, 31, 3, [](ChipsetSettings& c, bool present) { c.hda.present = present; }},
    {0, 31, 7, [](ChipsetSettings& c, bool present) { c.traceHubs[1].presence = VisibleOrAbsent(present); }},
};

constexpr std::string_view Form = "pci:B:D.F=absent|present";

// Once a character other than blank or tab is found, the second search finds one too, so its
// result needs no check.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// One number of the location; empty problem when it is one and fits.
std::string LocationPart(std::string_view text, std::string_view what, uint64_t max, uint64_t& value) {
  const ParsedNumber parsed = ParseNumber(Trim(text));
  if (!parsed.problem.empty()) return fmt::format("{} '{}' {} (expected {})", what, Trim(text), parsed.problem, Form);
  if (parsed.value > max) return fmt::format("{} {} is larger than {}", what, Trim(text), max);
  value = parsed.value;
  return {};
}

}  // namespace

bool IsModelledPciFunction(uint32_t bus, uint32_t device, uint32_t function) {
  for (const ModelledFunction& f : ModelledFunctions)
    if (f.bus == bus && f.device == device && f.function == function) return true;
  return false;
}

std::string ModelledPciFunctions() {
  std::string text;
  for (const ModelledFunction& f : ModelledFunctions)
    text += fmt::format("{}{}:{}.{}", text.empty() ? "" : ", ", f.bus, f.device, f.function);
  return text;
}

std::string ApplyPciPresence(ChipsetSettings& chipset, std::string_view location, std::string_view state) {
  const auto colon = location.find(':');
  // Searching from the colon keeps a dot in the bus part from being taken, so dot - colon - 1
  // cannot wrap. In "0:31.3" it is 4 - 1 - 1 = 2, the length of "31".
  const auto dot = location.find('.', colon == std::string_view::npos ? 0 : colon);
  if (colon == std::string_view::npos || dot == std::string_view::npos)
    return fmt::format("location '{}' is not B:D.F (expected {})", location, Form);
  uint64_t bus = 0, device = 0, function = 0;
  // The three parts are all parsed before the loop body runs; it then reports the first problem in
  // reading order, and nothing has been written to chipset yet.
  for (const std::string& problem : {LocationPart(location.substr(0, colon), "bus", 255, bus),
                                     LocationPart(location.substr(colon + 1, dot - colon - 1), "device", 31, device),
                                     LocationPart(location.substr(dot + 1), "function", 7, function)})
    if (!problem.empty()) return problem;
  if (state != "absent" && state != "present")
    return fmt::format("state '{}' is not absent or present (expected {})", state, Form);

  for (const ModelledFunction& f : ModelledFunctions) {
    if (f.bus != bus || f.device != device || f.function != function) continue;
    f.setPresent(chipset, state == "present");
    return {};
  }
  return fmt::format("the board models no function at {}:{}.{} (modelled: {})", bus, device, function,
                     ModelledPciFunctions());
}

}  // namespace platform
