#include "platform/report/json/read/report_from_json.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "platform/board/input_error.h"
#include "platform/report/json/read/section_from_json.h"

namespace platform {

BootReport ReportFromJson(const nlohmann::ordered_json& json) {
  const JsonField report(json, "");
  if (!json.is_object()) report.Refuse("expected a boot report (an object of sections), got " +
                                       std::string(json.is_array() ? "an array" : "no object"));
  BootReport out;
  BootLogFromJson(report, out);
  ModuleRecordsFromJson(report, out);
  out.security = SecurityFromJson(report["security"]);
  out.policy = PolicyFromJson(report);
  out.cacheMap = CacheMapFromJson(report["cacheMap"]);
  out.lpc = LpcFromJson(report["lpc"]);
  out.flashProtection = FlashProtectionFromJson(report["flashProtection"]);
  out.gpio = GpioFromJson(report["gpio"]);
  out.rootPorts = RootPortsFromJson(report["rootPorts"]);
  out.extraction = ExtractionFromJson(report["extraction"]);
  out.ecService = EcServiceFromJson(report["ecService"]);
  out.crashLog = CrashLogFromJson(report["crashLog"]);
  out.logo = LogoFromJson(report["logo"]);
  out.pciInterrupts = PciInterruptsFromJson(report["pciInterrupts"]);
  out.hda = HdaFromJson(report["hda"]);
  out.subsystemIds = SubsystemIdsFromJson(report["subsystemIds"]);
  out.microcode = MicrocodeFromJson(report["microcode"]);
  return out;
}

BootReport ReadReportFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw InputError(fmt::format("{}: cannot be read", path));
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw InputError(fmt::format("{}: cannot be read", path));
  nlohmann::ordered_json json;
  try {
    json = nlohmann::ordered_json::parse(text.str());
  } catch (const nlohmann::ordered_json::exception& error) {
    throw InputError(fmt::format("{}: not JSON: {}", path, error.what()));
  }
  try {
    return ReportFromJson(json);
  } catch (const InputError& error) {
    throw InputError(fmt::format("{}: not a boot report as peisim boot --format json writes it: {}", path, error.what()));
  }
}

}  // namespace platform
