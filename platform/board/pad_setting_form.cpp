#include "platform/board/pad_setting_form.h"

#include <fmt/format.h>

#include "platform/board/form_number.h"
#include "platform/board/input_error.h"

namespace platform {

namespace {

constexpr std::string_view Form = "pad:GROUP.PAD.FIELD=V (fields input, owner, hostown, dw0, dw1, cfglock, txlock)";

bool Flag(std::string_view text, std::string_view field) {
  if (text != "0" && text != "1") throw InputError(fmt::format("{} is 0 or 1, not '{}'", field, text));
  return text == "1";
}

}  // namespace

std::optional<std::string> PadSettingsProblem(const ChipsetSettings& chipset) {
  const GpioTableId table = GpioTableOf(chipset);
  if (auto problem = GpioPadSettingsProblem(chipset.gpio, table))
    return fmt::format("{}; PCH device ID 0x{:04X} selects table {} (give pch-did= before the pad: settings)", *problem,
                       PchDeviceIdOf(chipset), GpioTableLetter(table));
  return std::nullopt;
}

void ApplyPadSetting(BoardDescription& board, std::string_view change) {
  const auto equals = change.find('=');
  if (equals == std::string_view::npos) throw InputError(fmt::format("missing '=' and a value (expected {})", Form));
  const std::string_view target = FormTrim(change.substr(0, equals));
  const std::string_view value = FormTrim(change.substr(equals + 1));
  const auto firstDot = target.find('.');
  const auto lastDot = target.rfind('.');
  if (firstDot == std::string_view::npos || firstDot == lastDot) throw InputError(fmt::format("expected {}", Form));
  if (value.empty()) throw InputError(fmt::format("no value after '=' (expected {})", Form));

  const uint64_t group = FormNumber(target.substr(0, firstDot), "group", 0xFF);
  const uint64_t pad = FormNumber(target.substr(firstDot + 1, lastDot - firstDot - 1), "pad", 0xFFFF);
  const std::string_view field = FormTrim(target.substr(lastDot + 1));

  const GpioTableId table = GpioTableOf(board.chipset);
  const auto groups = GpioGroups(table);
  if (group >= groups.size())
    throw InputError(fmt::format("GPIO table {} (PCH device ID 0x{:04X}) has groups 0 to {}, not {}",
                                 GpioTableLetter(table), PchDeviceIdOf(board.chipset), groups.size() - 1, group));
  if (pad >= groups[group].padCount)
    throw InputError(fmt::format("group {} of GPIO table {} has pads 0 to {}, not {}", group, GpioTableLetter(table),
                                 groups[group].padCount - 1, pad));

  const GpioPadId id{static_cast<uint8_t>(group), static_cast<uint16_t>(pad)};
  const auto known = board.chipset.gpio.pads.find(id);
  GpioPadPreset preset = known != board.chipset.gpio.pads.end() ? known->second : GpioPadPreset{};
  if (field == "input") {
    preset.input = Flag(value, field);
  } else if (field == "hostown") {
    preset.hostOwn = Flag(value, field);
  } else if (field == "cfglock") {
    preset.cfgLock = Flag(value, field);
  } else if (field == "txlock") {
    preset.txLock = Flag(value, field);
  } else if (field == "owner") {
    preset.owner = static_cast<uint8_t>(FormNumber(value, "owner", 3));
  } else if (field == "dw0" || field == "dw1") {
    const auto word = static_cast<uint32_t>(FormNumber(value, field, UINT32_MAX));
    if (field == "dw0" && (word & PadDw0RxState) != 0)
      throw InputError("bit 1 of DW0 is the input state, which the pad's level gives: use input=1");
    (field == "dw0" ? preset.dw0 : preset.dw1) = word;
  } else {
    throw InputError(fmt::format("unknown pad field '{}' (expected {})", field, Form));
  }
  board.chipset.gpio.pads[id] = preset;
}

}  // namespace platform
