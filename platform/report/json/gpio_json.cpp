#include "platform/report/json/gpio_json.h"

#include <string>

#include "platform/text/number_text.h"

namespace platform {

namespace {

using json = nlohmann::ordered_json;

json RegistersToJson(const GpioPadRegisters& regs) {
  // One-bit fields of the group registers are booleans; PAD_OWN is a two-bit field.
  return {{"dw0", FixedHex(regs.dw0, 8)}, {"dw1", FixedHex(regs.dw1, 8)}, {"dw2", FixedHex(regs.dw2, 8)},
          {"owner", FixedHex(regs.owner, 2)}, {"hostOwn", regs.hostOwn}, {"gpeEn", regs.gpeEn},
          {"smiEn", regs.smiEn},          {"nmiEn", regs.nmiEn},          {"cfgLock", regs.cfgLock},
          {"txLock", regs.txLock}};
}

json Optional(const auto& value) { return value ? json(*value) : json(nullptr); }

}  // namespace

json GpioPadToJson(const GpioPadReport& pad) {
  return {{"group", pad.group},
          {"pad", pad.pad},
          {"padRef", FixedHex(pad.padRef, 8)},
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
                         {"configUnlock", FixedHex(entry.configUnlock, 8)},
                         {"outputUnlock", FixedHex(entry.outputUnlock, 8)}});
    out["unlockHob"] = entries;
  } else {
    out["unlockHob"] = nullptr;
  }
  return out;
}

}  // namespace platform
