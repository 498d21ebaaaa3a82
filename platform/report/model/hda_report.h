// The codec verb tables a boot leaves in PchHdaBlock for the silicon code's HDA initialisation:
// the block's count and array, and each table's header and verbs as they lie in memory, or the
// table's address alone when the capture could not read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct VerbTableReport {
  uint32_t address = 0;
  bool read = false;  // the header and verbs lay in permanent memory
  uint16_t vendorId = 0;
  uint16_t deviceId = 0;
  uint8_t revisionId = 0;
  uint8_t sdiNumber = 0;
  std::vector<uint32_t> verbs;
  bool operator==(const VerbTableReport&) const = default;
};

struct HdaReport {
  bool blockFound = false;  // PchHdaBlock in the post-memory table, large enough for the list
  uint8_t tableCount = 0;
  uint32_t arrayAddress = 0;
  std::vector<VerbTableReport> tables;  // as many as the count names, when the array can be read
  bool operator==(const HdaReport&) const = default;
};

// The report's content as lines without positions, for comparisons: each table's header, the pin
// configurations it leaves, then its verbs.
std::vector<std::string> HdaComparisonLines(const HdaReport& report);

}  // namespace platform
