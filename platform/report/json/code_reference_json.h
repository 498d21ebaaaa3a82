// Code references in JSON: {"offset": "0x0114", "symbol": "LzmaSectionDecode", "imageOffset":
// "0x00008A90"}, imageOffset null in a build without the module image.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/report/json/json_writer.h"
#include "platform/report/model/code_reference.h"

namespace platform {

void WriteCodeReference(JsonWriter& out, const CodeReference& reference);
void WriteCodeReferences(JsonWriter& out, const std::vector<CodeReference>& references);

nlohmann::ordered_json CodeReferenceToJson(const CodeReference& reference);
nlohmann::ordered_json CodeReferencesToJson(const std::vector<CodeReference>& references);

}  // namespace platform
