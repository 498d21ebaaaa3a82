/*
 * Routes guest physical accesses to device handlers. Find scans the regions from the back of the
 * vector, so vector order is priority and the newest match decodes the address. Read and Write
 * then call that region's handler with an offset relative to its base. When nothing decodes the
 * access, it is reported, a read gives all ones and a write is dropped.
 */
#include "platform/machine/memory_map.h"

#include <algorithm>

#include <fmt/format.h>

namespace platform {

RegionId MemoryMap::Map(uint32_t base, uint64_t size, MmioHandler& handler, std::string name) {
  const RegionId id = nextId_++;
  regions_.push_back(Region{id, base, size, &handler, std::move(name)});
  return id;
}

void MemoryMap::Unmap(RegionId id) {
  std::erase_if(regions_, [id](const Region& region) { return region.id == id; });
}

// An unknown id changes nothing. The region is copied first because erase invalidates the
// iterator, and appending it again puts it on top of any region it now overlaps.
void MemoryMap::Move(RegionId id, uint32_t newBase) {
  auto region = std::find_if(regions_.begin(), regions_.end(), [id](const Region& r) { return r.id == id; });
  if (region == regions_.end()) return;
  Region moved = *region;
  moved.base = newBase;
  regions_.erase(region);
  regions_.push_back(std::move(moved));
}

bool MemoryMap::IsMapped(RegionId id) const {
  return std::any_of(regions_.begin(), regions_.end(), [id](const Region& r) { return r.id == id; });
}

std::optional<uint32_t> MemoryMap::Base(RegionId id) const {
  for (const Region& region : regions_)
    if (region.id == id) return static_cast<uint32_t>(region.base);
  return std::nullopt;
}

// The returned pointer aims into regions_, so a later Map, Unmap or Move invalidates it.
const MemoryMap::Region* MemoryMap::Find(uint32_t address, AccessWidth width, const char* direction) {
  for (auto region = regions_.rbegin(); region != regions_.rend(); ++region) {
    if (address < region->base || address >= region->base + region->size) continue;
    // Only the region holding the first byte is considered, even if another continues behind it.
    // With base 0x1000 and size 0x10, 4 bytes at 0x100E end at 0x1012, past 0x1010, and fail. The
    // sums are 64-bit, so a region ending at 4 GiB does not wrap.
    if (uint64_t{address} + Bytes(width) > region->base + region->size) {
      errors_.Report(fmt::format("memory {} of {} bytes at 0x{:08X} runs past the end of {}", direction,
                                 Bytes(width), address, region->name));
      return nullptr;
    }
    return &*region;
  }
  errors_.Report(fmt::format("memory {} of {} bytes at 0x{:08X}: nothing decodes this address", direction,
                             Bytes(width), address));
  return nullptr;
}

uint32_t MemoryMap::Read(uint32_t address, AccessWidth width) {
  const Region* region = Find(address, width, "read");
  if (region == nullptr) return static_cast<uint32_t>(AllOnes(width));
  // The mask drops whatever the handler returns above the access width.
  return region->handler->MmioRead(static_cast<uint32_t>(address - region->base), width) &
         static_cast<uint32_t>(AllOnes(width));
}

void MemoryMap::Write(uint32_t address, AccessWidth width, uint32_t value) {
  const Region* region = Find(address, width, "write");
  if (region == nullptr) return;
  region->handler->MmioWrite(static_cast<uint32_t>(address - region->base), width,
                             value & static_cast<uint32_t>(AllOnes(width)));
}

std::string MemoryMap::Owner(uint32_t address) const {
  for (auto region = regions_.rbegin(); region != regions_.rend(); ++region)
    if (address >= region->base && address < region->base + region->size) return region->name;
  return {};
}

}  // namespace platform
