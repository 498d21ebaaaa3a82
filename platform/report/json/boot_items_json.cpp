#include "platform/report/json/boot_items_json.h"

#include "platform/report/json/code_reference_json.h"

#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {

using json = nlohmann::ordered_json;

namespace {

json NameOrNull(const std::string& name) { return name.empty() ? json(nullptr) : json(name); }

}  // namespace

json HobToJson(const HobReport& hob) {
  return {{"type", hob.type},
          {"length", hob.length},
          {"guid", hob.guid ? json(GuidText(*hob.guid)) : json(nullptr)},
          {"name", NameOrNull(hob.name)},
          {"data", HexBytes(hob.data)},
          {"codeReferences", CodeReferencesToJson(hob.codeReferences)}};
}

json PpiToJson(const PpiReport& ppi) { return {{"guid", GuidText(ppi.guid)}, {"name", NameOrNull(ppi.name)}}; }

json NotificationToJson(const NotificationReport& notification) {
  return {{"guid", GuidText(notification.guid)},
          {"name", NameOrNull(notification.name)},
          {"flags", FixedHex(notification.flags, 8)},
          {"callback", notification.callback}};
}

json PcdWriteToJson(const PcdWriteReport& write) {
  return {{"token", write.token},
          {"bytes", write.bytes},
          {"value", FixedHex(write.value, 2 * write.bytes)},
          {"tokenSpace", write.tokenSpace ? json(GuidText(*write.tokenSpace)) : json(nullptr)}};
}

json MsrWriteToJson(const MsrWriteReport& write) {
  return {{"index", FixedHex(write.index, 8)}, {"value", FixedHex(write.value, 16)}};
}

// PostCode takes a dword, as the debug line POSTCODE=<00009600> shows it.
json PostCodeToJson(uint32_t code) { return FixedHex(code, 8); }

json HookToJson(const HookReport& hook) {
  if (!hook.called) return {{"status", nullptr}, {"value", nullptr}};
  return {{"status", StatusName(hook.status)}, {"value", FixedHex(hook.value, 8)}};
}

json StatusesToJson(const BootReport& report) {
  json status = json::object();
  status["entry"] = report.entryStatus ? json(StatusName(*report.entryStatus)) : json(nullptr);
  for (const auto& run : report.callbacks) status[run.callback] = StatusName(run.status);
  return status;
}

}  // namespace platform
