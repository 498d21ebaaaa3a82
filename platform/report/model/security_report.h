// The security state a boot leaves: for each thing an attacker after the boot would look for
// (pads left unlocked, flash left writable, SMRAM cached where it can be snooped, the ME and trace
// hubs left open, decodes sending cycles to the LPC bus, parsers of outside data reading past
// their input), whether it holds, and the board values that decide it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class SecurityVerdict : uint8_t { Holds, Open };

// "holds" or "open".
const char* SecurityVerdictName(SecurityVerdict verdict);

// A board value that decides an item, as the board names it ("PchSetup[0x5F]", "pcd:205",
// "unlock HOB", "MTRR 0x20C") with the value the boot saw.
struct SecurityValueReport {
  std::string name;
  std::string value;
};

struct SecurityItemReport {
  std::string key;      // stable, for JSON and scripts: "gpio-locks", "flash-protection", ...
  std::string title;    // what is checked, in words
  SecurityVerdict verdict = SecurityVerdict::Holds;
  std::string reason;   // one line: why it holds or is open
  std::vector<SecurityValueReport> deciding;
};

struct SecurityReport {
  std::vector<SecurityItemReport> items;  // in a fixed order of keys

  bool AnyOpen() const;
};

}  // namespace platform
