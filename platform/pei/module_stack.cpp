#include "platform/pei/module_stack.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

// Calls function(context) with ESP moved to top (16-byte aligned). EBP keeps the caller's frame,
// so the return needs no saved ESP, and the CFI rules built on EBP let debuggers and the unwinder
// walk back from the module stack to the host stack.
extern "C" void PlatformCallOnStack(void (*function)(void*), void* context, uintptr_t top);

asm(R"(
  .text
  .p2align 4
  .globl PlatformCallOnStack
  .type PlatformCallOnStack, @function
PlatformCallOnStack:
  .cfi_startproc
  pushl %ebp
  .cfi_def_cfa_offset 8
  .cfi_offset %ebp, -8
  movl %esp, %ebp
  .cfi_def_cfa_register %ebp
  movl 8(%ebp), %ecx
  movl 12(%ebp), %edx
  movl 16(%ebp), %esp
  subl $12, %esp
  pushl %edx
  call *%ecx
  movl %ebp, %esp
  popl %ebp
  .cfi_def_cfa %esp, 4
  ret
  .cfi_endproc
  .size PlatformCallOnStack, .-PlatformCallOnStack
)");

namespace platform {

namespace {

uintptr_t CurrentStackPointer() {
  uintptr_t esp;
  asm volatile("movl %%esp, %0" : "=r"(esp));
  return esp;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps its own idea of the current stack; it is told about each switch.
struct SwitchContext {
  void (*function)(void*);
  void* context;
  const void* hostBottom;
  size_t hostSize;
};

void RunSwitched(void* raw) {
  auto* switched = static_cast<SwitchContext*>(raw);
  __sanitizer_finish_switch_fiber(nullptr, &switched->hostBottom, &switched->hostSize);
  switched->function(switched->context);
  __sanitizer_start_switch_fiber(nullptr, switched->hostBottom, switched->hostSize);
}
#endif

}  // namespace

ModuleStack::ModuleStack(uint8_t* bottom, uint32_t size) : bottom_(reinterpret_cast<uintptr_t>(bottom)), size_(size) {
  if ((bottom_ & 15) != 0 || (size_ & 15) != 0 || size_ < 256) {
    std::fprintf(stderr, "ModuleStack: a stack of %u bytes at %#x cannot be switched to\n", size_, bottom_);
    std::abort();
  }
  Refill();
}

bool ModuleStack::InUse() const { return Contains(CurrentStackPointer()); }

void ModuleStack::Refill() {
  if (InUse()) {
    std::fprintf(stderr, "ModuleStack: refilled while code runs on it\n");
    std::abort();
  }
  auto* word = reinterpret_cast<uint32_t*>(bottom_);
  for (uint32_t i = 0; i < size_ / 4; ++i) word[i] = FillPattern;
}

uint32_t ModuleStack::HighWaterBytes() const {
  const auto* word = reinterpret_cast<const uint32_t*>(bottom_);
  const uint32_t words = size_ / 4;
  uint32_t untouched = 0;
  while (untouched < words && word[untouched] == FillPattern) ++untouched;
  return size_ - untouched * 4;
}

void ModuleStack::Run(Function function, void* context) {
  if (InUse()) {
    function(context);
    return;
  }
#if defined(__SANITIZE_ADDRESS__)
  SwitchContext switched{function, context, nullptr, 0};
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, reinterpret_cast<const void*>(bottom_), size_);
  PlatformCallOnStack(RunSwitched, &switched, Top());
  __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#else
  PlatformCallOnStack(function, context, Top());
#endif
}

}  // namespace platform
