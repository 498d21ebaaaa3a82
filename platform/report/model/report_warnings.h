// What a capacity cut short in a boot. A report states nothing it read from a cut record, but a
// record that was cut (the access log of --trace, the guest errors, the flash reads kept with their
// addresses) shows less than the boot did, and the report says so before anything else: text in a
// "Warnings" lead section, JSON in "warnings", the page at its top, and a comparison lists a
// warning only one boot has.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct ReportWarning {
  std::string kind;       // "access-log-full", "guest-errors-full", "flash-reads-kept"
  std::string what;       // the record, in words
  uint64_t capacity = 0;  // entries it holds at most
  uint64_t cut = 0;       // entries that found no room

  bool operator==(const ReportWarning&) const = default;
};

}  // namespace platform
