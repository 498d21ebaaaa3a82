// "MeSetup" into MeOptionBlock.
#pragma once

#include "module/policy/policy_rows.h"

inline constexpr PolicyRow MeSetupRows[] = {
    {MeOptionBlockId, AtBits(0x1C, 0, 1), Me(0x12)},
    {MeOptionBlockId, AtBits(0x1C, 4, 5), Me(0x10)},
    {MeOptionBlockId, AtBit(0x1C, 6), Me(0x0D)},
};
static_assert(PolicyRowsWellFormed(MeSetupRows, VariableMask(PolicyVariable::Me)));
