/*
 * Computes the counter from the machine's clock each time it is asked for, so no tick is stored;
 * only an offset set by SetCounter is kept.
 */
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

uint32_t PmTimer::Counter() const {
  return static_cast<uint32_t>(TicksAt(machine_.NowNs()) + counterOffset_) & CounterMask;
}

void PmTimer::SetCounter(uint32_t value) {
  // Unsigned subtraction may wrap, and the mask keeps it right modulo 2^24: at tick 5, value 2
  // stores 0xFFFFFD, and Counter returns 2.
  counterOffset_ = (value - static_cast<uint32_t>(TicksAt(machine_.NowNs()))) & CounterMask;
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
