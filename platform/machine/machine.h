// The simulated boot processor and its buses: I/O ports, the physical memory map, MSRs, CPUID,
// control registers and the interrupt flag, the IDT base, a virtual clock, and the access log.
//
// Two faces: the guest operations (IoRead, MemWrite, ReadMsr, ...) are what the module's hardware
// layer reaches through the host backend; each is recorded in the access log. The Set*/Get-style
// members are the host's: boards, device models and tests use them to prepare and inspect state
// without leaving a trace in the log.
//
// The hardware layer finds the machine through Machine::Active(), which is bound per thread by an
// ActiveMachineScope, so tests on different threads can each run their own machine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/machine/access_log.h"
#include "platform/machine/access_width.h"
#include "platform/machine/cpuid_table.h"
#include "platform/machine/device.h"
#include "platform/machine/guest_error_log.h"
#include "platform/machine/address_space.h"
#include "platform/machine/msr_file.h"
#include "platform/machine/pci_config_space.h"
#include "platform/machine/pci_ecam_window.h"
#include "platform/machine/pci_legacy_ports.h"
#include "platform/machine/processor_state.h"
#include "platform/machine/virtual_clock.h"

namespace platform {

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine bound to the calling thread, or nullptr.
  static Machine* Active();

  // ---- Guest operations (recorded in the access log) ----
  uint32_t IoRead(uint16_t port, AccessWidth width);
  void IoWrite(uint16_t port, AccessWidth width, uint32_t value);
  uint32_t MemRead(uint32_t address, AccessWidth width);
  void MemWrite(uint32_t address, AccessWidth width, uint32_t value);
  uint64_t ReadMsr(uint32_t index);
  void WriteMsr(uint32_t index, uint64_t value);
  CpuidRegisters Cpuid(uint32_t leaf);
  uint32_t ReadControlRegister(ControlRegister which);
  // A CR3 write flushes the non-global TLB entries; it is counted as such.
  void WriteControlRegister(ControlRegister which, uint32_t value);
  uint32_t ReadEflags();
  void DisableInterrupts();
  void EnableInterrupts();
  uint32_t ReadIdtBase() const { return processor_.idtBase; }
  void Pause();
  void WriteBackInvalidateCaches();

  // ---- Host side: processor ----
  void SetIdtBase(uint32_t base) { processor_.idtBase = base; }
  uint32_t IdtBase() const { return processor_.idtBase; }
  void SetMsr(uint32_t index, uint64_t value) { msrs_.Set(index, value); }
  std::optional<uint64_t> Msr(uint32_t index) const { return msrs_.Get(index); }
  MsrFile& Msrs() { return msrs_; }
  const MsrFile& Msrs() const { return msrs_; }
  void SetCpuid(uint32_t leaf, uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx);
  const CpuidTable& CpuidLeaves() const { return cpuid_; }
  ProcessorState& Processor() { return processor_; }
  const ProcessorState& Processor() const { return processor_; }
  void SetInterruptsEnabled(bool enabled);
  bool InterruptsEnabled() const { return processor_.InterruptsEnabled(); }

  // ---- Host side: time ----
  uint64_t NowNs() const { return clock_.NowNs(); }
  void AdvanceNs(uint64_t ns) { clock_.AdvanceNs(ns); }

  // ---- Host side: buses and devices ----
  IoSpace& Io() { return io_; }
  MemoryMap& Memory() { return memory_; }
  PciConfigSpace& Pci() { return pci_; }
  const PciConfigSpace& Pci() const { return pci_; }
  const PciLegacyPorts& LegacyPciPorts() const { return legacyPci_; }

  // Hands a device to the machine, which keeps it alive as long as the buses it is attached to.
  template <typename T>
  T& Install(std::unique_ptr<T> device) {
    T& result = *device;
    devices_.push_back(std::move(device));
    return result;
  }
  template <typename T, typename... Args>
  T& Emplace(Args&&... args) {
    return Install(std::make_unique<T>(std::forward<Args>(args)...));
  }
  const std::vector<std::unique_ptr<Device>>& Devices() const { return devices_; }

  // ---- Host side: what the guest did ----
  AccessLog& Log() { return log_; }
  const AccessLog& Log() const { return log_; }
  GuestErrorLog& GuestErrors() { return guestErrors_; }
  const GuestErrorLog& GuestErrors() const { return guestErrors_; }

 private:
  void Record(AccessKind kind, AccessDirection direction, uint64_t address, AccessWidth width, uint64_t value);

  VirtualClock clock_;
  AccessLog log_;
  GuestErrorLog guestErrors_;
  ProcessorState processor_;
  MsrFile msrs_{guestErrors_};
  CpuidTable cpuid_;
  IoSpace io_{guestErrors_};
  MemoryMap memory_{guestErrors_};
  PciConfigSpace pci_{guestErrors_};
  PciEcamWindow ecam_{memory_, pci_};
  PciLegacyPorts legacyPci_{io_, pci_, guestErrors_};
  // Last, so that devices go before the buses they hold references into.
  std::vector<std::unique_ptr<Device>> devices_;
};

// Binds a machine to the calling thread for the scope's lifetime; scopes nest and restore the
// machine that was active before.
class ActiveMachineScope {
 public:
  explicit ActiveMachineScope(Machine& machine);
  ~ActiveMachineScope();
  ActiveMachineScope(const ActiveMachineScope&) = delete;
  ActiveMachineScope& operator=(const ActiveMachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace platform
