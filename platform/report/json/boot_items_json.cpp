#include "platform/report/json/boot_items_json.h"

#include "platform/report/json/code_reference_json.h"

#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {

using json = nlohmann::ordered_json;

namespace {

void NameOrNull(JsonWriter& out, const std::string& name) {
  if (name.empty()) out.Value(nullptr);
  else out.Value(name);
}

void GuidOrNull(JsonWriter& out, const std::optional<EFI_GUID>& guid) {
  if (guid) out.Value(GuidText(*guid));
  else out.Value(nullptr);
}

}  // namespace

void WriteHob(JsonWriter& out, const HobReport& hob) {
  out.BeginObject().Field("type", hob.type).Field("length", hob.length);
  GuidOrNull(out.Key("guid"), hob.guid);
  NameOrNull(out.Key("name"), hob.name);
  out.Key("data").HexBytesValue(hob.data);
  WriteCodeReferences(out.Key("codeReferences"), hob.codeReferences);
  out.EndObject();
}

void WritePpi(JsonWriter& out, const PpiReport& ppi) {
  out.BeginObject().Field("guid", GuidText(ppi.guid));
  NameOrNull(out.Key("name"), ppi.name);
  out.EndObject();
}

void WriteNotification(JsonWriter& out, const NotificationReport& notification) {
  out.BeginObject().Field("guid", GuidText(notification.guid));
  NameOrNull(out.Key("name"), notification.name);
  out.HexField("flags", notification.flags, 8).Field("callback", notification.callback).EndObject();
}

void WritePcdWrite(JsonWriter& out, const PcdWriteReport& write) {
  out.BeginObject().Field("token", write.token).Field("bytes", write.bytes).HexField("value", write.value, 2 * write.bytes);
  GuidOrNull(out.Key("tokenSpace"), write.tokenSpace);
  out.EndObject();
}

void WriteMsrWrite(JsonWriter& out, const MsrWriteReport& write) {
  out.BeginObject().HexField("index", write.index, 8).HexField("value", write.value, 16).EndObject();
}

// PostCode takes a dword, as the debug line POSTCODE=<00009600> shows it.
void WritePostCode(JsonWriter& out, uint32_t code) { out.HexValue(code, 8); }

void WriteHook(JsonWriter& out, const HookReport& hook) {
  out.BeginObject();
  if (!hook.called) out.Field("status", nullptr).Field("value", nullptr);
  else out.Field("status", StatusName(hook.status)).HexField("value", hook.value, 8);
  out.EndObject();
}

void WriteStatuses(JsonWriter& out, const BootReport& report) {
  // An object holds a name once: a callback that ran again keeps the place of its first run and
  // shows the status of its last, as the report has always shown it.
  const std::vector<CallbackStatusReport>& runs = report.callbacks;
  const auto lastStatus = [&runs](const std::string& name, size_t from) -> std::optional<EFI_STATUS> {
    std::optional<EFI_STATUS> last;
    for (size_t j = from; j < runs.size(); ++j)
      if (runs[j].callback == name) last = runs[j].status;
    return last;
  };
  out.BeginObject();
  out.Key("entry");
  const std::optional<EFI_STATUS> entry = lastStatus("entry", 0);
  if (entry || report.entryStatus) out.Value(StatusName(entry ? *entry : *report.entryStatus));
  else out.Value(nullptr);
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string& name = runs[i].callback;
    bool shown = name == "entry";
    for (size_t j = 0; j < i && !shown; ++j) shown = runs[j].callback == name;
    if (!shown) out.Field(name, StatusName(*lastStatus(name, i)));
  }
  out.EndObject();
}

json HobToJson(const HobReport& hob) {
  return WrittenTree([&](JsonWriter& out) { WriteHob(out, hob); });
}
json PpiToJson(const PpiReport& ppi) {
  return WrittenTree([&](JsonWriter& out) { WritePpi(out, ppi); });
}
json NotificationToJson(const NotificationReport& notification) {
  return WrittenTree([&](JsonWriter& out) { WriteNotification(out, notification); });
}
json PcdWriteToJson(const PcdWriteReport& write) {
  return WrittenTree([&](JsonWriter& out) { WritePcdWrite(out, write); });
}
json MsrWriteToJson(const MsrWriteReport& write) {
  return WrittenTree([&](JsonWriter& out) { WriteMsrWrite(out, write); });
}
json PostCodeToJson(uint32_t code) {
  return WrittenTree([&](JsonWriter& out) { WritePostCode(out, code); });
}
json HookToJson(const HookReport& hook) {
  return WrittenTree([&](JsonWriter& out) { WriteHook(out, hook); });
}
json StatusesToJson(const BootReport& report) {
  return WrittenTree([&](JsonWriter& out) { WriteStatuses(out, report); });
}

}  // namespace platform
