// The microcode part of a boot report, from the module's settings writes and HOBs and from the
// flash the recorded patch lies in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/report/model/boot_report.h"

namespace platform {

// A byte of the flash window at a physical address, or none outside it.
using FlashByteReader = std::function<std::optional<uint8_t>(uint64_t address)>;

MicrocodeReport CaptureMicrocodeReport(const std::vector<PcdWriteReport>& pcdWrites,
                                       const std::vector<HobReport>& moduleHobs, const FlashByteReader& flash);

}  // namespace platform
