#include "platform/report/json/read/section_from_json.h"

#include "platform/devices/gpio_group_table.h"

namespace platform {
namespace {

GpioPadRegisters RegistersFromJson(const JsonField& side) {
  return {side["dw0"].Number<uint32_t>(), side["dw1"].Number<uint32_t>(), side["dw2"].Number<uint32_t>(),
          side["owner"].Number<uint8_t>(),  side["hostOwn"].Bit(),          side["gpeEn"].Bit(),
          side["smiEn"].Bit(),              side["nmiEn"].Bit(),            side["cfgLock"].Bit(),
          side["txLock"].Bit()};
}

}  // namespace

GpioReport GpioFromJson(const JsonField& gpio) {
  GpioReport report;
  if (const std::optional<JsonField> table = gpio.Optional("table"))
    report.table = table->Named(GpioTableId::C, [](GpioTableId id) { return std::string(1, GpioTableLetter(id)); });
  for (const JsonField& pad : gpio["pads"].Items())
    report.pads.push_back({pad["group"].Number<uint8_t>(), pad["pad"].Number<uint16_t>(), pad["padRef"].Number<uint32_t>(),
                           RegistersFromJson(pad["before"]), RegistersFromJson(pad["after"])});
  report.counts = {gpio["locked"].Number<uint32_t>(), gpio["unlocked"].Number<uint32_t>()};
  if (const std::optional<JsonField> hob = gpio.Optional("unlockHob")) {
    report.unlockHob.emplace();
    for (const JsonField& entry : hob->Items()) {
      const std::optional<JsonField> group = entry.Optional("group");
      const std::optional<JsonField> index = entry.Optional("register");
      report.unlockHob->push_back({group ? std::optional<uint8_t>(group->Number<uint8_t>()) : std::nullopt,
                                   index ? std::optional<uint16_t>(index->Number<uint16_t>()) : std::nullopt,
                                   entry["configUnlock"].Number<uint32_t>(), entry["outputUnlock"].Number<uint32_t>()});
    }
  }
  return report;
}

}  // namespace platform
