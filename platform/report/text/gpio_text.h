// The GPIO part of the text report: the changed pads as a table (group, pad, mode, direction,
// owner, locks at the end of the boot, and the fields that changed), the lock counts and the
// unlock HOB's non-zero entries. Pads that only took their locks fold into one line per change
// ("366 pads: locked (config and output), nothing else changed"); a pad whose configuration
// changed is always listed.
#pragma once

#include <optional>
#include <string>

#include "platform/report/model/gpio_report.h"

namespace platform {

std::string GpioToText(const GpioReport& gpio);

// The column titles and one row of the pad table, for the report and its comparison.
std::string GpioPadTableHeading();
std::string GpioPadRow(const GpioPadReport& pad);

// A pad's state in the table's words: "GPIO" or "native N"; "in", "out", "in/out" or "none";
// "host/ACPI", "host/driver" or "owner N"; "cfg+tx", "cfg", "tx" or "-".
std::string GpioPadMode(uint32_t dw0);
const char* GpioPadDirection(uint32_t dw0);
std::string GpioPadOwner(const GpioPadRegisters& regs);
const char* GpioPadLocks(const GpioPadRegisters& regs);

// "dw0 0x00000100->0x00000201, cfgLock 0->1": the registers of `to` that differ from `from`.
std::string GpioRegisterChanges(const GpioPadRegisters& from, const GpioPadRegisters& to);

// "locked (config and output)", "output unlocked", ...: what changed between from and to when only
// the lock bits did; nothing when any other register or bit changed.
std::optional<std::string> GpioLockOnlyChange(const GpioPadRegisters& from, const GpioPadRegisters& to);

}  // namespace platform
