#include "platform/report/text/policy_text.h"

#include <fmt/format.h>

namespace platform {
namespace {

const char* WidthName(uint8_t width) { return width == 1 ? "byte" : width == 2 ? "word" : "dword"; }

const char* TableName(PolicyStage stage) { return stage == PolicyStage::PreMem ? "pre-memory" : "post-memory"; }

}  // namespace

std::string PolicyFieldText(uint32_t offset, uint8_t width, uint32_t before, uint32_t after) {
  const unsigned digits = 2u * width;
  return fmt::format("{:<5} 0x{:02X}  0x{:0{}X} -> 0x{:0{}X}", WidthName(width), offset, before, digits, after, digits);
}

std::string PolicySourceText(const PolicySourceReport& source) {
  const char* const width = source.width == 2 ? ".w" : source.width == 4 ? ".d" : "";
  return fmt::format("{}{}[0x{:02X}]", source.variable, width, source.offset);
}

std::string PolicySourceList(const std::vector<PolicySourceReport>& sources) {
  std::string out;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (i != 0) out += ", ";
    out += PolicySourceText(sources[i]);
  }
  return out;
}

std::string BoardStepNote(BoardStepOverwrite overwrite) {
  switch (overwrite) {
    case BoardStepOverwrite::None: return {};
    case BoardStepOverwrite::Some: return "some bits overwritten by the board step";
    case BoardStepOverwrite::All: return "overwritten by the board step";
  }
  return {};
}

std::string PolicySourcesText(const std::vector<PolicySourceReport>& sources, BoardStepOverwrite overwrite) {
  if (sources.empty()) return {};
  const std::string note = BoardStepNote(overwrite);
  return "  (from " + PolicySourceList(sources) + (note.empty() ? "" : "; " + note) + ")";
}

std::string PolicyToText(const PolicyReport& policy) {
  std::string out = "\nPolicy changes against the silicon defaults\n";
  fmt::format_to(std::back_inserter(out), "  {} table: {} blocks, {} table: {} blocks, {} fields changed\n",
                 TableName(PolicyStage::PreMem), policy.pre.size(), TableName(PolicyStage::PostMem), policy.post.size(),
                 policy.changes.size());
  if (policy.changes.empty()) out += "  (none)\n";
  // Changes come grouped by table and block already; a heading starts each block's run.
  const PolicyChangeReport* previous = nullptr;
  for (const PolicyChangeReport& change : policy.changes) {
    if (previous == nullptr || previous->table != change.table || previous->block != change.block)
      fmt::format_to(std::back_inserter(out), "  {} ({})\n", change.block, TableName(change.table));
    fmt::format_to(std::back_inserter(out), "    {}{}{}\n",
                   PolicyFieldText(change.offset, change.width, change.before, change.after),
                   change.code ? " " + CodeReferenceText(*change.code) : "", PolicySourcesText(change.sources, change.boardStep));
    previous = &change;
  }
  return out;
}

}  // namespace platform
