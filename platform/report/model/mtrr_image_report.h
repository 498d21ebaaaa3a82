// Cache requests made one after the other on a fresh MTRR image, as `peisim mtrr` makes them, and
// the registers the image holds after the last of them; what the processor makes of those
// registers is decoded from them by the report's own rules (cache_map, mtrr_registers).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "module/pi/efi_types.h"
#include "platform/report/model/mtrr_registers.h"

namespace platform {

struct MtrrImageRequest {
  uint64_t base = 0;
  uint64_t length = 0;
  uint32_t type = 0;  // as given, which may be a code that is no memory type
  EFI_STATUS status = EFI_SUCCESS;
  uint64_t scratchNeeded = 0;  // what the calculation asks for it, 0 when it needs none
};

struct MtrrImageReport {
  std::vector<MtrrImageRequest> requests;
  // width is the one the module programmed for; capability holds VCNT as the processor reports
  // it, which may be more than the pairs there are room for.
  MtrrRegisterState registers;

  // The image is what the last request left, so its status stands for the image.
  EFI_STATUS LastStatus() const { return requests.empty() ? EFI_SUCCESS : requests.back().status; }
  uint64_t LargestScratchNeed() const {
    uint64_t largest = 0;
    for (const MtrrImageRequest& request : requests) largest = std::max(largest, request.scratchNeeded);
    return largest;
  }
};

}  // namespace platform
