/*
 * Turns the text of one pad change into an updated preset on the board. ApplyPadSetting splits the
 * text into group, pad, field and value, checks group and pad against the GPIO table the chipset
 * settings select, edits a copy of the stored preset and writes it back as the last step. Whether
 * a pad exists depends on that table, so PadSettingsProblem can check the pads already stored
 * against the table now selected.
 */
#include "platform/board/pad_setting_form.h"

#include <fmt/format.h>

#include "platform/text/number_text.h"

namespace platform {

namespace {

constexpr std::string_view Form = "pad:GROUP.PAD.FIELD=V (fields input, owner, hostown, dw0, dw1, cfglock, txlock)";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Either a number or the reason there is none; value means something only while problem is empty.
struct Parsed {
  uint64_t value = 0;
  std::optional<std::string> problem;
};

Parsed Number(std::string_view text, std::string_view what, uint64_t max) {
  const ParsedNumber parsed = ParseNumber(text);
  if (!parsed.problem.empty()) return {0, fmt::format("{} '{}' {}", what, text, parsed.problem)};
  if (parsed.value > max) return {0, fmt::format("{} {} is larger than {}", what, text, Hex(max))};
  return {parsed.value, std::nullopt};
}

Parsed Flag(std::string_view text, std::string_view field) {
  // The text is compared as it stands, not parsed as a number, so "01" and "0x1" are refused.
  if (text == "0" || text == "1") return {text == "1" ? 1u : 0u, std::nullopt};
  return {0, fmt::format("{} is 0 or 1, not '{}'", field, text)};
}

}  // namespace

std::optional<std::string> PadSettingsProblem(const ChipsetSettings& chipset) {
  const GpioTableId table = GpioTableOf(chipset);
  if (auto problem = GpioPadSettingsProblem(chipset.gpio, table))
    return fmt::format("{}; PCH device ID 0x{:04X} selects table {} (give pch-did= before the pad: settings)", *problem,
                       PchDeviceIdOf(chipset), GpioTableLetter(table));
  return std::nullopt;
}

std::optional<std::string> ApplyPadSetting(BoardDescription& board, std::string_view change) {
  const auto equals = change.find('=');
  if (equals == std::string_view::npos) return fmt::format("missing '=' and a value (expected {})", Form);
  const std::string_view target = Trim(change.substr(0, equals));
  const std::string_view value = Trim(change.substr(equals + 1));
  // The first and last dots bound the pad number: "0.12.dw0" has them at 1 and 4, which gives
  // group "0", pad "12" and field "dw0". A single dot makes both positions equal and is refused.
  const auto firstDot = target.find('.');
  const auto lastDot = target.rfind('.');
  if (firstDot == std::string_view::npos || firstDot == lastDot) return fmt::format("expected {}", Form);
  if (value.empty()) return fmt::format("no value after '=' (expected {})", Form);

  const Parsed group = Number(Trim(target.substr(0, firstDot)), "group", 0xFF);
  if (group.problem) return group.problem;
  const Parsed pad = Number(Trim(target.substr(firstDot + 1, lastDot - firstDot - 1)), "pad", 0xFFFF);
  if (pad.problem) return pad.problem;
  const std::string_view field = Trim(target.substr(lastDot + 1));

  const GpioTableId table = GpioTableOf(board.chipset);
  const auto groups = GpioGroups(table);
  if (group.value >= groups.size())
    return fmt::format("GPIO table {} (PCH device ID 0x{:04X}) has groups 0 to {}, not {}", GpioTableLetter(table),
                       PchDeviceIdOf(board.chipset), groups.size() - 1, group.value);
  if (pad.value >= groups[group.value].padCount)
    return fmt::format("group {} of GPIO table {} has pads 0 to {}, not {}", group.value, GpioTableLetter(table),
                       groups[group.value].padCount - 1, pad.value);

  // The limits of 0xFF and 0xFFFF given to Number above make both casts lossless.
  const GpioPadId id{static_cast<uint8_t>(group.value), static_cast<uint16_t>(pad.value)};
  const auto known = board.chipset.gpio.pads.find(id);
  // Starting from the stored preset keeps the fields set by earlier changes to the same pad; a pad
  // not yet stored starts from the defaults.
  GpioPadPreset preset = known != board.chipset.gpio.pads.end() ? known->second : GpioPadPreset{};
  Parsed parsed;
  if (field == "input" || field == "hostown" || field == "cfglock" || field == "txlock") {
    parsed = Flag(value, field);
    if (parsed.problem) return parsed.problem;
    const bool on = parsed.value != 0;
    if (field == "input") preset.input = on;
    if (field == "hostown") preset.hostOwn = on;
    if (field == "cfglock") preset.cfgLock = on;
    if (field == "txlock") preset.txLock = on;
  } else if (field == "owner") {
    parsed = Number(value, "owner", 3);
    if (parsed.problem) return parsed.problem;
    preset.owner = static_cast<uint8_t>(parsed.value);
  } else if (field == "dw0" || field == "dw1") {
    parsed = Number(value, field, UINT32_MAX);
    if (parsed.problem) return parsed.problem;
    // Only dw0 is tested for this bit; the same bit in dw1 is accepted.
    if (field == "dw0" && (parsed.value & PadDw0RxState) != 0)
      return "bit 1 of DW0 is the input state, which the pad's level gives: use input=1";
    (field == "dw0" ? preset.dw0 : preset.dw1) = static_cast<uint32_t>(parsed.value);
  } else {
    return fmt::format("unknown pad field '{}' (expected {})", field, Form);
  }
  // The only write to the board, reached after every check has passed, so an early return leaves
  // no half-made entry in the map.
  board.chipset.gpio.pads[id] = preset;
  return std::nullopt;
}

}  // namespace platform
