#include "platform/report/json/code_reference_json.h"

#include "platform/text/number_text.h"

namespace platform {

using json = nlohmann::ordered_json;

json CodeReferenceToJson(const CodeReference& reference) {
  json out;
  out["offset"] = FixedHex(reference.offset, 4);
  out["symbol"] = reference.symbol;
  out["imageOffset"] = reference.imageOffset ? json(FixedHex(*reference.imageOffset, 8)) : json(nullptr);
  return out;
}

json CodeReferencesToJson(const std::vector<CodeReference>& references) {
  json out = json::array();
  for (const CodeReference& reference : references) out.push_back(CodeReferenceToJson(reference));
  return out;
}

}  // namespace platform
