// The microcode part of a boot report, from the module's settings writes and HOBs and from the
// flash the recorded patch lies in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/report/model/boot_report.h"

namespace platform {

// A byte of the flash window at a physical address, or none outside it.
using FlashByteReader = std::function<std::optional<uint8_t>(uint64_t address)>;
// The flash window's bytes from a physical address on, into out; false, with out left as it may
// be, when any of them lies outside the window. What a byte reader gives, a run at a time.
using FlashRangeReader = std::function<bool(uint64_t address, std::span<uint8_t> out)>;

MicrocodeReport CaptureMicrocodeReport(const std::vector<PcdWriteReport>& pcdWrites,
                                       const std::vector<HobReport>& moduleHobs, const FlashRangeReader& flash);
MicrocodeReport CaptureMicrocodeReport(const std::vector<PcdWriteReport>& pcdWrites,
                                       const std::vector<HobReport>& moduleHobs, const FlashByteReader& flash);

}  // namespace platform
