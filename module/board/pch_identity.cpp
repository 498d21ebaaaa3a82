/*
 * Reduces the LPC function's device ID to a family and derives the series, port count and chipset
 * code from it; only the host-bridge test reads another register.
 */
#include "module/board/pch_identity.h"

#include "module/core/hw_access.h"

namespace {

constexpr uint32_t LpcBus = 0;
constexpr uint32_t LpcDevice = 31;
constexpr uint32_t LpcFunction = 0;
constexpr uint32_t PciDeviceIdRegister = 0x02;
constexpr uint32_t HostBridgeRegisterFc = 0xFC;

uint16_t PchFamily() {
  // The mask drops the low five bits: 0x3887 becomes 0x3880.
  return static_cast<uint16_t>(PciExRead16(PciAddress(LpcBus, LpcDevice, LpcFunction, PciDeviceIdRegister)) &
                               PchFamilyMask);
}

}  // namespace

uint8_t PchSeries() {
  const uint16_t family = PchFamily();
  return family == PchFamily3880 || family == PchFamily4D80 ? PchSeries3 : PchSeriesUnknown;
}

BOOLEAN PchIsSeries3() { return PchSeries() == PchSeries3 ? TRUE : FALSE; }

BOOLEAN PchIsFamily4D80() { return PchFamily() == PchFamily4D80 ? TRUE : FALSE; }

uint8_t PchSeriesPortCount() { return PchIsSeries3() ? 2 : 0; }

BOOLEAN HostBridgeByteFcIs4() { return PciExRead8(PciAddress(0, 0, 0, HostBridgeRegisterFc)) == 4 ? TRUE : FALSE; }

// An unrecognised device ID also gives 5, as its series is not 3.
uint8_t GpioChipsetCode() { return PchIsSeries3() ? 7 : 5; }
