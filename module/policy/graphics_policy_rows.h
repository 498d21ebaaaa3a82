// "SaSetup" and "Setup" into SaGraphicsBlock, SaSwitchBlock and SaOptionBlock, and the logo values
// that the graphics domain's code steps leave in its context for SaGraphicsBlock.
#pragma once

#include "module/policy/policy_rows.h"

// ---- Context of the graphics domain ----
// Set by the code steps (graphics_policy.h); 0 until then, which is what a boot without the logo
// stores.
inline constexpr uint8_t GraphicsContextDataFileGuid = 0;  // four words: the graphics data file's name
inline constexpr uint8_t GraphicsContextDataFileNamed = 4;  // 1 when a name was found for it
inline constexpr uint8_t GraphicsContextDataFile = 5;       // its data; 0 on S3 resume or when absent
inline constexpr uint8_t GraphicsContextLogo = 6;
inline constexpr uint8_t GraphicsContextLogoSize = 7;
inline constexpr uint8_t GraphicsContextBlt = 8;
inline constexpr uint8_t GraphicsContextBltSize = 9;
inline constexpr uint8_t GraphicsContextHeight = 10;
inline constexpr uint8_t GraphicsContextWidth = 11;
inline constexpr uint8_t GraphicsContextCount = 12;

// ---- SaGraphicsBlock ----
inline constexpr uint16_t SaGraphicsOptions = 0x1C;
inline constexpr uint16_t SaGraphicsLogoData = 0x20;
inline constexpr uint16_t SaGraphicsLogoDataSize = 0x24;
inline constexpr uint16_t SaGraphicsDataFile = 0x28;
inline constexpr uint16_t SaGraphicsBlt = 0x2C;
inline constexpr uint16_t SaGraphicsBltSize = 0x30;
inline constexpr uint16_t SaGraphicsLogoHeight = 0x34;
inline constexpr uint16_t SaGraphicsLogoWidth = 0x38;

// ---- SaSwitchBlock, SaOptionBlock ----
inline constexpr RowTarget SaSwitchField = AtBit(0x1C, 0);
inline constexpr RowTarget SaOptionFieldCombined = AtByte(0x1C);
inline constexpr RowTarget SaOptionFieldPlain = AtByte(0x1F);

// ---- "SaSetup" and "Setup" ----
inline constexpr RowSource SaSetupLogoEnable = Sa(0x42);
inline constexpr RowSource SaSetupFixedDataFile = Sa(0x44);  // 1: the fixed graphics data file
inline constexpr RowSource SaSetupSwitch = Sa(0x87);
inline constexpr RowSource SaSetupOptionPlain = Sa(0x8A);
inline constexpr RowSource SaSetupOptionCombined = Sa(0x84);
inline constexpr RowSource SetupCombinedFirst = Setup(0x609);
inline constexpr RowSource SetupCombinedSecond = Setup(0x60B);

inline constexpr UINTN SaSetupLogoEnableOffset = 0x42;
inline constexpr UINTN SaSetupFixedDataFileOffset = 0x44;

inline constexpr PolicyRow GraphicsOptionRows[] = {
    {SaGraphicsBlockId, AtBit(SaGraphicsOptions, 2), Sa(0x43)},
    {SaGraphicsBlockId, AtBits(SaGraphicsOptions, 3, 10), Sa(0x47)},
    {SaGraphicsBlockId, AtBit(SaGraphicsOptions, 11), SaSetupLogoEnable},
    {SaGraphicsBlockId, AtBits(SaGraphicsOptions, 13, 20), Sa(0x48)},
    {SaGraphicsBlockId, AtBit(SaGraphicsOptions, 21), Sa(0x49)},
    {SaGraphicsBlockId, AtBit(SaGraphicsOptions, 12), Sa(0x46)},
    {SaGraphicsBlockId, AtBit(SaGraphicsOptions, 22), Sa(0x4A)},
    {SaGraphicsBlockId, AtBit(SaGraphicsOptions, 0), Sa(0x36)},
    {SaGraphicsBlockId, AtBit(SaGraphicsOptions, 1), Sa(0x41)},
};
static_assert(PolicyRowsWellFormed(GraphicsOptionRows, VariableMask(PolicyVariable::Sa)));

// Only a boot that loads the logo records the two files; otherwise the fields keep the defaults.
inline constexpr PolicyRow GraphicsFileRows[] = {
    {SaGraphicsBlockId, AtDword(SaGraphicsDataFile), Context(GraphicsContextDataFile), When(IsEqual(SaSetupLogoEnable, 1))},
    {SaGraphicsBlockId, AtDword(SaGraphicsLogoData), Context(GraphicsContextLogo), When(IsEqual(SaSetupLogoEnable, 1))},
    {SaGraphicsBlockId, AtDword(SaGraphicsLogoDataSize), Context(GraphicsContextLogoSize), When(IsEqual(SaSetupLogoEnable, 1))},
};
static_assert(PolicyRowsWellFormed(GraphicsFileRows, VariableMask(PolicyVariable::Sa), GraphicsContextCount));

// The BLT values are written whether or not the logo was loaded: 0 then tells the silicon code
// there is nothing to show.
inline constexpr PolicyRow GraphicsLogoRows[] = {
    {SaGraphicsBlockId, AtDword(SaGraphicsBlt), Context(GraphicsContextBlt)},
    {SaGraphicsBlockId, AtDword(SaGraphicsBltSize), Context(GraphicsContextBltSize)},
    {SaGraphicsBlockId, AtDword(SaGraphicsLogoHeight), Context(GraphicsContextHeight)},
    {SaGraphicsBlockId, AtDword(SaGraphicsLogoWidth), Context(GraphicsContextWidth)},
    {SaSwitchBlockId, SaSwitchField, SaSetupSwitch},
    {SaOptionBlockId, SaOptionFieldPlain, SaSetupOptionPlain},
    {SaOptionBlockId, SaOptionFieldCombined, SaSetupOptionCombined},
    {SaOptionBlockId, SaOptionFieldCombined, Constant(1), WhenBoth(IsEqual(SetupCombinedFirst, 1), IsEqual(SetupCombinedSecond, 1))},
};
static_assert(PolicyRowsWellFormed(GraphicsLogoRows, VariableMask(PolicyVariable::Sa) | VariableMask(PolicyVariable::Setup),
                                   GraphicsContextCount));
