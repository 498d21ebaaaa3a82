// Plain storage behind a fixed address range: whatever is written reads back, at any width.
// Stands in for register ranges whose values only need to exist (set by the board as if straps or
// earlier firmware had programmed them) and for memory-like windows such as flash contents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/device.h"
#include "platform/machine/address_space.h"

namespace platform {

class Machine;

class RamRegion final : public Device, public MmioHandler {
 public:
  // Maps the range at once. fill is the value of every byte before anything is written.
  RamRegion(Machine& machine, std::string name, uint32_t base, uint32_t size, uint8_t fill = 0);
  ~RamRegion() override;

  std::string_view Name() const override { return name_; }
  uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;

  uint32_t Base() const { return base_; }
  // Host side, by physical address; bytes outside the range are ignored.
  void Store(uint32_t address, AccessWidth width, uint32_t value);
  uint32_t Load(uint32_t address, AccessWidth width) const;
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  Machine& machine_;
  std::string name_;
  uint32_t base_;
  RegionId region_;
  std::vector<uint8_t> bytes_;
};

}  // namespace platform
