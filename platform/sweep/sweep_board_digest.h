// A digest of the board a sweep boots, kept in a resume file's header so that results of another
// board are never taken for this one's.
#pragma once

#include <string>

#include "platform/board/board_description.h"
#include "platform/report/boot_report.h"

namespace platform {

// SHA-256, as hex, over the board's variables, PCDs, MSRs, CPUID leaves, register presets, left-out
// stand-ins and boot mode, and over the unchanged boot's whole report. The report stands for the
// rest of the board (devices, volumes, policy presets) as far as the module sees it, and for the
// module itself: a rebuilt module that boots differently makes results of the old one stale.
std::string SweepBoardDigest(const BoardDescription& board, const BootReport& base);

}  // namespace platform
