#include "platform/report/json/extraction_json.h"

#include "platform/text/guid_text.h"

namespace platform {
namespace {

void NameOrNull(JsonWriter& out, const std::string& name) {
  if (name.empty()) out.Value(nullptr);
  else out.Value(name);
}

}  // namespace

void WriteExtractionHandler(JsonWriter& out, const ExtractionHandlerReport& handler) {
  out.BeginObject().Field("guid", GuidText(handler.guid));
  NameOrNull(out.Key("name"), handler.guidName);
  out.Field("decode", handler.decode).Field("getInfo", handler.getInfo).EndObject();
}

void WriteExtractionCall(JsonWriter& out, const ExtractionCallReport& call) {
  out.BeginObject().Field("file", GuidText(call.file));
  NameOrNull(out.Key("fileName"), call.fileName);
  out.Field("section", GuidText(call.section));
  NameOrNull(out.Key("sectionName"), call.sectionName);
  out.Field("header", call.largeHeader ? "large" : "normal").Field("inputSize", call.inputSize).Key("getInfo");
  if (!call.handlerFound) {
    out.Value(nullptr);
  } else {
    out.BeginObject().Field("handler", call.getInfo).Field("status", StatusName(call.getInfoStatus));
    if (!EFI_ERROR(call.getInfoStatus))
      out.Field("outputSize", call.outputSize).Field("scratchSize", call.scratchSize).HexField("attributes", call.attributes, 4);
    else
      out.Field("outputSize", nullptr).Field("scratchSize", nullptr).Field("attributes", nullptr);
    out.EndObject();
  }
  out.Key("decode");
  if (call.decodeCalled) out.BeginObject().Field("handler", call.decode).Field("status", StatusName(call.decodeStatus)).EndObject();
  else out.Value(nullptr);
  out.Field("status", StatusName(call.status)).EndObject();
}

void WriteExtraction(JsonWriter& out, const std::optional<ExtractionReport>& extraction) {
  if (!extraction) {
    out.Value(nullptr);
    return;
  }
  out.BeginObject().Field("count", extraction->count);
  out.Key("handlers").ArrayOf(extraction->handlers, WriteExtractionHandler);
  out.Field("lzmaAnnounced", extraction->lzmaAnnounced);
  out.Key("calls").ArrayOf(extraction->calls, WriteExtractionCall);
  out.EndObject();
}

nlohmann::ordered_json ExtractionHandlerToJson(const ExtractionHandlerReport& handler) {
  return WrittenTree([&](JsonWriter& out) { WriteExtractionHandler(out, handler); });
}

nlohmann::ordered_json ExtractionCallToJson(const ExtractionCallReport& call) {
  return WrittenTree([&](JsonWriter& out) { WriteExtractionCall(out, call); });
}

nlohmann::ordered_json ExtractionToJson(const std::optional<ExtractionReport>& extraction) {
  return WrittenTree([&](JsonWriter& out) { WriteExtraction(out, extraction); });
}

}  // namespace platform
