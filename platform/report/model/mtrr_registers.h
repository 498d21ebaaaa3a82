// The MTRR registers as the processor holds them, read apart from the module's own MTRR code, and
// what one variable pair of them covers: the one reading of a base/mask pair behind the report's
// cache map and `peisim mtrr`'s image alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

class Machine;

inline constexpr uint32_t MtrrCapabilityMsr = 0xFE;
inline constexpr uint64_t MtrrCapabilityCount = 0xFF;  // VCNT
inline constexpr uint64_t MtrrCapabilityFixed = 1u << 8;

inline constexpr uint32_t MtrrDefaultTypeMsr = 0x2FF;
inline constexpr uint64_t MtrrDefaultType = 0x7;
inline constexpr uint64_t MtrrDefaultFixedEnable = 1u << 10;
inline constexpr uint64_t MtrrDefaultEnable = 1u << 11;

inline constexpr uint32_t MtrrVariableBaseMsr = 0x200;  // pair i: base at 0x200 + 2i, mask at 0x201 + 2i
inline constexpr uint32_t MtrrMaxVariablePairs = 32;    // all that MSRs 0x200-0x23F hold
inline constexpr uint64_t MtrrPairType = 0xFF;
inline constexpr uint64_t MtrrPairValid = 1u << 11;

// The registers the decoding reads; an MSR the processor does not implement counts as 0.
struct MtrrRegisterState {
  unsigned width = 36;
  uint64_t capability = 0;   // MSR 0xFE
  uint64_t defaultType = 0;  // MSR 0x2FF
  std::array<uint64_t, 11> fixed{};  // 0x250, 0x258, 0x259, 0x268 ... 0x26F
  struct Pair {
    uint64_t base = 0;
    uint64_t mask = 0;
  };
  std::vector<Pair> variable;  // VCNT pairs, at most MtrrMaxVariablePairs
};

// The architectural split of the first megabyte; each fixed-range register holds eight one-byte
// types, for eight units from its first address on.
struct FixedMtrrRow {
  uint32_t msr;
  uint32_t first;
  uint32_t unit;
};
inline constexpr unsigned FixedMtrrUnitsPerRegister = 8;
inline constexpr std::array<FixedMtrrRow, 11> FixedMtrrRows = {{
    {0x250, 0x00000, 0x10000}, {0x258, 0x80000, 0x4000}, {0x259, 0xA0000, 0x4000}, {0x268, 0xC0000, 0x1000},
    {0x269, 0xC8000, 0x1000},  {0x26A, 0xD0000, 0x1000}, {0x26B, 0xD8000, 0x1000}, {0x26C, 0xE0000, 0x1000},
    {0x26D, 0xE8000, 0x1000},  {0x26E, 0xF0000, 0x1000}, {0x26F, 0xF8000, 0x1000},
}};

// What a valid pair matches: every address A below 2^width with (A & mask) == (base & mask) over
// the address bits from 12 up. The mask's zero bits below its lowest set bit make one naturally
// aligned block; each zero bit above it (a hole: legal, never written by this firmware) doubles
// the number of blocks.
struct VariableMtrrCover {
  uint64_t base = 0;   // the lowest address matched
  uint64_t block = 0;  // the size of each block; 2^width for a mask with no address bit
  uint64_t holes = 0;  // the hole bits
  uint32_t type = 0;   // bits 7:0 of the base register, as stored
  // From base to the end of the highest block: the whole of what the pair may reach.
  uint64_t Reach() const { return (base | holes) + block - base; }
};

// nullopt for a pair whose valid bit is clear: it matches nothing.
std::optional<VariableMtrrCover> DecodeVariableMtrr(const MtrrRegisterState::Pair& pair, unsigned width);

// Host-side reads: nothing lands in the access log.
MtrrRegisterState ReadMtrrRegisters(const Machine& machine);

// True for the MTRR registers: 0x2FF, the variable pairs 0x200-0x23F and the eleven fixed ranges.
bool IsMtrrMsr(uint32_t index);

}  // namespace platform
