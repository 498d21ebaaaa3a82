// The policy part of the boot report for people: the changes against the silicon defaults, grouped
// by block, the silicon default's fill shown as such, runs of alike fields that no Setup byte
// writes on one line.
#pragma once

#include <string>
#include <vector>

#include "platform/report/model/policy_report.h"

namespace platform {

// A titled section, each line indented by two spaces and ending in a newline.
std::string PolicyToText(const PolicyReport& policy);

// "byte  0x1C  0x3E -> 0x1E": one field, value digits as wide as the field.
std::string PolicyFieldText(uint32_t offset, uint8_t width, uint32_t before, uint32_t after);
// The same with each side's fill bytes (PolicyFillMask) shown as fill: "byte  0x24  fill -> 0x01".
std::string PolicyFillFieldText(uint32_t offset, uint8_t width, uint32_t before, uint8_t beforeFill, uint32_t after,
                                uint8_t afterFill);

// "PchSetup.w[0x120]": a source in the notation of --set, so that it can be pasted into one.
std::string PolicySourceText(const PolicySourceReport& source);

// "Setup[0x2E], PchSetup.w[0x120]"; empty without sources.
std::string PolicySourceList(const std::vector<PolicySourceReport>& sources);

// "overwritten by the board step", "some bits overwritten by the board step", or empty.
std::string BoardStepNote(BoardStepOverwrite overwrite);

// "  (from Setup[0x2E], PchSetup.w[0x120])" to follow a field's line, with "; overwritten by the
// board step" when the board step writes the field again; empty without sources.
std::string PolicySourcesText(const std::vector<PolicySourceReport>& sources,
                              BoardStepOverwrite overwrite = BoardStepOverwrite::None);

}  // namespace platform
