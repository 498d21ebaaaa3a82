// ACPI power-management timer at I/O port 0x1808 (ACPI base 0x1800 + 8).
//
// Covers: the free-running 24-bit counter at 3,579,545 Hz, derived from the machine's virtual
// clock, so it moves exactly as far as the time the firmware would have spent. Every read advances
// the clock by a fixed step (1 us unless configured) after sampling, which is what makes a
// busy-wait on the counter end.
// Leaves out: the rest of the ACPI register block, the overflow status and its SCI.
// Chosen: the register is read-only and answers dword reads; a byte or word read is reported as
// a guest error and returns the low bytes of the counter; writes are reported and ignored.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine/device.h"
#include "platform/machine/address_space.h"

namespace platform {

class Machine;

class PmTimer final : public Device, public IoHandler {
 public:
  static constexpr uint16_t Port = 0x1808;
  static constexpr uint64_t FrequencyHz = 3579545;
  static constexpr uint32_t CounterMask = 0xFFFFFF;
  static constexpr uint64_t DefaultReadStepNs = 1000;

  explicit PmTimer(Machine& machine, uint64_t readStepNs = DefaultReadStepNs);
  ~PmTimer() override;

  std::string_view Name() const override { return "ACPI PM timer"; }
  uint32_t IoRead(uint16_t offset, AccessWidth width) override;
  void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) override;

  // The counter at the current virtual time, without advancing it.
  uint32_t Counter() const;
  // Makes the counter read `value` now; it keeps counting from there (lets a test start just
  // below the 2^24 wrap).
  void SetCounter(uint32_t value);
  uint64_t ReadStepNs() const { return readStepNs_; }
  void SetReadStepNs(uint64_t ns) { readStepNs_ = ns; }

  // Whole ticks elapsed in `ns` nanoseconds of virtual time.
  static uint64_t TicksAt(uint64_t ns);

 private:
  // TicksAt(now), worked out from the last time asked: a busy-wait reads the timer millions of
  // times, and each read has moved the clock by only a step, so the new ticks follow from the
  // old ones by adding what that step adds, with no 64-bit division.
  uint64_t TicksNow() const;

  Machine& machine_;
  RegionId range_;
  uint64_t readStepNs_;
  uint32_t counterOffset_ = 0;
  // lastTicks_ * 10^9 + lastRemainder_ == lastNs_ * FrequencyHz.
  mutable uint64_t lastNs_ = 0;
  mutable uint64_t lastTicks_ = 0;
  mutable uint32_t lastRemainder_ = 0;
  // What stepNs_ nanoseconds add: stepTicks_ * 10^9 + stepRemainder_ == stepNs_ * FrequencyHz.
  mutable uint32_t stepNs_ = 0;
  mutable uint32_t stepTicks_ = 0;
  mutable uint32_t stepRemainder_ = 0;
};

}  // namespace platform
