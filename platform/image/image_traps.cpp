/*
 * Runs calls into a 32-bit image and carries out the instructions it traps on. ImageTraps::Call
 * enters the image through an assembly guard; a signal from its code goes through OnTrap to
 * Emulate, which puts the results into the signal context and may open a direct path, so that
 * later passes go through PlatformFastTrapEntry and FastTrap instead. A refusal on either way
 * covers the code with breakpoints and resumes the innermost guard. Nested ImageTraps on a thread
 * must be destroyed in reverse order, since each puts back the state it found.
 */
#include "platform/image/image_traps.h"

#include <fmt/format.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "platform/image/device_windows.h"
#include "platform/image/fast_trap_paths.h"
#include "platform/image/trap_emulation.h"
#include "platform/image/x86_decoder.h"

// Calls function(context) and returns 0; or returns 1 when the trap handler abandons the call,
// by resuming it at PlatformImageCallAbandoned with the stack pointer and frame it stored in
// *frame (ImageTraps::Frame: esp, then ebp) before the call.
extern "C" int PlatformImageGuardedCall(void (*function)(void*), void* context, platform::ImageTraps::Frame* frame);
// A label inside PlatformImageGuardedCall, declared as an array only for its address. It is jumped
// to, never called, with ebp already set back to the guard's frame.
extern "C" char PlatformImageCallAbandoned[];

// The arguments lie at 8, 12 and 16(%ebp): function, context, frame. Three pushes, the 8 bytes of
// padding and the argument keep the stack 16-byte aligned at the call if the caller had it so.
// Both exits rebuild esp as ebp - 12, where the saved edi lies, so an abandoned call gives its
// caller back the same ebx, esi, edi and ebp as a normal return.
asm(R"(
  .text
  .p2align 4
  .globl PlatformImageGuardedCall
  .type PlatformImageGuardedCall, @function
PlatformImageGuardedCall:
  .cfi_startproc
  pushl %ebp
  .cfi_def_cfa_offset 8
  .cfi_offset %ebp, -8
  movl %esp, %ebp
  .cfi_def_cfa_register %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  .cfi_offset %ebx, -12
  .cfi_offset %esi, -16
  .cfi_offset %edi, -20
  movl 16(%ebp), %eax
  movl %esp, 0(%eax)
  movl %ebp, 4(%eax)
  subl $8, %esp
  pushl 12(%ebp)
  call *8(%ebp)
  xorl %eax, %eax
  jmp 1f
  .globl PlatformImageCallAbandoned
PlatformImageCallAbandoned:
  movl $1, %eax
1:
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  .cfi_def_cfa %esp, 4
  ret
  .cfi_endproc
  .size PlatformImageGuardedCall, .-PlatformImageGuardedCall
)");

// The direct path of an instruction that trapped before (fast_trap_paths.h): called from its stub
// with the path's number pushed, on the image's stack. Saves the registers and flags as a
// FastTrapFrame, calls PlatformFastTrap with it on the emulation's own stack, and returns into
// the stub with the registers the emulation left.
extern "C" void PlatformFastTrapEntry();
extern "C" void PlatformFastTrap(platform::FastTrapFrame* frame);
// The top of the emulation's stack while an image boot runs.
extern "C" {
// One variable for the process, unlike the thread-local `active`: image code that uses direct
// paths must run on one thread at a time.
uint32_t PlatformFastTrapStackTop = 0;
}
// Resumes a guard as abandoned from outside a signal handler: its stack pointer and frame.
extern "C" [[noreturn]] void PlatformImageAbandon(uint32_t esp, uint32_t ebp);

// The stub's push and call, then pushfl and pushal, build the FastTrapFrame downwards; ecx keeps
// its address across the stack switch. The call to 1f yields the code's own address, from which
// the stack top is found. cld is needed because compiled code expects a clear direction flag,
// which the image may have set. On the way back popl %esp returns to the frame, and ret $4 also
// drops the path number. PlatformImageAbandon must read both arguments before it replaces esp.
asm(R"(
  .text
  .p2align 4
  .globl PlatformFastTrapEntry
  .type PlatformFastTrapEntry, @function
PlatformFastTrapEntry:
  pushfl
  pushal
  movl %esp, %ecx
  call 1f
1:
  popl %eax
  addl $PlatformFastTrapStackTop-1b, %eax
  movl (%eax), %esp
  pushl %ecx
  subl $8, %esp
  pushl %ecx
  cld
  call PlatformFastTrap
  addl $12, %esp
  popl %esp
  popal
  popfl
  ret $4
  .size PlatformFastTrapEntry, .-PlatformFastTrapEntry

  .p2align 4
  .globl PlatformImageAbandon
  .type PlatformImageAbandon, @function
PlatformImageAbandon:
  movl 4(%esp), %eax
  movl 8(%esp), %ebp
  movl %eax, %esp
  jmp PlatformImageCallAbandoned
  .size PlatformImageAbandon, .-PlatformImageAbandon
)");

