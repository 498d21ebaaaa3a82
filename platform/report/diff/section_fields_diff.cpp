#include "platform/report/diff/section_fields_diff.h"

#include <array>
#include <string_view>

#include "platform/report/diff/json_leaf_changes.h"
#include "platform/report/json/board_inputs_json.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/json/extraction_json.h"
#include "platform/report/json/gpio_json.h"
#include "platform/report/json/pci_interrupt_json.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;

struct SectionFields {
  ReportSectionId section;
  std::string_view key;  // the section's key in the boot report
  json (*render)(const BootReport& report);
  // Whether the section is alike in both boots, so that a sweep's thousands of comparisons render
  // nothing for it; null where only the rendering can tell.
  bool (*alike)(const BootReport& base, const BootReport& other);
  // The keys the readable comparison states in full, or leaves out on purpose (with why, below).
  std::array<std::string_view, 6> compared;
};

// Small sections, rendered whole for each comparison; the keys left over are what the readable
// comparison has no words for.
constexpr std::array<SectionFields, 5> Sections = {{
    // The rest of the EC service block. "service" is the routine's image offset: where a build placed it. The routine is compared
    // by its name, "serviceName", as every module function is.
    // The lists the readable comparison compares item by item are left out of the rendering: a
    // board changes hundreds of pads from power-on.
    {ReportSectionId::Gpio, "gpio",
     [](const BootReport& r) {
       GpioReport rest = r.gpio;
       rest.pads.clear();
       return GpioToJson(rest);
     },
     // Alike once the keys left over are: the pads and counts have words of their own.
     [](const BootReport& a, const BootReport& b) { return a.gpio.table == b.gpio.table && a.gpio.unlockHob == b.gpio.unlockHob; },
     {"pads", "locked", "unlocked"}},
    {ReportSectionId::Extraction, "extraction",
     [](const BootReport& r) {
       std::optional<ExtractionReport> rest = r.extraction;
       if (rest) {
         rest->handlers.clear();
         rest->calls.clear();
       }
       return ExtractionToJson(rest);
     },
     nullptr, {"handlers", "calls"}},
    {ReportSectionId::EcService, "ecService", [](const BootReport& r) { return EcServiceToJson(r.ecService); },
     [](const BootReport& a, const BootReport& b) { return a.ecService == b.ecService; },
     {"calls", "digest", "tableLength", "tableDigest", "digestCheck", "service"}},
    {ReportSectionId::PciInterrupts, "pciInterrupts",
     [](const BootReport& r) {
       PciInterruptReport rest = r.pciInterrupts;
       rest.entries.clear();
       return PciInterruptsToJson(rest);
     },
     [](const BootReport& a, const BootReport& b) {
       return a.pciInterrupts.blockFound == b.pciInterrupts.blockFound && a.pciInterrupts.count == b.pciInterrupts.count;
     },
     {"entries"}},
    // What the module read of the board's inputs: no readable words of its own, compared row by row
    // at its own top-level key (an empty section key keeps the report's path).
    {ReportSectionId::Boot, "",
     [](const BootReport& r) { return json{{"boardInputs", BoardInputsToJson(r.boardInputs)}}; },
     [](const BootReport& a, const BootReport& b) { return a.boardInputs == b.boardInputs; }, {}},
}};

consteval bool InSectionOrder() {
  for (size_t i = 1; i < Sections.size(); ++i)
    if (Sections[i - 1].section >= Sections[i].section) return false;
  return true;
}
static_assert(InSectionOrder(), "the differences come in the order of ReportSections");

// The section's object without its compared keys; a section a boot lacks (null) is every key null,
// so that its other values still show against the boot that has them.
json LeftOver(const json& section, const SectionFields& fields, const json& shape) {
  json out = json::object();
  const json& keys = section.is_object() ? section : shape;
  for (const auto& [key, value] : keys.items()) {
    bool compared = false;
    for (std::string_view name : fields.compared) compared = compared || (!name.empty() && name == key);
    if (!compared) out[key] = section.is_object() ? value : json(nullptr);
  }
  return out;
}

}  // namespace

std::vector<SectionFieldDifference> DiffSectionFields(const BootReport& base, const BootReport& other) {
  std::vector<SectionFieldDifference> out;
  for (const SectionFields& fields : Sections) {
    if (fields.alike != nullptr && fields.alike(base, other)) continue;
    const json before = fields.render(base);
    const json after = fields.render(other);
    if (before == after) continue;
    std::vector<JsonLeafChange> changes;
    JsonLeafChanges(LeftOver(before, fields, after), LeftOver(after, fields, before), std::string(fields.key), changes);
    for (JsonLeafChange& change : changes)
      out.push_back({fields.section, std::move(change.path), std::move(change.before), std::move(change.after)});
  }
  return out;
}

}  // namespace platform
