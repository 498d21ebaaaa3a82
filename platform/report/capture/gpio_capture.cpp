/*
 * Reports the pads that differ from their power-on state, counts locked and unlocked pads, and
 * decodes the first unlock HOB. The first community's table selects the group layout, and that
 * layout drives both the pad walk and the HOB decoding.
 */
#include "platform/report/capture/gpio_capture.h"

#include <cstring>

#include "platform/devices/chipset.h"

namespace platform {

namespace {

PadUnlockEntry EntryAt(const std::vector<uint8_t>& data, size_t at) {
  PadUnlockEntry entry;
  std::memcpy(&entry, data.data() + at, sizeof(entry));
  return entry;
}

// Packs the table's code, the group and the pad into one dword: group 2, pad 3 of table C gives
// 0x05020003.
uint32_t PadRef(GpioTableId table, uint8_t group, uint16_t pad) {
  const uint32_t chipsetCode = table == GpioTableId::C ? 5 : 7;
  return chipsetCode << 24 | uint32_t{group} << 16 | pad;
}

}  // namespace

std::vector<GpioUnlockEntryReport> DecodeUnlockHob(const std::vector<uint8_t>& data, GpioTableId table) {
  std::vector<GpioUnlockEntryReport> entries;
  // Whole entries only: a trailing piece shorter than an entry is dropped.
  for (size_t at = 0; at + sizeof(PadUnlockEntry) <= data.size(); at += sizeof(PadUnlockEntry)) {
    const PadUnlockEntry entry = EntryAt(data, at);
    entries.push_back({std::nullopt, std::nullopt, entry.ConfigUnlockMask, entry.OutputUnlockMask});
  }
  size_t entry = 0;
  const auto groups = GpioGroups(table);
  for (size_t g = 0; g < groups.size(); ++g)
    for (unsigned r = 0; r < groups[g].padCount / 32u + 1u && entry < entries.size(); ++r, ++entry) {
      entries[entry].group = static_cast<uint8_t>(g);
      entries[entry].registerIndex = static_cast<uint16_t>(r);
    }
  return entries;
}

GpioReport CaptureGpio(const Chipset& chipset, const std::vector<HobReport>& moduleHobs) {
  GpioReport report;
  if (chipset.gpioCommunities.empty()) return report;
  const GpioTableId table = chipset.gpioCommunities.front()->Table();
  report.table = table;
  const auto groups = GpioGroups(table);
  for (size_t g = 0; g < groups.size(); ++g) {
    const GpioCommunity* community = nullptr;
    for (const GpioCommunity* candidate : chipset.gpioCommunities)
      if (candidate->Port() == groups[g].port) community = candidate;
    // Pads of a group whose port has no community are neither counted nor compared.
    if (community == nullptr) continue;
    const auto group = static_cast<uint8_t>(g);
    for (uint16_t pad = 0; pad < groups[g].padCount; ++pad) {
      const GpioPadRegisters after = community->Pad(group, pad);
      const GpioPadRegisters before = community->PowerOnPad(group, pad);
      // The counts cover each pad visited, changed or not.
      ++(after.cfgLock ? report.counts.locked : report.counts.unlocked);
      if (after != before) report.pads.push_back({group, pad, PadRef(table, group, pad), before, after});
    }
  }
  for (const HobReport& hob : moduleHobs)
    if (hob.guid && std::memcmp(&*hob.guid, &GpioUnlockHobGuid, sizeof(EFI_GUID)) == 0) {
      report.unlockHob = DecodeUnlockHob(hob.data, table);
      break;
    }
  return report;
}

}  // namespace platform
