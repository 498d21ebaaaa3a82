// The subsystem vendor ID and subsystem ID that name this board, fixed when the firmware is built.
// The audio codec reports them to the OS's HDA driver (which picks its pin quirks by them) and
// every PCI function of the system agent and the PCH reports them in its subsystem register.
#pragma once

#include <cstdint>

inline constexpr uint16_t BoardSubsystemVendorId = 0x8086;
inline constexpr uint16_t BoardSubsystemId = 0x7270;

// The codec's subsystem ID register holds the vendor in its upper half.
inline constexpr uint32_t BoardCodecSubsystemId = (uint32_t{BoardSubsystemVendorId} << 16) | BoardSubsystemId;
// A PCI subsystem register holds the vendor in its lower half.
inline constexpr uint32_t BoardPciSubsystemValue = (uint32_t{BoardSubsystemId} << 16) | BoardSubsystemVendorId;
