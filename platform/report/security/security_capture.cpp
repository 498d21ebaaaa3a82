/*
 * Collects the state that the security evaluations judge after a boot, without judging anything
 * itself. ObserveSecurity fills one SecurityObservations value from the board description, the
 * chipset, the machine's MSRs, the PEI core's HOBs and records, and the flash window, using the
 * helpers above it where something must be decoded. A device that is absent leaves its fields at
 * their defaults, and flags such as gpioPresent, mePresent and flashObserved tell that apart from
 * a device that reads zero. VariableByte then looks up single bytes in the variables copied here.
 */
#include "platform/report/security/security_capture.h"

#include <bit>
#include <cstring>

#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {

namespace {

constexpr uint32_t MeOverrideAddress = 0xFE001024;
constexpr uint32_t BiosRegion = 1;
// Offset of the first descriptor in the HOB: 8 bytes of header, 16 of GUID, the count at 0x18 and
// 4 bytes before the array.
constexpr uint32_t SmramDescriptorsOffset = 0x20;
constexpr uint32_t SmramDescriptorSize = 32;
// The variables whose bytes the items name; the rest of the store is not copied.
constexpr const char* DecidingVariables[] = {"PchSetup", "MeSetup", "SiSetup", "SaSetup", "NV_SIO0_LD0", "NV_SIO0_LD1", "NV_SIO0_LD2"};

// The override byte as the board preset it: the PMC window is plain storage there, and the
// module only reads it.
uint8_t PresetByte(const BoardDescription& board, uint32_t address) {
  // The first preset that spans the address supplies the byte, lowest byte first: a 4-byte preset
  // starting 2 bytes below the address is shifted right by 16. Testing at <= address first keeps
  // the unsigned subtraction from wrapping. An address without a preset reads as 0.
  for (const auto& [at, preset] : board.mmio)
    if (at <= address && address - at < preset.width) return static_cast<uint8_t>(preset.value >> (8 * (address - at)));
  return 0;
}

// The descriptors of the HOB the module walks, read as the module reads them, bounded by the HOB.
std::vector<BoardDescription::SmramDescriptor> SmramOf(const PeiCore& core) {
  std::vector<BoardDescription::SmramDescriptor> descriptors;
  const EFI_HOB_GUID_TYPE* hob = core.FindGuidHob(SmramDescriptorHobGuid);
  if (hob == nullptr) return descriptors;
  const auto* bytes = reinterpret_cast<const uint8_t*>(hob);
  const uint32_t length = hob->Header.HobLength;
  // Ensures that the count at 0x18 lies inside the HOB before it is read.
  if (length < SmramDescriptorsOffset) return descriptors;
  uint32_t count = 0;
  std::memcpy(&count, bytes + 0x18, 4);
  // The count comes from the HOB's data, so the length bounds the walk too: a HOB of 0x60 bytes
  // yields two descriptors, at 0x20 and 0x40, even if its count says 5.
  for (uint32_t i = 0; i < count && SmramDescriptorsOffset + (i + 1) * SmramDescriptorSize <= length; ++i) {
    BoardDescription::SmramDescriptor descriptor;
    const uint8_t* at = bytes + SmramDescriptorsOffset + i * SmramDescriptorSize;
    // Each field is copied from its own offset, so neither the alignment of the HOB data nor the
    // layout of the host's structure matters.
    std::memcpy(&descriptor.physicalStart, at, 8);
    std::memcpy(&descriptor.cpuStart, at + 8, 8);
    std::memcpy(&descriptor.size, at + 16, 8);
    std::memcpy(&descriptor.state, at + 24, 8);
    descriptors.push_back(descriptor);
  }
  return descriptors;
}

// The lock registers read 32 pads at a time: a boot's every pad, cheaply.
void ObservePads(const Chipset& chipset, SecurityObservations& out) {
  // Leaves gpioPresent unset, which the evaluation reports as no pad to lock, and keeps front()
  // below from running on an empty list.
  if (chipset.gpioCommunities.empty()) return;
  out.gpioPresent = true;
  const GpioTableId table = chipset.gpioCommunities.front()->Table();
  const uint32_t chipsetCode = table == GpioTableId::C ? 5 : 7;
  const auto groups = GpioGroups(table);
  for (size_t g = 0; g < groups.size(); ++g)
    for (const GpioCommunity* community : chipset.gpioCommunities) {
      // A group is read through the community that has its port; a group whose port no community
      // has adds no pads.
      if (community->Port() != groups[g].port) continue;
      const auto group = static_cast<uint8_t>(g);
      for (unsigned index = 0; index * 32 < groups[g].padCount; ++index) {
        const uint32_t pads = GpioExistingPadMask(groups[g].padCount, index);
        const uint32_t configLocked = community->Peek(static_cast<uint16_t>(GpioLockRegisterOffset(groups[g].cfgLockOffset, index)));
        const uint32_t outputLocked = community->Peek(static_cast<uint16_t>(GpioLockRegisterOffset(groups[g].txLockOffset, index)));
        // A pad counts as locked when both its lock bits are set. With config 1011, output 0111
        // and four pads, the result is 1100: pad 2 lacks the config lock and pad 3 the output
        // lock.
        uint32_t unlocked = ~(configLocked & outputLocked) & pads;
        while (unlocked != 0) {
          const unsigned bit = static_cast<unsigned>(std::countr_zero(unlocked));
          // Clears the lowest set bit, the one just found, so the loop runs once per unlocked pad
          // in rising order.
          unlocked &= unlocked - 1;
          const auto pad = static_cast<uint16_t>(index * 32 + bit);
          // The pad reference packs the chipset code, group and pad number: code 5, group 2, pad
          // 35 gives 0x05020023.
          out.unlockedPads.push_back({group, pad, chipsetCode << 24 | uint32_t{group} << 16 | pad,
                                      (configLocked >> bit & 1) == 0, (outputLocked >> bit & 1) == 0});
        }
      }
    }
}

}  // namespace

