#include "platform/machine/access_log.h"

#include <algorithm>

namespace platform {

bool AccessFilter::Matches(const AccessRecord& record) const {
  return (!kind || *kind == record.kind) && (!direction || *direction == record.direction) &&
         (!address || *address == record.address) && (!width || *width == record.width);
}

// Out of line on purpose: the guest's accesses that reach here run on the module's stack, and
// the deepest use a boot reports counts this frame, as every report kept so far does.
void AccessLog::Record(const AccessRecord& record) {
  if (!enabled_) return;
  if (placed_ >= capacity_) {
    ++dropped_;
    return;
  }
  // Counted before the predicate runs, so a rejected record still uses up room: with a capacity of
  // 2, two rejected records leave the third one dropped.
  ++placed_;
  if (keeps_ == nullptr || keeps_(record)) entries_.push_back(record);
}

std::vector<AccessRecord> AccessLog::Matching(const AccessFilter& filter) const {
  std::vector<AccessRecord> result;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(result),
               [&](const AccessRecord& record) { return filter.Matches(record); });
  return result;
}

size_t AccessLog::Count(const AccessFilter& filter) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [&](const AccessRecord& record) { return filter.Matches(record); }));
}

void AccessLog::SetCapacity(size_t capacity) {
  capacity_ = capacity;
  if (entries_.size() > capacity_) {
    dropped_ += entries_.size() - capacity_;
    entries_.resize(capacity_);
  }
  placed_ = std::min(placed_, capacity_);
}

void AccessLog::Clear() {
  entries_.clear();
  placed_ = 0;
  dropped_ = 0;
}

}  // namespace platform
