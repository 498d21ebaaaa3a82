#include "platform/report/json/code_reference_json.h"

#include <fmt/format.h>

namespace platform {

using json = nlohmann::ordered_json;

json CodeReferenceToJson(const CodeReference& reference) {
  json out;
  out["offset"] = fmt::format("0x{:X}", reference.offset);
  out["symbol"] = reference.symbol;
  out["imageOffset"] = reference.imageOffset ? json(fmt::format("0x{:X}", *reference.imageOffset)) : json(nullptr);
  return out;
}

json CodeReferencesToJson(const std::vector<CodeReference>& references) {
  json out = json::array();
  for (const CodeReference& reference : references) out.push_back(CodeReferenceToJson(reference));
  return out;
}

}  // namespace platform
