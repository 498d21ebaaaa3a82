/*
 * Keeps a mapped window in step with a BAR held in configuration space. Control comes in through
 * OnConfigWrite, which passes writes touching the command word or the BAR dwords to Update; that
 * derives the wanted state from the registers alone and compares it with region_, which is set
 * while a window is mapped. The referenced map, function and handler must outlive the object,
 * whose destructor unmaps.
 */
#include "platform/machine/pci_memory_bar.h"

namespace platform {

PciMemoryBar::PciMemoryBar(MemoryMap& memory, PciFunction& function, const PciMemoryBarLayout& layout,
                           MmioHandler& handler, std::string name)
    : memory_(memory), function_(function), layout_(layout), handler_(handler), name_(std::move(name)) {}

PciMemoryBar::~PciMemoryBar() {
  if (region_) memory_.Unmap(*region_);
}

void PciMemoryBar::OnConfigWrite(uint16_t offset, AccessWidth width) {
  if (PciFunction::Touches(offset, width, PciCommandOffset, AccessWidth::Word) ||
      PciFunction::Touches(offset, width, layout_.low, AccessWidth::Dword) ||
      (layout_.high && PciFunction::Touches(offset, width, *layout_.high, AccessWidth::Dword))) {
    Update();
  }
}

void PciMemoryBar::Update() {
  const uint32_t base = function_.Peek(layout_.low, AccessWidth::Dword) & layout_.baseMask;
  const bool decodes = (function_.Peek(PciCommandOffset, AccessWidth::Word) & PciCommandMemorySpace) != 0 &&
                       base != 0 && (!layout_.high || function_.Peek(*layout_.high, AccessWidth::Dword) == 0);
  if (!decodes) {
    if (region_) memory_.Unmap(*region_);
    // Dropping the id keeps the destructor from unmapping the same region again.
    region_.reset();
  } else if (!region_) {
    region_ = memory_.Map(base, layout_.size, handler_, name_);
  } else if (memory_.Base(*region_) != base) {
    memory_.Move(*region_, base);
  }
}

std::optional<uint32_t> PciMemoryBar::DecodeBase() const {
  if (!region_) return std::nullopt;
  return memory_.Base(*region_);
}

}  // namespace platform
