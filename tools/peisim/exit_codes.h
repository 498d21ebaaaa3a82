#pragma once

namespace peisim {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;   // the command ran and found a difference or a failure
inline constexpr int ExitBadInput = 2;  // a bad option, scenario or file

}  // namespace peisim
