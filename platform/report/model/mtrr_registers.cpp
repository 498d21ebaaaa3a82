/*
 * Reads the MTRR state out of a Machine and decodes what a variable pair covers. ReadMtrrRegisters
 * records the physical address width along with the registers, because DecodeVariableMtrr needs it
 * to tell which mask bits count. Registers that give no value are stored as 0, which leaves a pair
 * invalid.
 */
#include "platform/report/model/mtrr_registers.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace platform {
namespace {

constexpr uint64_t PageMask = 0xFFF;

constexpr uint32_t CpuidHighestExtended = 0x80000000;
constexpr uint32_t CpuidAddressSizes = 0x80000008;
constexpr unsigned LegacyWidth = 36;
constexpr unsigned ArchitecturalWidth = 52;  // no processor has more physical address bits

unsigned PhysicalWidth(const Machine& machine) {
  const CpuidTable& cpuid = machine.CpuidLeaves();
  // The address-size leaf may be read only if the highest extended leaf reaches it; otherwise 36
  // bits are assumed, as for a reported width of 0.
  if (cpuid.Execute(CpuidHighestExtended).eax < CpuidAddressSizes) return LegacyWidth;
  const unsigned width = cpuid.Execute(CpuidAddressSizes).eax & 0xFF;
  if (width == 0) return LegacyWidth;
  return std::min(width, ArchitecturalWidth);
}

}  // namespace

std::optional<VariableMtrrCover> DecodeVariableMtrr(const MtrrRegisterState::Pair& pair, unsigned width) {
  if ((pair.mask & MtrrPairValid) == 0) return std::nullopt;
  const uint64_t top = uint64_t{1} << width;
  const uint64_t addressBits = (top - 1) & ~PageMask;
  const uint64_t mask = pair.mask & addressBits;
  VariableMtrrCover cover;
  cover.type = static_cast<uint32_t>(pair.base & MtrrPairType);
  cover.base = pair.base & mask;
  // The AND with the two's complement isolates the lowest set bit. At width 36, mask 0xEC0000800
  // leaves 0xEC0000000, so blocks of 0x40000000 and, below, the single hole 0x100000000. A zero
  // mask has no lowest bit and matches the whole address space.
  cover.block = mask == 0 ? top : mask & (~mask + 1);
  cover.holes = mask == 0 ? 0 : ~mask & addressBits & ~(cover.block - 1);
  return cover;
}

// The capability register 0xFE does not count. The variable range ends before 0x200 + 2 * 32 =
// 0x240.
bool IsMtrrMsr(uint32_t index) {
  if (index == MtrrDefaultTypeMsr) return true;
  if (index >= MtrrVariableBaseMsr && index < MtrrVariableBaseMsr + 2 * MtrrMaxVariablePairs) return true;
  return std::any_of(FixedMtrrRows.begin(), FixedMtrrRows.end(), [&](const FixedMtrrRow& row) { return row.msr == index; });
}

MtrrRegisterState ReadMtrrRegisters(const Machine& machine) {
  MtrrRegisterState state;
  state.width = PhysicalWidth(machine);
  state.capability = machine.Msr(MtrrCapabilityMsr).value_or(0);
  state.defaultType = machine.Msr(MtrrDefaultTypeMsr).value_or(0);
  for (size_t i = 0; i < FixedMtrrRows.size(); ++i) state.fixed[i] = machine.Msr(FixedMtrrRows[i].msr).value_or(0);
  const auto reported = static_cast<uint32_t>(state.capability & MtrrCapabilityCount);
  // The count field can name up to 255 pairs; the limit keeps the loop from reading MSRs beyond
  // the variable range as pairs.
  const uint32_t count = std::min(reported, MtrrMaxVariablePairs);
  for (uint32_t i = 0; i < count; ++i)
    state.variable.push_back({machine.Msr(MtrrVariableBaseMsr + 2 * i).value_or(0),
                              machine.Msr(MtrrVariableBaseMsr + 2 * i + 1).value_or(0)});
  return state;
}

}  // namespace platform
