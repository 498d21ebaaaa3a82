/*
 * Answers region queries from a map fixed at construction. Install publishes block_.ppi, and
 * GetRegion follows the owner pointer stored behind it to reach the map and the query log, so the
 * object must outlive its use.
 */
#include "platform/firmware/flash_regions.h"

#include "module/pi/guids.h"

namespace platform {

FlashRegions::FlashRegions(std::map<uint32_t, BoardDescription::FlashRegion> regions) : regions_(std::move(regions)) {
  block_.ppi.GetRegion = GetRegion;
  block_.owner = this;
  // As BoardItems: no first allocation on the module's stack.
  queries_.reserve(RecordedQueriesReserved);
}

EFI_STATUS FlashRegions::Install(PeiCore& core) { return core.InstallPpi(FlashRegionPpiGuid, &block_.ppi); }

EFI_STATUS EFIAPI FlashRegions::GetRegion(const FlashRegionInterface* self, uint32_t region, uint32_t* base,
                                          uint32_t* size) {
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  FlashRegions* const owner = reinterpret_cast<const Block*>(self)->owner;
  // The owner must point back to this very interface, so a copy of the block made elsewhere is
  // refused; such calls are not logged.
  if (owner == nullptr || &owner->block_.ppi != self) return EFI_INVALID_PARAMETER;

  FlashRegionQuery query{region, EFI_SUCCESS};
  const auto it = owner->regions_.find(region);
  if (base == nullptr || size == nullptr) {
    query.status = EFI_INVALID_PARAMETER;
  } else if (it == owner->regions_.end()) {
    query.status = EFI_NOT_FOUND;
  } else {
    query.status = it->second.status;
    if (!EFI_ERROR(query.status)) {
      *base = it->second.base;
      *size = it->second.size;
    }
  }
  owner->queries_.push_back(query);
  return query.status;
}

}  // namespace platform
