// A simulated processor with MTRRs, bound to the test's thread: CPUID reports MTRR support and the
// physical address width, MSR 0xFE the variable count, and every MTRR register exists (zero).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/machine/machine.h"

namespace mtrr_check {

struct MtrrMachineShape {
  unsigned width = 39;
  uint32_t vcnt = 8;
  bool mtrrFeature = true;      // CPUID.1:EDX bit 12
  bool fixedRanges = true;      // MSR 0xFE bit 8
  bool addressSizeLeaf = true;  // CPUID 0x80000008 present
};

class MtrrMachine {
 public:
  explicit MtrrMachine(const MtrrMachineShape& shape = {});

  platform::Machine& machine() { return machine_; }
  uint64_t Msr(uint32_t index) const { return machine_.Msr(index).value_or(0xBADBADBADull); }

 private:
  platform::Machine machine_;
  platform::ActiveMachineScope scope_{machine_};
};

}  // namespace mtrr_check
