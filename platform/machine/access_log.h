// The record of every hardware access the guest makes, in order, with the virtual time at which it
// happened. Tests assert on it ("no port was touched", "this register was written twice") and
// `peisim boot --trace` prints it. The log has a fixed capacity so that a runaway busy-wait cannot
// exhaust the host; what does not fit is only counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine/access_width.h"

namespace platform {

enum class AccessKind : uint8_t {
  Io,               // IN/OUT; address = port
  Memory,           // a memory-mapped access through the memory map; address = physical address
  Msr,              // RDMSR/WRMSR; address = MSR index
  Cpuid,            // CPUID; address = leaf, value = EAX result
  ControlRegister,  // MOV to/from CRn; address = n
  InterruptFlag,    // PUSHFD read (value = EFLAGS), CLI (write 0), STI (write 1)
  Cache,            // WBINVD (write)
  Pause,            // PAUSE
};

enum class AccessDirection : uint8_t { Read, Write };

struct AccessRecord {
  AccessKind kind{};
  AccessDirection direction{};
  uint64_t address = 0;
  AccessWidth width = AccessWidth::Dword;
  uint64_t value = 0;
  uint64_t timeNs = 0;

  bool operator==(const AccessRecord&) const = default;
};

// Fields left empty match any record.
struct AccessFilter {
  std::optional<AccessKind> kind;
  std::optional<AccessDirection> direction;
  std::optional<uint64_t> address;
  std::optional<AccessWidth> width;

  bool Matches(const AccessRecord& record) const;
};

class AccessLog {
 public:
  static constexpr size_t DefaultCapacity = 262144;

  void Record(const AccessRecord& record);

  const std::vector<AccessRecord>& Entries() const { return entries_; }
  std::vector<AccessRecord> Matching(const AccessFilter& filter) const;
  size_t Count(const AccessFilter& filter) const;

  // Records that arrived while the log was full.
  uint64_t Dropped() const { return dropped_; }
  size_t Capacity() const { return capacity_; }
  // A smaller capacity keeps the oldest entries that still fit and counts the rest as dropped.
  void SetCapacity(size_t capacity);
  // Takes the storage for a full log at once, so that recording never allocates while the guest
  // runs (on the module's stack, whose depth a boot reports).
  void ReserveCapacity() { entries_.reserve(capacity_); }

  // While disabled, accesses are neither recorded nor counted (long waits that a test does not
  // want to see).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // Keeps only the records `keeps` accepts, for a reader that needs no more (a boot whose report
  // prints no trace). The others still take their place against the capacity, so the log keeps
  // exactly those of its records that a full log would. Null, the default, keeps every record.
  // Set before the first record; SetCapacity trims by kept records.
  using Keeps = bool (*)(const AccessRecord& record);
  void KeepOnly(Keeps keeps) { keeps_ = keeps; }

  void Clear();

 private:
  std::vector<AccessRecord> entries_;
  size_t capacity_ = DefaultCapacity;
  size_t placed_ = 0;  // records that found room, kept or not
  uint64_t dropped_ = 0;
  bool enabled_ = true;
  Keeps keeps_ = nullptr;
};

}  // namespace platform
