#include "platform/report/json/read/section_from_json.h"

namespace platform {

void StatusesFromJson(const JsonField& status, BootReport& out) {
  // The entry point under its own key (null when it did not run), then every callback in the order
  // it ran.
  for (const auto& [name, value] : status.Members()) {
    if (name != "entry") out.callbacks.push_back({name, value.Status()});
    else if (!value.IsNull()) out.entryStatus = value.Status();
  }
}

HookReport HookFromJson(const JsonField& hook) {
  HookReport report;
  if (const std::optional<JsonField> status = hook.Optional("status")) {
    report.called = true;
    report.status = status->Status();
    report.value = hook["value"].Number<uint32_t>();
  }
  return report;
}

std::vector<ReportWarning> WarningsFromJson(const JsonField& warnings) {
  std::vector<ReportWarning> report;
  for (const JsonField& entry : warnings.Items())
    report.push_back({entry["kind"].String(), entry["what"].String(), entry["capacity"].Number<uint64_t>(),
                      entry["cut"].Number<uint64_t>()});
  return report;
}

}  // namespace platform
