// "MeSetup" into MeOptionBlock: three settings of the dword at 0x1C, one of which the platform's
// override register can force.
#pragma once

#include "module/policy/policy_rows.h"

// ---- MeOptionBlock ----
inline constexpr uint16_t MeOptionSettings = 0x1C;  // dword of ME settings; other bits keep the defaults
inline constexpr RowTarget MeOptionFieldTwoBitSetting = AtBits(MeOptionSettings, 0, 1);
inline constexpr RowTarget MeOptionFieldOverridable = AtBits(MeOptionSettings, 4, 5);
inline constexpr RowTarget MeOptionFieldSwitch = AtBit(MeOptionSettings, 6);

// ---- "MeSetup" ----
inline constexpr RowSource MeSetupOptionTwoBitSetting = Me(0x12);
inline constexpr RowSource MeSetupOptionOverridable = Me(0x10);  // the ME option of the setup menu
inline constexpr RowSource MeSetupOptionSwitch = Me(0x0D);

inline constexpr PolicyRow MeSetupRows[] = {
    {MeOptionBlockId, MeOptionFieldTwoBitSetting, MeSetupOptionTwoBitSetting},
    {MeOptionBlockId, MeOptionFieldOverridable, MeSetupOptionOverridable},
    {MeOptionBlockId, MeOptionFieldSwitch, MeSetupOptionSwitch},
};
static_assert(PolicyRowsWellFormed(MeSetupRows, VariableMask(PolicyVariable::Me)));

// What the override register forces the overridable option to, whatever "MeSetup" says.
inline constexpr uint32_t MeOverriddenOption = 2;
inline constexpr PolicyRow MeOverrideRows[] = {
    {MeOptionBlockId, MeOptionFieldOverridable, Constant(MeOverriddenOption)},
};
static_assert(PolicyRowsWellFormed(MeOverrideRows, 0));
