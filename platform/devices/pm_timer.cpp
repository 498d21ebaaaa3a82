#include "platform/devices/pm_timer.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"

namespace platform {

PmTimer::PmTimer(Machine& machine, uint64_t readStepNs)
    : machine_(machine), range_(machine.Io().Map(Port, 4, *this, "ACPI PM timer")), readStepNs_(readStepNs) {}

PmTimer::~PmTimer() { machine_.Io().Unmap(range_); }

uint64_t PmTimer::TicksAt(uint64_t ns) {
  // Split at whole seconds so that the product cannot overflow 64 bits however long the boot.
  constexpr uint64_t NsPerSecond = 1000000000;
  // The remainder is below 10^9, so its product stays under 3.6 * 10^15. For 1.5 s this gives
  // 3579545 + 1789772 = 5369317 ticks.
  return ns / NsPerSecond * FrequencyHz + ns % NsPerSecond * FrequencyHz / NsPerSecond;
}

uint64_t PmTimer::TicksNow() const {
  constexpr uint32_t NsPerSecond = 1000000000;
  const uint64_t now = machine_.NowNs();
  // Below this many nanoseconds since the last reading, the product stays under 10^9 * 2^32, so
  // its quotient by 10^9 fits one 32-bit division.
  constexpr uint64_t NearlySteps = 0x10000000;
  if (now < lastNs_ || now - lastNs_ >= NearlySteps) {
    lastNs_ = now;
    lastTicks_ = TicksAt(now);
    lastRemainder_ = static_cast<uint32_t>(now % NsPerSecond * FrequencyHz % NsPerSecond);
    return lastTicks_;
  }
  // Between two reads of a busy-wait the clock has moved by the read step alone, so the ticks
  // and the remainder that step adds are kept for the next time.
  const auto elapsed = static_cast<uint32_t>(now - lastNs_);
  if (elapsed != stepNs_) {
    const uint64_t product = uint64_t{elapsed} * FrequencyHz;
    asm("divl %4"
        : "=a"(stepTicks_), "=d"(stepRemainder_)
        : "a"(static_cast<uint32_t>(product)), "d"(static_cast<uint32_t>(product >> 32)), "rm"(NsPerSecond));
    stepNs_ = elapsed;
  }
  lastNs_ = now;
  lastTicks_ += stepTicks_;
  lastRemainder_ += stepRemainder_;
  if (lastRemainder_ >= NsPerSecond) {
    lastRemainder_ -= NsPerSecond;
    ++lastTicks_;
  }
  return lastTicks_;
}

uint32_t PmTimer::Counter() const { return static_cast<uint32_t>(TicksNow() + counterOffset_) & CounterMask; }

void PmTimer::SetCounter(uint32_t value) {
  counterOffset_ = (value - static_cast<uint32_t>(TicksNow())) & CounterMask;
}

uint32_t PmTimer::IoRead(uint16_t offset, AccessWidth width) {
  if (offset != 0 || width != AccessWidth::Dword) {
    machine_.GuestErrors().Report(fmt::format("PM timer: {}-byte read at port 0x{:04X}; the timer takes dword reads",
                                              Bytes(width), Port + offset));
  }
  // A read at offset 2 starts at bit 16 of the counter.
  const uint32_t value = Counter() >> (8 * offset);
  machine_.AdvanceNs(readStepNs_);
  return value;
}

void PmTimer::IoWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  machine_.GuestErrors().Report(fmt::format("PM timer: {}-byte write of 0x{:X} at port 0x{:04X}; the timer is read-only",
                                            Bytes(width), value, Port + offset));
}

}  // namespace platform
