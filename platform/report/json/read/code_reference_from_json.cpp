#include "platform/report/json/read/section_from_json.h"

namespace platform {

CodeReference CodeReferenceFromJson(const JsonField& reference) {
  const std::optional<JsonField> imageOffset = reference.Optional("imageOffset");
  return {reference["offset"].Number<uint32_t>(), reference["symbol"].String(),
          imageOffset ? std::optional<uint32_t>(imageOffset->Number<uint32_t>()) : std::nullopt};
}

std::vector<CodeReference> CodeReferencesFromJson(const JsonField& references) {
  std::vector<CodeReference> report;
  for (const JsonField& reference : references.Items()) report.push_back(CodeReferenceFromJson(reference));
  return report;
}

}  // namespace platform
