#include "platform/devices/spi_flash_controller.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr MmioRegister SpiRegisters[] = {
    {SpiFlashController::StatusOffset, AccessWidth::Word, SpiFlashController::DefaultStatus, 0x0000, "HSFSTS"},
};

}  // namespace

SpiFlashController::SpiFlashController(Machine& machine, uint16_t status)
    : machine_(machine), registers_("SPI flash controller", SpiRegisters, machine.GuestErrors()) {
  // The board's value replaces the table default before the window is mapped, so the guest cannot
  // read the default first.
  registers_.Set(StatusOffset, status);
  region_ = machine_.Memory().Map(Base, Size, *this, "SPI flash controller registers");
}

// The mapping refers to this object as its handler, so it must end with the object.
SpiFlashController::~SpiFlashController() { machine_.Memory().Unmap(region_); }

uint32_t SpiFlashController::MmioRead(uint32_t offset, AccessWidth width) {
  if (offset <= StatusOffset + 1 && offset + Bytes(width) > StatusOffset) statusRead_ = true;
  return registers_.Read(offset, width);
}

void SpiFlashController::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  registers_.Write(offset, width, value);
}

}  // namespace platform
