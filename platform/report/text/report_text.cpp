#include "platform/report/text/logo_text.h"
#include "platform/report/text/report_text.h"

#include <fmt/format.h>

#include "platform/report/text/cache_map_text.h"
#include "platform/report/text/extraction_text.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/lpc_text.h"
#include "platform/report/text/root_port_text.h"
#include "platform/report/model/pci_interrupt_report.h"
#include "platform/report/text/hda_output.h"
#include "platform/report/model/subsystem_id_report.h"
#include "platform/report/text/crash_log_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/text/gpio_text.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/text/report_format.h"
#include "platform/report/text/security_text.h"
#include "platform/report/text/inputs_text.h"

namespace platform {

std::string ReportToText(const BootReport& report) {
  std::string out;

  // First: a boot that lacked a stand-in explains every section below.
  if (!report.bootErrors.empty()) {
    Section(out, "Boot errors (stand-ins that could not do their part)");
    for (const auto& error : report.bootErrors) Line(out, "  {}", error);
  }

  Section(out, "Statuses");
  Line(out, "  {:<24} {}", "entry", report.entryStatus ? StatusName(*report.entryStatus) : std::string("(not run)"));
  for (const auto& run : report.callbacks) Line(out, "  {:<24} {}", run.callback, StatusName(run.status));
  Line(out, "  {:<24} {}", "PlatformHook",
       report.hook.called ? fmt::format("{}, value 0x{:08X}", StatusName(report.hook.status), report.hook.value)
                          : std::string("(not called)"));

  // Right after the statuses: what the boot left open matters before the detail below.
  out += SecurityToText(report.security);

  Section(out, "POST codes (port 0x80)");
  if (report.postCodes.empty()) Line(out, "  (none)");
  for (uint32_t code : report.postCodes) Line(out, "  0x{:04X}", code);

  Section(out, "Debug output");
  if (report.debugLines.empty()) Line(out, "  (none)");
  for (const auto& text : report.debugLines) Line(out, "  {}", text);

  Section(out, "HOBs created by the module");
  if (report.hobs.empty()) Line(out, "  (none)");
  for (const auto& hob : report.hobs) {
    if (hob.guid)
      Line(out, "  type {} length {} {}", hob.type, hob.length, Named(hob.name, *hob.guid));
    else
      Line(out, "  type {} length {}", hob.type, hob.length);
    out += HexDump(hob.data, "    ");
  }

  Section(out, "PPIs installed by the module");
  if (report.ppis.empty()) Line(out, "  (none)");
  for (const auto& ppi : report.ppis) Line(out, "  {}", Named(ppi.name, ppi.guid));

  Section(out, "Notifications registered by the module");
  if (report.notifications.empty()) Line(out, "  (none)");
  for (const auto& n : report.notifications)
    Line(out, "  {} -> {} ({})", Named(n.name, n.guid), n.callback,
         (n.flags & 0x40) != 0 ? "dispatch" : "callback");

  Section(out, "PCD writes");
  if (report.pcdWrites.empty()) Line(out, "  (none)");
  for (const auto& write : report.pcdWrites) {
    if (write.tokenSpace)
      Line(out, "  token {} = 0x{:X} (token space {})", write.token, write.value, GuidText(*write.tokenSpace));
    else
      Line(out, "  token {} = 0x{:X}", write.token, write.value);
  }

  Section(out, "MSR writes");
  if (report.msrWrites.empty()) Line(out, "  (none)");
  for (const auto& write : report.msrWrites) Line(out, "  0x{:X} = 0x{:016X}", write.index, write.value);

  out += CacheMapToText(report.cacheMap);
  out += LpcToText(report.lpc);
  out += FlashProtectionToText(report.flashProtection);
  out += GpioToText(report.gpio);
  out += RootPortsToText(report.rootPorts);
  out += ExtractionToText(report.extraction);
  out += CrashLogToText(report.crashLog);
  out += MicrocodeToText(report.microcode);
  out += PolicyToText(report.policy);
  out += EcServiceToText(report.ecService);
  out += LogoToText(report.logo);
  out += PciInterruptsToText(report.pciInterrupts);
  out += HdaToText(report.hda);
  out += SubsystemIdsToText(report.subsystemIds);

  if (!report.guestErrors.empty()) {
    Section(out, "Accesses a real device would not accept");
    for (const auto& error : report.guestErrors) Line(out, "  {}", error);
  }

  Section(out, "Boot");
  Line(out, "  virtual time {} us, deepest stack use {} bytes", report.timeUs, report.stackBytes);

  if (report.trace) {
    Section(out, "Hardware access trace");
    for (const auto& entry : *report.trace) Line(out, "  {}", entry);
  }
  return InputsToText(report.inputs) + out;
}

}  // namespace platform
