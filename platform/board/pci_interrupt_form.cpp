#include "platform/board/pci_interrupt_form.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "platform/board/form_number.h"
#include "platform/board/form_pci_location.h"
#include "platform/board/input_error.h"
#include "platform/board/pci_interrupt_data.h"

namespace platform {
namespace {

// Makes the change on a copy and rebuilds the file from it; the board keeps its data and file
// when either fails.
template <typename Change>
void Rebuild(BoardDescription& board, Change change) {
  PciInterruptData data = board.pciInterruptData;
  change(data);
  const PciInterruptData before = std::move(board.pciInterruptData);
  board.pciInterruptData = std::move(data);
  try {
    StorePciInterruptFile(board);
  } catch (const InputError&) {
    board.pciInterruptData = before;
    StorePciInterruptFile(board);
    throw;
  }
}

void Pin(std::string_view text, uint8_t& inUse, uint16_t& line) {
  if (text == "-") {
    inUse = 0;
    line = 0;
    return;
  }
  uint64_t use = 1;
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    use = FormNumber(text.substr(0, slash), "in-use byte", 0xFF);
    text = text.substr(slash + 1);
  }
  line = static_cast<uint16_t>(FormNumber(text, "line", 0xFFFF));
  inUse = static_cast<uint8_t>(use);
}

constexpr std::string_view RecordForm = "pci-data:N=BUS:DEV.FN:A,B,C,D (each pin LINE, - or USE/LINE) or pci-data:N=none";

void Record(std::string_view text, PciInterruptRecord& record) {
  const auto colon = text.find(':');
  const auto pins = colon == std::string_view::npos ? colon : text.find(':', colon + 1);
  if (pins == std::string_view::npos) throw InputError(fmt::format("expected {}", RecordForm));
  // The file holds whatever bytes a record has, so device and function take any byte.
  const FormPciNumbers at =
      FormPciLocation(text.substr(0, pins), {.form = RecordForm, .deviceMax = 0xFF, .functionMax = 0xFF});
  record.bus = at.bus;
  record.device = at.device;
  record.function = at.function;
  std::string_view rest = text.substr(pins + 1);
  for (size_t pin = 0; pin < 4; ++pin) {
    const auto comma = rest.find(',');
    if ((pin < 3) != (comma != std::string_view::npos))
      throw InputError(fmt::format("four pins INTA..INTD separated by commas, as in {}", RecordForm));
    try {
      Pin(rest.substr(0, comma), record.inUse[pin], record.lines[pin]);
    } catch (const InputError& problem) {
      throw InputError(fmt::format("INT{}: {}", static_cast<char>('A' + pin), problem.what()));
    }
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  }
}

void Filler(BoardDescription& board, std::string_view value, uint32_t PciInterruptData::*field, std::string_view what) {
  const auto bytes = static_cast<uint32_t>(FormNumber(value, what, MaxPciDataFiller));
  Rebuild(board, [&](PciInterruptData& data) { data.*field = bytes; });
}

}  // namespace

void ApplyPciDataRecord(BoardDescription& board, std::string_view change) {
  const auto equals = change.find('=');
  if (equals == std::string_view::npos) throw InputError(fmt::format("expected {}", RecordForm));
  const uint64_t index = FormNumber(change.substr(0, equals), "record", MaxPciDataRecords - 1);
  const std::string_view value = change.substr(equals + 1);
  Rebuild(board, [&](PciInterruptData& data) {
    const size_t count = data.records.size();
    if (value == "none") {
      if (index >= count) throw InputError(fmt::format("there is no record {} ({} records)", index, count));
      data.records.erase(data.records.begin() + static_cast<std::ptrdiff_t>(index));
      return;
    }
    if (index > count)
      throw InputError(fmt::format("record {} would leave a gap: the table has {} records", index, count));
    PciInterruptRecord record;
    Record(value, record);
    if (index == count) data.records.push_back(record);
    else data.records[index] = record;
  });
}

void ApplyPciDataRecords(BoardDescription& board, std::string_view value) {
  if (value != "none") throw InputError("expected pci-data=none (records one by one: pci-data:N=...)");
  Rebuild(board, [](PciInterruptData& data) { data.records.clear(); });
}

void ApplyPciDataCount(BoardDescription& board, std::string_view value) {
  std::optional<uint32_t> claimed;
  if (value != "auto") claimed = static_cast<uint32_t>(FormNumber(value, "count", UINT32_MAX));
  Rebuild(board, [&](PciInterruptData& data) { data.claimedCount = claimed; });
}

void ApplyPciDataOffset(BoardDescription& board, std::string_view value) {
  Filler(board, value, &PciInterruptData::tableOffset, "table offset");
}

void ApplyPciDataTrailing(BoardDescription& board, std::string_view value) {
  Filler(board, value, &PciInterruptData::trailingBytes, "trailing bytes");
}

void ApplyPciDataSignature(BoardDescription& board, std::string_view value) {
  if (value != "on" && value != "off") throw InputError("expected pci-data-signature=on or off");
  Rebuild(board, [&](PciInterruptData& data) { data.signature = value == "on"; });
}

void ApplyPciDataFile(BoardDescription& board, std::string_view value) {
  if (value == "none") return Rebuild(board, [](PciInterruptData& data) { data.present = false; });
  const uint64_t volume = FormNumber(value, "volume", UINT32_MAX);
  if (volume >= board.volumes.size())
    throw InputError(fmt::format("the board has no volume {} ({} volumes)", volume, board.volumes.size()));
  Rebuild(board, [&](PciInterruptData& data) {
    data.present = true;
    data.volume = static_cast<uint32_t>(volume);
  });
}

}  // namespace platform
