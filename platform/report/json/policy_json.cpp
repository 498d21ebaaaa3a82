#include "platform/report/json/policy_json.h"

#include <fmt/format.h>

#include "platform/report/model/boot_report.h"
#include "platform/report/text/report_format.h"
#include "platform/report/json/code_reference_json.h"

namespace platform {
namespace {

nlohmann::ordered_json TableToJson(const std::vector<PolicyBlockReport>& blocks) {
  nlohmann::ordered_json table = nlohmann::ordered_json::object();
  for (const PolicyBlockReport& block : blocks)
    table[block.name] = {{"guid", GuidText(block.guid)},
                         {"size", block.bytes.size()},
                         {"bytes", HexBytes(block.bytes)},
                         {"codeReferences", CodeReferencesToJson(block.codeReferences)}};
  return table;
}

}  // namespace

nlohmann::ordered_json PolicySourcesToJson(const std::vector<PolicySourceReport>& sources) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const PolicySourceReport& source : sources)
    out.push_back({{"variable", source.variable}, {"offset", FixedHex(source.offset, 4)}, {"width", source.width}});
  return out;
}

const char* BoardStepKey(BoardStepOverwrite overwrite) {
  return overwrite == BoardStepOverwrite::All    ? "overwritten"
         : overwrite == BoardStepOverwrite::Some ? "bits-overwritten"
                                                 : nullptr;
}

nlohmann::ordered_json PolicyChangeToJson(const PolicyChangeReport& change) {
  nlohmann::ordered_json out = {{"table", PolicyTableKey(change.table)}, {"block", change.block},
                                {"offset", FixedHex(change.offset, 4)},  {"width", change.width},
                                {"before", FixedHex(change.before, 2 * change.width)},
                                {"after", FixedHex(change.after, 2 * change.width)},
                                {"sources", PolicySourcesToJson(change.sources)},
                                {"code", change.code ? CodeReferenceToJson(*change.code) : nlohmann::ordered_json(nullptr)}};
  if (const char* key = BoardStepKey(change.boardStep)) out["boardStep"] = key;
  return out;
}

nlohmann::ordered_json PolicyToJson(const PolicyReport& policy) {
  nlohmann::ordered_json out;
  out["pre"] = TableToJson(policy.pre);
  out["post"] = TableToJson(policy.post);
  return out;
}

nlohmann::ordered_json PolicyChangesToJson(const std::vector<PolicyChangeReport>& changes) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const PolicyChangeReport& change : changes) out.push_back(PolicyChangeToJson(change));
  return out;
}

}  // namespace platform
