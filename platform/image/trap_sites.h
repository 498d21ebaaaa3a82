// The instructions of a loaded image that a user process runs without a fault but that must reach
// the simulated machine: CPUID and SIDT (this processor has no CPUID faulting, and the kernel
// answers SIDT itself), PUSHFD and POPFD (the interrupt flag is the machine's, not this process's)
// and PAUSE (the machine counts it). Each is found by following the image's code from its entry
// point and from every relocated address that points into an executable section (callbacks,
// jump tables), so that constants laid into a code section (the SHA-256 routine's round table)
// are never taken for instructions. The loaded copy gets a trap of the same length in place of
// each: UD2 where the instruction has two bytes or more, INT3 for a one-byte one.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/image/pe32_loader.h"

namespace platform {

enum class TrapSiteKind : uint8_t { Cpuid, Sidt, Pushfd, Popfd, Pause };

struct TrapSite {
  uint32_t offset = 0;  // in the image
  uint8_t length = 0;   // of the instruction the trap stands for
  TrapSiteKind kind = TrapSiteKind::Cpuid;
  std::string instruction;  // as the file has it, "cpuid"
  std::array<uint8_t, 15> bytes{};  // the instruction's own bytes, which the trap overwrites
  bool operator==(const TrapSite&) const = default;
};

// What the walk learnt of the code besides the sites: where instructions start, and where control
// arrives from elsewhere (the entry, relocated addresses, branch and call targets).
struct CodeMap {
  static constexpr uint8_t InstructionStart = 1;
  static constexpr uint8_t BranchTarget = 2;
  static constexpr uint8_t Executable = 4;  // a byte of an executable section
  std::vector<uint8_t> marks;  // one per image byte
};

// `placed` is the image laid out (PlacePe32Image) for `base`. Sites in image order.
std::vector<TrapSite> FindTrapSites(const Pe32Image& image, std::span<const uint8_t> placed, uint32_t base,
                                    CodeMap* map = nullptr);

// Writes the traps into the loaded copy.
void PatchTrapSites(std::span<const TrapSite> sites, std::span<uint8_t> placed);

// UD2's bytes, and INT3's.
inline constexpr uint8_t Ud2[] = {0x0F, 0x0B};
inline constexpr uint8_t Int3 = 0xCC;

}  // namespace platform
