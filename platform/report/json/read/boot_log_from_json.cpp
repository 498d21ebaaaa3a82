#include "platform/report/json/read/section_from_json.h"

namespace platform {

void BootLogFromJson(const JsonField& report, BootReport& out) {
  out.bootErrors = report["bootErrors"].Strings();
  for (const JsonField& code : report["postCodes"].Items()) out.postCodes.push_back(code.Number<uint32_t>());
  out.debugLines = report["debug"].Strings();

  // The entry point under its own key, then every callback in the order it ran.
  for (const auto& [name, status] : report["status"].Members()) {
    if (name == "entry") out.entryStatus = status.Status();
    else out.callbacks.push_back({name, status.Status()});
  }

  const JsonField hook = report["hook"];
  if (const std::optional<JsonField> status = hook.Optional("status")) {
    out.hook.called = true;
    out.hook.status = status->Status();
    out.hook.value = hook["value"].Number<uint32_t>();
  }

  out.timeUs = report["timeUs"].Number<uint64_t>();
  out.stackBytes = report["stackBytes"].Number<uint32_t>();
  out.guestErrors = report["guestErrors"].Strings();
  if (const std::optional<JsonField> trace = report.Optional("trace")) out.trace = trace->Strings();
}

}  // namespace platform
