/*
 * Turns the module's mapping rows into a lookup from policy bytes to the variable bytes that
 * decide them. CollectWrites expands each row into one RowWrite per index, and IndexWrites then
 * lists, for every byte of a block, the writes that touch it. Both results are built once on first
 * use and stay unchanged, which matters because the index holds pointers into the collected
 * writes. The public queries walk the index, or all the writes for MappingRowSources, and those
 * that return sources pass the reads they gather through ToReports.
 */
#include "platform/report/model/policy_sources.h"

#include <algorithm>
#include <array>
#include <compare>
#include <iterator>

#include "module/policy/policy_variables.h"
#include "platform/board/variable_names.h"
#include "platform/report/model/mapping_row_tables.h"

namespace platform {
namespace {

// The defaulted comparison goes member by member in declaration order, so reordering the members
// would change the order of the reported sources.
struct RowRead {
  PolicyVariable variable;
  uint32_t offset;
  uint8_t width;
  auto operator<=>(const RowRead&) const = default;
};

// One row at one repeat index.
struct RowWrite {
  uint32_t offset;  // from the block start
  uint8_t width;    // bytes the target spans
  std::vector<RowRead> reads;
};

using WritesByBlock = std::array<std::vector<RowWrite>, ConfigBlockIdCount>;

// Meaningful only for the three kinds that AddRead lets through; any other kind would also come
// out as 1.
uint8_t ReadWidth(SourceKind kind) { return kind == SourceKind::Word ? 2 : kind == SourceKind::Dword ? 4 : 1; }

void AddRead(const RowSource& source, UINTN index, std::vector<RowRead>& reads) {
  // Other kinds of source read no variable bytes, so they leave no trace in reads.
  if (source.Kind != SourceKind::Byte && source.Kind != SourceKind::Word && source.Kind != SourceKind::Dword) return;
  const auto offset = static_cast<uint32_t>(source.Value + source.Stride * index);
  reads.push_back({source.Variable, offset, ReadWidth(source.Kind)});
}

void AddTestReads(const RowTest& test, UINTN index, std::vector<RowRead>& reads) {
  AddRead(test.Left, index, reads);
  AddRead(test.Right, index, reads);
}

RowWrite WriteAt(const PolicyRow& row, UINTN index) {
  const RowTarget& target = row.Target;
  const uint32_t at = static_cast<uint32_t>(target.Offset + target.Stride * index);
  // Width 4 is the plain dword case; the other kinds narrow it below.
  RowWrite write{at, 4, {}};
  switch (target.Kind) {
    case TargetKind::Byte:
    case TargetKind::ByteBits:
      write.width = 1;
      break;
    case TargetKind::Word:
      write.width = 2;
      break;
    case TargetKind::Dword:
      break;
    case TargetKind::DwordBits:
    case TargetKind::DwordOr:
      // An OR keeps to the bits from its shift up to its top bit, as a bit range does.
      write.offset = at + target.LowBit / 8u;
      // Counts the bytes from the one with the low bit to the one with the high bit: bits 10 to 17
      // start at byte 1 and end in byte 2, so the offset moves by 1 and the width is 2.
      write.width = static_cast<uint8_t>(target.HighBit / 8u - target.LowBit / 8u + 1u);
      break;
  }
  AddRead(row.Value.Primary, index, write.reads);
  AddRead(row.Value.Secondary, index, write.reads);
  // Always has no test to read and Only has just the first; every other join reads both.
  if (row.Condition.Join != RowJoin::Always) AddTestReads(row.Condition.First, index, write.reads);
  if (row.Condition.Join != RowJoin::Always && row.Condition.Join != RowJoin::Only)
    AddTestReads(row.Condition.Second, index, write.reads);
  return write;
}

WritesByBlock CollectWrites() {
  WritesByBlock writes;
  for (const MappingRowTable& table : MappingRowTables()) {
    for (const PolicyRow& row : table.rows) {
      // The block number indexes the writes array, so a row whose number lies outside it is
      // dropped.
      if (row.Block >= ConfigBlockIdCount) continue;
      std::vector<RowWrite>& block = writes[row.Block];
      if (table.entries != 0) {
        // A group run per entry takes no repeat of its own: the entry is the index.
        for (UINTN entry = 0; entry < table.entries; ++entry) block.push_back(WriteAt(row, entry));
        continue;
      }
      for (UINTN k = 0; k < row.Repeat.Count; ++k) {
        RowWrite write = WriteAt(row, k);
        // The count is read once, before index 0; it decides whether each index is written at all.
        AddRead(row.Repeat.Limit, 0, write.reads);
        block.push_back(std::move(write));
      }
    }
  }
  return writes;
}

// The collection must be complete before IndexWrites takes addresses in it; nothing may add to
// these vectors later, since growth would move the elements.
const WritesByBlock& Writes() {
  static const WritesByBlock writes = CollectWrites();
  return writes;
}

// For each block, the writes that touch each of its bytes: a report asks for the sources of every
// changed field of every boot, and a sweep makes thousands of boots.
using WritesByByte = std::vector<std::vector<const RowWrite*>>;

std::array<WritesByByte, ConfigBlockIdCount> IndexWrites() {
  std::array<WritesByByte, ConfigBlockIdCount> index;
  for (size_t block = 0; block < ConfigBlockIdCount; ++block) {
    for (const RowWrite& write : Writes()[block]) {
      WritesByByte& bytes = index[block];
      // Each block's list grows only to the end of its furthest write, so callers must check an
      // offset against its size.
      if (bytes.size() < write.offset + write.width) bytes.resize(write.offset + write.width);
      // A write is listed under each byte it spans, so a query over several bytes can meet it more
      // than once; ToReports removes the repeats.
      for (uint32_t k = 0; k < write.width; ++k) bytes[write.offset + k].push_back(&write);
    }
  }
  return index;
}

const WritesByByte& WritesOf(ConfigBlockId block) {
  static const std::array<WritesByByte, ConfigBlockIdCount> index = IndexWrites();
  return index[block];
}

std::string StoredName(PolicyVariable variable) {
  std::string name;
  // Each UTF-16 unit is narrowed to one char, which keeps the name intact only while its
  // characters are ASCII.
  for (const char16_t* c = PolicyVariables[static_cast<UINTN>(variable)].Name; *c != 0; ++c)
    name.push_back(static_cast<char>(*c));
  return name;
}

// The names are converted once, on the first call, and the returned reference stays valid
// afterwards.
const std::string& VariableName(PolicyVariable variable) {
  static const std::array<std::string, PolicyVariableCount> names = [] {
    std::array<std::string, PolicyVariableCount> all;
    for (UINTN v = 0; v < PolicyVariableCount; ++v) all[v] = StoredName(static_cast<PolicyVariable>(v));
    return all;
  }();
  return names[static_cast<UINTN>(variable)];
}

std::vector<PolicySourceReport> ToReports(std::vector<RowRead> reads) {
  // Sorting has to come first, because std::unique drops only neighbouring duplicates.
  std::sort(reads.begin(), reads.end());
  reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
  std::vector<PolicySourceReport> sources;
  sources.reserve(reads.size());
  for (const RowRead& read : reads) sources.push_back({VariableName(read.variable), read.offset, read.width});
  return sources;
}

std::vector<PolicySourceReport> SourcesOf(PolicyStage table, const ConfigBlockInfo* info, uint32_t offset,
                                          uint8_t width) {
  // Covers both a GUID without a catalogue entry and a block asked for in the wrong table.
  if (info == nullptr || info->Table != table) return {};
  const WritesByByte& bytes = WritesOf(info->Id);
  std::vector<RowRead> reads;
  // The sum is taken in 64 bits so that an offset near the top of the 32-bit range cannot wrap
  // round; bytes past the last write end the loop early.
  for (uint64_t at = offset; at < uint64_t{offset} + width && at < bytes.size(); ++at)
    for (const RowWrite* write : bytes[at]) reads.insert(reads.end(), write->reads.begin(), write->reads.end());
  return ToReports(std::move(reads));
}

}  // namespace

std::vector<PolicySourceReport> PolicyFieldSources(PolicyStage table, const EFI_GUID& block, uint32_t offset,
                                                   uint8_t width) {
  return SourcesOf(table, FindConfigBlockInfo(block), offset, width);
}

std::vector<PolicySourceReport> PolicyFieldSources(PolicyStage table, std::string_view block, uint32_t offset,
                                                   uint8_t width) {
  for (const ConfigBlockInfo& info : ConfigBlockCatalogue)
    if (block == info.Name) return SourcesOf(table, &info, offset, width);
  return {};
}

// Takes the same path as SourcesOf but keeps the byte offsets instead of the reads; the index is
// walked upwards, so the result needs no sorting.
std::vector<uint32_t> RowWrittenBytes(PolicyStage table, const EFI_GUID& block, uint32_t offset, uint8_t width) {
  const ConfigBlockInfo* const info = FindConfigBlockInfo(block);
  if (info == nullptr || info->Table != table) return {};
  const WritesByByte& bytes = WritesOf(info->Id);
  std::vector<uint32_t> written;
  // An empty list means that no row touches this byte.
  for (uint64_t at = offset; at < uint64_t{offset} + width && at < bytes.size(); ++at)
    if (!bytes[at].empty()) written.push_back(static_cast<uint32_t>(at));
  return written;
}

std::vector<PolicySourceReport> MappingRowSources(std::string_view variable) {
  const CatalogueVariable* const known = ResolveVariableName(variable);
  if (known == nullptr) return {};
  std::vector<RowRead> reads;
  for (UINTN v = 0; v < PolicyVariableCount; ++v) {
    const auto wanted = static_cast<PolicyVariable>(v);
    // Compares stored names, so a short name works once ResolveVariableName has mapped it to its
    // catalogue entry.
    if (VariableName(wanted) != known->name) continue;
    // Goes through the collected writes rather than the byte index, since here the variable is
    // known and the block is not.
    for (const std::vector<RowWrite>& block : Writes())
      for (const RowWrite& write : block)
        std::copy_if(write.reads.begin(), write.reads.end(), std::back_inserter(reads),
                     [wanted](const RowRead& read) { return read.variable == wanted; });
  }
  return ToReports(std::move(reads));
}

}  // namespace platform
