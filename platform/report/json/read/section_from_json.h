// The readers of a saved JSON boot report, one per section, each the inverse of its printer in
// platform/report/json: what a printer writes, its reader takes back into the model, so that the
// comparison of two reports runs on saved ones as on fresh boots. Each reads its part of the
// report's top level and fills its part of the BootReport; a wrong value is refused naming its
// JSON path (InputError).
#pragma once

#include "platform/report/json/read/json_field.h"
#include "platform/report/model/boot_report.h"

namespace platform {

// "schema" and "inputs": a report of another layout version is refused.
ReportInputs InputsFromJson(const JsonField& report);
std::vector<ReportWarning> WarningsFromJson(const JsonField& warnings);
// The entry point's status and the callbacks'.
void StatusesFromJson(const JsonField& status, BootReport& out);
HookReport HookFromJson(const JsonField& hook);
std::vector<HobReport> HobsFromJson(const JsonField& hobs);
std::vector<PpiReport> PpisFromJson(const JsonField& ppis);
std::vector<NotificationReport> NotificationsFromJson(const JsonField& notifications);
std::vector<PcdWriteReport> PcdWritesFromJson(const JsonField& pcdWrites);
std::vector<MsrWriteReport> MsrWritesFromJson(const JsonField& msrWrites);
CodeReference CodeReferenceFromJson(const JsonField& reference);
std::vector<CodeReference> CodeReferencesFromJson(const JsonField& references);
// The report's "policy" and "changes".
PolicyReport PolicyFromJson(const JsonField& report);
SecurityReport SecurityFromJson(const JsonField& security);
std::vector<CacheMapRange> CacheMapFromJson(const JsonField& cacheMap);
LpcDecodeReport LpcFromJson(const JsonField& lpc);
// Which bytes of each record still hold fill comes from the policy's PchFlashProtectBlock.
FlashProtectionReport FlashProtectionFromJson(const JsonField& flashProtection, const PolicyReport& policy);
GpioReport GpioFromJson(const JsonField& gpio);
std::vector<RootPortReport> RootPortsFromJson(const JsonField& rootPorts);
std::optional<ExtractionReport> ExtractionFromJson(const JsonField& extraction);
// The service routine's module function is the one the policy's EcServiceBlock names.
EcServiceReport EcServiceFromJson(const JsonField& ecService, const PolicyReport& policy);
CrashLogReport CrashLogFromJson(const JsonField& crashLog);
std::optional<LogoReport> LogoFromJson(const JsonField& logo);
PciInterruptReport PciInterruptsFromJson(const JsonField& pciInterrupts);
HdaReport HdaFromJson(const JsonField& hda);
std::vector<SubsystemIdReport> SubsystemIdsFromJson(const JsonField& subsystemIds);
MicrocodeReport MicrocodeFromJson(const JsonField& microcode);
BoardInputsReport BoardInputsFromJson(const JsonField& boardInputs);

}  // namespace platform
