// The --set forms of the PMC mailbox and the crash log it describes:
//   pmc:discovery=V            the 64-bit crash-log discovery value sub-command 1 answers with
//   pmc:latency-us=N           how long every IPC command keeps the mailbox busy
//   pmc:fault=none|busy|error  busy for ever, or the error bit on every command
//   crashlog-region:N=OFFSET+WORDS:FILL   region N (0-based, at most one past the last) of the SRAM
//                              at 0:20:2: byte offset, size in 32-bit words, the word it is filled with
//   crashlog-region:N=none     region N and those after it removed
//   crashlog-table-count=N|auto   the count at the start of the region table (auto: the regions)
#pragma once

#include <string_view>

#include "platform/devices/chipset.h"

namespace platform {

// Each makes the change or throws InputError saying why not; a refused change leaves the settings as
// they were. target is the text between the form's prefix and '='.
void ApplyPmcSetting(ChipsetSettings& chipset, std::string_view field, std::string_view value);
void ApplyCrashLogRegion(ChipsetSettings& chipset, std::string_view index, std::string_view value);
void ApplyCrashLogTableCount(ChipsetSettings& chipset, std::string_view value);

}  // namespace platform
