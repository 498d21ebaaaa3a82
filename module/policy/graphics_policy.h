// The system-agent and graphics domain of the Setup-driven policy update: option bits from
// "SaSetup", and, with the logo enabled, the graphics data file (recorded in SaGraphicsBlock and
// published as GraphicsDataPpi) and the boot logo converted to a BLT pixel buffer for the silicon
// code to show.
#pragma once

#include "module/pi/efi_types.h"
#include "module/policy/graphics_policy_rows.h"
#include "module/policy/policy_domain.h"

// Dynamic setting that points at the 16-byte name of the board's own graphics data file.
inline constexpr UINTN GraphicsDataFilePcd = 278;

// Code steps. The name of the graphics data file is chosen whether or not "Setup" could be read.
EFI_STATUS ChooseGraphicsDataFile(PolicyDomainRun& run);
// With the logo enabled: both files read, and the boot mode looked at for the data file.
EFI_STATUS ReadGraphicsFiles(PolicyDomainRun& run);
// With the logo enabled: GraphicsDataPpi installed (EFI_OUT_OF_RESOURCES without pool for its
// descriptor) and the logo converted (the status of a failed second conversion ends the domain).
EFI_STATUS ConvertLogo(PolicyDomainRun& run);

inline constexpr PolicyDomainBlock GraphicsPolicyBlocks[] = {
    Uses(SaGraphicsBlockId), Uses(SaSwitchBlockId), Uses(SaOptionBlockId)};
inline constexpr PolicyVariableRead GraphicsPolicyVariables[] = {ReadsTested(PolicyVariable::Setup),
                                                                  Reads(PolicyVariable::Sa)};
inline constexpr PolicyContextValue GraphicsPolicyContext[] = {
    ComputedValue(0), ComputedValue(1), ComputedValue(2), ComputedValue(3), ComputedValue(4),  ComputedValue(5),
    ComputedValue(6), ComputedValue(7), ComputedValue(8), ComputedValue(9), ComputedValue(10), ComputedValue(11),
};
static_assert(sizeof(GraphicsPolicyContext) / sizeof(GraphicsPolicyContext[0]) == GraphicsContextCount);
inline constexpr PolicyStep GraphicsPolicySteps[] = {
    CodeStep(ChooseGraphicsDataFile),
    RowsStep(GraphicsOptionRows, PolicyStepGate::TestedReadSucceeded),
    CodeStep(ReadGraphicsFiles, PolicyStepGate::TestedReadSucceeded),
    RowsStep(GraphicsFileRows, PolicyStepGate::TestedReadSucceeded),
    CodeStep(ConvertLogo, PolicyStepGate::TestedReadSucceeded),
    RowsStep(GraphicsLogoRows, PolicyStepGate::TestedReadSucceeded),
};

// Without "Setup" nothing is written and the domain succeeds; its blocks are each optional.
inline constexpr PolicyDomain GraphicsPolicyDomain = {
    .Blocks = GraphicsPolicyBlocks,
    .Variables = GraphicsPolicyVariables,
    .Context = GraphicsPolicyContext,
    .Steps = GraphicsPolicySteps,
};
static_assert(PolicyDomainWellFormed(GraphicsPolicyDomain));

// Success, or EFI_OUT_OF_RESOURCES (no descriptor for GraphicsDataPpi; the logo's BLT values and
// the other two blocks unwritten), or the status of a failed second conversion (the same fields
// unwritten). The dispatcher does not look at it.
EFI_STATUS UpdateGraphicsPolicy();
