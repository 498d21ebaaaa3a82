/*
 * Routes each access to the newest range that holds its address. Read and Write go through Decode,
 * which consults a per-page table, has Remember fill an unknown entry, and turns to Find when the
 * table cannot settle the access. Ranges lie in regions_ from oldest to newest, so position is
 * priority. The table stores those positions, so whatever changes the vector must call Forget as
 * well.
 */
#include "platform/machine/address_space.h"

#include <algorithm>

#include <fmt/format.h>

namespace platform {

template <typename Traits>
typename AddressSpace<Traits>::PageDecode AddressSpace<Traits>::Remember(uint32_t page) {
  const uint64_t start = uint64_t{page} << Traits::PageBits;
  const uint64_t end = start + (uint64_t{1} << Traits::PageBits);
  PageDecode decode = Walk;
  for (size_t i = regions_.size(); i-- > 0;) {
    const Region& region = regions_[i];
    if (region.base >= end || region.base + region.size <= start) continue;
    // A range covering only part of the page leaves Walk, as does an index too large for the
    // 16-bit entry. A 4 KiB range filling its memory page at index 3 is stored as 5.
    if (region.base <= start && region.base + region.size >= end && i + FirstRange <= UINT16_MAX) decode = static_cast<PageDecode>(i + FirstRange);
    // Stops at the newest range touching the page, even a partial one; going on to an older range
    // that covers it whole would hide the newer.
    break;
  }
  // For memory address 0xFED00000 the page is 0xFED00, kept in table 0x3FB at entry 0x100.
  auto& table = tables_[page >> Traits::TableBits];
  if (!table) {
    table = std::make_unique<DecodeTable>();
    table->fill(Unknown);
    filledTables_.push_back(page >> Traits::TableBits);
  }
  (*table)[page & ((1u << Traits::TableBits) - 1)] = decode;
  return decode;
}

template <typename Traits>
void AddressSpace<Traits>::Forget() {
  // Tables stay allocated and listed, so a reset costs only the tables reached so far, and no
  // index is listed twice.
  for (const uint32_t index : filledTables_) tables_[index]->fill(Unknown);
}

template <typename Traits>
RegionId AddressSpace<Traits>::Map(uint32_t base, uint64_t size, Handler& handler, std::string name) {
  Forget();
  const RegionId id = nextId_++;
  // Clips the range at the end of the space: a memory range at 0xFFFF0000 of size 0x20000 keeps
  // 0x10000 bytes.
  regions_.push_back(Region{id, base, std::min<uint64_t>(size, Traits::Size - base), &handler, std::move(name)});
  return id;
}

template <typename Traits>
void AddressSpace<Traits>::Unmap(RegionId id) {
  Forget();
  std::erase_if(regions_, [id](const Region& region) { return region.id == id; });
}

template <typename Traits>
void AddressSpace<Traits>::Move(RegionId id, uint32_t newBase) {
  auto region = std::find_if(regions_.begin(), regions_.end(), [id](const Region& r) { return r.id == id; });
  if (region == regions_.end()) return;
  Forget();
  Region moved = *region;
  moved.base = newBase;
  regions_.erase(region);
  // Re-adding at the end makes the moved range the newest, so it wins any overlap at its new base.
  regions_.push_back(std::move(moved));
}

template <typename Traits>
bool AddressSpace<Traits>::IsMapped(RegionId id) const {
  return std::any_of(regions_.begin(), regions_.end(), [id](const Region& r) { return r.id == id; });
}

template <typename Traits>
std::optional<uint32_t> AddressSpace<Traits>::Base(RegionId id) const {
  for (const Region& region : regions_)
    if (region.id == id) return static_cast<uint32_t>(region.base);
  return std::nullopt;
}

template <typename Traits>
const typename AddressSpace<Traits>::Region* AddressSpace<Traits>::Find(uint32_t address, AccessWidth width,
                                                                        const char* direction) {
  for (auto region = regions_.rbegin(); region != regions_.rend(); ++region) {
    if (address < region->base || address >= region->base + region->size) continue;
    // The newest range holding the first byte decides alone. With two ports at 0x70, a word at
    // 0x71 would end at 0x73, past 0x72, and is reported without trying older ranges.
    if (uint64_t{address} + Bytes(width) > region->base + region->size) {
      errors_.Report(fmt::format("{} {} of {} bytes at {}0x{:0{}X} runs past the end of {}", Traits::Kind, direction,
                                 Bytes(width), Traits::Place, address, Traits::Digits, region->name));
      return nullptr;
    }
    return &*region;
  }
  errors_.Report(fmt::format("{} {} of {} bytes at {}0x{:0{}X}: nothing decodes this {}", Traits::Kind, direction,
                             Bytes(width), Traits::Place, address, Traits::Digits, Traits::Unit));
  return nullptr;
}

// Out of line, as every boot's reports so far were made with: a guest access runs on the module's
// stack, whose deepest use the report gives, and this frame is part of it.
template <typename Traits>
uint32_t AddressSpace<Traits>::Read(uint32_t address, AccessWidth width) {
  const Region* region = Decode(address, width, "read");
  if (region == nullptr) return static_cast<uint32_t>(AllOnes(width));
  // Cuts off bits a handler returns beyond the access width.
  return Traits::Read(*region->handler, static_cast<uint32_t>(address - region->base), width) &
         static_cast<uint32_t>(AllOnes(width));
}

template <typename Traits>
void AddressSpace<Traits>::Write(uint32_t address, AccessWidth width, uint32_t value) {
  const Region* region = Decode(address, width, "write");
  if (region == nullptr) return;
  Traits::Write(*region->handler, static_cast<uint32_t>(address - region->base), width,
                value & static_cast<uint32_t>(AllOnes(width)));
}

template <typename Traits>
std::string AddressSpace<Traits>::Owner(uint32_t address) const {
  // Walks the ranges directly, so asking about an unclaimed address reports no guest error.
  for (auto region = regions_.rbegin(); region != regions_.rend(); ++region)
    if (address >= region->base && address < region->base + region->size) return region->name;
  return {};
}

// The header declares both instantiations extern, so the member bodies defined here are emitted by
// these lines.
template class AddressSpace<IoSpaceTraits>;
template class AddressSpace<MemorySpaceTraits>;

}  // namespace platform
