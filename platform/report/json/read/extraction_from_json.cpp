#include "platform/report/json/read/section_from_json.h"

namespace platform {
namespace {

std::string NameOr(const JsonField& entry, const char* key) {
  const std::optional<JsonField> name = entry.Optional(key);
  return name ? name->String() : std::string();
}

}  // namespace

std::optional<ExtractionReport> ExtractionFromJson(const JsonField& extraction) {
  if (extraction.IsNull()) return std::nullopt;
  ExtractionReport report;
  report.count = extraction["count"].Number<uint32_t>();
  for (const JsonField& handler : extraction["handlers"].Items()) {
    report.handlers.push_back({handler["guid"].Guid(), NameOr(handler, "name"), handler["decode"].String(),
                               handler["getInfo"].String()});
  }
  report.lzmaAnnounced = extraction["lzmaAnnounced"].Bool();
  for (const JsonField& entry : extraction["calls"].Items()) {
    ExtractionCallReport call;
    call.file = entry["file"].Guid();
    call.fileName = NameOr(entry, "fileName");
    call.section = entry["section"].Guid();
    call.sectionName = NameOr(entry, "sectionName");
    call.largeHeader = entry["header"].Named(true, [](bool large) { return large ? "large" : "normal"; });
    call.inputSize = entry["inputSize"].Number<uint32_t>();
    // Sizes and attributes are given only when get-info succeeded; they are 0 otherwise.
    if (const std::optional<JsonField> getInfo = entry.Optional("getInfo")) {
      call.handlerFound = true;
      call.getInfo = (*getInfo)["handler"].String();
      call.getInfoStatus = (*getInfo)["status"].Status();
      if (const std::optional<JsonField> size = getInfo->Optional("outputSize")) call.outputSize = size->Number<uint32_t>();
      if (const std::optional<JsonField> size = getInfo->Optional("scratchSize")) call.scratchSize = size->Number<uint32_t>();
      if (const std::optional<JsonField> bits = getInfo->Optional("attributes")) call.attributes = bits->Number<uint16_t>();
    }
    if (const std::optional<JsonField> decode = entry.Optional("decode")) {
      call.decodeCalled = true;
      call.decode = (*decode)["handler"].String();
      call.decodeStatus = (*decode)["status"].Status();
    }
    call.status = entry["status"].Status();
    report.calls.push_back(std::move(call));
  }
  return report;
}

}  // namespace platform