namespace platform {
namespace {

// The order here is also the order of previousActions, which SignalIndex relies on.
constexpr int TrappedSignals[] = {SIGSEGV, SIGILL, SIGTRAP};
// Enough for the device models, the access log and fmt below the handler.
constexpr size_t HandlerStackSize = 512 * 1024;

// The ImageTraps that takes this thread's traps; its constructor and destructor keep it as the top
// of a chain through previous_.
thread_local ImageTraps* active = nullptr;
// True while a trap is being emulated, by signal or direct path; one of the trapped signals
// arriving meanwhile ends the process through HandlerFault.
thread_local bool inHandler = false;

// Signal actions belong to the whole process, so the ImageTraps of all threads share one
// installation: the first saves the old actions and the last puts them back. The mutex guards the
// count and the switch together.
std::mutex installation;
int installed = 0;
struct sigaction previousActions[std::size(TrappedSignals)];

size_t SignalIndex(int signal) {
  return static_cast<size_t>(std::find(std::begin(TrappedSignals), std::end(TrappedSignals), signal) - std::begin(TrappedSignals));
}

// Writes straight to the descriptor and leaves with _exit, so that no exit handler or static
// destructor runs in a process whose state is in doubt.
[[noreturn]] void HandlerFault(int signal, uint32_t eip) {
  char message[160];
  const int length = std::snprintf(message, sizeof message,
                                   "peisim: the image's trap handler faulted (signal %d at 0x%08x); this is a bug of the handler\n",
                                   signal, eip);
  if (length > 0) (void)!::write(STDERR_FILENO, message, static_cast<size_t>(length));
  ::_exit(TrapHandlerFaultExitStatus);
}

// A signal that is not the image's: to the handler that was there, or as the default would.
void Chain(int signal, siginfo_t* info, void* context) {
  const struct sigaction& previous = previousActions[SignalIndex(signal)];
  // SA_SIGINFO tells which of the two handler members was set, and so which signature to call.
  if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
    return;
  }
  if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
    return;
  }
  // The fault happens again on return, now with the default action.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
}

// The pair From and Into moves the general registers, eip and eflags between the signal context
// and the emulation; Into leaves the context's segment registers as they were.
TrapRegisters From(const greg_t* g) {
  TrapRegisters r;
  r.eax = static_cast<uint32_t>(g[REG_EAX]), r.ecx = static_cast<uint32_t>(g[REG_ECX]);
  r.edx = static_cast<uint32_t>(g[REG_EDX]), r.ebx = static_cast<uint32_t>(g[REG_EBX]);
  r.esp = static_cast<uint32_t>(g[REG_ESP]), r.ebp = static_cast<uint32_t>(g[REG_EBP]);
  r.esi = static_cast<uint32_t>(g[REG_ESI]), r.edi = static_cast<uint32_t>(g[REG_EDI]);
  r.eip = static_cast<uint32_t>(g[REG_EIP]), r.eflags = static_cast<uint32_t>(g[REG_EFL]);
  return r;
}

void Into(const TrapRegisters& r, greg_t* g) {
  g[REG_EAX] = static_cast<greg_t>(r.eax), g[REG_ECX] = static_cast<greg_t>(r.ecx);
  g[REG_EDX] = static_cast<greg_t>(r.edx), g[REG_EBX] = static_cast<greg_t>(r.ebx);
  g[REG_ESP] = static_cast<greg_t>(r.esp), g[REG_EBP] = static_cast<greg_t>(r.ebp);
  g[REG_ESI] = static_cast<greg_t>(r.esi), g[REG_EDI] = static_cast<greg_t>(r.edi);
  g[REG_EIP] = static_cast<greg_t>(r.eip), g[REG_EFL] = static_cast<greg_t>(r.eflags);
}

