#include "platform/report/json/extraction_json.h"

#include "platform/text/guid_text.h"
#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json ExtractionHandlerToJson(const ExtractionHandlerReport& handler) {
  nlohmann::ordered_json entry{{"guid", GuidText(handler.guid)}};
  entry["name"] = handler.guidName.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(handler.guidName);
  entry["decode"] = handler.decode;
  entry["getInfo"] = handler.getInfo;
  return entry;
}

nlohmann::ordered_json ExtractionCallToJson(const ExtractionCallReport& call) {
  nlohmann::ordered_json entry{{"file", GuidText(call.file)}};
  entry["fileName"] = call.fileName.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(call.fileName);
  entry["section"] = GuidText(call.section);
  entry["sectionName"] =
      call.sectionName.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(call.sectionName);
  entry["header"] = call.largeHeader ? "large" : "normal";
  entry["inputSize"] = call.inputSize;
  entry["getInfo"] = nullptr;
  if (call.handlerFound) {
    nlohmann::ordered_json getInfo{{"handler", call.getInfo}, {"status", StatusName(call.getInfoStatus)},
                                   {"outputSize", nullptr}, {"scratchSize", nullptr}, {"attributes", nullptr}};
    if (!EFI_ERROR(call.getInfoStatus)) {
      getInfo["outputSize"] = call.outputSize;
      getInfo["scratchSize"] = call.scratchSize;
      getInfo["attributes"] = FixedHex(call.attributes, 4);
    }
    entry["getInfo"] = getInfo;
  }
  entry["decode"] = nullptr;
  if (call.decodeCalled) entry["decode"] = {{"handler", call.decode}, {"status", StatusName(call.decodeStatus)}};
  entry["status"] = StatusName(call.status);
  return entry;
}

nlohmann::ordered_json ExtractionToJson(const std::optional<ExtractionReport>& extraction) {
  if (!extraction) return nullptr;
  nlohmann::ordered_json handlers = nlohmann::ordered_json::array();
  for (const ExtractionHandlerReport& handler : extraction->handlers) handlers.push_back(ExtractionHandlerToJson(handler));
  nlohmann::ordered_json calls = nlohmann::ordered_json::array();
  for (const ExtractionCallReport& call : extraction->calls) calls.push_back(ExtractionCallToJson(call));
  return {{"count", extraction->count},
          {"handlers", handlers},
          {"lzmaAnnounced", extraction->lzmaAnnounced},
          {"calls", calls}};
}

}  // namespace platform
