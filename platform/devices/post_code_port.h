// The POST code port 0x80.
//
// Covers: every value written, with its width and virtual time, in order (8-, 16- and 32-bit
// writes at port 0x80; a wider write spans 0x80-0x83 as on the bus).
// Leaves out: any display of the codes.
// Chosen: a read returns the last value written (as the debug latches on these boards do);
// writes that start at 0x81-0x83 are reported and not recorded.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine/access_width.h"
#include "platform/machine/device.h"
#include "platform/machine/address_space.h"

namespace platform {

class Machine;

struct PostCodeWrite {
  uint32_t value;
  AccessWidth width;
  uint64_t timeNs;
  bool operator==(const PostCodeWrite&) const = default;
};

class PostCodePort final : public Device, public IoHandler {
 public:
  static constexpr uint16_t Port = 0x80;

  explicit PostCodePort(Machine& machine);
  ~PostCodePort() override;

  std::string_view Name() const override { return "POST code port"; }
  uint32_t IoRead(uint16_t offset, AccessWidth width) override;
  void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) override;

  const std::vector<PostCodeWrite>& Writes() const { return writes_; }
  std::vector<uint32_t> Values() const;
  void Clear() { writes_.clear(); }

 private:
  Machine& machine_;
  RegionId range_;
  std::vector<PostCodeWrite> writes_;
};

}  // namespace platform
