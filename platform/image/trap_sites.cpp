#include "platform/image/trap_sites.h"

#include <algorithm>
#include <cstring>

#include "platform/image/x86_decoder.h"

namespace platform {
namespace {

struct KindOfMnemonic {
  ZydisMnemonic mnemonic;
  TrapSiteKind kind;
};

constexpr KindOfMnemonic TrappedMnemonics[] = {
    {ZYDIS_MNEMONIC_CPUID, TrapSiteKind::Cpuid}, {ZYDIS_MNEMONIC_SIDT, TrapSiteKind::Sidt},
    {ZYDIS_MNEMONIC_PUSHFD, TrapSiteKind::Pushfd}, {ZYDIS_MNEMONIC_POPFD, TrapSiteKind::Popfd},
    {ZYDIS_MNEMONIC_PAUSE, TrapSiteKind::Pause},
};

class CodeWalk {
 public:
  CodeWalk(const Pe32Image& image, std::span<const uint8_t> placed) : placed_(placed), seen_(placed.size()) {
    map_.marks.assign(placed.size(), 0);
    for (const Pe32Section& section : image.sections)
      if (section.Executable())
        for (uint64_t i = section.virtualAddress; i < uint64_t{section.virtualAddress} + section.virtualSize && i < placed.size(); ++i)
          map_.marks[i] |= CodeMap::Executable;
  }
  CodeMap& Map() { return map_; }

  // As the constructor marked the executable sections' bytes.
  bool Executable(uint64_t offset) const {
    return offset < map_.marks.size() && (map_.marks[offset] & CodeMap::Executable) != 0;
  }

  void Root(uint64_t offset) {
    if (!Executable(offset)) return;
    map_.marks[offset] |= CodeMap::BranchTarget;
    pending_.push_back(static_cast<uint32_t>(offset));
  }

  // Follows every path from the roots: straight on, to each direct branch and call target, and
  // after each call. A return, an unconditional or indirect jump or a trap ends a path.
  std::vector<TrapSite> Walk() {
    std::vector<TrapSite> sites;
    while (!pending_.empty()) {
      uint32_t offset = pending_.back();
      pending_.pop_back();
      while (Executable(offset) && !seen_[offset]) {
        DecodedInstruction decoded;
        if (!DecodeInstruction(placed_.subspan(offset), decoded)) break;
        const ZydisDecodedInstruction& instruction = decoded.instruction;
        seen_[offset] = true;
        map_.marks[offset] |= CodeMap::InstructionStart;
        for (const KindOfMnemonic& row : TrappedMnemonics)
          if (instruction.mnemonic == row.mnemonic)
          {
            TrapSite site{offset, instruction.length, row.kind, InstructionText(decoded), {}};
            std::memcpy(site.bytes.data(), placed_.data() + offset, instruction.length);
            sites.push_back(site);
          }
        const uint32_t next = offset + instruction.length;
        const ZydisInstructionCategory category = instruction.meta.category;
        const bool branch = category == ZYDIS_CATEGORY_COND_BR || category == ZYDIS_CATEGORY_UNCOND_BR || category == ZYDIS_CATEGORY_CALL;
        if (branch && decoded.operands[0].type == ZYDIS_OPERAND_TYPE_IMMEDIATE && decoded.operands[0].imm.is_relative)
          Root(static_cast<uint32_t>(next + decoded.operands[0].imm.value.s));
        if (category == ZYDIS_CATEGORY_UNCOND_BR || category == ZYDIS_CATEGORY_RET ||
            instruction.mnemonic == ZYDIS_MNEMONIC_UD2 || instruction.mnemonic == ZYDIS_MNEMONIC_HLT ||
            instruction.mnemonic == ZYDIS_MNEMONIC_INT3)
          break;
        offset = next;
      }
    }
    std::sort(sites.begin(), sites.end(), [](const TrapSite& a, const TrapSite& b) { return a.offset < b.offset; });
    return sites;
  }

 private:
  std::span<const uint8_t> placed_;
  std::vector<bool> seen_;
  std::vector<uint32_t> pending_;
  CodeMap map_;
};

}  // namespace

std::vector<TrapSite> FindTrapSites(const Pe32Image& image, std::span<const uint8_t> placed, uint32_t base, CodeMap* map) {
  CodeWalk walk(image, placed);
  walk.Root(image.entryPoint);
  for (const Pe32Relocation& relocation : image.relocations) {
    if (uint64_t{relocation.offset} + 4 > placed.size()) continue;
    uint32_t target;
    std::memcpy(&target, placed.data() + relocation.offset, 4);
    walk.Root(uint64_t{target} - base);
  }
  std::vector<TrapSite> sites = walk.Walk();
  if (map != nullptr) *map = std::move(walk.Map());
  return sites;
}

void PatchTrapSites(std::span<const TrapSite> sites, std::span<uint8_t> placed) {
  for (const TrapSite& site : sites) {
    if (site.length == 1)
      placed[site.offset] = Int3;
    else
      std::memcpy(placed.data() + site.offset, Ud2, sizeof Ud2);
  }
}

}  // namespace platform
