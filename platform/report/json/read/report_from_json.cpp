/*
 * Turns a saved JSON report back into a BootReport. ReadReportFile loads and parses the file, then
 * hands the tree to ReportFromJson, which rejects anything that is not a report object and runs
 * the table of section readers over one shared BootReport. Each reader gets the whole top level,
 * picks its own keys and stores its part. Row order matters: the flash protection and EC service
 * readers take the policy that an earlier row has already stored, and placed above it they would
 * see its defaults.
 */
#include "platform/report/json/read/report_from_json.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <sstream>

#include "platform/board/input_error.h"
#include "platform/report/json/read/section_from_json.h"
#include "platform/report/model/report_sections.h"

namespace platform {
namespace {

using JsonReader = void (*)(const JsonField& report, BootReport& out);

// In the order of the printer's keys; the flash ranges and the EC service after the policy, whose
// blocks they decode.
constexpr std::array<SectionPrinter<JsonReader>, ReportSections.size()> JsonReaders = {{
    {ReportSectionId::Inputs, [](const JsonField& r, BootReport& out) { out.inputs = InputsFromJson(r); }},
    {ReportSectionId::Warnings, [](const JsonField& r, BootReport& out) { out.warnings = WarningsFromJson(r["warnings"]); }},
    {ReportSectionId::BootErrors, [](const JsonField& r, BootReport& out) { out.bootErrors = r["bootErrors"].Strings(); }},
    {ReportSectionId::PostCodes,
     [](const JsonField& r, BootReport& out) {
       // Appends to the list of a fresh BootReport, so the codes keep the order of the array and
       // an empty array leaves the list empty.
       for (const JsonField& code : r["postCodes"].Items()) out.postCodes.push_back(code.Number<uint32_t>());
     }},
    {ReportSectionId::DebugOutput, [](const JsonField& r, BootReport& out) { out.debugLines = r["debug"].Strings(); }},
    {ReportSectionId::Statuses, [](const JsonField& r, BootReport& out) { StatusesFromJson(r["status"], out); }},
    {ReportSectionId::Security, [](const JsonField& r, BootReport& out) { out.security = SecurityFromJson(r["security"]); }},
    {ReportSectionId::SecurityValues, nullptr, "read with each item of \"security\", whose \"deciding\" they are"},
    {ReportSectionId::Hobs, [](const JsonField& r, BootReport& out) { out.hobs = HobsFromJson(r["hobs"]); }},
    {ReportSectionId::Ppis, [](const JsonField& r, BootReport& out) { out.ppis = PpisFromJson(r["ppis"]); }},
    {ReportSectionId::Notifications,
     [](const JsonField& r, BootReport& out) { out.notifications = NotificationsFromJson(r["notifications"]); }},
    {ReportSectionId::PcdWrites, [](const JsonField& r, BootReport& out) { out.pcdWrites = PcdWritesFromJson(r["pcdWrites"]); }},
    {ReportSectionId::MsrWrites, [](const JsonField& r, BootReport& out) { out.msrWrites = MsrWritesFromJson(r["msrWrites"]); }},
    {ReportSectionId::Hook, [](const JsonField& r, BootReport& out) { out.hook = HookFromJson(r["hook"]); }},
    {ReportSectionId::Boot,
     [](const JsonField& r, BootReport& out) {
       // Boot has no key of its own: the printer spreads it over three top-level keys, so this
       // reader fills three members from the report itself.
       out.timeUs = r["timeUs"].Number<uint64_t>();
       out.stackBytes = r["stackBytes"].Number<uint32_t>();
       out.boardInputs = BoardInputsFromJson(r["boardInputs"]);
     }},
    {ReportSectionId::GuestErrors, [](const JsonField& r, BootReport& out) { out.guestErrors = r["guestErrors"].Strings(); }},
    {ReportSectionId::Policy, [](const JsonField& r, BootReport& out) { out.policy = PolicyFromJson(r); }},
    {ReportSectionId::CacheMap, [](const JsonField& r, BootReport& out) { out.cacheMap = CacheMapFromJson(r["cacheMap"]); }},
    {ReportSectionId::Lpc, [](const JsonField& r, BootReport& out) { out.lpc = LpcFromJson(r["lpc"]); }},
    {ReportSectionId::FlashProtection,
     [](const JsonField& r, BootReport& out) { out.flashProtection = FlashProtectionFromJson(r["flashProtection"], out.policy); }},
    {ReportSectionId::Gpio, [](const JsonField& r, BootReport& out) { out.gpio = GpioFromJson(r["gpio"]); }},
    {ReportSectionId::RootPorts, [](const JsonField& r, BootReport& out) { out.rootPorts = RootPortsFromJson(r["rootPorts"]); }},
    {ReportSectionId::Extraction,
     [](const JsonField& r, BootReport& out) { out.extraction = ExtractionFromJson(r["extraction"]); }},
    {ReportSectionId::EcService,
     [](const JsonField& r, BootReport& out) { out.ecService = EcServiceFromJson(r["ecService"], out.policy); }},
    {ReportSectionId::CrashLog, [](const JsonField& r, BootReport& out) { out.crashLog = CrashLogFromJson(r["crashLog"]); }},
    {ReportSectionId::Logo, [](const JsonField& r, BootReport& out) { out.logo = LogoFromJson(r["logo"]); }},
    {ReportSectionId::PciInterrupts,
     [](const JsonField& r, BootReport& out) { out.pciInterrupts = PciInterruptsFromJson(r["pciInterrupts"]); }},
    {ReportSectionId::Hda, [](const JsonField& r, BootReport& out) { out.hda = HdaFromJson(r["hda"]); }},
    {ReportSectionId::SubsystemIds,
     [](const JsonField& r, BootReport& out) { out.subsystemIds = SubsystemIdsFromJson(r["subsystemIds"]); }},
    {ReportSectionId::Microcode, [](const JsonField& r, BootReport& out) { out.microcode = MicrocodeFromJson(r["microcode"]); }},
    {ReportSectionId::Trace,
     [](const JsonField& r, BootReport& out) {
       // The trace may be missing: without a value here out.trace stays as BootReport's default
       // leaves it, and the report is still accepted.
       if (const std::optional<JsonField> trace = r.Optional("trace")) out.trace = trace->Strings();
     }},
    {ReportSectionId::Glance, nullptr, "the page's summary, made from the other sections"},
}};
// Checked while compiling, so a section added to the model needs a row here too, either with a
// reader or with nullptr and the reason as text.
static_assert(NamesEverySectionOnce(JsonReaders), "a saved report reads back every section of the report or says why not");

}  // namespace

// Starts from a default BootReport, so a section whose row has no reader keeps its default. The
// first refusal ends the read by exception, and no half-filled report reaches the caller.
BootReport ReportFromJson(const nlohmann::ordered_json& json) {
  const JsonField report(json, "");
  // Has to come first: contains() is simply false for an array or a number, so the comparison
  // check alone would let those through to the readers. A top-level [] is refused with "got an
  // array", a top-level 5 with "got no object".
  if (!json.is_object())
    report.Refuse(fmt::format("expected a boot report (an object of sections), got {}",
                              json.is_array() ? "an array" : "no object"));
  // The comparison's own JSON opens with the same header; its "identical" tells it apart.
  if (json.contains("identical")) report.Refuse("a comparison (peisim diff --format json), not a boot report");
  BootReport out;
  for (const SectionPrinter<JsonReader>& section : JsonReaders)
    if (section.print != nullptr) section.print(report, out);
  return out;
}

// Gives each stage its own message: the file cannot be opened, its text is not JSON, or the JSON
// is not a boot report.
BootReport ReadReportFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError(fmt::format("{}: cannot be read", path));
  std::ostringstream text;
  // An empty file yields an empty string here, which the parser below then rejects as not JSON.
  text << file.rdbuf();
  if (file.bad()) throw InputError(fmt::format("{}: cannot be read", path));
  nlohmann::ordered_json json;
  // nlohmann's parser reports bad text by its own exception type; it is turned into InputError so
  // that callers handle one type for bad input.
  try {
    json = nlohmann::ordered_json::parse(text.str());
  } catch (const nlohmann::ordered_json::exception& error) {
    throw InputError(fmt::format("{}: not JSON: {}", path, error.what()));
  }
  // The inner message already names the JSON path, so only the file and the expected format are
  // added.
  try {
    return ReportFromJson(json);
  } catch (const InputError& error) {
    throw InputError(fmt::format("{}: not a boot report as peisim boot --format json writes it: {}", path, error.what()));
  }
}

}  // namespace platform
