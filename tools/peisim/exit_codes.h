#pragma once

namespace peisim {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;   // the command ran, and what it ran failed (an MTRR request, say)
inline constexpr int ExitBadInput = 2;  // a bad option, scenario or file

}  // namespace peisim
