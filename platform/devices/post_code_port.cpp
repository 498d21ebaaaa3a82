/*
 * Maps a four-port I/O range and logs each write at offset 0 with its width and virtual time.
 * Reads are answered from the last log entry, so clearing the log makes them return 0 again.
 */
#include "platform/devices/post_code_port.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"

namespace platform {

PostCodePort::PostCodePort(Machine& machine)
    : machine_(machine), range_(machine.Io().Map(Port, 4, *this, "POST code port")) {}

PostCodePort::~PostCodePort() { machine_.Io().Unmap(range_); }

uint32_t PostCodePort::IoRead(uint16_t offset, AccessWidth /*width*/) {
  // The shift brings the addressed byte down to bit 0: after 0x1234 is written, a read at offset 1
  // gives 0x12.
  return writes_.empty() ? 0 : writes_.back().value >> (8 * offset);
}

void PostCodePort::IoWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  if (offset != 0) {
    machine_.GuestErrors().Report(
        fmt::format("POST code port: write of 0x{:X} at port 0x{:04X}; codes are written at 0x80", value, Port + offset));
    return;
  }
  writes_.push_back(PostCodeWrite{value, width, machine_.NowNs()});
}

std::vector<uint32_t> PostCodePort::Values() const {
  std::vector<uint32_t> values;
  values.reserve(writes_.size());
  for (const PostCodeWrite& write : writes_) values.push_back(write.value);
  return values;
}

}  // namespace platform
