// A device's memory-mapped register block, declared once as constexpr data (offset, width, reset
// value, writable bits, name). Unlike configuration space there are no byte enables to rely on:
// each register answers only accesses of its own width at its own offset. Anything else (a hole in
// the map, a narrower or wider access, a write that tries to change read-only bits) is reported as
// a guest error; such reads return 0 and such writes are dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "platform/machine/access_width.h"
#include "platform/machine/guest_error_log.h"

namespace platform {

struct MmioRegister {
  uint32_t offset;
  AccessWidth width;
  uint32_t reset;
  uint32_t writable;
  const char* name;
};

class MmioRegisterBlock {
 public:
  using ReadHook = std::function<void(const MmioRegister& reg)>;
  using WriteHook = std::function<void(const MmioRegister& reg, uint32_t oldValue, uint32_t newValue)>;

  MmioRegisterBlock(std::string name, std::span<const MmioRegister> registers, GuestErrorLog& errors);

  uint32_t Read(uint32_t offset, AccessWidth width);
  void Write(uint32_t offset, AccessWidth width, uint32_t value);

  // Host side: by register offset, no masks, no hooks. Offsets that are not registers are ignored
  // by Set and read 0 through Get.
  uint32_t Get(uint32_t offset) const;
  void Set(uint32_t offset, uint32_t value);
  void Reset();

  void SetReadHook(ReadHook hook) { readHook_ = std::move(hook); }
  void SetWriteHook(WriteHook hook) { writeHook_ = std::move(hook); }

 private:
  const MmioRegister* Check(uint32_t offset, AccessWidth width, const char* direction);

  std::string name_;
  std::span<const MmioRegister> registers_;
  GuestErrorLog& errors_;
  std::map<uint32_t, uint32_t> values_;
  ReadHook readHook_;
  WriteHook writeHook_;
};

}  // namespace platform
