#include "platform/report/json/code_reference_json.h"

namespace platform {

void WriteCodeReference(JsonWriter& out, const CodeReference& reference) {
  out.BeginObject().HexField("offset", reference.offset, 4).Field("symbol", reference.symbol).Key("imageOffset");
  if (reference.imageOffset) out.HexValue(*reference.imageOffset, 8);
  else out.Value(nullptr);
  out.EndObject();
}

void WriteCodeReferences(JsonWriter& out, const std::vector<CodeReference>& references) {
  out.ArrayOf(references, WriteCodeReference);
}

nlohmann::ordered_json CodeReferenceToJson(const CodeReference& reference) {
  return WrittenTree([&](JsonWriter& out) { WriteCodeReference(out, reference); });
}

nlohmann::ordered_json CodeReferencesToJson(const std::vector<CodeReference>& references) {
  return WrittenTree([&](JsonWriter& out) { WriteCodeReferences(out, references); });
}

}  // namespace platform
