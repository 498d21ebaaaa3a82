#include "platform/report/json/read/section_from_json.h"

#include <fmt/format.h>

#include "platform/report/json/policy_json.h"

namespace platform {
namespace {

std::vector<PolicyBlockReport> TableFromJson(const JsonField& table) {
  std::vector<PolicyBlockReport> blocks;
  for (const auto& [name, block] : table.Members()) {
    PolicyBlockReport entry{name, block["guid"].Guid(), block["bytes"].Bytes(),
                            CodeReferencesFromJson(block["codeReferences"])};
    if (const size_t size = block["size"].Number<uint32_t>(); size != entry.bytes.size())
      block.Refuse(fmt::format("size {} but {} bytes", size, entry.bytes.size()));
    blocks.push_back(std::move(entry));
  }
  return blocks;
}

PolicyStage StageOf(const JsonField& table) {
  const std::string key = table.String();
  for (const PolicyStage stage : {PolicyStage::PreMem, PolicyStage::PostMem})
    if (key == PolicyTableKey(stage)) return stage;
  table.Refuse(fmt::format("\"{}\" is neither \"pre\" nor \"post\"", key));
}

}  // namespace

PolicyReport PolicyFromJson(const JsonField& report) {
  PolicyReport policy;
  const JsonField tables = report["policy"];
  policy.pre = TableFromJson(tables["pre"]);
  policy.post = TableFromJson(tables["post"]);
  for (const JsonField& entry : report["changes"].Items()) {
    PolicyChangeReport change{StageOf(entry["table"]), entry["block"].String(), entry["offset"].Number<uint32_t>(),
                              entry["width"].Number<uint8_t>(), entry["before"].Number<uint32_t>(),
                              entry["after"].Number<uint32_t>(), {}, std::nullopt};
    if (const std::optional<JsonField> code = entry.Optional("code")) change.code = CodeReferenceFromJson(*code);
    // Left out for a field the board step does not overwrite.
    if (const std::optional<JsonField> boardStep = entry.Optional("boardStep"))
      change.boardStep = boardStep->Named(BoardStepOverwrite::All, [](BoardStepOverwrite overwrite) {
        const char* key = BoardStepKey(overwrite);
        return std::string(key != nullptr ? key : "");
      });
    for (const JsonField& source : entry["sources"].Items())
      change.sources.push_back(
          {source["variable"].String(), source["offset"].Number<uint32_t>(), source["width"].Number<uint8_t>()});
    policy.changes.push_back(std::move(change));
  }
  return policy;
}

}  // namespace platform
