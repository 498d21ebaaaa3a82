/*
 * Parses the text of embedded controller and HashedTableHob settings and stores the result in the
 * board description. The five entry points share helpers that split a change at its equals sign,
 * read a bounded number and turn hex digits into bytes. An empty optional means success, and a
 * string is the reason for refusal. Results are built in local variables and the board is written
 * only after the last check, which is how a refused change leaves it untouched.
 */
#include "platform/board/ec_setting_form.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/text/number_text.h"

namespace platform {
namespace {

using Problem = std::optional<std::string>;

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

// Accepts max itself, and writes value only on success.
Problem Number(std::string_view text, std::string_view what, uint64_t max, uint64_t& value) {
  const ParsedNumber parsed = ParseNumber(text);
  if (!parsed.problem.empty()) return fmt::format("{} '{}' {}", what, text, parsed.problem);
  if (parsed.value > max) return fmt::format("{} {} is larger than 0x{:X}", what, text, max);
  value = parsed.value;
  return std::nullopt;
}

// Appends to bytes. On a bad pair the earlier ones are already in it, so callers pass a fresh
// local vector. 0A1B gives 0x0A, then 0x1B.
Problem HexBytes(std::string_view hex, std::vector<uint8_t>& bytes) {
  if (hex.starts_with("0x") || hex.starts_with("0X"))
    return "write the bytes as pairs of hex digits in memory order, without 0x";
  if (hex.empty()) return "no bytes";
  if (hex.size() % 2 != 0) return fmt::format("odd number of hex digits ({})", hex.size());
  for (size_t i = 0; i < hex.size(); i += 2) {
    const ParsedNumber pair = ParseNumber(fmt::format("0x{}", hex.substr(i, 2)));
    if (!pair.problem.empty()) return fmt::format("'{}' is not a pair of hex digits", hex.substr(i, 2));
    bytes.push_back(static_cast<uint8_t>(pair.value));
  }
  return std::nullopt;
}

}  // namespace

Problem ApplyEcCommand(BoardDescription& board, std::string_view change) {
  const auto parts = SplitAt(change);
  if (!parts || parts->target.empty() || parts->value.empty())
    return "expected ec-command:CMD=HEX, ec-command:CMD=none or ec-command:CMD=unknown";
  uint64_t command = 0;
  if (auto problem = Number(parts->target, "command", 0xFF, command)) return problem;
  auto& commands = board.chipset.ec.commands;
  // Unknown removes the map entry, while none below stores one with an empty reply; the two are
  // different states.
  if (parts->value == "unknown") {
    commands.erase(static_cast<uint8_t>(command));
    return std::nullopt;
  }
  std::vector<uint8_t> reply;
  if (parts->value != "none")
    if (auto problem = HexBytes(parts->value, reply)) return fmt::format("answer bytes: {}", *problem);
  if (reply.size() > 256) return fmt::format("{} answer bytes; an EC answers at most 256", reply.size());
  commands[static_cast<uint8_t>(command)] = std::move(reply);
  return std::nullopt;
}

Problem ApplyEcFault(BoardDescription& board, std::string_view value) {
  EmbeddedControllerSettings& ec = board.chipset.ec;
  // Each fault name sets its own field and leaves the others, so successive calls combine faults
  // until none clears them.
  if (value == "none") {
    ec.staleOutput.reset();
    ec.inputNeverDrains = false;
    ec.noAnswer = false;
  } else if (value == "input-never-drains") {
    ec.inputNeverDrains = true;
  } else if (value == "no-answer") {
    ec.noAnswer = true;
  } else if (value.starts_with("stale-output:")) {
    uint64_t byte = 0;
    if (auto problem = Number(value.substr(13), "stale byte", 0xFF, byte)) return problem;
    ec.staleOutput = static_cast<uint8_t>(byte);
  } else {
    return fmt::format("unknown EC fault '{}' (known: stale-output:V, input-never-drains, no-answer, none)", value);
  }
  return std::nullopt;
}

Problem ApplyEcCalls(BoardDescription& board, std::string_view value) {
  using Kind = BoardDescription::EcCall::Kind;
  std::vector<BoardDescription::EcCall> calls;
  if (value != "none") {
    if (value.empty()) return "expected ec-calls=OP,OP,... (cmd:V, data:V, read) or ec-calls=none";
    size_t start = 0;
    // A start equal to the size is still parsed, so a trailing comma gives an empty operation,
    // which is refused. Without one, start ends at size + 1.
    while (start <= value.size()) {
      const size_t comma = std::min(value.find(',', start), value.size());
      const std::string_view op = value.substr(start, comma - start);
      BoardDescription::EcCall call;
      uint64_t byte = 0;
      if (op == "read") {
        call.kind = Kind::Read;
      } else if (op.starts_with("cmd:") || op.starts_with("data:")) {
        const bool command = op.starts_with("cmd:");
        if (auto problem = Number(op.substr(command ? 4 : 5), command ? "command byte" : "data byte", 0xFF, byte))
          return problem;
        call.kind = command ? Kind::Command : Kind::Data;
        call.byte = static_cast<uint8_t>(byte);
      } else {
        return fmt::format("unknown EC call '{}' (known: cmd:V, data:V, read)", op);
      }
      calls.push_back(call);
      // Checked after the push, so 256 calls pass and the 257th is refused.
      if (calls.size() > MaxEcCalls) return fmt::format("more than {} EC calls", MaxEcCalls);
      start = comma + 1;
    }
  }
  board.ecCalls = std::move(calls);
  return std::nullopt;
}

Problem ApplyHashedTableBytes(BoardDescription& board, std::string_view change) {
  const auto parts = SplitAt(change);
  if (!parts || parts->target.empty() || parts->value.empty()) return "expected hashed-table:OFF=HEX";
  uint64_t offset = 0;
  if (auto problem = Number(parts->target, "offset", MaxHashedTableData, offset)) return problem;
  std::vector<uint8_t> bytes;
  if (auto problem = HexBytes(parts->value, bytes)) return problem;
  // The offset is already bounded, so this sum cannot wrap. An offset equal to the maximum passes
  // that check but fails here, as at least one byte follows.
  if (offset + bytes.size() > MaxHashedTableData)
    return fmt::format("bytes up to 0x{:X} do not fit the HOB, whose data holds at most 0x{:X} bytes",
                       offset + bytes.size(), MaxHashedTableData);
  std::vector<uint8_t>& data = board.hashedTable;
  // Data only grows here, with zeros in a gap: two bytes at 0x10 in empty data make 0x12 bytes.
  if (data.size() < offset + bytes.size()) data.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<ptrdiff_t>(offset));
  return std::nullopt;
}

Problem ApplyHashedTableSize(BoardDescription& board, std::string_view value) {
  uint64_t size = 0;
  if (auto problem = Number(value, "size", MaxHashedTableData, size)) return problem;
  // Order matters between settings: a smaller size drops bytes stored earlier.
  board.hashedTable.resize(size, 0);
  return std::nullopt;
}

}  // namespace platform
