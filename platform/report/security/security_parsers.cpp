// parser-bounds: what the platform can see of the module's parsers of outside data running within
// their bounds, each from its own observation rather than from the module's statuses:
// - allocations: the red zone behind every pool buffer and page run the PEI core handed out is
//   intact after the boot (a write past an allocation changes it);
// - flash-reads: no read of the flash window reached a byte outside every volume (a volume,
//   file, section or microcode walk that steps past the volume's stated length reads there). The
//   one read of erased flash that is no overrun is the look for a volume header where the
//   microcode volume belongs (0xFFCD0000) on a board without one: those reads are counted as
//   probes. Beyond the reads the window keeps, nothing tells a probe from an overrun, so more
//   outside reads than it keeps are open;
// - logo: the BLT buffer the conversion made holds width x height pixels and lies inside one
//   allocation.
#include <fmt/format.h>

#include "module/pi/firmware_volume.h"
#include "module/pi/microcode_update.h"
#include "platform/report/security/security_summary.h"
#include "platform/report/security/security_values.h"

namespace platform {

namespace {

constexpr size_t ListedBreaches = 8;
constexpr uint64_t BltPixelBytes = 4;

bool IsVolumeProbe(const FlashOutsideRead& read) {
  return read.address >= MicrocodeVolumeAddress &&
         uint64_t{read.address} + read.bytes <= uint64_t{MicrocodeVolumeAddress} + sizeof(EFI_FIRMWARE_VOLUME_HEADER);
}

const char* KindName(MemoryArena::AllocationKind kind) { return kind == MemoryArena::AllocationKind::Pool ? "pool" : "pages"; }

}  // namespace

SecurityItemReport EvaluateAllocationGuards(const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("parser-bounds:allocations", "no write past a pool or page allocation");
  item.deciding.push_back({"allocations guarded", observations.guarded ? fmt::format("{}", observations.allocations.size())
                                                                       : std::string("(red zones off)")});
  const auto& breaches = observations.guardBreaches;
  for (size_t i = 0; i < breaches.size() && i < ListedBreaches; ++i) {
    const MemoryArena::GuardBreach& breach = breaches[i];
    item.deciding.push_back({fmt::format("{} 0x{:08X} of 0x{:X} bytes", KindName(breach.kind), breach.address, breach.size),
                             fmt::format("{} red-zone byte(s) changed, the first at +0x{:X}", breach.changedBytes, breach.firstOffset)});
  }
  if (breaches.size() > ListedBreaches)
    item.deciding.push_back({"further overrun allocations", fmt::format("{}", breaches.size() - ListedBreaches)});
  if (!observations.guarded) {
    SetVerdict(item, false, "the boot ran without red zones: nothing to check");
    return item;
  }
  SetVerdict(item, !breaches.empty(),
          breaches.empty() ? std::string("every red zone is intact")
                           : fmt::format("{} allocation(s) written past their end", breaches.size()));
  return item;
}

SecurityItemReport EvaluateFlashReads(const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("parser-bounds:flash-reads", "flash reads within the volumes");
  if (!observations.flashObserved) {
    SetVerdict(item, false, "no flash window was observed");
    return item;
  }
  item.deciding.push_back({"reads outside every volume", fmt::format("{}", observations.flashOutsideReads)});
  uint64_t overruns = observations.flashOutsideReads;
  for (const FlashOutsideRead& read : observations.firstFlashOutsideReads) {
    const bool probe = IsVolumeProbe(read);
    if (probe) --overruns;
    item.deciding.push_back({fmt::format("read at 0x{:08X}", read.address),
                             fmt::format("{} byte(s){}", read.bytes, probe ? ", a look for the microcode volume's header" : "")});
  }
  SetVerdict(item, overruns != 0,
          overruns != 0 ? fmt::format("{} read(s) reached flash outside every volume", overruns)
          : observations.flashOutsideReads != 0 ? std::string("only the look for a microcode volume that is not there read erased flash")
                                                : std::string("every flash read lay inside a volume"));
  return item;
}

SecurityItemReport EvaluateLogoBounds(const BootReport& report, const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("parser-bounds:logo", "BLT buffer of the logo conversion within its allocation");
  if (!report.logo || report.logo->conversion != LogoConversion::Converted) {
    SetVerdict(item, false, report.logo ? fmt::format("no BLT buffer was made ({})", LogoConversionText(report.logo->conversion))
                                     : std::string("no SaGraphicsBlock: no logo was converted"));
    return item;
  }
  const LogoReport& logo = *report.logo;
  const uint64_t needed = uint64_t{logo.width} * logo.height * BltPixelBytes;
  item.deciding.push_back({"SaGraphicsBlock BLT", fmt::format("0x{:08X}, 0x{:X} bytes", logo.blt, logo.bltSize)});
  item.deciding.push_back({"SaGraphicsBlock width x height", fmt::format("{} x {} (0x{:X} bytes of pixels)", logo.width, logo.height, needed)});
  const AllocationObservation* holder = nullptr;
  for (const AllocationObservation& allocation : observations.allocations)
    if (logo.blt >= allocation.address && uint64_t{logo.blt} + logo.bltSize <= allocation.address + allocation.size) holder = &allocation;
  if (holder != nullptr)
    item.deciding.push_back({"allocation", fmt::format("{} 0x{:08X} of 0x{:X} bytes", KindName(holder->kind), holder->address, holder->size)});
  if (needed != logo.bltSize) {
    SetVerdict(item, true, fmt::format("the buffer's size 0x{:X} is not width x height pixels (0x{:X})", logo.bltSize, needed));
    return item;
  }
  SetVerdict(item, holder == nullptr,
          holder == nullptr ? std::string("the BLT buffer lies in no allocation the module was given")
                            : std::string("width x height pixels, inside the allocation that holds them"));
  return item;
}

}  // namespace platform
