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

void ModuleRecordsFromJson(const JsonField& report, BootReport& out) {
  for (const JsonField& entry : report["hobs"].Items())
    out.hobs.push_back({entry["type"].Number<uint16_t>(), entry["length"].Number<uint16_t>(), OptionalGuid(entry, "guid"),
                        NameOf(entry), entry["data"].Bytes()});
  for (const JsonField& entry : report["ppis"].Items()) out.ppis.push_back({entry["guid"].Guid(), NameOf(entry)});
  for (const JsonField& entry : report["notifications"].Items())
    out.notifications.push_back(
        {entry["guid"].Guid(), NameOf(entry), entry["flags"].Number<uint32_t>(), entry["callback"].String()});
  for (const JsonField& entry : report["pcdWrites"].Items())
    out.pcdWrites.push_back(
        {entry["token"].Number<uint32_t>(), entry["value"].Number<uint64_t>(), OptionalGuid(entry, "tokenSpace")});
  for (const JsonField& entry : report["msrWrites"].Items())
    out.msrWrites.push_back({entry["index"].Number<uint32_t>(), entry["value"].Number<uint64_t>()});
}

}  // namespace platform