// Resumes the innermost guard as abandoned.
void Abandon(ImageTraps& traps, greg_t* g) {
  ImageTraps::Frame* frame = traps.Innermost();
  if (frame == nullptr) HandlerFault(SIGSEGV, static_cast<uint32_t>(g[REG_EIP]));
  // Must be read before REG_ESP is replaced; Call uses it to find the extent of the stack left
  // behind.
  frame->stoppedEsp = static_cast<uint32_t>(g[REG_ESP]);
  g[REG_ESP] = static_cast<greg_t>(frame->esp);
  g[REG_EBP] = static_cast<greg_t>(frame->ebp);
  g[REG_EIP] = static_cast<greg_t>(reinterpret_cast<uintptr_t>(PlatformImageCallAbandoned));
}

// Emulates the trapped instruction; the refusal, if any.
std::optional<std::string> Emulate(ImageTraps& traps, int signal, greg_t* g) {
  TrapRegisters r = From(g);
  const uint32_t base = traps.Base();
  const TrapSite* site = nullptr;
  if (signal == SIGTRAP) {
    // A breakpoint reports the address after its single byte: one at offset 0x500 arrives with eip
    // at base + 0x501. SIGILL reports the instruction itself, so its branch subtracts nothing.
    site = traps.SiteAt(r.eip - 1 - base);
    if (site == nullptr || site->length != 1) return fmt::format("a breakpoint at image offset 0x{:X} that is no patched site", r.eip - 1 - base);
    r.eip -= 1;
  } else if (signal == SIGILL) {
    site = traps.SiteAt(r.eip - base);
  }
  // 15 bytes is the longest an x86 instruction can be.
  const auto code = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(uintptr_t{r.eip}), 15);
  // At a patched site the memory holds the patch, so the text has to come from the site.
  const std::string instruction = site != nullptr ? site->instruction : InstructionText(code);
  const uint32_t offset = r.eip - base;
  if (signal == SIGILL && site == nullptr)
    return fmt::format("{} at image offset 0x{:X}: an instruction this processor does not execute", instruction, offset);
  TrapEmulationResult result;
  // No exception may leave a signal handler, so a failing emulation becomes a refusal and stops
  // the module.
  try {
    result = EmulateTrappedInstruction(r, code, site, &IsDeviceAddress);
  } catch (const std::exception& error) {
    result = {false, fmt::format("the emulation failed: {}", error.what())};
  } catch (...) {
    result = {false, "the emulation failed"};
  }
  if (!result.emulated) return fmt::format("{} at image offset 0x{:X}: {}", instruction, offset, result.refusal);
  Into(r, g);
  ++(site != nullptr ? traps.MutableCounts().patched : traps.MutableCounts().faults);
  // Replaces the eip the emulation chose: with a path open, the bytes after the instruction may
  // belong to the jump or its breakpoints, and the rest of the run continues in the stub.
  if (const std::optional<uintptr_t> resume = traps.OpenFastPath(offset, site)) g[REG_EIP] = static_cast<greg_t>(*resume);
  return std::nullopt;
}

void OnTrap(int signal, siginfo_t* info, void* raw) {
  greg_t* g = static_cast<ucontext_t*>(raw)->uc_mcontext.gregs;
  const uint32_t eip = static_cast<uint32_t>(g[REG_EIP]);
  // Checked first, so a fault in the emulation is reported even though its eip lies outside the
  // image.
  if (inHandler) HandlerFault(signal, eip);
  ImageTraps* traps = active;
  if (traps == nullptr || !traps->InCode(eip)) {
    Chain(signal, info, raw);
    return;
  }
  inHandler = true;
  if (traps->HasStopped()) {
    // A host function returned into the image after it stopped.
    Abandon(*traps, g);
  } else if (std::optional<std::string> refusal = Emulate(*traps, signal, g)) {
    // Stopped covers the code before Abandon redirects the context, so no image code can run
    // between the two.
    traps->Stopped(std::move(*refusal));
    Abandon(*traps, g);
  }
  inHandler = false;
}

void InstallHandlers() {
  std::lock_guard lock(installation);
  if (installed++ > 0) return;
  struct sigaction action {};
  action.sa_sigaction = OnTrap;
  // SA_NODEFER: a fault inside the handler reaches it again, to be reported, rather than
  // ending the process without a word.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(TrappedSignals); ++i) sigaction(TrappedSignals[i], &action, &previousActions[i]);
}

