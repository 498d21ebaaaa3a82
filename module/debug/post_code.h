// Progress codes: the legacy diagnostic port for a POST card or a BMC snooping port 0x80, and the
// same value as a line of debug text for whoever collects the trace.
#pragma once

#include <cstdint>

inline constexpr uint16_t PostCodePort = 0x80;

// Returns value so that a caller can report and pass on a code in one expression.
uint32_t PostCode(uint32_t value);
