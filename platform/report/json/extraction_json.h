// The extraction part for machines: the report's key "extraction", null without a registry, else
// {"count", "handlers" [{"guid", "name", "decode", "getInfo"}], "lzmaAnnounced", "calls" [{"file",
// "fileName", "section", "sectionName", "header" (normal|large), "inputSize", "getInfo" (null
// without a handler, else {"handler", "status", and on success "outputSize", "scratchSize",
// "attributes"}), "decode" (null when not called, else {"handler", "status"}), "status"}]}.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/report/model/extraction_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteExtraction(JsonWriter& out, const std::optional<ExtractionReport>& extraction);
void WriteExtractionHandler(JsonWriter& out, const ExtractionHandlerReport& handler);
void WriteExtractionCall(JsonWriter& out, const ExtractionCallReport& call);

nlohmann::ordered_json ExtractionToJson(const std::optional<ExtractionReport>& extraction);

// One entry of "handlers" and one of "calls".
nlohmann::ordered_json ExtractionHandlerToJson(const ExtractionHandlerReport& handler);
nlohmann::ordered_json ExtractionCallToJson(const ExtractionCallReport& call);

}  // namespace platform