void RestoreHandlers() {
  std::lock_guard lock(installation);
  if (--installed > 0) return;
  for (size_t i = 0; i < std::size(TrappedSignals); ++i) sigaction(TrappedSignals[i], &previousActions[i], nullptr);
}

// The alternative signal stack of one thread. The one set before is kept and set again before this
// memory is unmapped, so the kernel never holds a stack that is gone.
struct AlternativeStack {
  void* memory = nullptr;
  stack_t previous{};
  AlternativeStack() {
    memory = mmap(nullptr, HandlerStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = HandlerStackSize;
    sigaltstack(&stack, &previous);
  }
  ~AlternativeStack() {
    sigaltstack(&previous, nullptr);
    munmap(memory, HandlerStackSize);
  }
};

thread_local std::optional<AlternativeStack> handlerStack;
// ImageTraps nested on one thread share its handler stack: the first creates it and the last
// releases it.
thread_local int handlerStackUsers = 0;

}  // namespace

ImageTraps::ImageTraps(std::span<uint8_t> image, std::vector<std::span<uint8_t>> code, std::span<const TrapSite> sites,
                       FastTrapPaths* fastPaths)
    : base_(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image.data()))),
      code_(std::move(code)),
      sites_(sites),
      fastPaths_(fastPaths),
      previous_(active),
      previousFastStackTop_(PlatformFastTrapStackTop) {
  if (handlerStackUsers++ == 0) handlerStack.emplace();
  if (fastPaths_ != nullptr) {
    void* stack = mmap(nullptr, HandlerStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack == MAP_FAILED) throw std::bad_alloc();
    fastStack_ = static_cast<uint8_t*>(stack);
    // The stack grows down, so its top is the address just past the mapping.
    PlatformFastTrapStackTop = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fastStack_ + HandlerStackSize));
  }
  InstallHandlers();
  active = this;
}

ImageTraps::~ImageTraps() {
  active = previous_;
  PlatformFastTrapStackTop = previousFastStackTop_;
  if (fastStack_ != nullptr) munmap(fastStack_, HandlerStackSize);
  RestoreHandlers();
  if (--handlerStackUsers == 0) handlerStack.reset();
  // The image's memory outlives the boot, so its code is put back for the next one, with any jumps
  // to direct paths that were in place at the stop.
  if (stop_) OverwriteCode(&stoppedCode_);
}

// One unsigned comparison checks both ends: for a section at 0x1000 of size 0x200, address 0xFFF
// gives 0xFFFFFFFF, which is not below 0x200.
bool ImageTraps::InCode(uint32_t address) const {
  for (const std::span<uint8_t>& section : code_)
    if (address - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section.data())) < section.size()) return true;
  return false;
}

// A binary search, which needs the sites sorted by offset; an offset inside a site but not at its
// start finds nothing.
const TrapSite* ImageTraps::SiteAt(uint32_t offset) const {
  const auto found = std::lower_bound(sites_.begin(), sites_.end(), offset, [](const TrapSite& site, uint32_t wanted) { return site.offset < wanted; });
  return found != sites_.end() && found->offset == offset ? &*found : nullptr;
}

// A null pointer means breakpoints; otherwise there must be one entry for each section, at least
// as long as it. mprotect works on whole pages, so a section at 0x1234 of size 0x100 opens 0x1000
// to 0x2000.
void ImageTraps::OverwriteCode(const std::vector<std::vector<uint8_t>>* bytes) const {
  for (size_t i = 0; i < code_.size(); ++i) {
    const std::span<uint8_t>& section = code_[i];
    const uintptr_t page = reinterpret_cast<uintptr_t>(section.data()) & ~uintptr_t{0xFFF};
    const uintptr_t end = (reinterpret_cast<uintptr_t>(section.data()) + section.size() + 0xFFF) & ~uintptr_t{0xFFF};
    mprotect(reinterpret_cast<void*>(page), end - page, PROT_READ | PROT_WRITE | PROT_EXEC);
    if (bytes == nullptr)
      std::memset(section.data(), Int3, section.size());
    else
      std::memcpy(section.data(), (*bytes)[i].data(), section.size());
    mprotect(reinterpret_cast<void*>(page), end - page, PROT_READ | PROT_EXEC);
  }
}

