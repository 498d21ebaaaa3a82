// A trapped instruction that traps again and again (the access in MemRead32, the IN of PortIn8)
// costs a signal each time, some microseconds on the machines here. After its first trap such an
// instruction gets a direct path instead, when the code around it allows one: the straight run of
// instructions it lies in (at least the five bytes of a jump, nothing jumping into it but at its
// start, no relative operand, no call) is copied into a stub beside the image, with the trapped
// instruction replaced by a call into the same emulation (PlatformFastTrapEntry), and the run's
// first bytes in the loaded copy become a jump to the stub (a run that ends with a return may
// reach into the padding behind it, which no path of the code reaches). The patched CPUID, SIDT
// and PAUSE get such paths too; PUSHFD and POPFD, which move the stack pointer, keep their traps.
// The image's other instructions are left as the file has them; what the machine sees is the same,
// only sooner.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/image/trap_sites.h"

namespace platform {

// What PlatformFastTrapEntry leaves on the image's stack for the emulation: PUSHAD's registers,
// EFLAGS, the return into the stub and the path's number.
struct FastTrapFrame {
  uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
  uint32_t eflags;
  uint32_t returnIntoStub;
  uint32_t path;
  // Where the image's stack pointer stood at the trapped instruction.
  uint32_t ImageEsp() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)) + sizeof(FastTrapFrame); }
};

class FastTrapPaths {
 public:
  FastTrapPaths(std::span<uint8_t> image, CodeMap map);
  ~FastTrapPaths();
  FastTrapPaths(const FastTrapPaths&) = delete;
  FastTrapPaths& operator=(const FastTrapPaths&) = delete;

  // Gives the instruction at this image offset a direct path, and returns where code that has just
  // carried the instruction out goes on (in the stub, since the run's bytes are the jump now);
  // none where its run allows no path.
  // `site` is the patch table's entry of a patched instruction, whose own bytes the trap covers.
  std::optional<uintptr_t> Open(uint32_t offset, const TrapSite* site = nullptr);
  // The instruction of a path, with its own bytes.
  const TrapSite& Path(uint32_t path) const { return paths_[path]; }
  size_t Count() const { return paths_.size(); }

 private:
  std::span<uint8_t> image_;
  CodeMap map_;
  std::vector<bool> moved_;
  uint8_t* stubs_ = nullptr;
  size_t stubsUsed_ = 0;
  std::vector<TrapSite> paths_;
};

}  // namespace platform
