#include "platform/report/json/gpio_json.h"

#include <string>

namespace platform {
namespace {

void WriteRegisters(JsonWriter& out, const GpioPadRegisters& regs) {
  // One-bit fields of the group registers are booleans; PAD_OWN is a two-bit field.
  out.BeginObject()
      .HexField("dw0", regs.dw0, 8)
      .HexField("dw1", regs.dw1, 8)
      .HexField("dw2", regs.dw2, 8)
      .HexField("owner", regs.owner, 2)
      .Field("hostOwn", regs.hostOwn)
      .Field("gpeEn", regs.gpeEn)
      .Field("smiEn", regs.smiEn)
      .Field("nmiEn", regs.nmiEn)
      .Field("cfgLock", regs.cfgLock)
      .Field("txLock", regs.txLock)
      .EndObject();
}

}  // namespace

void WriteGpioPad(JsonWriter& out, const GpioPadReport& pad) {
  out.BeginObject().Field("group", pad.group).Field("pad", pad.pad).HexField("padRef", pad.padRef, 8);
  WriteRegisters(out.Key("before"), pad.before);
  WriteRegisters(out.Key("after"), pad.after);
  out.EndObject();
}

void WriteGpioLockCounts(JsonWriter& out, const GpioLockCounts& counts) {
  out.BeginObject().Field("locked", counts.locked).Field("unlocked", counts.unlocked).EndObject();
}

void WriteGpio(JsonWriter& out, const GpioReport& gpio) {
  out.BeginObject().Key("table");
  if (gpio.table) out.Value(std::string(1, GpioTableLetter(*gpio.table)));
  else out.Value(nullptr);
  out.Key("pads").ArrayOf(gpio.pads, WriteGpioPad);
  out.Field("locked", gpio.counts.locked).Field("unlocked", gpio.counts.unlocked).Key("unlockHob");
  if (gpio.unlockHob)
    out.ArrayOf(*gpio.unlockHob, [](JsonWriter& out, const GpioUnlockEntryReport& entry) {
      out.BeginObject()
          .Field("group", entry.group)
          .Field("register", entry.registerIndex)
          .HexField("configUnlock", entry.configUnlock, 8)
          .HexField("outputUnlock", entry.outputUnlock, 8)
          .EndObject();
    });
  else
    out.Value(nullptr);
  out.EndObject();
}

nlohmann::ordered_json GpioPadToJson(const GpioPadReport& pad) {
  return WrittenTree([&](JsonWriter& out) { WriteGpioPad(out, pad); });
}

nlohmann::ordered_json GpioLockCountsToJson(const GpioLockCounts& counts) {
  return WrittenTree([&](JsonWriter& out) { WriteGpioLockCounts(out, counts); });
}

nlohmann::ordered_json GpioToJson(const GpioReport& gpio) {
  return WrittenTree([&](JsonWriter& out) { WriteGpio(out, gpio); });
}

}  // namespace platform
