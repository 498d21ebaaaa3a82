// The GPIO part of the boot report for machines, the report's key "gpio":
//   {"table": "A"|"B"|"C"|null, "pads": [...], "locked": N, "unlocked": N, "unlockHob": [...]|null}
// A pad is {"group", "pad", "padRef" (0x-hex), "before", "after"}, each side {"dw0", "dw1", "dw2"
// (0x-hex strings), "owner" (the PAD_OWN field), "hostOwn", "gpeEn", "smiEn", "nmiEn", "cfgLock",
// "txLock" (0 or 1)}: every register the comparison of two reports looks at; an unlock-HOB entry
// is {"group", "register" (null past the table's layout), "configUnlock", "outputUnlock" (0x-hex)}.
// "locked" counts the pads whose configuration lock is set, "unlocked" the others.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/gpio_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteGpio(JsonWriter& out, const GpioReport& gpio);
void WriteGpioPad(JsonWriter& out, const GpioPadReport& pad);
void WriteGpioLockCounts(JsonWriter& out, const GpioLockCounts& counts);

nlohmann::ordered_json GpioToJson(const GpioReport& gpio);
nlohmann::ordered_json GpioPadToJson(const GpioPadReport& pad);
nlohmann::ordered_json GpioLockCountsToJson(const GpioLockCounts& counts);

}  // namespace platform
