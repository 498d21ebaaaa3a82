#include "platform/board/pci_presence.h"

#include <fmt/format.h>

#include "platform/board/form_pci_location.h"
#include "platform/board/input_error.h"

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

void ApplyPciPresence(ChipsetSettings& chipset, std::string_view location, std::string_view state) {
  const FormPciNumbers at = FormPciLocation(location, {.form = Form, .bound = FormBound::Decimal});
  if (state != "absent" && state != "present")
    throw InputError(fmt::format("state '{}' is not absent or present (expected {})", state, Form));

  for (const ModelledFunction& f : ModelledFunctions) {
    if (f.bus != at.bus || f.device != at.device || f.function != at.function) continue;
    f.setPresent(chipset, state == "present");
    return;
  }
  throw InputError(fmt::format("the board models no function at {}:{}.{} (modelled: {})", at.bus, at.device,
                               at.function, ModelledPciFunctions()));
}

}  // namespace platform
