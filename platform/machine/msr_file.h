// The model-specific registers the board's processor implements. The board fills the table; the
// guest reads and writes it. Reading an MSR nobody set is a #GP on silicon: here it reads 0 and is
// reported as a guest error so that a test notices the module relying on a register the board
// does not have. Writes always land (they create the register if needed). Every guest write is
// also kept in order, with no capacity: a report states the MSR writes and the MTRRs of a boot
// from this list, which nothing cuts short, never from the access log, which a capacity bounds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/machine/guest_error_log.h"

namespace platform {

struct MsrWrite {
  uint32_t index = 0;
  uint64_t value = 0;
};

class MsrFile {
 public:
  // Room for the writes of a boot taken at once, so that a guest write does not allocate on the
  // module's stack, whose depth a boot reports.
  explicit MsrFile(GuestErrorLog& errors) : errors_(errors) { writes_.reserve(4096); }

  void Set(uint32_t index, uint64_t value) { values_[index] = value; }
  void Remove(uint32_t index) { values_.erase(index); }
  std::optional<uint64_t> Get(uint32_t index) const;
  const std::map<uint32_t, uint64_t>& All() const { return values_; }

  uint64_t Read(uint32_t index);
  void Write(uint32_t index, uint64_t value) {
    values_[index] = value;
    writes_.push_back({index, value});
  }
  // The guest's writes in order (not the board's Set).
  const std::vector<MsrWrite>& Writes() const { return writes_; }

 private:
  GuestErrorLog& errors_;
  std::map<uint32_t, uint64_t> values_;
  std::vector<MsrWrite> writes_;
};

}  // namespace platform
