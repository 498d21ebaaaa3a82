#include "platform/report/json/logo_json.h"
#include "platform/report/json/report_json.h"

#include <fmt/format.h>

#include "platform/report/json/cache_map_json.h"
#include "platform/report/json/extraction_json.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/json/flash_protection_json.h"
#include "platform/report/json/lpc_json.h"
#include "platform/report/json/root_port_json.h"
#include "platform/report/json/pci_interrupt_json.h"
#include "platform/report/text/hda_output.h"
#include "platform/report/model/subsystem_id_report.h"
#include "platform/report/json/crash_log_json.h"
#include "platform/report/json/microcode_json.h"
#include "platform/report/json/gpio_json.h"
#include "platform/report/json/policy_json.h"
#include "platform/report/text/report_format.h"
#include "platform/report/json/security_json.h"
#include "platform/report/json/inputs_json.h"

namespace platform {
nlohmann::ordered_json ReportToJson(const BootReport& report) {
  using json = nlohmann::ordered_json;
  json out;
  out["schema"] = ReportSchemaVersion;
  out["inputs"] = InputsToJson(report.inputs);
  out["bootErrors"] = report.bootErrors;
  out["postCodes"] = report.postCodes;
  out["debug"] = report.debugLines;

  json status = json::object();
  if (report.entryStatus) status["entry"] = StatusName(*report.entryStatus);
  for (const auto& run : report.callbacks) status[run.callback] = StatusName(run.status);
  out["status"] = status;
  out["security"] = SecurityToJson(report.security);

  json hobs = json::array();
  for (const auto& hob : report.hobs) {
    json entry{{"type", hob.type}, {"length", hob.length}};
    if (hob.guid) entry["guid"] = GuidText(*hob.guid);
    if (!hob.name.empty()) entry["name"] = hob.name;
    entry["data"] = HexBytes(hob.data);
    hobs.push_back(entry);
  }
  out["hobs"] = hobs;

  json ppis = json::array();
  for (const auto& ppi : report.ppis) {
    json entry{{"guid", GuidText(ppi.guid)}};
    if (!ppi.name.empty()) entry["name"] = ppi.name;
    ppis.push_back(entry);
  }
  out["ppis"] = ppis;

  json notifications = json::array();
  for (const auto& notification : report.notifications) {
    json entry{{"guid", GuidText(notification.guid)}};
    if (!notification.name.empty()) entry["name"] = notification.name;
    entry["flags"] = Hex(notification.flags);
    entry["callback"] = notification.callback;
    notifications.push_back(entry);
  }
  out["notifications"] = notifications;

  json pcdWrites = json::array();
  for (const auto& write : report.pcdWrites) {
    json entry{{"token", write.token}, {"value", write.value}};
    if (write.tokenSpace) entry["tokenSpace"] = GuidText(*write.tokenSpace);
    pcdWrites.push_back(entry);
  }
  out["pcdWrites"] = pcdWrites;

  json msrWrites = json::array();
  for (const auto& write : report.msrWrites) msrWrites.push_back({{"index", Hex(write.index)}, {"value", Hex(write.value)}});
  out["msrWrites"] = msrWrites;

  if (report.hook.called) {
    out["hook"] = {{"status", StatusName(report.hook.status)}, {"value", report.hook.value}};
  } else {
    out["hook"] = {{"status", nullptr}, {"value", nullptr}};
  }

  out["timeUs"] = report.timeUs;
  out["stackBytes"] = report.stackBytes;
  out["guestErrors"] = report.guestErrors;
  out["policy"] = PolicyToJson(report.policy);
  out["changes"] = PolicyChangesToJson(report.policy.changes);
  out["cacheMap"] = CacheMapToJson(report.cacheMap);
  out["lpc"] = LpcToJson(report.lpc);
  out["flashProtection"] = FlashProtectionToJson(report.flashProtection);
  out["gpio"] = GpioToJson(report.gpio);
  out["rootPorts"] = RootPortsToJson(report.rootPorts);
  out["extraction"] = ExtractionToJson(report.extraction);
  out["ecService"] = EcServiceToJson(report.ecService);
  out["crashLog"] = CrashLogToJson(report.crashLog);
  out["logo"] = LogoToJson(report.logo);
  out["pciInterrupts"] = PciInterruptsToJson(report.pciInterrupts);
  out["hda"] = HdaToJson(report.hda);
  out["subsystemIds"] = SubsystemIdsToJson(report.subsystemIds);
  out["microcode"] = MicrocodeToJson(report.microcode);
  if (report.trace) out["trace"] = *report.trace;
  return out;
}

}  // namespace platform
