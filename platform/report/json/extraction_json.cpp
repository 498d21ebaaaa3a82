#include "platform/report/json/extraction_json.h"

#include "platform/text/guid_text.h"

namespace platform {

nlohmann::ordered_json ExtractionToJson(const std::optional<ExtractionReport>& extraction) {
  if (!extraction) return nullptr;
  nlohmann::ordered_json handlers = nlohmann::ordered_json::array();
  for (const ExtractionHandlerReport& handler : extraction->handlers) {
    nlohmann::ordered_json entry{{"guid", GuidText(handler.guid)}};
    entry["name"] = handler.guidName.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(handler.guidName);
    entry["decode"] = handler.decode;
    entry["getInfo"] = handler.getInfo;
    handlers.push_back(entry);
  }
  return {{"count", extraction->count}, {"handlers", handlers}, {"lzmaAnnounced", extraction->lzmaAnnounced}};
}

}  // namespace platform
