/*
 * Turns the text of a pci-data setting into a change of the board's PCI interrupt data and
 * rebuilds the flash file from the result. The Apply functions check what they can of the value
 * first, then hand Rebuild a small lambda that edits a copy of the data. A Problem that holds text
 * is the reason for refusing; an empty one means success. Record and Pin read the text of one
 * table record, and Number does the parsing and range check for the numeric fields.
 */
#include "platform/board/pci_interrupt_form.h"

#include <fmt/format.h>

#include "platform/board/input_error.h"
#include "platform/board/pci_interrupt_data.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

using Problem = std::optional<std::string>;

// Writes value only on success, so a caller's preset survives a refused number. max is inclusive;
// callers pass the limit of the type they cast to, or a tighter one, which keeps the later
// static_cast lossless.
Problem Number(std::string_view text, std::string_view what, uint64_t max, uint64_t& value) {
  const ParsedNumber parsed = ParseNumber(text);
  if (!parsed.problem.empty()) return fmt::format("{} '{}' {}", what, text, parsed.problem);
  if (parsed.value > max) return fmt::format("{} {} is larger than 0x{:X}", what, text, max);
  value = parsed.value;
  return std::nullopt;
}

// Makes the change on a copy and rebuilds the file from it; the board keeps its data and file
// when either fails.
template <typename Change>
Problem Rebuild(BoardDescription& board, Change change) {
  PciInterruptData data = board.pciInterruptData;
  if (Problem problem = change(data)) return problem;
  const PciInterruptData before = std::move(board.pciInterruptData);
  board.pciInterruptData = std::move(data);
  try {
    StorePciInterruptFile(board);
  } catch (const InputError& error) {
    // before is const, so this copies it. The second store builds the file again from the old
    // data, so that file and data agree whatever the failed call had already changed in the
    // volumes.
    board.pciInterruptData = before;
    StorePciInterruptFile(board);
    return std::string(error.what());
  }
  return std::nullopt;
}

Problem Pin(std::string_view text, uint8_t& inUse, uint16_t& line) {
  if (text == "-") {
    inUse = 0;
    line = 0;
    return std::nullopt;
  }
  uint64_t use = 1, value = 0;
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    if (auto problem = Number(text.substr(0, slash), "in-use byte", 0xFF, use)) return problem;
    text = text.substr(slash + 1);
  }
  if (auto problem = Number(text, "line", 0xFFFF, value)) return problem;
  inUse = static_cast<uint8_t>(use);
  line = static_cast<uint16_t>(value);
  return std::nullopt;
}

constexpr std::string_view RecordForm = "pci-data:N=BUS:DEV.FN:A,B,C,D (each pin LINE, - or USE/LINE) or pci-data:N=none";

// For "0:31.3:11,10,-,0x80/5" colon is 1, dot is 4 and pins is 6, so the device is the two
// characters from 2 and the function the one at 5. A refusal can leave record partly filled; the
// caller passes a local one and drops it then.
Problem Record(std::string_view text, PciInterruptRecord& record) {
  const auto colon = text.find(':');
  // The dot is looked for after the first colon and must come before the second, which keeps the
  // substr lengths below from wrapping around.
  const auto dot = text.find('.', colon == std::string_view::npos ? 0 : colon);
  const auto pins = text.find(':', colon == std::string_view::npos ? 0 : colon + 1);
  if (colon == std::string_view::npos || dot == std::string_view::npos || pins == std::string_view::npos || dot > pins)
    return fmt::format("expected {}", RecordForm);
  uint64_t bus = 0, device = 0, function = 0;
  if (auto problem = Number(text.substr(0, colon), "bus", 0xFF, bus)) return problem;
  if (auto problem = Number(text.substr(colon + 1, dot - colon - 1), "device", 0xFF, device)) return problem;
  if (auto problem = Number(text.substr(dot + 1, pins - dot - 1), "function", 0xFF, function)) return problem;
  record.bus = static_cast<uint8_t>(bus);
  record.device = static_cast<uint8_t>(device);
  record.function = static_cast<uint8_t>(function);
  std::string_view rest = text.substr(pins + 1);
  for (size_t pin = 0; pin < 4; ++pin) {
    const auto comma = rest.find(',');
    // The first three pins need a comma after them and the fourth must have none, so both a short
    // list and a fifth entry are refused.
    if ((pin < 3) != (comma != std::string_view::npos))
      return fmt::format("four pins INTA..INTD separated by commas, as in {}", RecordForm);
    if (auto problem = Pin(rest.substr(0, comma), record.inUse[pin], record.lines[pin]))
      return fmt::format("INT{}: {}", static_cast<char>('A' + pin), *problem);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
  return std::nullopt;
}

Problem Filler(BoardDescription& board, std::string_view value, uint32_t PciInterruptData::*field, std::string_view what) {
  uint64_t bytes = 0;
  if (auto problem = Number(value, what, MaxPciDataFiller, bytes)) return problem;
  return Rebuild(board, [&](PciInterruptData& data) -> Problem {
    data.*field = static_cast<uint32_t>(bytes);
    return std::nullopt;
  });
}

}  // namespace

