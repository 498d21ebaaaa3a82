// The processor's 64 KiB I/O port space. Devices claim port ranges; a cycle that nobody claims
// reads all ones (the floating bus) and is reported as a guest error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/access_width.h"
#include "platform/machine/guest_error_log.h"

namespace platform {

class IoHandler {
 public:
  virtual ~IoHandler() = default;
  // offset counts from the first port of the claimed range.
  virtual uint32_t IoRead(uint16_t offset, AccessWidth width) = 0;
  virtual void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) = 0;
};

using IoRangeId = uint32_t;

class IoSpace {
 public:
  explicit IoSpace(GuestErrorLog& errors) : errors_(errors) {}

  // When ranges overlap, the one claimed last answers (a positive decoder ahead of the others).
  IoRangeId Claim(uint16_t first, uint32_t count, IoHandler& handler, std::string name);
  void Release(IoRangeId id);

  uint32_t Read(uint16_t port, AccessWidth width);
  void Write(uint16_t port, AccessWidth width, uint32_t value);

  // Name of the range that answers at the port, or empty.
  std::string Owner(uint16_t port) const;

 private:
  struct Range {
    IoRangeId id;
    uint32_t first;
    uint32_t count;
    IoHandler* handler;
    std::string name;
  };
  const Range* Find(uint16_t port, AccessWidth width, const char* direction);

  GuestErrorLog& errors_;
  std::vector<Range> ranges_;
  IoRangeId nextId_ = 1;
};

}  // namespace platform