void ImageTraps::Stopped(std::string why) {
  stop_ = std::move(why);
  // The copy has to be taken before the breakpoints go in, as the destructor restores from it.
  for (const std::span<uint8_t>& section : code_) stoppedCode_.emplace_back(section.begin(), section.end());
  OverwriteCode(nullptr);
}

// After a stop a new path would write its jump over the breakpoints. PUSHFD and POPFD are left out
// because a direct path always returns with the stack pointer it came with.
std::optional<uintptr_t> ImageTraps::OpenFastPath(uint32_t offset, const TrapSite* site) {
  if (fastPaths_ == nullptr || stop_) return std::nullopt;
  if (site != nullptr && (site->kind == TrapSiteKind::Pushfd || site->kind == TrapSiteKind::Popfd)) return std::nullopt;
  return fastPaths_->Open(offset, site);
}

// Returns only if the instruction was emulated; a refusal leaves through the innermost guard.
void ImageTraps::FastTrap(FastTrapFrame& frame) {
  const TrapSite& path = fastPaths_->Path(frame.path);
  TrapRegisters r;
  r.eax = frame.eax, r.ecx = frame.ecx, r.edx = frame.edx, r.ebx = frame.ebx;
  // The frame is eleven words, 44 bytes, so a frame at 0x1000 means the image's esp was 0x102C.
  r.esp = frame.ImageEsp(), r.ebp = frame.ebp, r.esi = frame.esi, r.edi = frame.edi;
  r.eip = base_ + path.offset, r.eflags = frame.eflags;
  inHandler = true;
  TrapEmulationResult result;
  try {
    // The code span is empty because the image's bytes there have been overwritten; the path
    // carries the instruction's own.
    result = EmulateTrappedInstruction(r, {}, &path, &IsDeviceAddress);
  } catch (const std::exception& error) {
    result = {false, fmt::format("the emulation failed: {}", error.what())};
  } catch (...) {
    result = {false, "the emulation failed"};
  }
  inHandler = false;
  // esp and eip are not written back: the entry restores the stack by its own pops and returns
  // into the stub.
  if (result.emulated) {
    frame.eax = r.eax, frame.ecx = r.ecx, frame.edx = r.edx, frame.ebx = r.ebx;
    frame.ebp = r.ebp, frame.esi = r.esi, frame.edi = r.edi, frame.eflags = r.eflags;
    ++counts_.direct;
    return;
  }
  Stopped(fmt::format("{} at image offset 0x{:X}: {}", path.instruction, path.offset, result.refusal));
  Frame* guard = innermost_;
  if (guard == nullptr) HandlerFault(SIGSEGV, base_ + path.offset);
  guard->stoppedEsp = frame.ImageEsp();
#if defined(__SANITIZE_ADDRESS__)
  // The emulation's frames on its own stack are left behind as well.
  ASAN_UNPOISON_MEMORY_REGION(fastStack_, HandlerStackSize);
#endif
  PlatformImageAbandon(guard->esp, guard->ebp);
}

// Calls nest when the image calls a host function that calls into the image again; the frames,
// each on its Call's stack, form a list through `outer`. An abandoned call comes back here without
// unwinding, so destructors of host frames in between do not run, and the list is unlinked the
// same way for both outcomes.
void ImageTraps::Call(void (*function)(void*), void* context) {
  if (stop_) return;
  Frame frame;
  frame.outer = innermost_;
  innermost_ = &frame;
  const int abandoned = PlatformImageGuardedCall(function, context, &frame);
  innermost_ = frame.outer;
#if defined(__SANITIZE_ADDRESS__)
  // The frames the abandoned call left behind never returned to unpoison their stack.
  if (abandoned != 0 && frame.stoppedEsp < frame.esp)
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(uintptr_t{frame.stoppedEsp}), frame.esp - frame.stoppedEsp);
#else
  (void)abandoned;
#endif
}

}  // namespace platform

// Called by PlatformFastTrapEntry on the emulation's stack; `frame` still lies on the image's
// stack, and changes to it become the image's registers.
extern "C" void PlatformFastTrap(platform::FastTrapFrame* frame) {
  platform::ImageTraps* traps = platform::active;
  if (traps == nullptr) platform::HandlerFault(SIGSEGV, frame->returnIntoStub);
  traps->FastTrap(*frame);
}
