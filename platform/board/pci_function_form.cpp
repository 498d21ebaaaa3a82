#include "platform/board/pci_function_form.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "platform/board/form_number.h"
#include "platform/board/form_pci_location.h"
#include "platform/board/input_error.h"
#include "platform/board/pci_presence.h"

namespace platform {

namespace {

constexpr auto npos = std::string_view::npos;

[[noreturn]] void Refuse(const std::string& reason) { throw InputError(reason); }

struct Split {
  std::string_view target;
  std::string_view value;
};

Split SplitAt(std::string_view text, std::string_view form) {
  const auto equals = text.find('=');
  if (equals == npos) Refuse(fmt::format("missing '=' and a value (expected {})", form));
  const Split parts{FormTrim(text.substr(0, equals)), FormTrim(text.substr(equals + 1))};
  if (parts.target.empty()) Refuse(fmt::format("nothing before '=' (expected {})", form));
  if (parts.value.empty()) Refuse(fmt::format("no value after '=' (expected {})", form));
  return parts;
}

using Location = FormPciNumbers;

// The pointer leads into the boardFunctions vector and is valid only until an element is added or
// removed.
BoardPciFunctionSettings* FindFunction(ChipsetSettings& chipset, const Location& at) {
  for (BoardPciFunctionSettings& f : chipset.boardFunctions)
    if (f.bus == at.bus && f.device == at.device && f.function == at.function) return &f;
  return nullptr;
}

// For changes that need an existing function: it refuses instead of returning null, and the reason
// tells the user how to describe one.
BoardPciFunctionSettings& DescribedFunction(ChipsetSettings& chipset, const Location& at) {
  BoardPciFunctionSettings* const function = FindFunction(chipset, at);
  if (function == nullptr)
    Refuse(fmt::format("the board describes no function at {}:{}.{} (describe it first with pci-function:{}:{}.{}=NAME)",
                       at.bus, at.device, at.function, at.bus, at.device, at.function));
  return *function;
}

// Checks the changed settings as a whole and only then makes them the board's.
void Commit(BoardDescription& board, ChipsetSettings changed) {
  // The check covers the whole list, not just the function that changed, since a clash such as two
  // functions at one location involves the others too.
  if (auto problem = BoardFunctionsProblem(changed)) Refuse(*problem);
  board.chipset = std::move(changed);
}

constexpr std::string_view FunctionForm = "pci-function:B:D.F=NAME|none or pci-function:B:D.F.FIELD=V";

void SetFunctionField(BoardPciFunctionSettings& f, std::string_view field, std::string_view value) {
  if (field == "vid") {
    f.vendorId = static_cast<uint16_t>(FormNumber(value, "vid", 0xFFFF));
  } else if (field == "did") {
    f.deviceId = static_cast<uint16_t>(FormNumber(value, "did", 0xFFFF));
  } else if (field == "class") {
    f.classRevision = static_cast<uint32_t>(FormNumber(value, "class", 0xFFFFFFFF));
  } else if (field == "header") {
    f.headerType = static_cast<uint8_t>(FormNumber(value, "header", 0xFF));
  } else if (field == "subsystem") {
    f.subsystem = static_cast<uint32_t>(FormNumber(value, "subsystem", 0xFFFFFFFF));
  } else if (field == "status") {
    f.status = value == "auto" ? std::nullopt : std::optional<uint16_t>(FormNumber(value, "status", 0xFFFF));
  } else if (field == "cap-pointer") {
    f.capabilityPointer = value == "auto" ? std::nullopt : std::optional<uint8_t>(FormNumber(value, "cap-pointer", 0xFF));
  } else {
    Refuse(fmt::format("unknown field '{}' (known: vid, did, class, header, subsystem, status, cap-pointer)", field));
  }
}

void ChangeFunction(BoardDescription& board, std::string_view change) {
  const Split parts = SplitAt(change, FunctionForm);
  const auto colon = parts.target.find(':');
  const auto firstDot = parts.target.find('.', colon == npos ? 0 : colon);
  const auto fieldDot = firstDot == npos ? npos : parts.target.find('.', firstDot + 1);
  const std::string_view location = parts.target.substr(0, fieldDot);
  const Location at = FormPciLocation(location, {.form = FunctionForm});
  ChipsetSettings changed = board.chipset;
  if (fieldDot != npos) {
    SetFunctionField(DescribedFunction(changed, at), FormTrim(parts.target.substr(fieldDot + 1)), parts.value);
  } else if (parts.value == "none") {
    DescribedFunction(changed, at);
    std::erase_if(changed.boardFunctions, [&](const BoardPciFunctionSettings& f) {
      return f.bus == at.bus && f.device == at.device && f.function == at.function;
    });
  } else if (BoardPciFunctionSettings* existing = FindFunction(changed, at)) {
    existing->name = std::string(parts.value);
  } else {
    BoardPciFunctionSettings added;
    added.bus = at.bus;
    added.device = at.device;
    added.function = at.function;
    added.name = std::string(parts.value);
    changed.boardFunctions.push_back(added);
  }
  Commit(board, std::move(changed));
}

constexpr std::string_view CapsForm = "pci-caps:B:D.F=OFF:ID:NEXT,...|none";

void ChangeCapabilities(BoardDescription& board, std::string_view change) {
  const Split parts = SplitAt(change, CapsForm);
  const Location at = FormPciLocation(parts.target, {.form = CapsForm});
  ChipsetSettings changed = board.chipset;
  BoardPciFunctionSettings& function = DescribedFunction(changed, at);
  std::vector<PciCapability> chain;
  if (parts.value != "none") {
    std::string_view rest = parts.value;
    while (true) {
      const auto comma = rest.find(',');
      const std::string_view item = FormTrim(rest.substr(0, comma));
      const auto first = item.find(':');
      const auto second = first == npos ? npos : item.find(':', first + 1);
      if (second == npos) Refuse(fmt::format("capability '{}' is not OFF:ID:NEXT (expected {})", item, CapsForm));
      chain.push_back({static_cast<uint8_t>(FormNumber(item.substr(0, first), "offset", 0xFF)),
                       static_cast<uint8_t>(FormNumber(item.substr(first + 1, second - first - 1), "ID", 0xFF)),
                       static_cast<uint8_t>(FormNumber(item.substr(second + 1), "next pointer", 0xFF))});
      if (comma == npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  function.capabilities = std::move(chain);
  Commit(board, std::move(changed));
}

constexpr std::string_view TableForm = "ssid-table:sa|pch=V@B:D.F[*N],...|empty|null|none";
// Bounds a single repeat count as well as the total, so a short text cannot ask for a huge table.
constexpr size_t MostTableEntries = 4096;

// Returns the optional itself, not the table in it, so that callers can create, replace or reset
// the table.
std::optional<BoardDescription::SsidTable>& TableOf(BoardDescription& board, std::string_view which,
                                                    std::string_view form) {
  if (which == "sa") return board.saSsidTable;
  if (which == "pch") return board.pchSsidTable;
  Refuse(fmt::format("unknown table '{}' (expected {})", which, form));
}

void CheckOpenTable(const BoardDescription::SsidTable& table) {
  // A terminated table and a null one may be any length. An open one is refused at 69 entries and
  // accepted at 70.
  if (!table.terminated && !table.nullTable && table.entries.size() < SsidTableOpenMinimum)
    Refuse(fmt::format("a table without its end must hold at least {} entries, the most the module reads; it holds {}",
                       SsidTableOpenMinimum, table.entries.size()));
}

void ChangeTable(BoardDescription& board, std::string_view change) {
  const Split parts = SplitAt(change, TableForm);
  std::optional<BoardDescription::SsidTable>& slot = TableOf(board, parts.target, TableForm);
  if (parts.value == "none") {
    slot.reset();
    return;
  }
  BoardDescription::SsidTable table;
  if (slot) table.terminated = slot->terminated;
  if (parts.value == "null") {
    table.nullTable = true;
  } else if (parts.value != "empty") {
    std::string_view rest = parts.value;
    while (true) {
      const auto comma = rest.find(',');
      const std::string_view item = FormTrim(rest.substr(0, comma));
      const auto at = item.find('@');
      if (at == npos) Refuse(fmt::format("entry '{}' is not V@B:D.F (expected {})", item, TableForm));
      const auto star = item.find('*', at);
      const uint32_t value = static_cast<uint32_t>(FormNumber(item.substr(0, at), "value", 0xFFFFFFFF));
      const Location where = FormPciLocation(FormTrim(item.substr(at + 1, star == npos ? npos : star - at - 1)),
                                             {.form = TableForm, .deviceMax = 0xFF, .functionMax = 0xFF});
      const uint64_t repeat = star == npos ? 1 : FormNumber(item.substr(star + 1), "repeat count", MostTableEntries);
      if (table.entries.size() + repeat > MostTableEntries)
        Refuse(fmt::format("a table holds at most {} entries", MostTableEntries));
      const uint64_t address = (uint64_t{where.bus} << 24) | (uint64_t{where.device} << 16) | (uint64_t{where.function} << 8);
      table.entries.insert(table.entries.end(), repeat, {address, value});
      if (comma == npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  CheckOpenTable(table);
  slot = std::move(table);
}

void ChangeTableEnd(BoardDescription& board, std::string_view change) {
  constexpr std::string_view Form = "ssid-table-end:sa|pch=terminated|open";
  const Split parts = SplitAt(change, Form);
  std::optional<BoardDescription::SsidTable>& slot = TableOf(board, parts.target, Form);
  if (parts.value != "terminated" && parts.value != "open")
    Refuse(fmt::format("'{}' is not terminated or open (expected {})", parts.value, Form));
  // The end setting is stored in the table, so there must be a table to hold it.
  if (!slot) Refuse(fmt::format("the board hands in no {} table (give it first with ssid-table:{}=...)", parts.target,
                                parts.target));
  // Works on a copy so that switching a short table to open can be refused with the slot
  // untouched.
  BoardDescription::SsidTable table = *slot;
  table.terminated = parts.value == "terminated";
  CheckOpenTable(table);
  slot = std::move(table);
}

template <typename F>
std::optional<std::string> Attempt(F&& change) {
  try {
    change();
  } catch (const InputError& refusal) {
    return std::string(refusal.what());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BoardFunctionsProblem(const ChipsetSettings& chipset) {
  for (size_t i = 0; i < chipset.boardFunctions.size(); ++i) {
    const BoardPciFunctionSettings& f = chipset.boardFunctions[i];
    const std::string where = fmt::format("{}:{}.{}", f.bus, f.device, f.function);
    if (auto problem = BoardPciFunctionProblem(f)) return fmt::format("PCI function {}: {}", where, *problem);
    if (IsModelledPciFunction(f.bus, f.device, f.function))
      return fmt::format("PCI function {} has a device model of its own (use pci:{}=absent|present)", where, where);
    // Compares with earlier entries only, so each pair is looked at once and no function is
    // compared with itself.
    for (size_t j = 0; j < i; ++j)
      if (chipset.boardFunctions[j].Location() == f.Location())
        return fmt::format("PCI function {} is described twice", where);
  }
  return std::nullopt;
}

std::optional<std::string> SsidTablesProblem(const BoardDescription& board) {
  for (const auto* table : {&board.saSsidTable, &board.pchSsidTable}) {
    // A table the board does not hand in has nothing to check.
    if (!*table) continue;
    // Reuses the check that throws and takes its reason as text; the sa table comes first, so its
    // problem is reported when both have one.
    if (auto problem = Attempt([&] { CheckOpenTable(**table); }))
      return fmt::format("{} subsystem-ID table: {}", table == &board.saSsidTable ? "sa" : "pch", *problem);
  }
  return std::nullopt;
}

void ApplyPciFunctionSetting(BoardDescription& board, std::string_view change) { ChangeFunction(board, change); }
void ApplyPciCapabilities(BoardDescription& board, std::string_view change) { ChangeCapabilities(board, change); }
void ApplySsidTable(BoardDescription& board, std::string_view change) { ChangeTable(board, change); }
void ApplySsidTableEnd(BoardDescription& board, std::string_view change) { ChangeTableEnd(board, change); }

}  // namespace platform
