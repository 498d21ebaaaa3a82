// An endpoint on the PCH sideband fabric, reached by its 8-bit port ID either with a message
// through the P2SB bridge or through the PCH private-register window at 0xFD000000
// (address = 0xFD000000 | port ID << 16 | offset). GPIO communities, the LPC mirror and the
// root-port controllers are such endpoints.
#pragma once

#include <cstdint>

#include "platform/machine/access_width.h"

namespace platform {

// Opcodes of the messages the engine carries (bits 8-15 of its status and command register).
namespace sideband_opcode {
inline constexpr uint8_t MemoryRead = 0x00;
inline constexpr uint8_t MemoryWrite = 0x01;
inline constexpr uint8_t PciConfigRead = 0x04;
inline constexpr uint8_t PciConfigWrite = 0x05;
inline constexpr uint8_t PrivateControlRead = 0x06;
inline constexpr uint8_t PrivateControlWrite = 0x07;
inline constexpr uint8_t GpioLockUnlock = 0x13;
}  // namespace sideband_opcode

// The completion status a target returns, as the engine reports it in bits 1-2 of its status
// register.
enum class SidebandResponse : uint8_t {
  Successful = 0,
  Unsuccessful = 1,  // the target does not support the request
  PoweredDown = 2,   // nobody answered
  Mixed = 3,         // multicast completions disagreed
};

class SidebandTarget {
 public:
  virtual ~SidebandTarget() = default;

  // The registers reached through the private-register window; the window's accesses have no
  // completion status (a missing register reads whatever the target decides).
  virtual uint32_t WindowRead(uint16_t offset, AccessWidth width) = 0;
  virtual void WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) = 0;

  // Messages. offset is the 48-bit message address; read data is only taken on Successful. A
  // target answers the kinds it does not support as a real endpoint does: unsuccessful.
  virtual SidebandResponse MemoryRead(uint64_t, uint32_t&) { return SidebandResponse::Unsuccessful; }
  virtual SidebandResponse MemoryWrite(uint64_t, uint32_t) { return SidebandResponse::Unsuccessful; }
  virtual SidebandResponse PciConfigRead(uint64_t, uint32_t&) { return SidebandResponse::Unsuccessful; }
  virtual SidebandResponse PciConfigWrite(uint64_t, uint32_t) { return SidebandResponse::Unsuccessful; }
  virtual SidebandResponse PrivateControlRead(uint64_t, uint32_t&) { return SidebandResponse::Unsuccessful; }
  virtual SidebandResponse PrivateControlWrite(uint64_t, uint32_t) { return SidebandResponse::Unsuccessful; }
  virtual SidebandResponse GpioLockUnlock(uint64_t, uint32_t) { return SidebandResponse::Unsuccessful; }

  // Reads of the engine's status register for which a message to this target keeps the busy bit
  // set before it completes.
  virtual uint32_t BusyPolls() const { return 0; }
};

}  // namespace platform
