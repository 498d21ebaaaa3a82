/*
 * Converts one compared item to JSON through a set of overloads chosen by the item's type, so
 * comparison code can make the same call for lists of different things. The overloads hand the
 * item to the boot report's own converters or, for statuses, warnings and plain text, give a bare
 * string. The EC digest is the exception: its object is built here, key by key. No state is
 * shared, and the calls can come in any order.
 */
#include "platform/report/diff/diff_item_json.h"

#include "platform/report/json/boot_items_json.h"
#include "platform/report/json/crash_log_json.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/report/json/extraction_json.h"
#include "platform/report/json/gpio_json.h"
#include "platform/report/json/pci_interrupt_json.h"
#include "platform/report/json/policy_json.h"
#include "platform/report/json/root_port_json.h"
#include "platform/report/json/subsystem_id_json.h"
#include "platform/report/text/report_format.h"
#include "platform/report/text/warnings_text.h"
#include "platform/text/hex_text.h"

namespace platform {

using json = nlohmann::ordered_json;

json DiffItemToJson(const HobReport& hob) { return HobToJson(hob); }
json DiffItemToJson(const PpiReport& ppi) { return PpiToJson(ppi); }
json DiffItemToJson(const NotificationReport& notification) { return NotificationToJson(notification); }
json DiffItemToJson(const PcdWriteReport& write) { return PcdWriteToJson(write); }
json DiffItemToJson(const MsrWriteReport& write) { return MsrWriteToJson(write); }
json DiffItemToJson(const CallbackStatusReport& run) { return StatusName(run.status); }
// The type alone selects the overload, so a plain 32-bit number passed here is written as a POST
// code whatever it stands for.
json DiffItemToJson(uint32_t code) { return PostCodeToJson(code); }
json DiffItemToJson(const GpioPadReport& pad) { return GpioPadToJson(pad); }
json DiffItemToJson(const GpioLockCounts& counts) { return GpioLockCountsToJson(counts); }
json DiffItemToJson(const PciInterruptEntryReport& entry) { return PciInterruptEntryToJson(entry); }
json DiffItemToJson(const std::string& text) { return text; }
// The converter takes a list, so the entry is wrapped in a list of one and element 0 is taken back
// out.
json DiffItemToJson(const SubsystemIdReport& entry) { return SubsystemIdsToJson({entry})[0]; }
json DiffItemToJson(const HookReport& hook) { return HookToJson(hook); }
json DiffItemToJson(const ExtractionHandlerReport& handler) { return ExtractionHandlerToJson(handler); }
json DiffItemToJson(const ExtractionCallReport& call) { return ExtractionCallToJson(call); }
json DiffItemToJson(const EcServiceCall& call) { return EcServiceCallToJson(call); }
json DiffItemToJson(const CrashLogEntryReport& copy) { return CrashLogCopyToJson(copy); }
json DiffItemToJson(const ReportWarning& warning) { return WarningText(warning); }
json DiffItemToJson(const PolicyChangeReport& change) { return PolicyChangeToJson(change); }
json DiffItemToJson(const RootPortReport& port) { return RootPortToJson(port); }
json DiffItemToJson(const std::optional<EcDigestReport>& digest) {
  if (!digest) return nullptr;
  // Absent parts stay in the object as null, an empty table digest included, so the keys are the
  // same for each digest present. Both arms of a conditional need one type, hence the json(...)
  // around them.
  return {{"digest", HexBytes(digest->digest)},
          {"tableLength", digest->tableLength ? json(*digest->tableLength) : json(nullptr)},
          {"tableDigest", digest->tableDigest.empty() ? json(nullptr) : json(HexBytes(digest->tableDigest))},
          {"digestCheck", EcDigestCheckKey(digest->check)}};
}

}  // namespace platform
