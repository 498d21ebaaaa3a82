/*
 * Translates accesses to the memory-mapped window into configuration cycles: the location comes
 * from the window offset, the register from its low 12 bits.
 */
#include "platform/machine/pci_ecam_window.h"

namespace platform {

// The map keeps a pointer to this object, so the window must outlive its use there.
PciEcamWindow::PciEcamWindow(MemoryMap& memory, PciConfigSpace& pci) : pci_(pci) {
  memory.Map(Base, Size, *this, "PCI configuration window");
}

uint32_t PciEcamWindow::MmioRead(uint32_t offset, AccessWidth width) {
  return pci_.Read(PciLocation::FromWindowOffset(offset), static_cast<uint16_t>(offset & 0xFFF), width);
}

void PciEcamWindow::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  pci_.Write(PciLocation::FromWindowOffset(offset), static_cast<uint16_t>(offset & 0xFFF), width, value);
}

}  // namespace platform
