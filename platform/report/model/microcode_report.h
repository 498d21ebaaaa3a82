// The microcode step as a boot leaves it: the patch the module recorded (through the two settings
// of the microcode token space), decoded from the flash it points at with its checksums summed
// here, and the module's CpuPowerInfoHob field by field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

// The update header at the recorded address, when the whole header lies in the flash window.
struct MicrocodeHeaderReport {
  uint32_t headerVersion = 0;
  uint32_t revision = 0;
  uint32_t date = 0;  // BCD 0xMMDDYYYY
  uint32_t signature = 0;
  uint32_t flags = 0;
  uint32_t dataSize = 0;
  uint32_t totalSize = 0;  // as the header gives it (0 for the first format)
  // Every dword of the update sums to 0; null when the update does not lie wholly in flash.
  std::optional<bool> checksumValid;
  // The extended signature table's dwords sum to 0; null without a table.
  std::optional<bool> extendedChecksumValid;
  uint32_t extendedCount = 0;
  bool operator==(const MicrocodeHeaderReport&) const = default;
};

struct MicrocodePatchReport {
  uint64_t address = 0;              // token 5 as the module last set it
  std::optional<uint64_t> size;      // token 6, when the module set it
  std::optional<MicrocodeHeaderReport> header;
  bool operator==(const MicrocodePatchReport&) const = default;
};

struct CpuPowerInfoReport {
  uint8_t present = 0;
  uint8_t powerUnit = 0;
  uint8_t timeUnit = 0;
  uint16_t powerLimit2 = 0;
  uint16_t powerLimit1 = 0;
  uint8_t timeWindow1 = 0;
  std::array<uint8_t, 6> turboRatios{};
  uint16_t currentLimit = 0;
  uint8_t aes = 0;
  bool operator==(const CpuPowerInfoReport&) const = default;
};

struct MicrocodeReport {
  std::optional<MicrocodePatchReport> patch;       // absent when the module recorded none
  std::optional<CpuPowerInfoReport> powerInfoHob;  // absent when the module made none
  bool operator==(const MicrocodeReport&) const = default;
};

}  // namespace platform
