/*
 * Sends port cycles to the handler of the range that claims them. Claim appends and Find scans
 * from the back, which lets a later claim cover an earlier one until it is released. The handler
 * sees an offset from the range's first port. Handlers are held by plain pointer, so a range must
 * be released before its handler goes away.
 */
#include "platform/machine/io_space.h"

#include <algorithm>

#include <fmt/format.h>

namespace platform {

IoRangeId IoSpace::Claim(uint16_t first, uint32_t count, IoHandler& handler, std::string name) {
  const IoRangeId id = nextId_++;
  ranges_.push_back(Range{id, first, count, &handler, std::move(name)});
  return id;
}

void IoSpace::Release(IoRangeId id) {
  std::erase_if(ranges_, [id](const Range& range) { return range.id == id; });
}

const IoSpace::Range* IoSpace::Find(uint16_t port, AccessWidth width, const char* direction) {
  for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range) {
    if (port < range->first || port >= range->first + range->count) continue;
    // The whole access has to fit: in a range of 4 ports at 0x70, a dword at 0x72 would end at
    // 0x76, past 0x74, so it is reported and the handler is not called.
    if (port + Bytes(width) > range->first + range->count) {
      errors_.Report(fmt::format("io {} of {} bytes at port 0x{:04X} runs past the end of {}", direction,
                                 Bytes(width), port, range->name));
      return nullptr;
    }
    return &*range;
  }
  errors_.Report(fmt::format("io {} of {} bytes at port 0x{:04X}: nothing decodes this port", direction,
                             Bytes(width), port));
  return nullptr;
}

uint32_t IoSpace::Read(uint16_t port, AccessWidth width) {
  const Range* range = Find(port, width, "read");
  if (range == nullptr) return static_cast<uint32_t>(AllOnes(width));
  // Bits above the width are cleared, so a handler that returns 0x1234 to a byte read yields 0x34.
  return range->handler->IoRead(static_cast<uint16_t>(port - range->first), width) &
         static_cast<uint32_t>(AllOnes(width));
}

void IoSpace::Write(uint16_t port, AccessWidth width, uint32_t value) {
  const Range* range = Find(port, width, "write");
  if (range == nullptr) return;
  range->handler->IoWrite(static_cast<uint16_t>(port - range->first), width,
                          value & static_cast<uint32_t>(AllOnes(width)));
}

std::string IoSpace::Owner(uint16_t port) const {
  for (auto range = ranges_.rbegin(); range != ranges_.rend(); ++range)
    if (port >= range->first && port < range->first + range->count) return range->name;
  return {};
}

}  // namespace platform
