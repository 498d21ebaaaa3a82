/*
 * Follows a chain of addresses from PchHdaBlock to the pointer array, then to each table's header
 * and its verbs. Every hop is checked by Readable before it is dereferenced, and a failed hop
 * leaves the report filled up to that point.
 */
#include "platform/report/capture/hda_capture.h"

#include <cstring>

#include "module/pi/hda_verb_table.h"
#include "platform/pei/memory_arena.h"

namespace platform {

namespace {

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof(value));
  return value;
}

// Gives null unless the whole range lies between Bottom and Top. A size of 0 passes when the
// address itself is in range.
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
  // The count and the array address stay in the report even when the array can't be read.
  if (array == nullptr) return report;
  for (unsigned i = 0; i < report.tableCount; ++i) {
    VerbTableReport table;
    std::memcpy(&table.address, array + 4 * i, 4);
    if (const uint8_t* header = Readable(memory, table.address, sizeof(VerbTableHeader))) {
      VerbTableHeader fields{};
      std::memcpy(&fields, header, sizeof(fields));
      // The verbs' range is checked before the resize, so a stray VerbCount can't ask for more
      // than permanent memory holds.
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
    // Unread tables are added too, which keeps a table's index equal to its index in the array.
    report.tables.push_back(std::move(table));
  }
  return report;
}

}  // namespace platform
