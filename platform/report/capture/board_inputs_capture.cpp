/*
 * Lists what the board held for its inputs and what the module took of them, as rows of a name, a
 * value and a sentence on the read. The row functions take the value from the board description
 * and, for an input the board can leave out, put "absent" in its place. They then judge the read
 * from recorded calls, the callbacks that ran, the boot mode or the device models; where no such
 * record exists the sentence is fixed. CaptureBoardInputs calls them in turn, and the row list
 * they append to is all they share.
 */
#include "platform/report/capture/board_inputs_capture.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "module/pi/boot_mode.h"
#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/board_items.h"
#include "platform/firmware/board_queries_ppi.h"
#include "platform/firmware/recovery_fixup_hob.h"
#include "platform/pei/pei_core.h"
#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

// The settings the module asks of BoardSettingPpi, and when.
struct AskedSetting {
  uint32_t number;
  // Printed straight after "not read: ", so the text has to read on from those words.
  std::string_view when;
};
// These numbers get a row in every report, even when the board lists none of them and the module
// asked for none.
constexpr AskedSetting AskedSettings[] = {
    {0x613, "asked while the board verb table is built (Pch[0x4CC]=1): 0 adds the no-microphone part"},
    {0x673, "asked while the board verb table is built (Pch[0x4CC]=1): 0 adds the no-speaker part"},
    {0x743, "asked only when BoardListPpi answers a non-zero result: non-zero clears the root-port fields"},
};

// Compares whole names. A callback recorded under another spelling counts as not run, and the rows
// that depend on it then say "not read".
bool Ran(const BoardInputSources& s, std::string_view callback) {
  return std::find(s.callbacksRun.begin(), s.callbacksRun.end(), callback) != s.callbacksRun.end();
}

// An empty vector gets words of its own, so that a row doesn't show a blank where bytes are
// expected.
std::string BytesText(const std::vector<uint8_t>& bytes) { return bytes.empty() ? "no bytes" : HexBytes(bytes); }

// How often the module asked a stand-in about one number, and the status of its last answer.
struct Asks {
  unsigned count = 0;
  // Stays 0, which reads as EFI_SUCCESS, when nothing matched; callers must test count before they
  // use it.
  EFI_STATUS lastStatus = 0;
};
// The member pointer names the field that holds the number, so one walk serves both setting calls
// and item calls. A later match overwrites the status of an earlier one, while the count covers
// them all.
template <typename Call, typename Number>
Asks AsksAbout(const std::vector<Call>& calls, Number Call::*asked, uint32_t number) {
  Asks asks;
  for (const Call& call : calls)
    if (call.*asked == number) {
      ++asks.count;
      asks.lastStatus = call.status;
    }
  return asks;
}

// "0x3:0xFFF191, 0x0:0x0, ...": the recovery-range entries as recovery-range:K= writes each.
std::string RangesText(const std::array<BoardDescription::RecoveryRange, 5>& ranges) {
  std::string text;
  for (const BoardDescription::RecoveryRange& range : ranges)
    text += fmt::format("{}{}:{}", text.empty() ? "" : ", ", Hex(range.control), Hex(range.limit));
  return text;
}

void BoardList(const BoardInputSources& s, BoardInputsReport& rows) {
  const BoardDescription::BoardListAnswer& answer = s.board.boardList;
  BoardInputReport row{"board-list", fmt::format("status {}, result {}", StatusName(answer.status), Hex(answer.result)), ""};
  if (s.board.IsAbsent(StandInId::BoardListPpi)) row.value = "absent (absent:BoardListPpi)";
  const auto& calls = s.boardQueries.ListCalls();
  if (!calls.empty()) {
    // The count covers all calls, but the number of values and the status come from the last one.
    const BoardListCall& call = calls.back();
    // The result is taken from the board's answer, not from the call record, and is left out when
    // the status is an error.
    row.read = fmt::format("read: asked {} time{} about {} values, answered {}{}", calls.size(), calls.size() == 1 ? "" : "s",
                           call.values.size(), StatusName(call.status),
                           EFI_ERROR(call.status) ? "" : fmt::format(", result {}", Hex(answer.result)));
  } else {
    row.read = s.board.IsAbsent(StandInId::BoardListPpi)
                   ? "not read: the PPI is left out, so the module finds none and changes no root-port field"
                   : "not read: asked only when the post-memory table holds PchRootPortBlock";
  }
  rows.push_back(std::move(row));
}

