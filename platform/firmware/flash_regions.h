// The flash module's FlashRegionPpi (DADE7CE3-6971-4B75-825E-0EE0EB17722D), as far as the board
// policy calls it.
//
// Covers: the ninth member, giving a region's base (an offset in the flash part) and size by region
// number from the board description, and recording every query. Left out: the other members (null)
// and the flash descriptor a real module reads the regions from. Chosen: a region the board does not
// list answers EFI_NOT_FOUND; a region with an error status answers it and writes neither value; a
// null base or size pointer answers EFI_INVALID_PARAMETER, as does a This that is not this interface.
#pragma once

#include <map>
#include <vector>

#include "module/pi/flash_region_ppi.h"
#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct FlashRegionQuery {
  uint32_t region = 0;
  EFI_STATUS status = 0;
};

class FlashRegions {
 public:
  explicit FlashRegions(std::map<uint32_t, BoardDescription::FlashRegion> regions);
  FlashRegions(const FlashRegions&) = delete;
  FlashRegions& operator=(const FlashRegions&) = delete;

  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  const FlashRegionInterface* Interface() const { return &block_.ppi; }
  const std::map<uint32_t, BoardDescription::FlashRegion>& Regions() const { return regions_; }
  const std::vector<FlashRegionQuery>& Queries() const { return queries_; }

 private:
  struct Block {
    FlashRegionInterface ppi;
    FlashRegions* owner;
  };

  static EFI_STATUS EFIAPI GetRegion(const FlashRegionInterface* self, uint32_t region, uint32_t* base, uint32_t* size);

  std::map<uint32_t, BoardDescription::FlashRegion> regions_;
  Block block_{};
  static constexpr size_t RecordedQueriesReserved = 16;
  std::vector<FlashRegionQuery> queries_;
};

}  // namespace platform
