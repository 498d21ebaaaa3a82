#include "platform/report/json/gpio_json.h"

#include <string>

#include "platform/text/number_text.h"

namespace platform {

namespace {

using json = nlohmann::ordered_json;

json RegistersToJson(const GpioPadRegisters& regs) {
  const auto bit = [](bool value) { return value ? 1 : 0; };
  return {{"dw0", Hex(regs.dw0)},         {"dw1", Hex(regs.dw1)},       {"dw2", Hex(regs.dw2)},
          {"owner", regs.owner},          {"hostOwn", bit(regs.hostOwn)}, {"gpeEn", bit(regs.gpeEn)},
          {"smiEn", bit(regs.smiEn)},     {"nmiEn", bit(regs.nmiEn)},   {"cfgLock", bit(regs.cfgLock)},
          {"txLock", bit(regs.txLock)}};
}

json Optional(const auto& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

json GpioPadToJson(const GpioPadReport& pad) {
  return {{"group", pad.group},
          {"pad", pad.pad},
          {"padRef", Hex(pad.padRef)},
          {"before", RegistersToJson(pad.before)},
          {"after", RegistersToJson(pad.after)}};
}

json GpioLockCountsToJson(const GpioLockCounts& counts) {
  return {{"locked", counts.locked}, {"unlocked", counts.unlocked}};
}

json GpioToJson(const GpioReport& gpio) {
  json out;
  out["table"] = gpio.table ? json(std::string(1, GpioTableLetter(*gpio.table))) : json(nullptr);
  json pads = json::array();
  for (const GpioPadReport& pad : gpio.pads) pads.push_back(GpioPadToJson(pad));
  out["pads"] = pads;
  out["locked"] = gpio.counts.locked;
  out["unlocked"] = gpio.counts.unlocked;
  if (gpio.unlockHob) {
    json entries = json::array();
    for (const GpioUnlockEntryReport& entry : *gpio.unlockHob)
      entries.push_back({{"group", Optional(entry.group)},
                         {"register", Optional(entry.registerIndex)},
                         {"configUnlock", Hex(entry.configUnlock)},
                         {"outputUnlock", Hex(entry.outputUnlock)}});
    out["unlockHob"] = entries;
  } else {
    out["unlockHob"] = nullptr;
  }
  return out;
}

}  // namespace platform
