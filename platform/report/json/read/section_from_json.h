// The readers of a saved JSON boot report, one per section, each the inverse of its printer in
// platform/report/json: what a printer writes, its reader takes back into the model, so that the
// comparison of two reports runs on saved ones as on fresh boots. Each reads its part of the
// report's top level and fills its part of the BootReport; a wrong value is refused naming its
// JSON path (InputError).
#pragma once

#include "platform/report/json/read/json_field.h"
#include "platform/report/model/boot_report.h"

namespace platform {

// bootErrors, postCodes, debug, status, hook, timeUs, stackBytes, guestErrors, trace.
void BootLogFromJson(const JsonField& report, BootReport& out);
// hobs, ppis, notifications, pcdWrites, msrWrites.
void ModuleRecordsFromJson(const JsonField& report, BootReport& out);
// policy and changes.
PolicyReport PolicyFromJson(const JsonField& report);
SecurityReport SecurityFromJson(const JsonField& security);
std::vector<CacheMapRange> CacheMapFromJson(const JsonField& cacheMap);
LpcDecodeReport LpcFromJson(const JsonField& lpc);
FlashProtectionReport FlashProtectionFromJson(const JsonField& flashProtection);
GpioReport GpioFromJson(const JsonField& gpio);
std::vector<RootPortReport> RootPortsFromJson(const JsonField& rootPorts);
std::optional<ExtractionReport> ExtractionFromJson(const JsonField& extraction);
EcServiceReport EcServiceFromJson(const JsonField& ecService);
CrashLogReport CrashLogFromJson(const JsonField& crashLog);
std::optional<LogoReport> LogoFromJson(const JsonField& logo);
PciInterruptReport PciInterruptsFromJson(const JsonField& pciInterrupts);
HdaReport HdaFromJson(const JsonField& hda);
std::vector<SubsystemIdReport> SubsystemIdsFromJson(const JsonField& subsystemIds);
MicrocodeReport MicrocodeFromJson(const JsonField& microcode);

}  // namespace platform
