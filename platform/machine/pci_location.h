// Bus, device and function numbers as distinct types, so that a call site cannot swap them, and the
// two address encodings that reach a function: the module's 64-bit configuration address and the
// offset inside the memory-mapped configuration window.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace platform {

struct PciBus {
  uint8_t value;
  constexpr explicit PciBus(uint8_t v) : value(v) {}
  auto operator<=>(const PciBus&) const = default;
};
struct PciDeviceNumber {
  uint8_t value;
  constexpr explicit PciDeviceNumber(uint8_t v) : value(static_cast<uint8_t>(v & 0x1F)) {}
  auto operator<=>(const PciDeviceNumber&) const = default;
};
struct PciFunctionNumber {
  uint8_t value;
  constexpr explicit PciFunctionNumber(uint8_t v) : value(static_cast<uint8_t>(v & 0x7)) {}
  auto operator<=>(const PciFunctionNumber&) const = default;
};

struct PciLocation {
  PciBus bus;
  PciDeviceNumber device;
  PciFunctionNumber function;

  constexpr PciLocation(PciBus b, PciDeviceNumber d, PciFunctionNumber f) : bus(b), device(d), function(f) {}

  // Bus in bits 20-27, device 15-19, function 12-14: the layout shared by the module's
  // configuration addresses and by the memory-mapped window's offsets.
  static constexpr PciLocation FromWindowOffset(uint64_t offset) {
    return PciLocation(PciBus(static_cast<uint8_t>(offset >> 20)), PciDeviceNumber(static_cast<uint8_t>(offset >> 15)),
                       PciFunctionNumber(static_cast<uint8_t>(offset >> 12)));
  }
  constexpr uint32_t WindowOffset() const {
    return (uint32_t{bus.value} << 20) | (uint32_t{device.value} << 15) | (uint32_t{function.value} << 12);
  }

  auto operator<=>(const PciLocation&) const = default;
  std::string Text() const;  // "0:31:1"
};

}  // namespace platform
