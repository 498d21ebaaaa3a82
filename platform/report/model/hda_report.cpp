#include "platform/report/model/hda_report.h"

#include <fmt/format.h>

#include <cstring>

#include "module/pi/hda_verb_table.h"
#include "platform/pei/memory_arena.h"
#include "platform/report/model/hda_pin_config.h"

namespace platform {

namespace {

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof(value));
  return value;
}

const uint8_t* Readable(const MemoryArena& memory, uint64_t address, uint64_t size) {
  if (address < memory.Bottom() || address + size > memory.Top()) return nullptr;
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}

}  // namespace

HdaReport CaptureHda(const PolicyReport& policy, const MemoryArena& memory) {
  HdaReport report;
  const PolicyBlockReport* block = policy.FindBlock(PolicyStage::PostMem, "PchHdaBlock");
  if (block == nullptr || block->bytes.size() < PchHdaVerbTableArrayOffset + 4) return report;
  report.blockFound = true;
  report.tableCount = block->bytes[PchHdaVerbTableCountOffset];
  report.arrayAddress = Dword(block->bytes, PchHdaVerbTableArrayOffset);
  const uint8_t* array = Readable(memory, report.arrayAddress, uint64_t{report.tableCount} * 4);
  if (array == nullptr) return report;
  for (unsigned i = 0; i < report.tableCount; ++i) {
    VerbTableReport table;
    std::memcpy(&table.address, array + 4 * i, 4);
    if (const uint8_t* header = Readable(memory, table.address, sizeof(VerbTableHeader))) {
      VerbTableHeader fields{};
      std::memcpy(&fields, header, sizeof(fields));
      if (const uint8_t* verbs =
              Readable(memory, uint64_t{table.address} + sizeof(VerbTableHeader), uint64_t{fields.VerbCount} * 4)) {
        table.read = true;
        table.vendorId = fields.VendorId;
        table.deviceId = fields.DeviceId;
        table.revisionId = fields.RevisionId;
        table.sdiNumber = fields.SdiNumber;
        table.verbs.resize(fields.VerbCount);
        std::memcpy(table.verbs.data(), verbs, table.verbs.size() * 4);
      }
    }
    report.tables.push_back(std::move(table));
  }
  return report;
}

std::vector<std::string> HdaComparisonLines(const HdaReport& report) {
  std::vector<std::string> lines;
  if (!report.blockFound) return lines;
  lines.push_back(fmt::format("{} verb table(s)", report.tableCount));
  for (size_t i = 0; i < report.tables.size(); ++i) {
    const VerbTableReport& table = report.tables[i];
    if (!table.read) {
      lines.push_back(fmt::format("table {}: not in permanent memory", i));
      continue;
    }
    lines.push_back(fmt::format("table {}: codec {:04X}:{:04X} revision {:#04x} SDI {:#04x}, {} verbs", i,
                                table.vendorId, table.deviceId, table.revisionId, table.sdiNumber, table.verbs.size()));
    for (const auto& [node, value] : PinConfigsOf(table.verbs))
      lines.push_back(fmt::format("table {}: pin {:#04x} = {:#010x}", i, node & 0xFF, value));
    for (const uint32_t verb : table.verbs) lines.push_back(fmt::format("table {}: verb {:#010x}", i, verb));
  }
  return lines;
}

}  // namespace platform
