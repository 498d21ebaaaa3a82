/*
 * Turns each cycle in the window into a configuration access: offset 0xFA0D4 splits into location
 * 0:31:2 and register 0x0D4.
 */
#include "platform/machine/pci_ecam_window.h"

namespace platform {

PciEcamWindow::PciEcamWindow(MemoryMap& memory, PciConfigSpace& pci) : pci_(pci) {
  memory.Map(Base, Size, *this, "PCI configuration window");
}

uint32_t PciEcamWindow::MmioRead(uint32_t offset, AccessWidth width) {
  return pci_.Read(PciLocation::FromWindowOffset(offset), static_cast<uint16_t>(offset & 0xFFF), width);
}

void PciEcamWindow::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  const PciLocation location = PciLocation::FromWindowOffset(offset);
  const auto registerOffset = static_cast<uint16_t>(offset & 0xFFF);
  // Counting comes before the write is routed and checked, so a dword that the function then
  // rejects is still counted.
  if (width == AccessWidth::Dword)
    if (PciFunction* function = pci_.Find(location)) function->CountWindowDwordWrite(registerOffset);
  pci_.Write(location, registerOffset, width, value);
}

}  // namespace platform
