// The CPUID leaves the board's processor reports. The module asks only leaves without sub-leaves,
// so a leaf is one set of four registers; a leaf the board does not list reads all zero, which is
// what a processor returns above its highest supported leaf on the parts this board uses.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace platform {

struct CpuidRegisters {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
  bool operator==(const CpuidRegisters&) const = default;
};

class CpuidTable {
 public:
  void Set(uint32_t leaf, const CpuidRegisters& registers) { leaves_[leaf] = registers; }
  std::optional<CpuidRegisters> Get(uint32_t leaf) const;
  CpuidRegisters Execute(uint32_t leaf) const { return Get(leaf).value_or(CpuidRegisters{}); }

 private:
  std::map<uint32_t, CpuidRegisters> leaves_;
};

}  // namespace platform
