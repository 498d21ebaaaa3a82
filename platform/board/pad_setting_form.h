// pad:GROUP.PAD.FIELD=V, the power-on state of one GPIO pad: GROUP is the group index in the
// table that the board's PCH device ID selects, PAD the pad number in the group. Fields:
//   input=0|1    the level on the pad (DW0 bit 1 reads it, inverted by DW0 bit 23)
//   owner=V      the PAD_OWN field, 0 (host) to 3
//   hostown=0|1  HOSTSW_OWN: 1 GPIO driver, 0 ACPI
//   dw0=V dw1=V  PAD_CFG_DW0 and DW1 at power-on (bit 1 of DW0 is the input state: give input=)
//   cfglock=0|1 txlock=0|1   PADCFGLOCK and PADCFGLOCKTX
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Makes the change after `pad:`; throws InputError saying why it cannot be made (the board is then
// unchanged).
void ApplyPadSetting(BoardDescription& board, std::string_view change);

// Why the board's pad settings name a pad its GPIO table lacks, for a change that picks another
// table (pch-did=, the LPC bridge's presence).
[[nodiscard]] std::optional<std::string> PadSettingsProblem(const ChipsetSettings& chipset);

}  // namespace platform
