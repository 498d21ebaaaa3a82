/*
 * Writes the policy changes for people, and supplies the fragments (field, source list, board step
 * note) from which a change line is built. PolicyToText works in two passes: it first folds
 * neighbouring alike changes into ChangeLine records, then prints those under a heading per block.
 * Folding looks at the latest line alone, so the result depends on the order of policy.changes.
 */
#include "platform/report/text/policy_text.h"

#include <fmt/format.h>

#include "platform/report/model/policy_fill.h"
#include "platform/report/text/report_format.h"

namespace platform {
namespace {

// A width other than 1 or 2 reads as "dword".
const char* WidthName(uint8_t width) { return width == 1 ? "byte" : width == 2 ? "word" : "dword"; }

const char* TableName(PolicyStage stage) { return stage == PolicyStage::PreMem ? "pre-memory" : "post-memory"; }

}  // namespace

std::string PolicyFieldText(uint32_t offset, uint8_t width, uint32_t before, uint32_t after) {
  const unsigned digits = 2u * width;
  // Two hex digits per byte. The nested braces take the digit count from the argument after the
  // value, so value and digits must stay paired: width 2 prints 0x0120.
  return fmt::format("{:<5} 0x{:02X}  0x{:0{}X} -> 0x{:0{}X}", WidthName(width), offset, before, digits, after, digits);
}

std::string PolicyFillFieldText(uint32_t offset, uint8_t width, uint32_t before, uint8_t beforeFill, uint32_t after,
                                uint8_t afterFill) {
  // Each side has its own mask, because a byte can hold the fill before the change and a chosen
  // value after it.
  return fmt::format("{:<5} 0x{:02X}  {} -> {}", WidthName(width), offset, PolicyValueText(before, width, beforeFill),
                     PolicyValueText(after, width, afterFill));
}

std::string PolicySourceText(const PolicySourceReport& source) {
  std::string text = source.variable;
  text += source.width == 2 ? ".w[" : source.width == 4 ? ".d[" : "[";
  // The offset has at least two digits: 5 gives [0x05].
  AppendFixedHex(text, source.offset, 2);
  text += ']';
  return text;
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
  // Reached just by a value outside the enumeration.
  return {};
}

std::string PolicySourcesText(const std::vector<PolicySourceReport>& sources, BoardStepOverwrite overwrite) {
  // Without sources the board step note is dropped too, since it has no parentheses to stand in.
  if (sources.empty()) return {};
  const std::string note = BoardStepNote(overwrite);
  return "  (from " + PolicySourceList(sources) + (note.empty() ? "" : "; " + note) + ")";
}

namespace {

// Points into policy.changes without owning anything, so the report must outlive it.
struct ChangeLine {
  const PolicyChangeReport* first;
  size_t count;  // fields in the run, at first->offset, each width bytes after the one before
};

// A run of fields of one width, one after the other, that changed from the same value to the same
// value for no Setup byte: the block-wide clears and presets of a board step.
bool Continues(const PolicyChangeReport& run, size_t count, const PolicyChangeReport& next) {
  // The last condition demands the offset right after the run: three dwords from 0x10 continue at
  // 0x1C and nowhere else. A change with a Setup source or a code reference stays on its own line,
  // because the folded line could not say which field it belongs to.
  return next.table == run.table && next.block == run.block && next.width == run.width &&
         next.before == run.before && next.after == run.after && run.sources.empty() && next.sources.empty() && !run.code && !next.code &&
         next.offset == run.offset + count * run.width;
}

}  // namespace

std::string PolicyToText(const PolicyReport& policy) {
  std::string out = "\nPolicy changes against the silicon defaults\n";
  fmt::format_to(std::back_inserter(out), "  {} table: {} blocks, {} table: {} blocks, {} fields changed\n",
                 TableName(PolicyStage::PreMem), policy.pre.size(), TableName(PolicyStage::PostMem), policy.post.size(),
                 policy.changes.size());
  if (policy.changes.empty()) {
    out += "  (none)\n";
    return out;
  }
  out += "  fill: the silicon default's fill byte, no chosen value; __: a byte that still holds it\n";
  std::vector<ChangeLine> lines;
  for (const PolicyChangeReport& change : policy.changes) {
    if (!lines.empty() && Continues(*lines.back().first, lines.back().count, change)) ++lines.back().count;
    else lines.push_back({&change, 1});
  }
  // Changes come grouped by table and block already; a heading starts each block's run.
  const PolicyChangeReport* previous = nullptr;
  for (const ChangeLine& line : lines) {
    const PolicyChangeReport& change = *line.first;
    // The table is compared as well as the block, so equal block names in the two tables still get
    // separate headings.
    if (previous == nullptr || previous->table != change.table || previous->block != change.block)
      fmt::format_to(std::back_inserter(out), "  {} ({})\n", change.block, TableName(change.table));
    const PolicyBlockReport* const block = policy.FindBlock(change.table, change.block);
    // If the block is not found the mask is zero, so no byte is taken for the fill.
    const auto fill = [&](uint32_t value) {
      return block == nullptr ? uint8_t{0} : PolicyFillMask(block->guid, change.offset, change.width, value);
    };
    // The second offset is where the last field starts, not its final byte: three dwords from 0x10
    // print as "0x10-0x18 (3 fields)".
    const std::string offset = line.count == 1 ? fmt::format("0x{:02X}", change.offset)
                                               : fmt::format("0x{:02X}-0x{:02X} ({} fields)", change.offset,
                                                             change.offset + (line.count - 1) * change.width, line.count);
    // The first change can speak for the whole run, because Continues required equal values and
    // widths.
    fmt::format_to(std::back_inserter(out), "    {:<5} {}  {} -> {}{}{}\n", WidthName(change.width), offset,
                   PolicyValueText(change.before, change.width, fill(change.before)),
                   PolicyValueText(change.after, change.width, fill(change.after)),
                   change.code ? " " + CodeReferenceText(*change.code) : "", PolicySourcesText(change.sources, change.boardStep));
    previous = &change;
  }
  return out;
}

}  // namespace platform
