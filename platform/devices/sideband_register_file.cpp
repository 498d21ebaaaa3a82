/*
 * Backs a sideband endpoint with two sparse byte maps, one for PCI configuration messages and one
 * for the other accesses. The message handlers pick an opcode and a map and go through Read or
 * Write, which log the message, apply the configured response and only then touch the map. Window
 * accesses go straight to Load and Store, so they are neither logged nor refused.
 */
#include "platform/devices/sideband_register_file.h"

namespace platform {

SidebandRegisterFile::SidebandRegisterFile(std::string name) : name_(std::move(name)) {}

// Builds the value little-endian from single bytes, so accesses of different widths and alignments
// may overlap: after 0x11223344 is stored at 0, a two-byte load at 1 gives 0x2233. bytes must not
// exceed 4, or the shift would reach the width of the value.
uint32_t SidebandRegisterFile::Load(const Space& space, uint64_t offset, unsigned bytes) {
  uint32_t value = 0;
  for (unsigned i = 0; i < bytes; ++i) {
    // find, unlike operator[], works on a const map and adds no entry for a byte that was never
    // written.
    auto found = space.find(offset + i);
    if (found != space.end()) value |= uint32_t{found->second} << (8 * i);
  }
  return value;
}

void SidebandRegisterFile::Store(Space& space, uint64_t offset, uint32_t value, unsigned bytes) {
  for (unsigned i = 0; i < bytes; ++i) space[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t SidebandRegisterFile::WindowRead(uint16_t offset, AccessWidth width) {
  return Load(registers_, offset, Bytes(width));
}

void SidebandRegisterFile::WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  Store(registers_, offset, value, Bytes(width));
}

SidebandResponse SidebandRegisterFile::Read(uint8_t opcode, const Space& space, uint64_t offset, uint32_t& data) {
  // Logged before the response is checked, so refused messages are recorded too.
  received_.push_back(SidebandReceived{opcode, offset, 0});
  if (response_ != SidebandResponse::Successful) return response_;
  data = Load(space, offset);
  return SidebandResponse::Successful;
}

SidebandResponse SidebandRegisterFile::Write(uint8_t opcode, Space& space, uint64_t offset, uint32_t data) {
  received_.push_back(SidebandReceived{opcode, offset, data});
  if (response_ != SidebandResponse::Successful) return response_;
  Store(space, offset, data, 4);
  return SidebandResponse::Successful;
}

SidebandResponse SidebandRegisterFile::MemoryRead(uint64_t offset, uint32_t& data) {
  return Read(sideband_opcode::MemoryRead, registers_, offset, data);
}
SidebandResponse SidebandRegisterFile::MemoryWrite(uint64_t offset, uint32_t data) {
  return Write(sideband_opcode::MemoryWrite, registers_, offset, data);
}
SidebandResponse SidebandRegisterFile::PciConfigRead(uint64_t offset, uint32_t& data) {
  return Read(sideband_opcode::PciConfigRead, pciConfig_, offset, data);
}
SidebandResponse SidebandRegisterFile::PciConfigWrite(uint64_t offset, uint32_t data) {
  return Write(sideband_opcode::PciConfigWrite, pciConfig_, offset, data);
}
SidebandResponse SidebandRegisterFile::PrivateControlRead(uint64_t offset, uint32_t& data) {
  return Read(sideband_opcode::PrivateControlRead, registers_, offset, data);
}
SidebandResponse SidebandRegisterFile::PrivateControlWrite(uint64_t offset, uint32_t data) {
  return Write(sideband_opcode::PrivateControlWrite, registers_, offset, data);
}
SidebandResponse SidebandRegisterFile::GpioLockUnlock(uint64_t offset, uint32_t data) {
  return Write(sideband_opcode::GpioLockUnlock, registers_, offset, data);
}

}  // namespace platform
