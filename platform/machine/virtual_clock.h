// Time as the firmware would have spent it. Nothing runs in real time: devices whose state depends
// on time (the PM timer) derive it from here, and whatever waits (timer reads, the stall PPI)
// moves it forward.
#pragma once

#include <cstdint>

namespace platform {

class VirtualClock {
 public:
  uint64_t NowNs() const { return nowNs_; }
  void AdvanceNs(uint64_t ns) { nowNs_ += ns; }

 private:
  uint64_t nowNs_ = 0;
};

}  // namespace platform