Problem ApplyPciDataRecord(BoardDescription& board, std::string_view change) {
  const auto equals = change.find('=');
  if (equals == std::string_view::npos) return fmt::format("expected {}", RecordForm);
  uint64_t index = 0;
  // The highest index is 511, and a record is added only at the index equal to the count, so the
  // table cannot grow past 512 records this way.
  if (auto problem = Number(change.substr(0, equals), "record", MaxPciDataRecords - 1, index)) return problem;
  const std::string_view value = change.substr(equals + 1);
  return Rebuild(board, [&](PciInterruptData& data) -> Problem {
    const size_t count = data.records.size();
    if (value == "none") {
      if (index >= count) return fmt::format("there is no record {} ({} records)", index, count);
      data.records.erase(data.records.begin() + static_cast<std::ptrdiff_t>(index));
      return std::nullopt;
    }
    if (index > count) return fmt::format("record {} would leave a gap: the table has {} records", index, count);
    PciInterruptRecord record;
    if (auto problem = Record(value, record)) return problem;
    // With 3 records, N=0 to 2 replaces one, N=3 appends, and N=4 was refused above.
    if (index == count) data.records.push_back(record);
    else data.records[index] = record;
    return std::nullopt;
  });
}

Problem ApplyPciDataRecords(BoardDescription& board, std::string_view value) {
  if (value != "none") return "expected pci-data=none (records one by one: pci-data:N=...)";
  return Rebuild(board, [](PciInterruptData& data) -> Problem {
    data.records.clear();
    return std::nullopt;
  });
}

// "auto" leaves claimed empty, so the table states the number of records it holds; a number is
// taken as given, even when it differs from that.
Problem ApplyPciDataCount(BoardDescription& board, std::string_view value) {
  std::optional<uint32_t> claimed;
  if (value != "auto") {
    uint64_t count = 0;
    if (auto problem = Number(value, "count", UINT32_MAX, count)) return problem;
    claimed = static_cast<uint32_t>(count);
  }
  return Rebuild(board, [&](PciInterruptData& data) -> Problem {
    data.claimedCount = claimed;
    return std::nullopt;
  });
}

Problem ApplyPciDataOffset(BoardDescription& board, std::string_view value) {
  return Filler(board, value, &PciInterruptData::tableOffset, "table offset");
}

Problem ApplyPciDataTrailing(BoardDescription& board, std::string_view value) {
  return Filler(board, value, &PciInterruptData::trailingBytes, "trailing bytes");
}

Problem ApplyPciDataSignature(BoardDescription& board, std::string_view value) {
  if (value != "on" && value != "off") return "expected pci-data-signature=on or off";
  return Rebuild(board, [&](PciInterruptData& data) -> Problem {
    data.signature = value == "on";
    return std::nullopt;
  });
}

Problem ApplyPciDataFile(BoardDescription& board, std::string_view value) {
  if (value == "none")
    return Rebuild(board, [](PciInterruptData& data) -> Problem {
      // The volume index stays as it was; only the flag is cleared, and the store then removes the
      // file.
      data.present = false;
      return std::nullopt;
    });
  uint64_t volume = 0;
  if (auto problem = Number(value, "volume", UINT32_MAX, volume)) return problem;
  if (volume >= board.volumes.size())
    return fmt::format("the board has no volume {} ({} volumes)", volume, board.volumes.size());
  return Rebuild(board, [&](PciInterruptData& data) -> Problem {
    data.present = true;
    data.volume = static_cast<uint32_t>(volume);
    return std::nullopt;
  });
}

}  // namespace platform
