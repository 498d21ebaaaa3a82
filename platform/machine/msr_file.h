// The model-specific registers the board's processor implements. The board fills the table; the
// guest reads and writes it. Reading an MSR nobody set is a #GP on silicon: here it reads 0 and is
// reported as a guest error so that a test notices the module relying on a register the board
// does not have. Writes always land (they create the register if needed).
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/machine/guest_error_log.h"

namespace platform {

class MsrFile {
 public:
  explicit MsrFile(GuestErrorLog& errors) : errors_(errors) {}

  void Set(uint32_t index, uint64_t value) { values_[index] = value; }
  void Remove(uint32_t index) { values_.erase(index); }
  std::optional<uint64_t> Get(uint32_t index) const;
  const std::map<uint32_t, uint64_t>& All() const { return values_; }

  uint64_t Read(uint32_t index);
  void Write(uint32_t index, uint64_t value) { values_[index] = value; }

 private:
  GuestErrorLog& errors_;
  std::map<uint32_t, uint64_t> values_;
};

}  // namespace platform