// Writes one row per number from three sources: the known questions, the board's own list and the
// recorded calls. The set drops duplicates and sorts: a board that lists 0x613 and 0x700 gets rows
// 0x613, 0x673, 0x700 and 0x743.
void BoardSettings(const BoardInputSources& s, BoardInputsReport& rows) {
  std::set<uint32_t> numbers;
  for (const AskedSetting& asked : AskedSettings) numbers.insert(asked.number);
  for (const auto& [number, setting] : s.board.boardSettings) numbers.insert(number);
  for (const BoardSettingCall& call : s.boardQueries.SettingCalls()) numbers.insert(call.setting);
  for (const uint32_t number : numbers) {
    // This value stands when the board has no entry for the number, which includes a number the
    // module asked for in vain.
    BoardInputReport row{fmt::format("board-setting:{}", Hex(number)), "not listed (Not Found)", ""};
    if (const auto it = s.board.boardSettings.find(number); it != s.board.boardSettings.end())
      row.value = fmt::format("{}, status {}", BytesText(it->second.bytes), StatusName(it->second.status));
    // Comes after the lookup because absence outranks a listed value: without the PPI the module
    // can't reach the entry.
    if (s.board.IsAbsent(StandInId::BoardSettingPpi)) row.value = "absent (absent:BoardSettingPpi)";
    const auto [asks, status] = AsksAbout(s.boardQueries.SettingCalls(), &BoardSettingCall::setting, number);
    const auto asked = std::find_if(std::begin(AskedSettings), std::end(AskedSettings),
                                    [&](const AskedSetting& a) { return a.number == number; });
    if (asks != 0) {
      const auto it = s.board.boardSettings.find(number);
      // Bytes are shown only if the last answer succeeded and the board has an entry. The second
      // test also guards the use of the iterator in the text below.
      const bool delivered = !EFI_ERROR(status) && it != s.board.boardSettings.end();
      row.read = fmt::format("read: asked {} time{}, answered {}{}", asks, asks == 1 ? "" : "s", StatusName(status),
                             delivered ? fmt::format(" with {}", BytesText(it->second.bytes)) : ", no bytes");
    } else if (asked != std::end(AskedSettings)) {
      row.read = fmt::format("not read: {}", asked->when);
    } else {
      // Reached only by numbers that the board lists on its own: one from a recorded call has a
      // count above 0, and one from AskedSettings is caught by the branch before.
      row.read = "not read: the module asks settings 0x613, 0x673 and 0x743 only";
    }
    rows.push_back(std::move(row));
  }
}

// The module asks item 0x3D for the pad pair and looks at the byte alone, never at the status.
void BoardItemAnswers(const BoardInputSources& s, BoardInputsReport& rows) {
  constexpr uint32_t PadPairItem = 0x3D;
  // Starting the set with the pad-pair item gives it a row even if the board doesn't list it and
  // nobody asked.
  std::set<uint32_t> numbers{PadPairItem};
  for (const auto& [number, answer] : s.board.boardItems) numbers.insert(number);
  for (const BoardItemCall& call : s.boardItems.Calls()) numbers.insert(call.item);
  for (const uint32_t number : numbers) {
    BoardInputReport row{fmt::format("board-item:{}", Hex(number)), "not listed (writes nothing, Not Found)", ""};
    // The byte is optional apart from the status, so an entry may carry a status and "none" for
    // the byte.
    if (const auto it = s.board.boardItems.find(number); it != s.board.boardItems.end())
      row.value = fmt::format("{}, status {}", it->second.byte ? Hex(*it->second.byte) : std::string("none"),
                              StatusName(it->second.status));
    if (s.board.IsAbsent(StandInId::BoardItemPpi)) row.value = "absent (absent:BoardItemPpi)";
    const auto [asks, status] = AsksAbout(s.boardItems.Calls(), &BoardItemCall::item, number);
    if (asks != 0)
      row.read = fmt::format("read: asked {} time{}, answered {}; the module takes the byte and leaves the status unread", asks,
                             asks == 1 ? "" : "s", StatusName(status));
    else if (number == PadPairItem)
      row.read = "not read: asked by the pad-pair board setting of the policy update";
    else
      row.read = "not read: the module asks item 0x3D only";
    rows.push_back(std::move(row));
  }
}