std::optional<uint8_t> VariableByte(const SecurityObservations& observations, const std::string& variable, uint32_t offset) {
  // The first variable of that name decides. A variable that is not there and an offset past its
  // end both give no value, so callers can tell this from a stored zero.
  for (const BoardVariable& stored : observations.variables)
    if (stored.name == variable) return offset < stored.bytes.size() ? std::optional<uint8_t>(stored.bytes[offset]) : std::nullopt;
  return std::nullopt;
}

SecurityObservations ObserveSecurity(const SecuritySources& sources, const std::vector<CacheMapRange>& reportMap) {
  SecurityObservations out;
  const BoardDescription& board = sources.board;
  out.bootMode = board.bootMode;
  for (const char* name : DecidingVariables)
    if (const BoardVariable* variable = board.FindVariable(name)) out.variables.push_back(*variable);
  ObservePads(sources.chipset, out);

  // The region is recorded just when the flash module was there to answer, even if the board
  // describes one; the flash evaluation words its absence that way.
  if (sources.flashModule)
    if (auto region = board.flashRegions.find(BiosRegion); region != board.flashRegions.end()) out.biosRegion = region->second;

  out.smram = SmramOf(sources.core);
  const Machine& machine = sources.machine;
  // An MSR without a value is recorded as 0 and looks the same as one that holds 0.
  out.mtrrCapability = machine.Msr(0xFE).value_or(0);
  out.smrrBase = machine.Msr(0x1F2).value_or(0);
  out.smrrMask = machine.Msr(0x1F3).value_or(0);
  // Without an MTRR write of the module the processor keeps the map it came with.
  out.cacheMap = reportMap.empty() ? DecodeCacheMap(ReadMtrrRegisters(machine)) : reportMap;

  if (const ManagementEngine* me = sources.chipset.me) {
    out.mePresent = true;
    out.meStatus6C = me->Status();
  }
  out.meOverrideRegister = PresetByte(board, MeOverrideAddress);
  // An empty slot keeps its default entry, so the index still says which hub an entry belongs to.
  for (size_t i = 0; i < out.traceHubs.size(); ++i)
    if (const TraceHub* hub = sources.chipset.traceHubs[i]) out.traceHubs[i] = {true, hub->Status()};

  const MemoryArena& memory = sources.core.Memory();
  out.guarded = memory.Guarded();
  out.guardBreaches = memory.GuardBreaches();
  const ModuleRecords& records = sources.core.Records();
  // Records with address 0 name no memory and are left out, here and for pages below, whose count
  // is widened to 64 bits before it is turned into bytes.
  for (const PoolAllocationRecord& pool : records.pool)
    if (pool.address != 0) out.allocations.push_back({MemoryArena::AllocationKind::Pool, pool.address, pool.size});
  for (const PageAllocationRecord& pages : records.pageAllocations)
    if (pages.address != 0)
      out.allocations.push_back({MemoryArena::AllocationKind::Pages, pages.address, uint64_t{pages.pages} * MemoryArena::PageSize});

  if (sources.flash != nullptr) {
    out.flashObserved = true;
    // The count covers all outside reads, while the list below holds just the first ones, so the
    // two can differ in size.
    out.flashOutsideReads = sources.flash->OutsideReadCount();
    out.firstFlashOutsideReads = sources.flash->FirstOutsideReads();
  }
  return out;
}

}  // namespace platform
