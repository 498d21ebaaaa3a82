// The GPIO part of a boot report, taken from the communities and the module's HOBs after the end
// of PEI.
#pragma once

#include <vector>

#include "module/pi/gpio_unlock_hob.h"
#include "platform/report/model/boot_report.h"

namespace platform {

struct Chipset;

GpioReport CaptureGpio(const Chipset& chipset, const std::vector<HobReport>& moduleHobs);

// The unlock HOB's data (module/pi/gpio_unlock_hob.h) decoded against the layout of `table`.
std::vector<GpioUnlockEntryReport> DecodeUnlockHob(const std::vector<uint8_t>& data, GpioTableId table);

}  // namespace platform
