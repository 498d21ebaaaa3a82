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
#include "platform/report/json/boot_items_json.h"

namespace platform {
nlohmann::ordered_json ReportToJson(const BootReport& report) {
  using json = nlohmann::ordered_json;
  json out;
  out["schema"] = ReportSchemaVersion;
  out["inputs"] = InputsToJson(report.inputs);
  out["bootErrors"] = report.bootErrors;
  out["postCodes"] = ItemsToJson(report.postCodes, PostCodeToJson);
  out["debug"] = report.debugLines;

  out["status"] = StatusesToJson(report);
  out["security"] = SecurityToJson(report.security);

  out["hobs"] = ItemsToJson(report.hobs, HobToJson);
  out["ppis"] = ItemsToJson(report.ppis, PpiToJson);
  out["notifications"] = ItemsToJson(report.notifications, NotificationToJson);
  out["pcdWrites"] = ItemsToJson(report.pcdWrites, PcdWriteToJson);
  out["msrWrites"] = ItemsToJson(report.msrWrites, MsrWriteToJson);
  out["hook"] = HookToJson(report.hook);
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
  out["trace"] = report.trace ? json(*report.trace) : json(nullptr);
  return out;
}

}  // namespace platform