void PolicyByte(const BoardInputSources& s, BoardInputsReport& rows) {
  BoardInputReport row{"policy-byte-hob", BytesText(s.board.policyByteHob), ""};
  if (s.board.IsAbsent(StandInId::PolicyByteHob)) row.value = "absent (absent:PolicyByteHob)";
  // The same sentence is written whether the HOB is present or absent, since nothing recorded here
  // tells if it was read.
  row.read = "reads not recorded: the microcode step reads the first data byte, and no setting of this boot takes it";
  rows.push_back(std::move(row));
}

void Smram(const BoardInputSources& s, BoardInputsReport& rows) {
  const auto held = static_cast<uint32_t>(s.board.smram.descriptors.size());
  BoardInputReport row{"smram-count", "", ""};
  // A claimed count replaces the number of descriptors held, so the HOB can state more or fewer
  // than it has. Both numbers are shown to make a difference visible.
  if (s.board.smram.claimedCount) {
    row.value = fmt::format("{} claimed, {} held", *s.board.smram.claimedCount, held);
  } else {
    row.value = fmt::format("auto ({} held)", held);
  }
  const uint32_t claimed = s.board.smram.claimedCount.value_or(held);
  // Absence is tested first, as it explains the lack of a read whatever callbacks ran and whatever
  // the boot mode was.
  if (s.board.IsAbsent(StandInId::SmramDescriptorHob)) {
    row.value = "absent (absent:SmramDescriptorHob)";
    row.read = "not read: there is no HOB to read";
  } else if (!Ran(s, "EndOfPeiCallback") || s.core.BootMode() == BOOT_ON_S3_RESUME) {
    row.read = "not read: read by the cache set-up of EndOfPeiCallback, which an S3 resume skips";
  } else {
    // The smaller number is what the module takes: with 5 claimed and 3 held the row says count 5
    // and 3 descriptors; with 2 claimed and 3 held, 2 descriptors.
    row.read = fmt::format("read at the end of PEI: count {}; the module takes the {} descriptor{} the HOB holds of it",
                           claimed, std::min(claimed, held), std::min(claimed, held) == 1 ? "" : "s");
  }
  rows.push_back(std::move(row));
}

void RecoveryRanges(const BoardInputSources& s, BoardInputsReport& rows) {
  BoardInputReport row{"recovery-range", RangesText(s.board.recoveryRanges), ""};
  const bool left = s.board.IsAbsent(StandInId::RecoveryFixupHob);
  if (left) row.value = "absent (absent:RecoveryFixupHob)";
  // Looked up in the core's HOB list when the report is captured, after the callbacks ran. It
  // therefore shows what they left, while row.value shows what the board put in.
  const auto after = ReadRecoveryRanges(s.core.FindGuidHob(RecoveryFixupHobGuid));
  // All four conditions must hold for "read". Testing after here is also what allows it to be
  // dereferenced in the text.
  if (!left && Ran(s, "RecoveryHobCallback") && s.core.BootMode() == BOOT_IN_RECOVERY_MODE && after) {
    row.read = fmt::format("read and cleared by RecoveryHobCallback: {}", RangesText(*after));
  } else {
    row.read =
        "not read: RecoveryHobCallback reads the ranges only when the boot mode is recovery at the end of PEI, and "
        "the module registers it only in boots that begin as neither recovery nor flash update";
  }
  rows.push_back(std::move(row));
}

void PciData(const BoardInputSources& s, BoardInputsReport& rows) {
  const PciInterruptData& data = s.board.pciInterruptData;
  const auto held = static_cast<uint32_t>(data.records.size());
  BoardInputReport row{"pci-data", "", ""};
  if (!data.present) {
    row.value = "no file (pci-data-file=none)";
  } else {
    // The claimed count stands beside the records held: 10 claimed over 8 records prints "count 10
    // claimed, 8 records held". "auto" means the board set no count of its own.
    row.value = fmt::format("volume {}, signature {}, table at {}, count {}, {} records held, {} trailing bytes", data.volume,
                            data.signature ? "on" : "off", Hex(data.tableOffset),
                            data.claimedCount ? fmt::format("{} claimed", *data.claimedCount) : std::string("auto"), held,
                            Hex(data.trailingBytes));
  }
  row.read = "reads not recorded: the module decompresses the file into pool and reads it there; pciInterrupts shows "
             "the routing it made of it";
  rows.push_back(std::move(row));
}

