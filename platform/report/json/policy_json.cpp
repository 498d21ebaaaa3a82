#include "platform/report/json/policy_json.h"

#include "platform/report/model/boot_report.h"
#include "platform/report/json/code_reference_json.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

void WriteTable(JsonWriter& out, const std::vector<PolicyBlockReport>& blocks) {
  out.BeginObject();
  for (size_t i = 0; i < blocks.size(); ++i) {
    // An object holds a name once: a name that came again keeps its first place and shows the
    // last block of that name, as the report has always shown it.
    bool shown = false;
    for (size_t j = 0; j < i && !shown; ++j) shown = blocks[j].name == blocks[i].name;
    if (shown) continue;
    const PolicyBlockReport* block = &blocks[i];
    for (size_t j = i + 1; j < blocks.size(); ++j)
      if (blocks[j].name == blocks[i].name) block = &blocks[j];
    out.Key(block->name).BeginObject().Field("guid", GuidText(block->guid)).Field("size", block->bytes.size());
    out.Key("bytes").HexBytesValue(block->bytes);
    WriteCodeReferences(out.Key("codeReferences"), block->codeReferences);
    out.EndObject();
  }
  out.EndObject();
}

}  // namespace

void WritePolicySources(JsonWriter& out, const std::vector<PolicySourceReport>& sources) {
  out.ArrayOf(sources, [](JsonWriter& out, const PolicySourceReport& source) {
    out.BeginObject().Field("variable", source.variable).HexField("offset", source.offset, 4).Field("width", source.width).EndObject();
  });
}

const char* BoardStepKey(BoardStepOverwrite overwrite) {
  return overwrite == BoardStepOverwrite::All    ? "overwritten"
         : overwrite == BoardStepOverwrite::Some ? "bits-overwritten"
                                                 : nullptr;
}

void WritePolicyChange(JsonWriter& out, const PolicyChangeReport& change) {
  out.BeginObject()
      .Field("table", PolicyTableKey(change.table))
      .Field("block", change.block)
      .HexField("offset", change.offset, 4)
      .Field("width", change.width)
      .HexField("before", change.before, 2 * change.width)
      .HexField("after", change.after, 2 * change.width);
  WritePolicySources(out.Key("sources"), change.sources);
  out.Key("code");
  if (change.code) WriteCodeReference(out, *change.code);
  else out.Value(nullptr);
  if (const char* key = BoardStepKey(change.boardStep)) out.Field("boardStep", key);
  out.EndObject();
}

void WritePolicy(JsonWriter& out, const PolicyReport& policy) {
  out.BeginObject();
  WriteTable(out.Key("pre"), policy.pre);
  WriteTable(out.Key("post"), policy.post);
  out.EndObject();
}

void WritePolicyChanges(JsonWriter& out, const std::vector<PolicyChangeReport>& changes) {
  out.ArrayOf(changes, WritePolicyChange);
}

nlohmann::ordered_json PolicySourcesToJson(const std::vector<PolicySourceReport>& sources) {
  return WrittenTree([&](JsonWriter& out) { WritePolicySources(out, sources); });
}

nlohmann::ordered_json PolicyChangeToJson(const PolicyChangeReport& change) {
  return WrittenTree([&](JsonWriter& out) { WritePolicyChange(out, change); });
}

nlohmann::ordered_json PolicyToJson(const PolicyReport& policy) {
  return WrittenTree([&](JsonWriter& out) { WritePolicy(out, policy); });
}

nlohmann::ordered_json PolicyChangesToJson(const std::vector<PolicyChangeReport>& changes) {
  return WrittenTree([&](JsonWriter& out) { WritePolicyChanges(out, changes); });
}

}  // namespace platform
