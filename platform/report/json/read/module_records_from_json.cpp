#include "platform/report/json/read/section_from_json.h"

namespace platform {
namespace {

std::string NameOf(const JsonField& entry) {
  const std::optional<JsonField> name = entry.Optional("name");
  return name ? name->String() : std::string();
}

std::optional<EFI_GUID> OptionalGuid(const JsonField& entry, const char* key) {
  const std::optional<JsonField> guid = entry.Optional(key);
  return guid ? std::optional<EFI_GUID>(guid->Guid()) : std::nullopt;
}

}  // namespace

std::vector<HobReport> HobsFromJson(const JsonField& hobs) {
  std::vector<HobReport> report;
  for (const JsonField& entry : hobs.Items())
    report.push_back({entry["type"].Number<uint16_t>(), entry["length"].Number<uint16_t>(), OptionalGuid(entry, "guid"),
                      NameOf(entry), entry["data"].Bytes(), CodeReferencesFromJson(entry["codeReferences"])});
  return report;
}

std::vector<PpiReport> PpisFromJson(const JsonField& ppis) {
  std::vector<PpiReport> report;
  for (const JsonField& entry : ppis.Items()) report.push_back({entry["guid"].Guid(), NameOf(entry)});
  return report;
}

std::vector<NotificationReport> NotificationsFromJson(const JsonField& notifications) {
  std::vector<NotificationReport> report;
  for (const JsonField& entry : notifications.Items())
    report.push_back({entry["guid"].Guid(), NameOf(entry), entry["flags"].Number<uint32_t>(), entry["callback"].String()});
  return report;
}

std::vector<PcdWriteReport> PcdWritesFromJson(const JsonField& pcdWrites) {
  std::vector<PcdWriteReport> report;
  for (const JsonField& entry : pcdWrites.Items())
    report.push_back({entry["token"].Number<uint32_t>(), entry["value"].Number<uint64_t>(), OptionalGuid(entry, "tokenSpace"),
                      entry["bytes"].Number<uint8_t>()});
  return report;
}

std::vector<MsrWriteReport> MsrWritesFromJson(const JsonField& msrWrites) {
  std::vector<MsrWriteReport> report;
  for (const JsonField& entry : msrWrites.Items())
    report.push_back({entry["index"].Number<uint32_t>(), entry["value"].Number<uint64_t>()});
  return report;
}

}  // namespace platform