std::string PresenceText(DevicePresence presence) {
  switch (presence) {
    case DevicePresence::Visible: return "visible";
    case DevicePresence::Hidden: return "hidden";
    case DevicePresence::Absent: return "absent";
  }
  // Reached by a value that no case names. Leaving out a default label lets compilers warn when an
  // enumerator has no case.
  return "?";
}

void TraceHubs(const BoardInputSources& s, BoardInputsReport& rows) {
  for (unsigned i = 0; i < s.board.chipset.traceHubs.size(); ++i) {
    const TraceHubSettings& hub = s.board.chipset.traceHubs[i];
    BoardInputReport row{fmt::format("device:trace-hub{}", i),
                         fmt::format("{}, bar {}, status {}", PresenceText(hub.presence), Hex(hub.bar), Hex(hub.status)), ""};
    // Settings and models are paired by index, so both arrays must keep the same hub order. A null
    // model counts as not probed.
    const TraceHub* model = s.chipset.traceHubs[i];
    row.read = model != nullptr && model->Probed()
                   ? "read: the trace-hub sizing probed the hub's BAR or registers"
                   : "not read: probed only by the trace-hub sizing with debugging on (Si[0x01]) and the hub's mode 0";
    rows.push_back(std::move(row));
  }
}

void Spi(const BoardInputSources& s, BoardInputsReport& rows) {
  BoardInputReport row{"device:spi.hsfsts", Hex(s.board.chipset.spi.status), ""};
  const SpiFlashController* spi = s.chipset.spiFlash;
  // The null test must come before StatusRead. The shift brings bit 13 down to bit 0: 0x2000 gives
  // 1, and 0xDFFF gives 6, whose lowest bit is 0.
  row.read = spi != nullptr && spi->StatusRead()
                 ? fmt::format("read by the PCH policy: bit 13 (descriptor-override strap not asserted) is {}; no other bit is used",
                               (s.board.chipset.spi.status >> 13) & 1)
                 : "not read: the PCH policy reads it only while bit 0 of PreMemFeatureBlock's dword 0x24 is clear";
  rows.push_back(std::move(row));
}

void SsidTables(const BoardInputSources& s, BoardInputsReport& rows) {
  // Tells apart no table from the board, a null address and a real table. The null address is
  // tested before the entries, or it would be reported as a table with a number of entries.
  const auto row = [&](std::string_view name, const std::optional<BoardDescription::SsidTable>& table) {
    std::string value = "none (the module's own table)";
    if (table && table->nullTable) value = "null (a table address of 0)";
    else if (table)
      value = fmt::format("{} entr{}, {}", table->entries.size(), table->entries.size() == 1 ? "y" : "ies",
                          table->terminated ? "terminated" : "open");
    rows.push_back({fmt::format("ssid-table:{}", name), value,
                    "reads not recorded: the module walks the table in the other module's memory, at most 70 entries up to "
                    "its end; subsystemIds shows what it wrote"});
  };
  row("sa", s.board.saSsidTable);
  row("pch", s.board.pchSsidTable);
}

void Presets(const BoardInputSources& s, BoardInputsReport& rows) {
  // The width is in bytes: 2 gives the name "mmio16:" and a value of 4 hex digits, 4 gives
  // "mmio32:" and 8 digits. A board without presets adds no row.
  for (const auto& [address, preset] : s.board.mmio)
    rows.push_back({fmt::format("mmio{}:{}", 8 * preset.width, FixedHex(address, 8)), FixedHex(preset.value, 2 * preset.width),
                    "reads not recorded: part of the power-on state (--trace lists the module's accesses)"});
}

}  // namespace

// The calls set the order of the rows and nothing else; none of them looks at rows that an earlier
// one appended.
BoardInputsReport CaptureBoardInputs(const BoardInputSources& sources) {
  BoardInputsReport rows;
  BoardList(sources, rows);
  BoardSettings(sources, rows);
  BoardItemAnswers(sources, rows);
  Smram(sources, rows);
  RecoveryRanges(sources, rows);
  PciData(sources, rows);
  TraceHubs(sources, rows);
  Spi(sources, rows);
  SsidTables(sources, rows);
  PolicyByte(sources, rows);
  Presets(sources, rows);
  return rows;
}

}  // namespace platform
