// Runs the module's calculation on a map the way its caller does: 16 KiB of scratch first, and
// again with the raised size when a block needed more.
#pragma once

#include <vector>

#include "effective_map.h"
#include "module/pi/efi_types.h"

namespace mtrr_check {

struct CalculationResult {
  EFI_STATUS status = EFI_SUCCESS;
  std::vector<Span> mtrrs;
  UINTN scratchNeeded = 0;  // the raised size, when the first attempt was too small
};

CalculationResult RunCalculation(const std::vector<Span>& map, unsigned width, uint32_t defaultType,
                                 UINTN capacity = 256);

}  // namespace mtrr_check
