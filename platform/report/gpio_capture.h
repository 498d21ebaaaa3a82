// The GPIO part of a boot report, taken from the communities and the module's HOBs after the end
// of PEI.
#pragma once

#include <vector>

#include "platform/report/boot_report.h"

namespace platform {

struct Chipset;

// The GUID of the unlock HOB the module's pad library creates (data: one PadUnlockEntry of a
// configuration-unlock and an output-unlock mask per group register, pad count / 32 + 1 of them
// per group in table order).
inline constexpr EFI_GUID GpioUnlockHobGuid = MakeGuid("A7892E49-0F9F-4166-B8D6-8A9BD98B1738");

GpioReport CaptureGpio(const Chipset& chipset, const std::vector<HobReport>& moduleHobs);

// The unlock HOB's data decoded against the layout of `table`.
std::vector<GpioUnlockEntryReport> DecodeUnlockHob(const std::vector<uint8_t>& data, GpioTableId table);

}  // namespace platform
