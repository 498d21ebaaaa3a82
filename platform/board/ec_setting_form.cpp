#include "platform/board/ec_setting_form.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/board/form_hex_bytes.h"
#include "platform/board/form_number.h"
#include "platform/board/input_error.h"

namespace platform {
namespace {

struct Split {
  std::string_view target, value;
};

// Splits at the first equals sign, so a later one stays in the value. Both views point into the
// caller's text and must not outlive it.
std::optional<Split> SplitAt(std::string_view change) {
  const auto equals = change.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return Split{change.substr(0, equals), change.substr(equals + 1)};
}

}  // namespace

void ApplyEcCommand(BoardDescription& board, std::string_view change) {
  const auto parts = SplitAt(change);
  if (!parts || parts->target.empty() || parts->value.empty())
    throw InputError("expected ec-command:CMD=HEX, ec-command:CMD=none or ec-command:CMD=unknown");
  const auto command = static_cast<uint8_t>(FormNumber(parts->target, "command", 0xFF));
  auto& commands = board.chipset.ec.commands;
  if (parts->value == "unknown") {
    commands.erase(command);
    return;
  }
  std::vector<uint8_t> reply;
  if (parts->value != "none") reply = FormHexBytes(parts->value, MaxEcAnswerBytes, "answer bytes");
  commands[command] = std::move(reply);
}

void ApplyEcFault(BoardDescription& board, std::string_view value) {
  EmbeddedControllerSettings& ec = board.chipset.ec;
  if (value == "none") {
    ec.staleOutput.reset();
    ec.inputNeverDrains = false;
    ec.noAnswer = false;
  } else if (value == "input-never-drains") {
    ec.inputNeverDrains = true;
  } else if (value == "no-answer") {
    ec.noAnswer = true;
  } else if (value.starts_with("stale-output:")) {
    ec.staleOutput = static_cast<uint8_t>(FormNumber(value.substr(13), "stale byte", 0xFF));
  } else {
    throw InputError(
        fmt::format("unknown EC fault '{}' (known: stale-output:V, input-never-drains, no-answer, none)", value));
  }
}

void ApplyEcCalls(BoardDescription& board, std::string_view value) {
  using Kind = BoardDescription::EcCall::Kind;
  std::vector<BoardDescription::EcCall> calls;
  if (value != "none") {
    if (value.empty()) throw InputError("expected ec-calls=OP,OP,... (cmd:V, data:V, read) or ec-calls=none");
    size_t start = 0;
    while (start <= value.size()) {
      const size_t comma = std::min(value.find(',', start), value.size());
      const std::string_view op = value.substr(start, comma - start);
      BoardDescription::EcCall call;
      if (op == "read") {
        call.kind = Kind::Read;
      } else if (op.starts_with("cmd:") || op.starts_with("data:")) {
        const bool command = op.starts_with("cmd:");
        call.kind = command ? Kind::Command : Kind::Data;
        call.byte = static_cast<uint8_t>(
            FormNumber(op.substr(command ? 4 : 5), command ? "command byte" : "data byte", 0xFF));
      } else {
        throw InputError(fmt::format("unknown EC call '{}' (known: cmd:V, data:V, read)", op));
      }
      calls.push_back(call);
      if (calls.size() > MaxEcCalls) throw InputError(fmt::format("more than {} EC calls", MaxEcCalls));
      start = comma + 1;
    }
  }
  board.ecCalls = std::move(calls);
}

void ApplyHashedTableBytes(BoardDescription& board, std::string_view change) {
  const auto parts = SplitAt(change);
  if (!parts || parts->target.empty() || parts->value.empty()) throw InputError("expected hashed-table:OFF=HEX");
  const uint64_t offset = FormNumber(parts->target, "offset", MaxHashedTableData);
  const std::vector<uint8_t> bytes = FormHexBytes(parts->value, MaxHashedTableData);
  if (offset + bytes.size() > MaxHashedTableData)
    throw InputError(fmt::format("bytes up to 0x{:X} do not fit the HOB, whose data holds at most 0x{:X} bytes",
                                 offset + bytes.size(), MaxHashedTableData));
  std::vector<uint8_t>& data = board.hashedTable;
  if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<ptrdiff_t>(offset));
}

void ApplyHashedTableSize(BoardDescription& board, std::string_view value) {
  board.hashedTable.resize(FormNumber(value, "size", MaxHashedTableData), 0);
}

}  // namespace platform
