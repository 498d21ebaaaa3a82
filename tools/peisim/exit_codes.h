#pragma once

namespace peisim {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;   // the command ran, and what it ran failed (an MTRR request, say)
inline constexpr int ExitBadInput = 2;  // a bad option, scenario or file
// A command stopped by a signal exits with this plus the signal's number, as a shell reports it.
inline constexpr int SignalExitBase = 128;

}  // namespace peisim
