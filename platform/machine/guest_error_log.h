// Accesses that a real device would not accept: an unmodelled register, a wrong access width, a
// write to a read-only field, a cycle nobody claims, an MSR that does not exist. These are the
// guest's mistakes, so they are collected as messages for tests and reports instead of stopping
// the host. The list is bounded like the access log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class GuestErrorLog {
 public:
  static constexpr size_t Capacity = 10000;

  void Report(std::string message);

  const std::vector<std::string>& Messages() const { return messages_; }
  bool Empty() const { return messages_.empty() && dropped_ == 0; }
  // Messages whose text contains the fragment.
  size_t CountContaining(const std::string& fragment) const;
  uint64_t Dropped() const { return dropped_; }
  void Clear();

 private:
  std::vector<std::string> messages_;
  uint64_t dropped_ = 0;
};

}  // namespace platform
