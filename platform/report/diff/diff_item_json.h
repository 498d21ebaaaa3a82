// One item of a compared list or value, with the keys and number formats of the boot report: the
// JSON comparison's before and after, and what the other formats fall back on to name the values
// of two items that their readable line shows alike.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/report/diff/report_diff.h"

namespace platform {

nlohmann::ordered_json DiffItemToJson(const HobReport& hob);
nlohmann::ordered_json DiffItemToJson(const PpiReport& ppi);
nlohmann::ordered_json DiffItemToJson(const NotificationReport& notification);
nlohmann::ordered_json DiffItemToJson(const PcdWriteReport& write);
nlohmann::ordered_json DiffItemToJson(const MsrWriteReport& write);
nlohmann::ordered_json DiffItemToJson(const CallbackStatusReport& run);  // its status
nlohmann::ordered_json DiffItemToJson(uint32_t postCode);
nlohmann::ordered_json DiffItemToJson(const GpioPadReport& pad);
nlohmann::ordered_json DiffItemToJson(const GpioLockCounts& counts);
nlohmann::ordered_json DiffItemToJson(const PciInterruptEntryReport& entry);
nlohmann::ordered_json DiffItemToJson(const std::string& text);
nlohmann::ordered_json DiffItemToJson(const SubsystemIdReport& entry);
nlohmann::ordered_json DiffItemToJson(const HookReport& hook);
nlohmann::ordered_json DiffItemToJson(const ExtractionHandlerReport& handler);
nlohmann::ordered_json DiffItemToJson(const ExtractionCallReport& call);
nlohmann::ordered_json DiffItemToJson(const EcServiceCall& call);
nlohmann::ordered_json DiffItemToJson(const CrashLogEntryReport& copy);
nlohmann::ordered_json DiffItemToJson(const ReportWarning& warning);  // its line in the text report
nlohmann::ordered_json DiffItemToJson(const PolicyChangeReport& change);
nlohmann::ordered_json DiffItemToJson(const RootPortReport& port);
nlohmann::ordered_json DiffItemToJson(const std::optional<EcDigestReport>& digest);

}  // namespace platform
