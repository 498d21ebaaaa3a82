// The LPC decodes that the board's Super I/O devices need, from the setup menu's settings of its
// logical devices ("NV_SIO0_LD0" to "NV_SIO0_LD2": two serial ports and the parallel port). Only
// the bridge's decodes are set; the Super I/O chip itself is configured elsewhere.
#pragma once

#include "module/pi/efi_types.h"

// The stored setting of one logical device (SioDeviceSetting).
inline constexpr UINTN SioDeviceSettingSize = 3;
inline constexpr UINTN SioDeviceEnabledByte = 0;         // enabled when not 0
inline constexpr UINTN SioDeviceResourceChoiceByte = 1;  // picks the I/O base

// The I/O base a resource choice selects.
uint16_t SioSerialBase(uint8_t resourceChoice);
uint16_t SioParallelBase(uint8_t resourceChoice);

// Run once by the board device update. Without the variable service nothing is opened; a device
// whose setting cannot be read or is disabled keeps the decodes as they were.
void ConfigureSioDecodes();
