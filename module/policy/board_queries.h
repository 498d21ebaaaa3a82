// Two questions the board policy asks other firmware modules before it changes root-port settings.
#pragma once

#include "module/pi/efi_types.h"

// The board setting that BoardSettingByte reads.
inline constexpr uint32_t BoardRootPortSetting = 0x743;

// Whether BoardListPpi answers the board list 1..14 with a non-zero result. False when the PPI is
// missing or its query fails.
[[nodiscard]] bool BoardListQuery();

// Board setting 0x743, one byte; 0 when BoardSettingPpi is missing or the read fails. A warning
// status still delivers the byte.
[[nodiscard]] uint8_t BoardSettingByte();
