/*
 * Collects messages until the cap is reached and then only counts, so the earliest ones are kept
 * and searched. Clear resets the list and the count together, which makes Empty true again.
 */
#include "platform/machine/guest_error_log.h"

#include <algorithm>

namespace platform {

void GuestErrorLog::Report(std::string message) {
  if (messages_.size() >= Capacity) {
    ++dropped_;
    return;
  }
  messages_.push_back(std::move(message));
}

size_t GuestErrorLog::CountContaining(const std::string& fragment) const {
  return static_cast<size_t>(std::count_if(messages_.begin(), messages_.end(), [&](const std::string& message) {
    return message.find(fragment) != std::string::npos;
  }));
}

void GuestErrorLog::Clear() {
  messages_.clear();
  dropped_ = 0;
}

}  // namespace platform
