// "PchSetup" into the PCH blocks at the second stage of the PCH update, after the standard updates
// of every domain have run: the port summary, series-port, pin-port, general and switch G rows.
// The second-stage root-port rows are with the other root-port rows (pch_port_rows.h).
#pragma once

#include "module/policy/pch_port_rows.h"

// PchPortSummaryBlock bit 0 is set when any of the eight root-port select bytes is exactly 1, and
// otherwise keeps what the standard update and the silicon code left.
inline constexpr RowTarget PchPortSummaryAnyPortFlag = AtBit(PchPortSummaryFlags, 0);
inline constexpr RowSource PchSetupRootPortSelectStepping = Pch(0x35E, 1);

// PchGeneralBlock bit 5 of dword 0x24 is the inverse of "PchSetup" byte 0x10 being 1.
inline constexpr RowSource PchSetupGeneralFeature5Off = Pch(0x10);
// Dword 0x30 collects eight "PchSetup" bytes, byte k shifted up by k; the whole dword is replaced,
// so it starts from 0, and a byte above 1 reaches the bits above its own.
inline constexpr uint16_t PchGeneralCollected = 0x30;
constexpr RowSource PchSetupGeneralCollectedByte(uint8_t k) { return Pch(0x13 + k); }

// PchSwitchBlockG bit 0 is set exactly when "PchSetup" byte 0x656 is 0.
inline constexpr RowSource PchSetupSwitchGFlag0Off = Pch(0x656);

inline constexpr PolicyRow PchStage2Rows[] = {
    {PchPortSummaryBlockId, PchPortSummaryAnyPortFlag, Constant(1), When(IsEqual(PchSetupRootPortSelectStepping, 1)),
     Times(PchRootPortEntryCount)},
    {PchSeriesPortBlockId, PchSeriesByte1D, PchSetupSeriesByte1D},
    {PchPinPortBlockId, PchPinPortFlag2, PchSetupPinPortFlag2},
    {PchGeneralBlockId, PchGeneralFeature5, Constant(1), When(IsNotEqual(PchSetupGeneralFeature5Off, 1))},
    {PchGeneralBlockId, PchGeneralFeature5, Constant(0), When(IsEqual(PchSetupGeneralFeature5Off, 1))},
    {PchGeneralBlockId, AtDword(PchGeneralCollected), Constant(0)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 0), PchSetupGeneralCollectedByte(0)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 1), PchSetupGeneralCollectedByte(1)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 2), PchSetupGeneralCollectedByte(2)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 3), PchSetupGeneralCollectedByte(3)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 4), PchSetupGeneralCollectedByte(4)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 5), PchSetupGeneralCollectedByte(5)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 6), PchSetupGeneralCollectedByte(6)},
    {PchGeneralBlockId, OrInto(PchGeneralCollected, 7), PchSetupGeneralCollectedByte(7)},
    {PchSwitchBlockGId, PchSwitchFlag0, Constant(1), When(IsEqual(PchSetupSwitchGFlag0Off, 0))},
    {PchSwitchBlockGId, PchSwitchFlag0, Constant(0), When(IsNotZero(PchSetupSwitchGFlag0Off))},
};
static_assert(PolicyRowsWellFormed(PchStage2Rows, VariableMask(PolicyVariable::Pch), PchContextSeries3 + 1));
