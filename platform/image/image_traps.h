// The traps of one image boot: while an ImageTraps is alive on a thread, a SIGSEGV, SIGILL or
// SIGTRAP raised by the image's code on that thread is the emulation's (trap_emulation.h); any
// other is passed to the handler that was there before (AddressSanitizer's, say). The handlers
// run on an alternative stack of their own, so that the module stack's deepest use stays the
// image's, and are put back as they were when the ImageTraps goes.
//
// A trap the emulation refuses stops the module: the call the platform made into it is abandoned
// (ModuleCallGuard), the image's code is covered with breakpoints until the boot ends, so that a
// host function returning into it abandons the next call out as well, and no further call runs it. Stop() says why, and the
// boot ends with that as a boot error. A fault inside the handler itself is a bug of the handler:
// it prints what it met and ends the process with status 70.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/image/trap_sites.h"
#include "platform/pei/module_call_guard.h"

namespace platform {

class FastTrapPaths;
struct FastTrapFrame;

// The status a process ends with when the trap handler faults.
inline constexpr int TrapHandlerFaultExitStatus = 70;

struct TrapCounts {
  uint64_t faults = 0;   // privileged instructions and device accesses (SIGSEGV)
  uint64_t patched = 0;  // patched sites (SIGILL, SIGTRAP)
  uint64_t direct = 0;   // either, reached by its direct path (fast_trap_paths.h) without a signal
};

class ImageTraps final : public ModuleCallGuard {
 public:
  // `image` is the loaded image's memory (headers included), `code` its executable sections within
  // it, `sites` its patched sites in offset order.
  // `fastPaths`, when given, is where an instruction that trapped gets its direct path.
  ImageTraps(std::span<uint8_t> image, std::vector<std::span<uint8_t>> code, std::span<const TrapSite> sites,
             FastTrapPaths* fastPaths = nullptr);
  ~ImageTraps();
  ImageTraps(const ImageTraps&) = delete;
  ImageTraps& operator=(const ImageTraps&) = delete;

  void Call(void (*function)(void*), void* context) override;

  // Why the module stopped, naming the instruction and its image offset; none while it runs.
  const std::optional<std::string>& Stop() const { return stop_; }
  const TrapCounts& Counts() const { return counts_; }

  // For the handler.
  struct Frame;
  bool InCode(uint32_t address) const;
  const TrapSite* SiteAt(uint32_t offset) const;
  uint32_t Base() const { return base_; }
  // Records why, and covers the image's code so that nothing runs it again in this boot.
  void Stopped(std::string why);
  bool HasStopped() const { return stop_.has_value(); }
  Frame* Innermost() const { return innermost_; }
  TrapCounts& MutableCounts() { return counts_; }
  // Where code that has just had this instruction emulated goes on, when it got a direct path.
  std::optional<uintptr_t> OpenFastPath(uint32_t offset, const TrapSite* site);
  // The emulation of an instruction reached by its direct path.
  void FastTrap(FastTrapFrame& frame);

 private:
  // Writes `bytes` (one per section, or all INT3 when empty) over the code sections.
  void OverwriteCode(const std::vector<std::vector<uint8_t>>* bytes) const;

  uint32_t base_;
  std::vector<std::span<uint8_t>> code_;
  std::span<const TrapSite> sites_;
  FastTrapPaths* fastPaths_;
  uint8_t* fastStack_ = nullptr;
  std::optional<std::string> stop_;
  std::vector<std::vector<uint8_t>> stoppedCode_;  // the code as it was before the breakpoints
  TrapCounts counts_;
  Frame* innermost_ = nullptr;
  ImageTraps* previous_;
  uint32_t previousFastStackTop_;
};

// Where the module's code stopped in the call that `frame` guards: what the handler leaves for
// the guard when it abandons the call.
struct ImageTraps::Frame {
  uint32_t esp = 0;  // the guard's own stack pointer and frame, to resume it with
  uint32_t ebp = 0;
  Frame* outer = nullptr;
  uint32_t stoppedEsp = 0;  // where the module's stack stood when it stopped
};

}  // namespace platform
