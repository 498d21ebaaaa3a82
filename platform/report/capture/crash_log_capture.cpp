/*
 * Decodes the first crash-log HOB among the module's HOBs into entries of address, size and, where
 * the address range allows, a preview of the bytes there. Without such a HOB the report keeps its
 * initial state.
 */
#include "platform/report/capture/crash_log_capture.h"

#include <algorithm>
#include <cstring>

#include "module/pi/crash_log_hob.h"
#include "platform/pei/memory_arena.h"

namespace platform {

CrashLogReport CaptureCrashLogReport(const MemoryArena& memory, const std::vector<HobReport>& moduleHobs) {
  CrashLogReport report;
  for (const HobReport& hob : moduleHobs) {
    if (!hob.guid || std::memcmp(&*hob.guid, &CrashLogHobGuid, sizeof(EFI_GUID)) != 0) continue;
    std::vector<CrashLogEntryReport> entries;
    // Takes whole entries only: data of two entries and 3 more bytes gives two, and empty data
    // gives an empty list, which is still stored.
    for (size_t at = 0; at + sizeof(CrashLogHobEntry) <= hob.data.size(); at += sizeof(CrashLogHobEntry)) {
      CrashLogHobEntry entry;
      std::memcpy(&entry, hob.data.data() + at, sizeof(entry));
      CrashLogEntryReport decoded{entry.Address, entry.Size, {}};
      // Only an address inside the PEI core's memory is looked at: a wrong one is reported, not read.
      const uint64_t preview = std::min<uint64_t>(entry.Size, CrashLogPreviewBytes);
      if (entry.Address >= memory.Bottom() && entry.Address + preview <= memory.Top()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(entry.Address));
        decoded.firstBytes.assign(bytes, bytes + preview);
      }
      entries.push_back(std::move(decoded));
    }
    report.hob = std::move(entries);
    // Later HOBs with the same GUID are ignored.
    break;
  }
  return report;
}

}  // namespace platform
