#include "platform/image/fast_trap_paths.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

#include "platform/image/x86_decoder.h"

extern "C" void PlatformFastTrapEntry();

namespace platform {
namespace {

constexpr size_t StubMemorySize = 256 * 1024;
constexpr uint32_t JumpLength = 5;

struct Instruction {
  uint32_t offset;
  uint8_t length;
  bool ends;  // RET: the run goes no further, and no jump back is needed
};

void Rel32(uint8_t* at, uint8_t opcode, uintptr_t target) {
  at[0] = opcode;
  const uint32_t relative = static_cast<uint32_t>(target - (reinterpret_cast<uintptr_t>(at) + 5));
  std::memcpy(at + 1, &relative, 4);
}

}  // namespace

FastTrapPaths::FastTrapPaths(std::span<uint8_t> image, CodeMap map) : image_(image), map_(std::move(map)), moved_(image.size()) {
  void* memory = mmap(nullptr, StubMemorySize, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  stubs_ = memory == MAP_FAILED ? nullptr : static_cast<uint8_t*>(memory);
}

FastTrapPaths::~FastTrapPaths() {
  if (stubs_ != nullptr) munmap(stubs_, StubMemorySize);
}

std::optional<uintptr_t> FastTrapPaths::Open(uint32_t offset, const TrapSite* site) {
  if (stubs_ == nullptr || offset >= image_.size() || moved_[offset] || map_.marks.size() != image_.size()) return std::nullopt;
  // An instruction the run may take along: decoded where the walk found one, not a trap, no
  // relative operand, no call, no stack-pointer change of the run's own making beyond its copy.
  const auto movable = [&](uint32_t at, Instruction& out) {
    if (at >= image_.size() || moved_[at] || (map_.marks[at] & CodeMap::InstructionStart) == 0) return false;
    DecodedInstruction decoded;
    if (!DecodeInstruction(image_.subspan(at), decoded)) return false;
    const ZydisDecodedInstruction& i = decoded.instruction;
    if ((i.attributes & ZYDIS_ATTRIB_IS_RELATIVE) != 0 || i.mnemonic == ZYDIS_MNEMONIC_UD2 || i.mnemonic == ZYDIS_MNEMONIC_INT3)
      return false;
    const ZydisInstructionCategory category = i.meta.category;
    const bool ret = category == ZYDIS_CATEGORY_RET;
    if (!ret && (category == ZYDIS_CATEGORY_CALL || category == ZYDIS_CATEGORY_COND_BR || category == ZYDIS_CATEGORY_UNCOND_BR ||
                 category == ZYDIS_CATEGORY_INTERRUPT || category == ZYDIS_CATEGORY_SYSTEM))
      return false;
    out = {at, i.length, ret};
    return true;
  };
  DecodedInstruction trapped;
  const std::span<const uint8_t> trappedBytes =
      site != nullptr ? std::span<const uint8_t>(site->bytes.data(), site->length) : std::span<const uint8_t>(image_.subspan(offset));
  if (!DecodeInstruction(trappedBytes, trapped)) return std::nullopt;
  std::vector<Instruction> run = {{offset, trapped.instruction.length, false}};
  size_t trappedIndex = 0;
  const auto runLength = [&] { return run.back().offset + run.back().length - run.front().offset; };
  // Forward, through instructions nothing jumps to.
  while (runLength() < JumpLength && !run.back().ends) {
    Instruction next;
    const uint32_t at = run.back().offset + run.back().length;
    if ((at < map_.marks.size() && (map_.marks[at] & CodeMap::BranchTarget) != 0) || !movable(at, next)) break;
    run.push_back(next);
  }
  // Backward, while the run's first instruction is no place a jump arrives at.
  while (runLength() < JumpLength && (map_.marks[run.front().offset] & CodeMap::BranchTarget) == 0) {
    bool found = false;
    for (uint32_t back = 1; back <= 15 && back <= run.front().offset && !found; ++back) {
      Instruction previous;
      if (movable(run.front().offset - back, previous) && previous.length == back && !previous.ends) {
        run.insert(run.begin(), previous);
        ++trappedIndex;
        found = true;
      }
    }
    if (!found) break;
  }
  // A run that returns may take the padding behind it: bytes of code that no path reaches.
  uint32_t covered = runLength();
  if (covered < JumpLength && run.back().ends) {
    const uint32_t from = run.back().offset + run.back().length;
    const uint32_t to = run.front().offset + JumpLength;
    bool padding = to <= map_.marks.size();
    for (uint32_t i = from; padding && i < to; ++i) padding = map_.marks[i] == CodeMap::Executable && !moved_[i];
    if (padding) covered = JumpLength;
  }
  if (covered < JumpLength) return std::nullopt;

  // The stub: the run before the trapped instruction, the call into the emulation, the rest of
  // the run, and the jump back unless the run ended with a return.
  size_t need = 16;
  for (const Instruction& i : run) need += i.length;
  if (stubsUsed_ + need > StubMemorySize) return std::nullopt;
  uint8_t* stub = stubs_ + stubsUsed_;
  uint8_t* at = stub;
  uintptr_t resume = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (i == trappedIndex) {
      const auto path = static_cast<uint32_t>(paths_.size());
      *at++ = 0x68;  // push $path
      std::memcpy(at, &path, 4);
      at += 4;
      Rel32(at, 0xE8, reinterpret_cast<uintptr_t>(&PlatformFastTrapEntry));
      at += 5;
      resume = reinterpret_cast<uintptr_t>(at);
      continue;
    }
    std::memcpy(at, image_.data() + run[i].offset, run[i].length);
    at += run[i].length;
  }
  const uint32_t end = run.back().offset + run.back().length;
  if (!run.back().ends) {
    Rel32(at, 0xE9, reinterpret_cast<uintptr_t>(image_.data() + end));
    at += 5;
  }
  stubsUsed_ += static_cast<size_t>(at - stub);

  TrapSite path{offset, trapped.instruction.length, TrapSiteKind::Cpuid, InstructionText(trapped), {}};
  std::memcpy(path.bytes.data(), trappedBytes.data(), path.length);
  paths_.push_back(path);

  // The run in the loaded copy: the jump, then breakpoints that nothing reaches.
  uint8_t* start = image_.data() + run.front().offset;
  const uintptr_t page = reinterpret_cast<uintptr_t>(start) & ~uintptr_t{0xFFF};
  const uint32_t last = std::max(end, run.front().offset + JumpLength);
  const uintptr_t pageEnd = (reinterpret_cast<uintptr_t>(image_.data() + last) + 0xFFF) & ~uintptr_t{0xFFF};
  mprotect(reinterpret_cast<void*>(page), pageEnd - page, PROT_READ | PROT_WRITE | PROT_EXEC);
  Rel32(start, 0xE9, reinterpret_cast<uintptr_t>(stub));
  std::memset(start + JumpLength, Int3, last - run.front().offset - JumpLength);
  mprotect(reinterpret_cast<void*>(page), pageEnd - page, PROT_READ | PROT_EXEC);
  for (uint32_t i = run.front().offset; i < last; ++i) moved_[i] = true;
  return resume;
}

}  // namespace platform
